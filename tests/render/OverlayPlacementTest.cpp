// The overlays over the scene: which gizmo shapes hang under the overlay and auxiliary roots
// each tick and where they are placed, what an empty real-time target does to the world's custom
// shapes, and which gizmo handle a pick of the overlays names.

#include "support/ManagerScene.h"

#include "render/RedComponent.h"
#include "render/RenderTarget.h"
#include "render/ZavoviManager.h"
#include "render/zavovi/REDhelpers.h"
#include "render/zavovi/REDsdk.h"
#include "render/zavovi/World.h"

#include "api/Transform.h"
#include "document/Archetypes.h"
#include "document/Auxiliary.h"
#include "document/Camera.h"
#include "document/CameraTransform.h"
#include "document/CreateDestroy.h"
#include "document/Edits.h"
#include "document/HelperEntities.h"
#include "document/LightDefinition.h"
#include "document/LightInstance.h"
#include "document/ObjectDefinition.h"
#include "document/ObjectInstance.h"
#include "document/OrthoCamera.h"
#include "document/Registry.h"
#include "document/SceneGraph.h"
#include "document/SelectionContext.h"
#include "document/SelectionManager.h"
#include "document/components/ChangeMarkers.h"
#include "document/components/KindMarkers.h"
#include "document/components/SceneComponents.h"
#include "document/components/SharedComponents.h"

#include "foundation/task/TaskList.h"

#include "ART/ART.h"
#include "RED/RED.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace quorin::dawn {
namespace {

// A real-time target that shows one fixed view; the placement only reads its camera state.
class FixedArtTarget final : public ArtRenderTarget {
public:
    bool resize(const Size& /*size*/) override { return false; }
    [[nodiscard]] Size size() const override { return {100, 100}; }
    [[nodiscard]] std::uint32_t textureHandle() const override { return 0; }
    std::optional<PickResult> pickAt(std::uint32_t /*x*/, std::uint32_t /*y*/,
                                     entt::entity /*ignored*/) override {
        return std::nullopt;
    }
    std::optional<PickResult> handleAt(std::uint32_t /*x*/, std::uint32_t /*y*/) override {
        return std::nullopt;
    }
    std::optional<ViewRay> rayAt(std::uint32_t /*x*/, std::uint32_t /*y*/) override { return std::nullopt; }
    [[nodiscard]] TargetedTransform camera() const override { return state.transform; }
    [[nodiscard]] double fieldOfView() const override { return state.fov; }
    [[nodiscard]] std::optional<glm::vec3> optionalPoint() const override { return std::nullopt; }
    [[nodiscard]] const CameraState& cameraState() const override { return state; }

    // Stands at `eye` and looks at `target`.
    void look(const glm::vec3& eye, const glm::vec3& target) {
        state.transform.setPosition(eye);
        state.transform.updateMatrix();
        state.transform.setTarget(target);
    }

    // Public so that tests can change the field of view and ratio directly; camera(),
    // fieldOfView() and cameraState() all read it, so they cannot disagree.
    CameraState state;
};

// Absolute up to a magnitude of one and relative above it: an expected 200 may be off by 0.02, an
// expected 0.5 by 0.0001.
constexpr float kTolerance = 1e-4f;

glm::mat4 matrixOf(RED::ITransformShape* shape) {
    return zavovi::toGlm(shape->GetMatrix());
}

// glm indexes the column first, so a mismatch reported at column 3 is an error of position, and
// one in columns 0 to 2 is an error of rotation or scale.
void expectMatrixNear(const glm::mat4& actual, const glm::mat4& expected, const std::string& what) {
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            EXPECT_NEAR(actual[column][row], expected[column][row],
                        kTolerance * std::max(1.0f, std::fabs(expected[column][row])))
                << what << " at " << column << "," << row;
        }
    }
}

// Builds the expected matrix through the document's own Transform, so the tests share its rotation
// order. The matrix must be updated after the setters and before it is read.
glm::mat4 placement(const glm::vec3& position, const glm::vec3& degrees, const glm::vec3& scale) {
    Transform transform;
    transform.setPosition(position);
    transform.setRotation(degrees);
    transform.setScale(scale);
    transform.updateMatrix(nullptr);
    return transform.matrix();
}

// The roots the world draws as custom shapes.
std::vector<RED::Object*> customShapes() {
    // Relies on the factory handing out the same world that the manager changes; a separate world
    // would not list the manager's roots.
    RED::Object* world = ART::Factory::CreateInstance(ART::CID_World);
    std::vector<RED::Object*> roots;
    EXPECT_EQ(world->As<ART::IWorld>()->GetCustomShapes(roots), RED_OK);
    return roots;
}

