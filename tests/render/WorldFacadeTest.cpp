/*
 * Exercises the thin layer between the application and the ART kit: the table of geometry
 * instances, the manager that keeps world geometries beside its shapes, and the calls that place
 * the observer, sun, atlas, lights and materials. The tests build small kit shapes, turn them into
 * world geometries and then ask the kit itself, through the helpers below, what has arrived there.
 * The earth, the observer and the world are shared by all tests, so a test has to take back what
 * it puts there. The fixture counts live kit objects before and after each test to catch anything
 * left behind.
 */
#include "support/RenderSupport.h"
#include "support/TempDir.h"

#include "dawn/support/TestDocument.h"

#include "render/ToneMapping.h"
#include "render/manager/BaseRenderGeometryManager.h"
#include "render/manager/BaseRenderManager.h"
#include "render/zavovi/ARTGeometry.h"
#include "render/zavovi/REDsdk.h"
#include "render/zavovi/World.h"

#include "heliodon/SunPosition.h"

#include "ART/ART.h"
#include "RED/RED.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace quorin::dawn::zavovi {
namespace {

using test::LogCapture;

// Asks the kit's factory each time instead of keeping a pointer. The tests rely on getting the
// same world that the World functions work on, since they read here what those have set.
ART::IWorld& artWorld() {
    return *ART::Factory::CreateInstance(ART::CID_World)->As<ART::IWorld>();
}
ART::IPlanet& earth() {
    return *artWorld().GetPlanet(ART::PID_EARTH)->As<ART::IPlanet>();
}
// As with the world, this has to be the one observer that World drives, or the field of view set
// there could not be read back here.
ART::IObserver& observer() {
    return *ART::Factory::CreateInstance(ART::CID_Observer)->As<ART::IObserver>();
}

// The world's earth system, with scenes made of kit shapes turned into world geometries.
class WorldFacade : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(ResourceManager::instance(), nullptr);
        World::setupEarthSystem();
        ASSERT_NE(artWorld().GetPlanet(ART::PID_EARTH), nullptr);
        // Counted after the earth system is set up, so its lasting objects belong to the starting
        // number and are not taken for leaks.
        m_liveBefore = RED::Factory::GetLiveObjectsCount();
    }
    void TearDown() override {
        // A loaded atlas is made of kit objects too, so it has to go before the count.
        World::clearAtlas();
        EXPECT_EQ(RED::Factory::GetLiveObjectsCount(), m_liveBefore) << "kit objects outlived the test";
    }

    // A world geometry of one triangle, or of one light when `light` is set.
    std::shared_ptr<RED::Object> makeGeometry(bool light = false) {
        KitPtr<RED::ITransformShape> root = REDFactory::create<RED::ITransformShape>(RED::CID_TransformShape);
        const RED::State state = ResourceManager::state();
        if (light) {
            KitPtr<RED::ILightShape> lamp = REDFactory::create<RED::ILightShape>(RED::CID_LightShape);
            // The lamp hangs at height 2 and shines straight down the kit's z axis, which points
            // up here.
            EXPECT_EQ(lamp->SetSpotLight(RED::Vector3(0, 0, 2), -RED::Vector3::ZAXIS, RED::Vector3::YAXIS,
                                         0.3, 0.1, 1.0, state),
                      RED_OK);
            // release() hands the shape over to its parent, which owns it from then on. Keeping
            // the pointer as well would delete the shape twice.
            EXPECT_EQ(root->AddChild(lamp.release(), RED_SHP_DAG_UPDATE, state), RED_OK);
        } else {
            KitPtr<RED::IMeshShape> mesh = REDFactory::create<RED::IMeshShape>(RED::CID_MeshShape);
            const float positions[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
            const int triangle[] = {0, 1, 2};
            EXPECT_EQ(mesh->SetArray(RED::MCL_VERTEX, positions, 3, 3, RED::MFT_FLOAT, state), RED_OK);
            EXPECT_EQ(mesh->AddTriangles(triangle, 1, state), RED_OK);
            EXPECT_EQ(root->AddChild(mesh.release(), RED_SHP_DAG_UPDATE, state), RED_OK);
        }
        // World geometries need a deleter of their own, so the shared pointer carries it along.
        // The instances made in the tests share this one geometry.
        return {World::createGeometry(root), ARTGeometry::GeometryDeleter{}};
    }

    [[nodiscard]] int geometriesOnEarth() const {
        int count = 0;
        // The count starts at 0, which is also what is returned if the kit does not fill it in.
        earth().GetGeometriesCount(count);
        return count;
    }

private:
    std::size_t m_liveBefore = 0;
};

TEST_F(WorldFacade, GeometryTableShowsEachInstanceOnTheEarthOnce) {
    const std::shared_ptr<RED::Object> geometry = makeGeometry();
    ASSERT_TRUE(geometry);
    ARTGeometry table;
    // An absent key is no error: get gives an empty pointer and erase answers false.
    EXPECT_FALSE(table.get(1));
    EXPECT_FALSE(table.erase(1));
    RED::Object* instance = World::createInstanceGeometry(geometry);
    ASSERT_NE(instance, nullptr);
    // The table takes over the raw pointer, so the test must not delete the instance itself.
    table.set(1, instance);
    EXPECT_EQ(table.keyOf(instance), 1u);
    // Only the instance is recorded. The geometry it was made from is not found, although both are
    // kit objects.
    EXPECT_FALSE(table.keyOf(geometry.get()));
    EXPECT_FALSE(table.isVisible(1)) << "a new record starts hidden";

    const RED::Matrix origin = World::worldOrigin();
    table.setVisible(1, true, origin);
    // Showing what is already shown must not add it to the earth a second time: the count stays at
    // 1.
    table.setVisible(1, true, origin);
    EXPECT_EQ(geometriesOnEarth(), 1);
    table.setVisible(2, true, origin); // an absent key: nothing
    EXPECT_EQ(geometriesOnEarth(), 1);

    // A place in the document, here (1, 2, 3), becomes an earth matrix with the origin on the
    // left.
    const RED::Matrix placed = origin * RED::Matrix::Translation({1.0, 2.0, 3.0});
    table.setMatrix(1, placed);
    EXPECT_EQ(instance->As<ART::IGeometryInstance>()->GetMatrix(), placed);

    int visited = 0;
    table.forEach([&](std::uint32_t key, const ARTGeometry::Pointer& pointer) {
        EXPECT_EQ(key, 1u);
        EXPECT_EQ(pointer.get(), instance);
        ++visited;
    });
    EXPECT_EQ(visited, 1);

    table.setVisible(1, false, origin);
    EXPECT_EQ(geometriesOnEarth(), 0);
    table.setVisible(1, true, origin);
    // The instance is erased while it is shown, so this also covers removal without hiding it
    // first.
    EXPECT_TRUE(table.erase(1)) << "erasing deletes the instance, which leaves the earth";
    EXPECT_EQ(geometriesOnEarth(), 0);
    EXPECT_EQ(table.size(), 0u);
}

TEST_F(WorldFacade, ReplacingARecordsInstanceStartsItHiddenAgain) {
    const std::shared_ptr<RED::Object> geometry = makeGeometry();
    ARTGeometry table;
    // The returned pointer is not kept, so the table is the only holder of the first instance.
    // Once the next set replaces it, the instance is deleted and leaves the earth.
    table.set(3, World::createInstanceGeometry(geometry));
    table.setVisible(3, true, World::worldOrigin());
    const ARTGeometry::Pointer second = table.set(3, World::createInstanceGeometry(geometry));
    EXPECT_EQ(geometriesOnEarth(), 0) << "the first instance went with its last holder";
    // Being visible belongs to the record's current instance and is not passed on to its
    // replacement, so a caller that replaces one has to show it again.
    EXPECT_FALSE(table.isVisible(3));
    EXPECT_EQ(table.get(3), second);
}

// A manager of transform shapes whose entities all build; the world geometry cache rides along.
class Shapes : public BaseRenderManager<RED::ITransformShape, REDFactory::DefaultDeleter> {
public:
    using BaseRenderManager::BaseRenderManager;
    Pointer create(entt::entity entity) override { return createTransformShape(entity); }
    bool modify(Pointer& /*object*/, entt::entity /*entity*/) override { return true; }
};