// Asks the world for its list on each call, so the answer can be compared before and after a
// placement.
bool isCustomShape(RED::Object* root) {
    const std::vector<RED::Object*> roots = customShapes();
    return std::find(roots.begin(), roots.end(), root) != roots.end();
}

class Overlays : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(zavovi::ResourceManager::instance(), nullptr);
        // Set up before the live objects are counted, so that what it creates belongs to the
        // baseline and is not taken for a leak in TearDown.
        zavovi::World::setupEarthSystem();
        m_liveBefore = RED::Factory::GetLiveObjectsCount();
        manager.emplace(scene.document, tasks);
        ASSERT_TRUE(manager->initialize());
        art = std::make_shared<FixedArtTarget>();
        // Ten units from the origin along +z; the gizmo scales expected for the default view are
        // worked out from this point.
        art->look({0.0f, 0.0f, 10.0f}, {0.0f, 0.0f, 0.0f});

        // Every overlay kind shows one quad of its own overlay material.
        const entt::entity mesh = scene.mesh({test::quadSection(true, false)});
        // One definition serves all the overlays and also the objects and highlights of the tests,
        // so a change to its mesh, such as its bounding box, reaches each of them.
        gizmoShape = scene.definition(mesh, {scene.material(MaterialModel::Overlay)});
        gizmo = linkOverlay<GizmoEntity>();
        highlight = linkOverlay<HighlightGizmoEntity>();
        safeFrame = linkOverlay<SafeFrameEntity>();
        boundingBox = linkOverlay<BoundingBoxEntity>();
        spotLight = linkOverlay<SpotLightGizmoEntity>();
        compass = linkOverlay<CompassGizmoEntity>();
        cameraGizmo = linkOverlay<CameraGizmoEntity>();
        cameraTarget = linkOverlay<CameraTargetGizmoEntity>();
        target = linkOverlay<TargetGizmoEntity>();
        grid = linkOverlay<GridGizmoEntity>();
    }
    void TearDown() override {
        // The manager has to go first: its kit objects count as live until it is destroyed, and
        // the comparison below would fail.
        manager.reset();
        EXPECT_EQ(RED::Factory::GetLiveObjectsCount(), m_liveBefore) << "kit objects outlived the mirror";
    }

    // Writes the link straight into the registry instead of through an edit function, so it has to
    // add the matching change marker itself. Both calls replace an existing component, so an
    // overlay that already has a link is handled too.
    template <class Tag> entt::entity linkOverlay() {
        const entt::entity overlay = helperEntity<Tag>(scene.document);
        registry().emplace_or_replace<LinkComponent<ObjectDefinitionComponent>>(overlay, gizmoShape);
        registry().emplace_or_replace<Changed<LinkComponent<ObjectDefinitionComponent>>>(overlay);
        return overlay;
    }

    Registry& registry() { return scene.document.registry(); }
    // Runs only the overlay step with the fixed view. Tests that need the whole tick call the
    // manager's update instead.
    void place() { manager->updateOverlays(art); }

    // Leaves exactly the given entities selected in that context; an empty list needs the clear
    // mode in place of replace.
    void select(SelectionContext context, const std::vector<entt::entity>& entities) {
        const std::uint32_t mode = entities.empty() ? 4 /* clear */ : 0 /* replace */;
        ASSERT_TRUE(
            scene.document.selectionManager().select(entities, std::uint64_t(context), mode).has_value());
    }

    // The setters may return false when asked for a zero position or rotation, where there can be
    // nothing to change. With another value, false is a failure.
    entt::entity objectAt(const glm::vec3& position, const glm::vec3& degrees = glm::vec3(0.0f)) {
        const entt::entity instance = addObjectInstance(scene.document, ArchetypeLevel::Public, entt::null);
        EXPECT_TRUE(editObjectInstanceDefinition(scene.document, instance, gizmoShape));
        EXPECT_TRUE(setInstancePositionDirect(scene.document, instance, position) ||
                    position == glm::vec3(0.0f));
        EXPECT_TRUE(setInstanceRotationDirect(scene.document, instance, degrees) ||
                    degrees == glm::vec3(0.0f));
        return instance;
    }

    // A light instance of a new definition with that cone angle, at `position`, turned by
    // `degrees`, aiming `distance` ahead.
    entt::entity lightAt(float angle, const glm::vec3& position, const glm::vec3& degrees, float distance) {
        const entt::entity definition = scene.light(angle, 0.1f);
        const entt::entity instance = addLightInstance(scene.document, ArchetypeLevel::Public, entt::null);
        EXPECT_TRUE(setLightInstanceDefinition(scene.document, instance, definition));
        EXPECT_TRUE(setInstancePositionDirect(scene.document, instance, position) ||
                    position == glm::vec3(0.0f));
        EXPECT_TRUE(setInstanceRotationDirect(scene.document, instance, degrees) ||
                    degrees == glm::vec3(0.0f));
        EXPECT_TRUE(setLightInstanceTargetDistance(scene.document, instance, distance));
        // Guards the premise of the cone tests: an angle of 360 must give a point light and one of
        // 60 a spot light.
        EXPECT_EQ(lightDefinitionType(scene.document, definition),
                  angle > 350.0f ? LightType::Point : LightType::Spot);
        return instance;
    }

    // The overlay must already have its RedComponent, since get does not create one.
    RedComponent& red(entt::entity overlay) { return registry().get<RedComponent>(overlay); }

    // Whether the shape hangs under exactly that root.
    static bool hangsUnder(RED::ITransformShape* shape, RED::ITransformShape* root) {
        // Asking for exactly one parent also catches a shape that was attached twice, or left
        // under the other root as well.
        return zavovi::parentsCount(shape) == 1 &&
               zavovi::parent(shape, 0) == static_cast<RED::Object*>(root);
    }
    // Looks at the shape drawn over the real-time view. An overlay has a second shape,
    // transformAuxiliary, for the auxiliary views, which shownInViews checks.
    bool shownOver(entt::entity overlay) {
        return hangsUnder(red(overlay).transform.get(), manager->rootCustomShape());
    }
    bool shownInViews(RED::ITransformShape* shape) { return hangsUnder(shape, manager->rootAuxiliary()); }

    test::ManagerScene scene;
    foundation::TaskList tasks;
    // Optional so that SetUp can build it after the baseline count and TearDown can destroy it
    // before the final one.
    std::optional<ZavoviManager> manager;
    std::shared_ptr<FixedArtTarget> art;
    entt::entity gizmoShape = entt::null;
    entt::entity gizmo = entt::null, highlight = entt::null, safeFrame = entt::null, boundingBox = entt::null,
                 spotLight = entt::null, compass = entt::null, cameraGizmo = entt::null,
                 cameraTarget = entt::null, target = entt::null, grid = entt::null;