TEST_F(WorldFacade, GeometryManagerDropsTheWorldGeometryWithItsEntry) {
    test::TestDocument document;
    // The wrapper adds a table of world geometries to the manager, keyed by the entity's number.
    // The test checks that remove, prune and clear each empty both sides together.
    BaseRenderGeometryManager<Shapes> manager(document);
    const std::shared_ptr<RED::Object> geometry = makeGeometry();
    for (const std::uint32_t key : {1u, 2u}) {
        // The shape is built and the returned pointer dropped, which leaves the manager as the
        // only holder. Pruning below depends on that.
        manager.get(entt::entity{key});
        manager.geometries().set(key, World::createInstanceGeometry(geometry));
    }
    manager.remove(entt::entity{1});
    EXPECT_FALSE(manager.geometries().get(1));
    // Removing one entity must leave the geometry of the other in place.
    EXPECT_TRUE(manager.geometries().get(2));
    EXPECT_FALSE(manager.contains(entt::entity{1}));

    manager.prune(); // entity 2 is held by nobody else: pruned through the overriding remove
    EXPECT_FALSE(manager.geometries().get(2));

    manager.get(entt::entity{3});
    manager.geometries().set(3, World::createInstanceGeometry(geometry));
    manager.clear();
    EXPECT_EQ(manager.size(), 0u);
    EXPECT_EQ(manager.geometries().size(), 0u);
}

TEST_F(WorldFacade, ObserverTakesHalfTheFieldOfViewInRadians) {
    World::setFieldOfView(60.0);
    // Half of 60 degrees is 30, which is pi / 6 = 0.5236 radians.
    EXPECT_DOUBLE_EQ(observer().GetFOV(), 0.5235987755982988);
    const RED::Matrix view = World::worldOrigin() * RED::Matrix::Translation({0.0, 2.0, 5.0});
    World::setViewMatrix(view);
    EXPECT_EQ(observer().GetViewMatrix(), view);
}

TEST_F(WorldFacade, SceneStandsJustAboveTheEarthWithTheDocumentsUpAsTheEarthsUp) {
    const RED::Matrix origin = World::worldOrigin();
    // A direction ignores the matrix's translation, so this tests the turn alone. The point below
    // goes through the whole matrix and tests the height.
    const RED::Vector3 up = origin.TransformDirection(RED::Vector3(0.0, 1.0, 0.0));
    EXPECT_NEAR(up._z, 1.0, 1e-6);
    const RED::Vector3 ground = origin.TransformPoint(RED::Vector3(0.0, 0.0, 0.0));
    // The document's origin lies 0.001 above the earth's surface, not on it.
    EXPECT_NEAR(ground._z, 0.001, 1e-6);
    // The document's z (towards the viewer, south) is the earth's -y (north is +y).
    EXPECT_NEAR(origin.TransformDirection(RED::Vector3(0.0, 0.0, 1.0))._y, -1.0, 1e-6);
}

TEST_F(WorldFacade, SunStandsWhereTheHeliodonSaysSeenFromTheEarth) {
    struct Case {
        double elevation;
        double azimuth;
    };
    // Straight up, then 30 degrees above the south, then 45 above the west. The second is (0, 0.5,
    // 0.87) in the document and so (0, -0.87, 0.5) on the earth, where south is -y.
    for (const Case c : {Case{90.0, 0.0}, Case{30.0, 0.0}, Case{45.0, 90.0}}) {
        SCOPED_TRACE(c.elevation);
        const SunPosition sun{c.elevation, c.azimuth};
        World::setSun(sun, World::worldOrigin());
        const RED::Vector3 towards = earth().GetSunDirection();
        const glm::vec3 document = sun.direction();
        // Document (x, y, z) with y up is the earth's (x, -z, y).
        EXPECT_NEAR(towards._x, document.x, 1e-4);
        EXPECT_NEAR(towards._y, -document.z, 1e-4);
        EXPECT_NEAR(towards._z, document.y, 1e-4);
        // Gets the elevation back from the kit's vector alone: a z of 0.5 gives 30 degrees. It is
        // strictest at 90, where a z only 0.00000002 short of 1 is already more than 0.01 degrees
        // off.
        EXPECT_NEAR(std::asin(towards._z) * 180.0 / 3.141592653589793, c.elevation, 1e-2);
    }
}

TEST_F(WorldFacade, EnvironmentsReplaceTheEarthsGround) {
    const RED::Matrix fromEmpty = World::loadEmptyAtlas();
    EXPECT_TRUE(World::hasAtlas());
    // An empty atlas brings no camera frame of its own, so the scene stays at the usual origin.
    // The physical sky below does the same.
    EXPECT_EQ(fromEmpty, World::worldOrigin());
    const RED::Color ground = earth().GetAtlas()->As<ART::IAtlas>()->GetGroundColor();
    // The colour is stored as linear light: 0.5 becomes about 0.218 and 0.4 about 0.133.
    EXPECT_NEAR(ground.R, std::pow(0.5f, 2.2f), 1e-6) << "the ground colour is gamma-decoded";
    EXPECT_NEAR(ground.G, std::pow(0.4f, 2.2f), 1e-6);

    const RED::Matrix fromSky = World::setPhysicalSky({0.0f, 0.6f, 0.8f}, 16);
    EXPECT_FALSE(World::hasAtlas()) << "a physical sky removes the atlas";
    EXPECT_NE(earth().GetEnvironment(), nullptr);
    EXPECT_EQ(fromSky, World::worldOrigin());
    // TearDown clears only the atlas, so the sky has to be taken off the shared earth here.
    ASSERT_EQ(earth().SetEnvironment(nullptr, 1.0, RED::Matrix::IDENTITY, 10000), RED_OK);
}