private:
    std::size_t m_liveBefore = 0;
};

// The main gizmo's uniform scale for a camera of that field of view at that distance.
float gizmoScale(float distance, double fovDegrees) {
    // The first factors give the extent of the view at that distance, and the gizmo takes 15
    // percent of it. At distance 10 with a field of 60 degrees the view spans 11.55 units, so the
    // scale is 1.73.
    return distance * 2.0f * float(std::tan(glm::radians(fovDegrees) / 2.0)) * 0.15f;
}

// Goes through three states: an object selected, nothing selected, and the compass switched off as
// well. The first state proves that the gizmo and the box were attached, so that their absence in
// the second means something.
TEST_F(Overlays, WithNothingSelectedOnlyTheCompassAndTheSafeFrameStay) {
    const entt::entity object = objectAt({1.0f, 0.0f, 0.0f});
    const entt::entity mesh = objectDefinitionMesh(scene.document, gizmoShape);
    // The box is written by hand, which gives known corners at 0 and 1 whether or not the mesh
    // already carries its data.
    if (!registry().all_of<MeshDataComponent>(mesh)) {
        registry().emplace<MeshDataComponent>(mesh);
    }
    registry().get<MeshDataComponent>(mesh).boundingBox = BoundingBox3{glm::vec3(0.0f), glm::vec3(1.0f)};
    manager->setCompassVisible(true);
    manager->setSelectionBoxesVisible(true);
    select(SelectionContext::SceneGraph, {object});
    place();
    ASSERT_TRUE(registry().all_of<BoundingBoxRedMeshComponent>(object));
    auto& box = registry().get<BoundingBoxRedMeshComponent>(object);
    EXPECT_TRUE(shownOver(gizmo));
    EXPECT_TRUE(shownInViews(red(gizmo).transformAuxiliary.get()));
    EXPECT_TRUE(hangsUnder(box.transform.get(), manager->rootCustomShape()));
    // The object's copy has its own transform but shares the shape of the one bounding-box
    // overlay.
    EXPECT_EQ(box.pointer, red(boundingBox).pointer) << "the copy shows the bounding-box overlay";
    // The unit box's centre and half extent, carried by the object's placement.
    expectMatrixNear(matrixOf(box.transform.get()),
                     transformOf(scene.document, object).matrix() *
                         placement(glm::vec3(0.5f), {}, glm::vec3(0.5f)),
                     "bounding box");
    EXPECT_TRUE(isCustomShape(manager->rootCustomShape()));

    select(SelectionContext::SceneGraph, {});
    place();
    EXPECT_EQ(zavovi::parentsCount(red(gizmo).transform.get()), 0);
    EXPECT_EQ(zavovi::parentsCount(red(gizmo).transformAuxiliary.get()), 0);
    // Fetched again after the placement. Deselecting must detach the copy's transform but leave
    // the component on the object.
    const auto& kept = registry().get<BoundingBoxRedMeshComponent>(object);
    EXPECT_EQ(zavovi::parentsCount(kept.transform.get()), 0) << "the box leaves the view";
    EXPECT_EQ(kept.pointer, red(boundingBox).pointer) << "and keeps its shape";
    EXPECT_TRUE(shownOver(compass));
    EXPECT_TRUE(shownOver(safeFrame));
    EXPECT_TRUE(isCustomShape(manager->rootCustomShape()));

    manager->setCompassVisible(false);
    place();
    EXPECT_EQ(zavovi::parentsCount(red(compass).transform.get()), 0);
    EXPECT_TRUE(shownOver(safeFrame));
}