TEST_F(WorldFacade, AtlasFileBringsItsCamerasFrame) {
    const test::TempDir dir;
    const std::filesystem::path path = dir.path() / "ground.atlas";
    {
        std::FILE* file = std::fopen(path.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs("REDart atlas 1\nground 0.1 0.2 0.3\ncamera 4 5 6 0 0 0\n", file);
        // The file is closed before it is loaded, as its text may sit in the stream's buffer until
        // then.
        std::fclose(file);
    }
    const RED::Matrix origin = World::loadAtlas(path);
    EXPECT_TRUE(World::hasAtlas());
    // The origin now comes from the camera line of the file, whose first three numbers are the
    // position: x is 4 and z is 6.
    EXPECT_NEAR(origin.GetTranslation()._x, 4.0, 1e-6);
    EXPECT_NEAR(origin.GetTranslation()._z, 6.0, 1e-6);

    LogCapture log;
    // A failed load gives the identity matrix, not the usual world origin, so a caller cannot read
    // success from the matrix alone.
    EXPECT_EQ(World::loadAtlas(dir.path() / "missing.atlas"), RED::Matrix::IDENTITY);
    EXPECT_FALSE(World::hasAtlas()) << "the previous atlas was unloaded first";
    EXPECT_EQ(log.count("REDsdk verification failed assets->LoadAtlas"), 1) << log.text();
}

TEST_F(WorldFacade, LightSettingsChangeOnlyWhatDiffers) {
    const std::shared_ptr<RED::Object> geometry = makeGeometry(true);
    ASSERT_TRUE(geometry);
    RED::Object* object = nullptr;
    // The light is reached through the world geometry, not through the lamp shape it was built
    // from, because the setters work on the kit's world light.
    ASSERT_EQ(geometry->As<ART::IGeometry>()->GetLight(object, 0), RED_OK);
    ART::ILight* light = object->As<ART::ILight>();
    ASSERT_NE(light, nullptr);

    setSpotCone(light, 60.0, 0.25);
    // The 60 degrees are the full cone, so 30 lie on each side of the axis. The falloff takes a
    // quarter of those, 7.5 degrees, and the spot angle keeps the other 22.5; together they make
    // up the half cone again.
    EXPECT_NEAR(light->GetSpotAngle(), 0.75 * 30.0 * 0.017453292, 1e-9);
    EXPECT_NEAR(light->GetSpotFalloff(), 0.25 * 30.0 * 0.017453292, 1e-9);
    EXPECT_EQ(light->GetShadowMapSize(), 256);

    setLightColor(light, RED::Color(2.0, 1.0, 0.5));
    EXPECT_EQ(light->GetDiffuse(), RED::Color(2.0, 1.0, 0.5));
    // Active and baked are switched both ways, so a setter that works in one direction only is
    // caught.
    setLightActive(light, false);
    EXPECT_FALSE(light->IsActive());
    setLightActive(light, true);
    EXPECT_TRUE(light->IsActive());
    setLightBaked(light, true);
    EXPECT_EQ(light->GetBakeMode(), ART::LBM_BAKED);
    setLightBaked(light, false);
    EXPECT_EQ(light->GetBakeMode(), ART::LBM_DYNAMIC);

    LogCapture log;
    // A null light and an object that is not a light are both passed over in silence, which is why
    // the log must stay empty.
    setSpotCone(nullptr, 60.0, 0.25);
    setLightActive(geometry.get(), true); // not a light: nothing
    EXPECT_EQ(log.text(), "");
}

TEST_F(WorldFacade, CallsThatNeedARunningWorldAreLoggedWithoutEffect) {
    // Setting up the earth system does not start the world. The calls below depend on it being
    // stopped.
    ASSERT_FALSE(World::isStarted());
    LogCapture log;
    EXPECT_FALSE(World::update(false));
    EXPECT_EQ(log.count("Failed verification: 'world->IsStarted()'"), 1) << log.text();
    World::shutdown();                    // nothing to shut down
    World::setToneMapping(ToneMapping{}); // no viewpoint while stopped
    // Both kinds of pick give an empty result while the world is stopped, so callers need no check
    // of their own beforehand.
    EXPECT_FALSE(World::pick(World::worldOrigin(), 0, 0));
    EXPECT_FALSE(World::pickCustomShapes(World::worldOrigin(), 0, 0));
}

TEST_F(WorldFacade, MaterialSlotsAreFoundByTheirSourceMaterial) {
    MaterialPtr red = createMaterial();
    MaterialPtr blue = createMaterial();
    // Both materials get the same default settings, so they can be told apart only by identity. A
    // search that compared their values would mix up their slots.
    ASSERT_TRUE(setupGenericMaterial(red.get(), {}));
    ASSERT_TRUE(setupGenericMaterial(blue.get(), {}));
    KitPtr<RED::ITransformShape> root = REDFactory::create<RED::ITransformShape>(RED::CID_TransformShape);
    const RED::State state = ResourceManager::state();
    // Red is used on two of the three meshes. The geometry is expected to keep one slot per
    // material, so red must be found once and not twice.
    for (RED::IMaterial* material : {red.get(), blue.get(), red.get()}) {
        KitPtr<RED::IMeshShape> mesh = REDFactory::create<RED::IMeshShape>(RED::CID_MeshShape);
        const float positions[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        const int triangle[] = {0, 1, 2};
        ASSERT_EQ(mesh->SetArray(RED::MCL_VERTEX, positions, 3, 3, RED::MFT_FLOAT, state), RED_OK);
        ASSERT_EQ(mesh->AddTriangles(triangle, 1, state), RED_OK);
        ASSERT_EQ(mesh->SetMaterial(material, state), RED_OK);
        // The mesh passes to the root here, while the materials stay with the test's own pointers,
        // which are needed again for the lookup.
        ASSERT_EQ(root->AddChild(mesh.release(), RED_SHP_DAG_UPDATE, state), RED_OK);
    }
    const std::shared_ptr<RED::Object> geometry(World::createGeometry(root), ARTGeometry::GeometryDeleter{});
    ASSERT_TRUE(geometry);
    const auto redSlots = World::materialsOf(geometry, red);
    ASSERT_EQ(redSlots.size(), 1u) << "one slot per distinct material";
    const auto blueSlots = World::materialsOf(geometry, blue);
    ASSERT_EQ(blueSlots.size(), 1u);
    // The first member of each pair tells the slots apart, and the second is the material found in
    // the slot.
    EXPECT_NE(redSlots[0].first, blueSlots[0].first);
    EXPECT_NE(redSlots[0].second, nullptr);
    World::refreshMaterial(geometry, -1);
    // A null geometry gives an empty list instead of an error.
    EXPECT_TRUE(World::materialsOf(nullptr, red).empty());
}

} // namespace
} // namespace quorin::dawn::zavovi