TEST_F(Overlays, TheGizmoSitsAtTheSelectionAndIsUnrotatedForSeveral) {
    struct Case {
        const char* name;
        int objects;
        bool material;
        bool shown;
        glm::vec3 position;
        glm::vec3 rotation;
    };
    // Two objects put the gizmo halfway between them: (2, 0, 0) and (4, 2, 0) give (3, 1, 0), and
    // neither rotation is taken over. One object passes on its own 30 degrees. A material has no
    // place in the scene, so selecting one shows no gizmo.
    const Case cases[] = {
        {"nothing", 0, false, false, {}, {}},
        {"one material", 0, true, false, {}, {}},
        {"one object", 1, false, true, {2.0f, 0.0f, 0.0f}, {0.0f, 30.0f, 0.0f}},
        {"two objects", 2, false, true, {3.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
    };
    const std::vector<entt::entity> objects{objectAt({2.0f, 0.0f, 0.0f}, {0.0f, 30.0f, 0.0f}),
                                            objectAt({4.0f, 2.0f, 0.0f}, {45.0f, 0.0f, 0.0f})};
    const entt::entity material = scene.material(MaterialModel::Realistic);
    for (const Case& c : cases) {
        // Takes the first objects of the list, so the single-object row gets the one turned about
        // y.
        std::vector<entt::entity> selection(objects.begin(), objects.begin() + c.objects);
        if (c.material) {
            selection.push_back(material);
        }
        select(SelectionContext::SceneGraph, selection);
        place();
        EXPECT_EQ(shownOver(gizmo), c.shown) << c.name;
        if (!c.shown) {
            continue;
        }
        // For one object the distance from (2, 0, 0) to the camera at (0, 0, 10) is about 10.2,
        // which gives a scale of about 1.77. The 60 is the field of view the fixed target starts
        // with.
        const glm::mat4 expected =
            placement(c.position, c.rotation,
                      glm::vec3(gizmoScale(glm::distance(c.position, {0.0f, 0.0f, 10.0f}), 60.0)));
        expectMatrixNear(matrixOf(red(gizmo).transform.get()), expected, c.name);
        // The gizmo is the reverse of the grid here: in layer 8, which makes a shape pickable, and
        // not in layer 16.
        EXPECT_TRUE(red(gizmo).transformAuxiliary->GetLayerSet().IsLayerIn(8)) << c.name;
        EXPECT_FALSE(red(gizmo).transformAuxiliary->GetLayerSet().IsLayerIn(16)) << c.name;
    }
}

TEST_F(Overlays, TheGizmoKeepsItsSizeOnScreenAsTheCameraMovesAway) {
    select(SelectionContext::SceneGraph, {objectAt({0.0f, 0.0f, 0.0f})});
    art->state.fov = 45.0;
    // The gizmo's scale over its distance is the share of the view it takes on screen.
    std::optional<float> share;
    // At 45 degrees the share is 2 * tan(22.5 degrees) * 0.15, about 0.124, so the scale grows
    // from about 0.62 at 5 units to about 62 at 500.
    for (const float distance : {5.0f, 50.0f, 500.0f}) {
        art->look({0.0f, distance, 0.0f}, {0.0f, 0.0f, 0.0f});
        place();
        // The length of the first column is the scale along x. Rotation does not change it, and
        // the gizmo's scale is uniform, so one column is enough.
        const float scale = glm::length(glm::vec3(matrixOf(red(gizmo).transform.get())[0]));
        // The allowed error grows with the distance because the scale does too.
        EXPECT_NEAR(scale, gizmoScale(distance, 45.0), 1e-3f * distance);
        // The first distance has nothing to compare with; each later one is held against the share
        // before it.
        if (share) {
            EXPECT_NEAR(scale / distance, *share, 1e-5f) << distance;
        }
        share = scale / distance;
    }
}

TEST_F(Overlays, TheAuxiliaryGizmoSitsJustBeyondTheNearPlaneOfTheShownView) {
    select(SelectionContext::SceneGraph, {objectAt({1.0f, 2.0f, 3.0f})});
    // The axis is the one the view looks along, 0 for x, 1 for y and 2 for z, and the sign is the
    // direction of the look along it.
    struct Case {
        AuxiliaryCamera side;
        int axis;
        float sign; // +1: the near plane lies at camera + near
    };
    const Case cases[] = {{AuxiliaryCamera::Front, 0, -1.0f}, {AuxiliaryCamera::Back, 0, 1.0f},
                          {AuxiliaryCamera::Left, 2, 1.0f},   {AuxiliaryCamera::Right, 2, -1.0f},
                          {AuxiliaryCamera::Top, 1, -1.0f},   {AuxiliaryCamera::Bottom, 1, 1.0f}};
    for (const Case& c : cases) {
        setAuxiliaryCurrentCamera(scene.document, c.side);
        const entt::entity camera = auxiliaryCamera(scene.document, c.side);
        // Each setter may report no change, which is fine as long as the wanted value already
        // stands. The clip range below is treated the same way.
        ASSERT_TRUE(setOrthoCameraSize(scene.document, camera, {40.0f, 20.0f}) ||
                    orthoCameraSize(scene.document, camera) == glm::vec2(40.0f, 20.0f));
        ASSERT_TRUE(setOrthoCameraClipRange(scene.document, camera, {2.0f, 500.0f}) ||
                    orthoCameraClipRange(scene.document, camera) == glm::vec2(2.0f, 500.0f));
        place();
        glm::vec3 position{1.0f, 2.0f, 3.0f};
        // Only the coordinate along the view is replaced: the near distance of 2 plus 1 unit puts
        // the gizmo 3 units in front of the camera, where scene objects farther off cannot cover
        // it. The other two coordinates stay those of the selected object.
        position[c.axis] = targetedTransformPosition(scene.document, camera)[c.axis] + c.sign * 3.0f;
        expectMatrixNear(matrixOf(red(gizmo).transformAuxiliary.get()),
                         placement(position, glm::vec3(0.0f), glm::vec3(8.0f)),
                         "side " + std::to_string(c.axis));
    }
}

TEST_F(Overlays, TheGridGrowsTenfoldOnceTheViewIsWiderThanAHundred) {
    const entt::entity camera = createCamera(scene.document, ArchetypeLevel::Public);
    // The grid's copy hangs on the selected camera entity, not on the auxiliary camera whose view
    // it is fitted to.
    select(SelectionContext::Camera, {camera});
    setAuxiliaryCurrentCamera(scene.document, AuxiliaryCamera::Top);
    const entt::entity top = auxiliaryCamera(scene.document, AuxiliaryCamera::Top);
    ASSERT_TRUE(setOrthoCameraClipRange(scene.document, top, {0.0f, 300.0f}) ||
                orthoCameraClipRange(scene.document, top) == glm::vec2(0.0f, 300.0f));
    // Works on a copy and writes it back through the setter, so that the target and the remaining
    // values of the top camera are kept.
    TargetedTransform placed = targetedTransformOf(scene.document, top);
    placed.setPosition({137.0f, 250.0f, -64.0f});
    ASSERT_TRUE(setTargetedTransform(scene.document, top, placed));
    // Width 100 is the boundary and still has the fine step. The position snaps to ten steps: with
    // step 1, 137 becomes 130 and -64 becomes -60; with step 10, 137 becomes 100 and -64 becomes
    // 0. The height is 250 - 300 + 1 = -49 in both rows.
    struct Case {
        float width;
        float step;
        glm::vec3 position;
    };
    // Snapped toward zero to whole cells; 1 unit before the far plane below the camera.
    const Case cases[] = {{100.0f, 1.0f, {130.0f, -49.0f, -60.0f}}, {150.0f, 10.0f, {100.0f, -49.0f, 0.0f}}};
    for (const Case& c : cases) {
        ASSERT_TRUE(setOrthoCameraSize(scene.document, top, {c.width, c.width}));
        place();
        // Must hold before the get below, which requires the component to exist.
        ASSERT_TRUE(registry().all_of<GridGizmoRedMeshComponent>(camera));
        auto& copy = registry().get<GridGizmoRedMeshComponent>(camera);
        EXPECT_TRUE(shownInViews(copy.transformAuxiliary.get()));
        EXPECT_TRUE(copy.transformAuxiliary->GetLayerSet().IsLayerIn(16));
        EXPECT_FALSE(copy.transformAuxiliary->GetLayerSet().IsLayerIn(8)) << "the grid cannot be picked";
        expectMatrixNear(matrixOf(copy.transformAuxiliary.get()),
                         placement(c.position, glm::vec3(0.0f), glm::vec3(c.step)),
                         "width " + std::to_string(c.width));
    }
    // Without a current camera (the camera view shows something else) the grid leaves the views.
    select(SelectionContext::Camera, {scene.material(MaterialModel::Realistic)});
    place();
    // The component remains on the camera entity; only its shape loses its parent.
    EXPECT_EQ(
        zavovi::parentsCount(registry().get<GridGizmoRedMeshComponent>(camera).transformAuxiliary.get()), 0);
}

TEST_F(Overlays, OnlySpotLightsGetAConeSizedByTheirAngle) {
    struct Case {
        const char* name;
        float angle;
        bool cone;
    };
    const Case cases[] = {{"point", 360.0f, false}, {"spot of 60 degrees", 60.0f, true}};
    for (const Case& c : cases) {
        const glm::vec3 position{1.0f, 4.0f, 2.0f};
        const glm::vec3 degrees{0.0f, 180.0f, 0.0f};
        // Each row makes a new light, and the selection replaces the previous one, so the rows do
        // not affect each other.
        const entt::entity light = lightAt(c.angle, position, degrees, 3.0f);
        select(SelectionContext::SceneGraph, {light});
        place();
        // A point light passes either without the component or with one whose shape is detached,
        // hence try_get instead of get.
        const auto* copy = registry().try_get<LightGizmoRedMeshComponent>(light);
        EXPECT_EQ(copy != nullptr && hangsUnder(copy->transform.get(), manager->rootCustomShape()), c.cone)
            << c.name;
        const auto* targetCopy = registry().try_get<TargetGizmoRedMeshComponent>(light);
        EXPECT_EQ(targetCopy != nullptr && shownInViews(targetCopy->transformAuxiliary.get()), c.cone)
            << c.name;
        if (!c.cone) {
            continue;
        }
        // The cone is 5 units long whatever the target distance, which is 3 here. Its radius comes
        // from half the angle: 5 * tan(30 degrees) is about 2.89.
        const float r = 5.0f * std::tan(glm::radians(30.0f));
        const glm::mat4 expected = placement(position, degrees, {r, r, 5.0f});
        expectMatrixNear(matrixOf(copy->transform.get()), expected, c.name);
        // The real-time view and the auxiliary views have separate shapes that must carry the same
        // placement.
        expectMatrixNear(matrixOf(copy->transformAuxiliary.get()), expected, c.name);
        EXPECT_TRUE(shownInViews(copy->transformAuxiliary.get()));
        EXPECT_TRUE(copy->transformAuxiliary->GetLayerSet().IsLayerIn(16));
        // Turned half about y, the light looks along +z: its target is 3 units that way.
        const glm::vec3 aim = glm::vec3(matrixOf(targetCopy->transformAuxiliary.get())[3]);
        EXPECT_NEAR(aim.x, position.x, kTolerance) << c.name;
        EXPECT_NEAR(aim.y, position.y, kTolerance) << c.name;
        EXPECT_NEAR(aim.z, position.z + 3.0f, kTolerance) << c.name;
    }
}

TEST_F(Overlays, EverySelectedSpotShowsItsTarget) {
    // Both lights have to be spots, since point lights get neither a cone nor a target.
    const entt::entity first = lightAt(40.0f, {0.0f, 0.0f, 0.0f}, {}, 2.0f);
    const entt::entity second = lightAt(40.0f, {5.0f, 0.0f, 0.0f}, {}, 2.0f);
    select(SelectionContext::SceneGraph, {first, second});
    place();
    for (const entt::entity light : {first, second}) {
        ASSERT_TRUE(registry().all_of<TargetGizmoRedMeshComponent>(light));
        EXPECT_TRUE(
            shownInViews(registry().get<TargetGizmoRedMeshComponent>(light).transformAuxiliary.get()));
        EXPECT_TRUE(hangsUnder(registry().get<LightGizmoRedMeshComponent>(light).transform.get(),
                               manager->rootCustomShape()));
    }
    // Deselected lights leave the views at the next placement.
    select(SelectionContext::SceneGraph, {second});
    place();
    // The first light keeps its components, but their shapes are detached, while the light that is
    // still selected keeps its own in view.
    EXPECT_EQ(
        zavovi::parentsCount(registry().get<TargetGizmoRedMeshComponent>(first).transformAuxiliary.get()), 0);
    EXPECT_EQ(zavovi::parentsCount(registry().get<LightGizmoRedMeshComponent>(first).transform.get()), 0);
    EXPECT_TRUE(shownInViews(registry().get<TargetGizmoRedMeshComponent>(second).transformAuxiliary.get()));
}

TEST_F(Overlays, TheCurrentCameraShowsItsGizmoAndItsTargetInTheViews) {
    const entt::entity camera = createCamera(scene.document, ArchetypeLevel::Public);
    select(SelectionContext::Camera, {camera});
    setAuxiliaryCurrentCamera(scene.document, AuxiliaryCamera::Front);
    const entt::entity front = auxiliaryCamera(scene.document, AuxiliaryCamera::Front);
    ASSERT_TRUE(setOrthoCameraSize(scene.document, front, {16.0f, 16.0f}) ||
                orthoCameraSize(scene.document, front) == glm::vec2(16.0f, 16.0f));
    place();
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's argument.
    ASSERT_TRUE((registry().all_of<CameraGizmoRedMeshComponent, CameraTargetGizmoRedMeshComponent>(camera)));
    auto& copy = registry().get<CameraGizmoRedMeshComponent>(camera);
    EXPECT_TRUE(shownInViews(copy.transformAuxiliary.get()));
    EXPECT_EQ(zavovi::parentsCount(copy.transform.get()), 0) << "only the auxiliary views show it";
    EXPECT_TRUE(copy.transformAuxiliary->GetLayerSet().IsLayerIn(8)) << "it can be picked";
    const TargetedTransform& placed = targetedTransformOf(scene.document, camera);
    // A wider field makes the gizmo broader and shorter. With the view 16 wide the base size is
    // 80, so a field of 60 degrees would give 26.7 across and 53.3 in length.
    const float k = float(fov(scene.document, camera) / 180.0);
    const float s = 16.0f * 5.0f;
    expectMatrixNear(matrixOf(copy.transformAuxiliary.get()),
                     placement(placed.position(), placed.rotation(), {s * k, s * k, s * (1.0f - k)}),
                     "camera gizmo");
    auto& aim = registry().get<CameraTargetGizmoRedMeshComponent>(camera);
    EXPECT_TRUE(shownInViews(aim.transformAuxiliary.get()));
    // Compares only the translation column, so the scale and rotation of the target's shape are
    // left open.
    const glm::vec3 at = glm::vec3(matrixOf(aim.transformAuxiliary.get())[3]);
    EXPECT_NEAR(glm::distance(at, placed.target()), 0.0f, kTolerance);

    // Another camera view: the first camera's copies leave the views.
    select(SelectionContext::Camera, {createCamera(scene.document, ArchetypeLevel::Public)});
    place();
    EXPECT_EQ(
        zavovi::parentsCount(registry().get<CameraGizmoRedMeshComponent>(camera).transformAuxiliary.get()),
        0);
    // The target's copy is a component of its own, so it has to be checked separately from the
    // camera gizmo.
    EXPECT_EQ(zavovi::parentsCount(
                  registry().get<CameraTargetGizmoRedMeshComponent>(camera).transformAuxiliary.get()),
              0);
}

TEST_F(Overlays, TheCompassAndTheSafeFrameStandAHundredUnitsAhead) {
    manager->setCompassVisible(true);
    // The target is only 20 units away, which shows that the 100 units ahead do not depend on what
    // the camera aims at.
    art->look({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -20.0f});
    art->state.fov = 90.0;
    art->state.ratio = 2.0;
    place();
    // A quarter turn of field: the view spans 200 units at 100 ahead.
    expectMatrixNear(matrixOf(red(compass).transform.get()),
                     placement({0.0f, 0.0f, -100.0f}, {0.0f, -90.0f, 0.0f}, glm::vec3(200.0f * 0.15f)),
                     "compass");
    // The safe frame is laid out in camera space and then carried by the camera's matrix. At 90
    // degrees the half width is 100 * tan(45 degrees) = 100, and the ratio of 2 halves that to a
    // half height of 50.
    const glm::mat4 frame = glm::translate(glm::mat4(1.0f), {0.0f, 0.0f, -100.0f}) *
                            glm::scale(glm::mat4(1.0f), {100.0f, 50.0f, 1.0f});
    expectMatrixNear(matrixOf(red(safeFrame).transform.get()), art->state.transform.matrix() * frame,
                     "safe frame");
}

TEST_F(Overlays, TheHighlightFollowsTheFirstSelectedObjectWhileAPartIsHighlighted) {
    const entt::entity object = objectAt({3.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 90.0f});
    select(SelectionContext::SceneGraph, {object});
    // Placed once before a part is highlighted, to show that the selection alone does not bring up
    // the highlight.
    place();
    EXPECT_EQ(zavovi::parentsCount(red(highlight).transform.get()), 0) << "nothing highlighted";
    // Objects made by objectAt use this same definition, so part 0 of it belongs to the selected
    // object.
    manager->setHighlightedSubmesh(gizmoShape, 0);
    place();
    EXPECT_TRUE(shownOver(highlight));
    // The highlight takes the object's matrix as it is, with no offset or screen scale of its own,
    // so that it covers the object exactly.
    expectMatrixNear(matrixOf(red(highlight).transform.get()), transformOf(scene.document, object).matrix(),
                     "highlight");
    // An index of -1 ends the highlight, although the object stays selected.
    manager->setHighlightedSubmesh(gizmoShape, -1);
    place();
    EXPECT_EQ(zavovi::parentsCount(red(highlight).transform.get()), 0);
}

TEST_F(Overlays, AnEmptyTargetTakesEveryOverlayOutOfTheWorld) {
    const entt::entity material = scene.material(MaterialModel::Realistic);
    manager->setCompassVisible(true);
    select(SelectionContext::SceneGraph, {objectAt({0.0f, 0.0f, 0.0f})});
    // The tick places the overlays as one of its steps.
    manager->update(nullptr, art);
    EXPECT_TRUE(isCustomShape(manager->rootCustomShape()));
    EXPECT_TRUE(shownOver(gizmo));
    manager->setHoveredMaterial(material);
    // Without this the later check for no hovered material would also pass if the hover had never
    // been set.
    ASSERT_EQ(manager->hoveredMaterial(), material);

    // A null target withdraws the root from the world's custom shapes, which removes everything
    // under it from the image at once.
    manager->updateOverlays(nullptr);
    EXPECT_FALSE(isCustomShape(manager->rootCustomShape()));
    EXPECT_FALSE(manager->hoveredMaterial()) << "nothing stays hovered in a final image";

    // Passing a target again must restore the root by itself, with no new selection or other
    // change.
    manager->updateOverlays(art);
    EXPECT_TRUE(isCustomShape(manager->rootCustomShape()));
}

TEST_F(Overlays, APickOfAGizmoPartNamesItsHandle) {
    struct Case {
        const char* name;
        std::optional<Uri> address;
        std::optional<std::uint32_t> handle;
    };
    // The handle follows from the material's address alone: each row uses the same quad mesh, and
    // only the address differs. The last row keeps the address the material was created with and
    // must give no handle.
    const Case cases[] = {
        {"transform gizmo, y axis", Uri("overlay", "gizmo", "material", {{"axis", "y"}}), 2u},
        {"transform gizmo, xz plane", Uri("overlay", "gizmo", "material", {{"plane", "xz"}}), 6u},
        {"camera gizmo", Uri("overlay", "cameraGizmo", "material"), 10u},
        {"light target", Uri("overlay", "targetGizmo", "material", {{"target", ""}}), 12u},
        {"an ordinary material", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const entt::entity material = scene.material(MaterialModel::Overlay);
        if (c.address) {
            ASSERT_TRUE(setArchetypeUri(scene.document, material, *c.address));
        }
        const entt::entity mesh = scene.mesh({test::quadSection(true, false)});
        const entt::entity instance = objectAt({0.0f, 0.0f, 0.0f});
        ASSERT_TRUE(
            editObjectInstanceDefinition(scene.document, instance, scene.definition(mesh, {material})));
        // A full update, not place(), because the new instance must have its shapes built before
        // they are read below. No target is needed, as the pick is put together by hand.
        manager->update(nullptr, nullptr);
        // The instance's transform holds the shape and the shape holds the part; both are needed
        // for the path below.
        RED::Object* shape = zavovi::child(registry().get<RedComponent>(instance).transform.get(), 0);
        ASSERT_NE(shape, nullptr) << c.name;
        RED::Object* part = zavovi::child(shape, 0);
        ASSERT_NE(part, nullptr) << c.name;

        zavovi::WorldPick pick;
        pick.point = {1.0f, 2.0f, 3.0f};
        pick.normal = {0.0f, 1.0f, 0.0f};
        // The path runs from the overlay root down to the part, with one matrix for each entry. It
        // is built directly, so the instance need not really hang under that root.
        pick.path = RED::ShapePath({manager->rootCustomShape(), shape, part},
                                   {RED::Matrix::IDENTITY, RED::Matrix::IDENTITY, RED::Matrix::IDENTITY});
        const PickResult result = manager->resolveOverlayPick(pick);
        EXPECT_EQ(result.handle, c.handle) << c.name;
        // Position and normal are passed through even when the pick names no handle.
        EXPECT_EQ(result.position, pick.point) << c.name;
        EXPECT_EQ(result.normal, pick.normal) << c.name;
    }
    // A pick with an empty path, as when nothing was hit, must be accepted and name no handle.
    zavovi::WorldPick nothing;
    EXPECT_FALSE(manager->resolveOverlayPick(nothing).handle);
}

} // namespace
} // namespace quorin::dawn
