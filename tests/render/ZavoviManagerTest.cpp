// The zavovi manager: its roots, the RedComponent of every mirrored entity, the frame budget, the
// change markers that reach the kit each tick, the world's instances, and the view feedback.

#include "support/KitObjectsTest.h"
#include "support/ManagerScene.h"
#include "support/RenderSupport.h"

#include "render/RedComponent.h"
#include "render/ZavoviManager.h"
#include "render/zavovi/REDhelpers.h"
#include "render/zavovi/REDsdk.h"
#include "render/zavovi/World.h"

#include "api/Transform.h"

#include <glm/gtc/matrix_transform.hpp>
#include "document/Auxiliary.h"
#include "document/Baking.h"
#include "document/Camera.h"
#include "document/CreateDestroy.h"
#include "document/Environment.h"
#include "document/EntityEnums.h"
#include "document/Edits.h"
#include "document/HelperEntities.h"
#include "document/MaterialChannelEdits.h"
#include "document/ObjectDefinition.h"
#include "document/ObjectInstance.h"
#include "document/OrthoCamera.h"
#include "document/Registry.h"
#include "document/SceneGraph.h"
#include "document/SelectionContext.h"
#include "document/VisibilityConfig.h"
#include "document/components/ChangeMarkers.h"
#include "document/components/KindMarkers.h"
#include "document/components/MaterialComponents.h"
#include "document/components/SharedComponents.h"
#include "document/components/StateMarkers.h"

#include "foundation/command/CommandStack.h"
#include "foundation/task/TaskList.h"

#include "ART/ART.h"
#include "RED/RED.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quorin::dawn {
namespace {

using test::ManagerScene;

// An observer counting what the manager tells.
struct Listener final : ZavoviObserver {
    // The listener is tied to the manager it is constructed with, so the fixture drops it before
    // the manager in releaseKitObjects().
    explicit Listener(ZavoviManager& manager) : ZavoviObserver(manager) {}
    ~Listener() = default;
    void worldStarted() override { ++started; }
    void worldStopping() override { ++stopping; }
    // The force flag is ignored: forced and plain refreshes count alike, so a test on refreshes
    // checks how many were told and not of which kind.
    void refresh(bool /*force*/) override { ++refreshes; }
    int started = 0;
    int stopping = 0;
    int refreshes = 0;
};

// Looks the planet up afresh on each call. A null result means the planet is not there, which
// prepareKit() asserts against after setting the earth system up. The other helpers and tests use
// the result without a check of their own.
ART::IPlanet* earth() {
    RED::Object* world = ART::Factory::CreateInstance(ART::CID_World);
    RED::Object* planet = world->As<ART::IWorld>()->GetPlanet(ART::PID_EARTH);
    return planet != nullptr ? planet->As<ART::IPlanet>() : nullptr;
}

int earthGeometries() {
    // Starts at -1 so that a failed query cannot pass for an empty planet: the expectation below
    // records the failure but does not return, and the caller would then see -1 and not 0.
    int count = -1;
    EXPECT_EQ(earth()->GetGeometriesCount(count), RED_OK);
    return count;
}

// Null covers both no child and more than one, so a non-null result also tells the caller that the
// shape has exactly one child. Tests lean on this to prove that nothing else hangs beside the
// expected shape.
RED::Object* childOf(RED::Object* shape) {
    return zavovi::childrenCount(shape) == 1 ? zavovi::child(shape, 0) : nullptr;
}

// The diffuse colour of each material slot of a world geometry, in slot order.
std::vector<RED::Color> slotColors(RED::Object* geometry) {
    std::vector<RED::Color> colors;
    const auto* slots = geometry->As<ART::IGeometry>();
    int count = 0;
    EXPECT_EQ(slots->GetMaterialsCount(count), RED_OK);
    for (int index = 0; index < count; ++index) {
        RED::Object* material = nullptr;
        // GetMaterial() hands back two objects. Only the first, the material, is read here; the
        // source is taken because the call requires it.
        RED::Object* source = nullptr;
        EXPECT_EQ(slots->GetMaterial(material, source, index), RED_OK);
        colors.push_back(material->As<ART::IMaterial>()->GetColor());
    }
    return colors;
}

// Returns the indices of the lit material slots of a world geometry, so an empty vector means that
// no slot is lit and {0} that only the first one is.
std::vector<int> highlighted(RED::Object* geometry) {
    std::vector<int> indices;
    EXPECT_EQ(geometry->As<ART::IGeometry>()->GetHighlightedMaterials(indices), RED_OK);
    return indices;
}

// Fixture with one document, one initialized manager and the planet they share with the process.
// The tests edit the document, call tick() to let the manager take the change markers in, then
// read the result from RedComponent, the roots and the planet. Kit objects must go in
// releaseKitObjects(), before the planet is counted again.
class Zavovi : public test::KitObjectsTest {
protected:
    void SetUp() override {
        KitObjectsTest::SetUp();
        // A fatal assertion only leaves the function it stands in, so a failed base set-up would
        // still come back here. Without this check the manager would be built on a kit that is not
        // ready.
        if (HasFatalFailure()) {
            return;
        }
        manager.emplace(scene.document, tasks);
        ASSERT_TRUE(manager->initialize());
    }
    void TearDown() override {
        KitObjectsTest::TearDown();
        // Runs after the base tear-down. Tests compare the planet's geometry count with absolute
        // numbers such as 1 or 2, so a geometry left behind by one of them would upset the next.
        EXPECT_EQ(earthGeometries(), 0);
    }
    void prepareKit() override {
        zavovi::World::setupEarthSystem();
        ASSERT_NE(earth(), nullptr);
    }
    // The order matters: the listener was built on a reference to the manager and has to go while
    // the manager still exists. Resetting the optionals here ends both at a chosen moment and not
    // with the fixture's other members.
    void releaseKitObjects() override {
        listener.reset();
        manager.reset();
    }

    Registry& registry() { return scene.document.registry(); }
    // The two-argument update() is the tick that consumes change markers. It is a different
    // overload from update(bool), which the frame budget test uses to spend frames.
    void tick() { manager->update(nullptr, nullptr); }

    // An object definition of one quad with a material of its own.
    entt::entity quadDefinition(entt::entity material) {
        const entt::entity mesh = scene.mesh({test::quadSection(true, true)});
        return scene.definition(mesh, {material});
    }

    // Leaves the instance in the document with its markers set; nothing reaches the kit until the
    // next tick(). A zero position is not written at all, so passing {} gives an instance at its
    // default place, the origin.
    entt::entity instanceOf(entt::entity definition, const glm::vec3& position) {
        const entt::entity instance = addObjectInstance(scene.document, ArchetypeLevel::Public, entt::null);
        EXPECT_NE(instance, entt::entity(entt::null));
        EXPECT_TRUE(editObjectInstanceDefinition(scene.document, instance, definition));
        if (position != glm::vec3(0.0f)) {
            EXPECT_TRUE(setInstancePositionDirect(scene.document, instance, position));
        }
        return instance;
    }

    // The manager is constructed with the document and the task list, so both are declared before
    // it. Members are destroyed in reverse order, which keeps them alive longer than the manager
    // even if a test ends early.
    test::ManagerScene scene;
    foundation::TaskList tasks;
    std::optional<ZavoviManager> manager;
    std::optional<Listener> listener;
};

TEST_F(Zavovi, InitializeMakesTheThreeRootsOnceWithTheDocumentsAxes) {
    RED::ITransformShape* root = manager->root();
    ASSERT_NE(root, nullptr);
    ASSERT_NE(manager->rootAuxiliary(), nullptr);
    ASSERT_NE(manager->rootCustomShape(), nullptr);
    EXPECT_TRUE(manager->initialize());
    EXPECT_EQ(manager->root(), root) << "a second call makes nothing";

    // The document's up axis (y) is the kit's z axis: (x, y, z) becomes (x, -z, y).
    const glm::vec4 kit = zavovi::toGlm(root->GetMatrix()) * glm::vec4(1.0f, 2.0f, 3.0f, 1.0f);
    EXPECT_EQ(kit, glm::vec4(1.0f, -3.0f, 2.0f, 1.0f));
    // The auxiliary root carries the same axis conversion as the scene root, so an instance can
    // give one and the same matrix to its transforms under both. The overlay root starts at
    // identity and is moved by setOrigin().
    EXPECT_EQ(zavovi::toGlm(manager->rootAuxiliary()->GetMatrix()), zavovi::toGlm(root->GetMatrix()));
    EXPECT_EQ(zavovi::toGlm(manager->rootCustomShape()->GetMatrix()), glm::mat4(1.0f));

    // One white ambient light lights the auxiliary views and the overlays, not the scene.
    RED::Object* light = childOf(manager->rootAuxiliary());
    ASSERT_NE(light, nullptr);
    EXPECT_NE(light->As<RED::ILightShape>(), nullptr);
    // The same light object hangs under both roots, and childOf() also proves that it is their
    // only child. Tests that count the auxiliary root's children therefore have to allow one for
    // the light.
    EXPECT_EQ(childOf(manager->rootCustomShape()), light);
    EXPECT_EQ(zavovi::childrenCount(root), 0);
}

TEST_F(Zavovi, SetOriginMovesOnlyTheOverlayRoot) {
    const glm::mat4 moved = glm::translate(glm::mat4(1.0f), glm::vec3(4.0f, 5.0f, 6.0f));
    // The origin has a second use beyond the overlay root: the matrix of an instance's world
    // geometry is the origin times the instance's own matrix, as the instance tests below check.
    manager->setOrigin(zavovi::toMatrix(moved));
    EXPECT_EQ(zavovi::toGlm(manager->origin()), moved);
    EXPECT_EQ(zavovi::toGlm(manager->rootCustomShape()->GetMatrix()), moved);
    EXPECT_NE(zavovi::toGlm(manager->root()->GetMatrix()), moved);
}

TEST_F(Zavovi, ANewInstanceHangsUnderBothRootsWithItsMatrixAndItsDefinitionsShapes) {
    const entt::entity definition = quadDefinition(scene.material(MaterialModel::Realistic));
    const entt::entity instance = instanceOf(definition, {1.0f, 2.0f, 3.0f});
    tick();

    ASSERT_TRUE(registry().all_of<RedComponent>(instance));
    // The tick has to consume the markers as well as act on them. A marker left in place would
    // have the instance handled again on the next tick, which for an awake one trips the axiom
    // seen in AnInstanceAlreadyMirroredKeepsItsOneComponent.
    EXPECT_FALSE(registry().all_of<AwakeComponent>(instance));
    EXPECT_FALSE(registry().all_of<Changed<LinkComponent<ObjectDefinitionComponent>>>(instance));
    const RedComponent& red = registry().get<RedComponent>(instance);
    EXPECT_EQ(zavovi::parent(red.transform.get(), 0), static_cast<RED::Object*>(manager->root()));
    EXPECT_EQ(zavovi::parent(red.transformAuxiliary.get(), 0), static_cast<RED::Object*>(manager->rootAuxiliary()));
    // Written in the document's axes. The parent roots convert the axes, so the instance's own
    // transforms hold the plain document matrix, here a translation by (1, 2, 3).
    const glm::mat4 expected = glm::translate(glm::mat4(1.0f), glm::vec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(zavovi::toGlm(red.transform->GetMatrix()), expected);
    EXPECT_EQ(zavovi::toGlm(red.transformAuxiliary->GetMatrix()), expected);

    // The definition's shape (a transform holding the quad's mesh) and its wireframe (lines).
    RED::Object* shape = childOf(red.transform.get());
    ASSERT_NE(shape, nullptr);
    ASSERT_NE(childOf(shape), nullptr);
    EXPECT_NE(childOf(shape)->As<RED::IMeshShape>(), nullptr);
    RED::Object* wireframe = childOf(red.transformAuxiliary.get());
    ASSERT_NE(wireframe, nullptr);
    ASSERT_NE(childOf(wireframe), nullptr);
    EXPECT_NE(childOf(wireframe)->As<RED::ILineShape>(), nullptr);

    // And it stands in the world at the origin times its matrix.
    RED::Object* geometry = manager->instanceGeometry(instance);
    ASSERT_NE(geometry, nullptr);
    EXPECT_TRUE(manager->isInstanceShown(instance));
    EXPECT_EQ(earthGeometries(), 1);
    EXPECT_EQ(zavovi::toGlm(geometry->As<ART::IGeometryInstance>()->GetMatrix()),
              zavovi::toGlm(manager->origin()) * expected);
    // A lower bound and not an exact figure: the point is that a new instance gets frames to be
    // drawn in, whatever else the same tick adds to the budget.
    EXPECT_GE(manager->frameBudget(), 10u);
}

// A model of more parts than a tick mirrors enters the mirror over several ticks, each tick
// taking a bounded share, and ends as it would in one: every instance under both roots with its
// definition's shapes and its world geometry. Before, the tick that placed it mirrored every
// part, however many.
TEST_F(Zavovi, AModelOfManyPartsEntersTheMirrorOverSeveralTicksEachABoundedShare) {
    constexpr std::size_t kShare = ZavoviManager::kInstancesPerTick;
    // Two full shares and a remainder of 7, so the last tick takes a partial share. With a share
    // of 100, for example, there are 207 instances and the running totals have to be 100, 200 and
    // 207.
    const std::size_t count = 2 * kShare + 7;
    const entt::entity definition = quadDefinition(scene.material(MaterialModel::Realistic));
    std::vector<entt::entity> instances;
    for (std::size_t part = 0; part < count; ++part) {
        instances.push_back(instanceOf(definition, {float(part), 0.0f, 0.0f}));
    }
    const auto mirrored = [&] {
        // An instance counts only when it is complete: it has its component, exactly one shape
        // under the main transform, and a geometry shown in the world. One that was only half
        // mirrored at the end of a tick would lower the total and fail the comparison below.
        return std::size_t(std::count_if(instances.begin(), instances.end(), [&](entt::entity instance) {
            const auto* red = registry().try_get<RedComponent>(instance);
            return red != nullptr && childOf(red->transform.get()) != nullptr &&
                   manager->isInstanceShown(instance);
        }));
    };
    std::vector<std::size_t> afterEachTick;
    // The first tick runs whatever hasInstancesToMirror() says beforehand, since the manager has
    // not looked at the new instances yet. The limit of 10 ticks makes a queue that never drains
    // fail the test where it would otherwise hang.
    for (int ticks = 0; ticks < 10 && (afterEachTick.empty() || manager->hasInstancesToMirror()); ++ticks) {
        tick();
        afterEachTick.push_back(mirrored());
    }
    EXPECT_EQ(afterEachTick, (std::vector<std::size_t>{kShare, 2 * kShare, count}));
    EXPECT_FALSE(manager->hasInstancesToMirror());
    EXPECT_EQ(earthGeometries(), int(count));
    for (const entt::entity instance : instances) {
        ASSERT_TRUE(registry().all_of<RedComponent>(instance));
        const RedComponent& red = registry().get<RedComponent>(instance);
        EXPECT_EQ(zavovi::parent(red.transform.get(), 0), static_cast<RED::Object*>(manager->root()));
        EXPECT_NE(childOf(red.transformAuxiliary.get()), nullptr) << "the definition's wireframe";
        EXPECT_FALSE(registry().all_of<Changed<LinkComponent<ObjectDefinitionComponent>>>(instance));
    }
}

TEST_F(Zavovi, MovingAnInstanceMovesBothTransformsAndItsWorldGeometry) {
    const entt::entity instance = instanceOf(quadDefinition(scene.material(MaterialModel::Realistic)), {});
    tick();
    // The instance is already mirrored at this point, so the new position can only arrive through
    // the transform's change marker and not as part of creating the component.
    ASSERT_TRUE(setInstancePositionDirect(scene.document, instance, {0.0f, 0.0f, -7.0f}));
    tick();
    const glm::mat4 expected = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, -7.0f));
    const RedComponent& red = registry().get<RedComponent>(instance);
    EXPECT_EQ(zavovi::toGlm(red.transform->GetMatrix()), expected);
    EXPECT_EQ(zavovi::toGlm(red.transformAuxiliary->GetMatrix()), expected);
    EXPECT_EQ(zavovi::toGlm(manager->instanceGeometry(instance)->As<ART::IGeometryInstance>()->GetMatrix()),
              zavovi::toGlm(manager->origin()) * expected);
    EXPECT_FALSE(registry().all_of<Changed<Transform>>(instance));
}

TEST_F(Zavovi, ChangingAMaterialsColourRefreshesOnlyTheSlotsThatUseIt) {
    const entt::entity red = scene.material(MaterialModel::Realistic);
    const entt::entity other = scene.material(MaterialModel::Realistic);
    const entt::entity first = instanceOf(quadDefinition(red), {});
    const entt::entity second = instanceOf(quadDefinition(other), {2.0f, 0.0f, 0.0f});
    tick();
    // Taken before the edit, so that the second instance is compared with its own earlier colour
    // and the test does not depend on the default colour of a new material.
    const std::vector<RED::Color> before = slotColors(manager->instanceGeometry(second));
    ASSERT_EQ(before.size(), 1u);

    ASSERT_TRUE(editMaterialChannelColor(scene.document, red, MaterialModel::Realistic, 0, {1.0f, 0.0f, 0.0f}));
    tick();

    const std::vector<RED::Color> changed = slotColors(manager->instanceGeometry(first));
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_FLOAT_EQ(changed[0].R, 1.0f);
    EXPECT_FLOAT_EQ(changed[0].G, 0.0f);
    const std::vector<RED::Color> untouched = slotColors(manager->instanceGeometry(second));
    // Exact comparison is intended: the slot should not have been touched, so not even a rounding
    // difference is expected. The edited slot above is compared with a float tolerance because its
    // colour went through a conversion to the kit.
    EXPECT_EQ(untouched[0].R, before[0].R);
    EXPECT_EQ(untouched[0].G, before[0].G);
    EXPECT_FALSE(registry().all_of<Changed<RealisticMaterialComponent<Reference>>>(red));
}

TEST_F(Zavovi, AMaterialNoManagerMirrorsOnlyLosesItsMarker) {
    const entt::entity lone = scene.material(MaterialModel::Realistic);
    ASSERT_TRUE(editMaterialChannelColor(scene.document, lone, MaterialModel::Realistic, 0, {0.0f, 1.0f, 0.0f}));
    // Checks that the edit really set the marker. Without this, the expectation after the tick
    // would also hold if the edit had marked nothing.
    ASSERT_TRUE(registry().all_of<Changed<RealisticMaterialComponent<Reference>>>(lone));
    // Read after the edit and before the tick, so the difference of 5 measured below comes from
    // the tick alone. The frames are added even though no instance uses the material.
    const std::uint32_t budget = manager->frameBudget();
    tick();
    EXPECT_FALSE(registry().all_of<Changed<RealisticMaterialComponent<Reference>>>(lone));
    EXPECT_EQ(manager->frameBudget(), budget + 5) << "a material change draws a few frames";
}

TEST_F(Zavovi, SoftDeletingAnInstanceRemovesItEverywhereAndUndoBringsItBack) {
    const entt::entity instance = instanceOf(quadDefinition(scene.material(MaterialModel::Realistic)), {});
    tick();
    ASSERT_EQ(zavovi::childrenCount(manager->root()), 1);
    ASSERT_EQ(earthGeometries(), 1);

    ASSERT_TRUE(destroyObjectInstance(scene.document, instance));
    tick();
    // Deletion takes the whole component away, unlike unlinking, which keeps the component and
    // only empties its transforms.
    EXPECT_FALSE(registry().all_of<RedComponent>(instance));
    EXPECT_EQ(zavovi::childrenCount(manager->root()), 0);
    EXPECT_EQ(zavovi::childrenCount(manager->rootAuxiliary()), 1) << "only the ambient light stays";
    EXPECT_EQ(manager->instanceGeometry(instance), nullptr);
    EXPECT_EQ(earthGeometries(), 0);

    scene.document.commandStack().undo();
    scene.document.commandStack().processRequests();
    // The old component is gone, so after the undo the tick has to build a new one, hang it under
    // the root again, give it the definition's shape and put a geometry back into the world. The
    // expectations below check each of these.
    tick();
    ASSERT_TRUE(registry().all_of<RedComponent>(instance));
    EXPECT_EQ(zavovi::childrenCount(manager->root()), 1);
    EXPECT_NE(childOf(registry().get<RedComponent>(instance).transform.get()), nullptr) << "its shape is back";
    EXPECT_EQ(earthGeometries(), 1);
}

TEST_F(Zavovi, UnlinkingAnInstanceEmptiesItsTransformsAndTakesItOutOfTheWorld) {
    const entt::entity instance = instanceOf(quadDefinition(scene.material(MaterialModel::Realistic)), {});
    tick();
    ASSERT_TRUE(editObjectInstanceDefinition(scene.document, instance, entt::null));
    tick();
    // The reference is taken after the second tick because the component has to outlive the
    // unlinking: the instance stays in the document and can be linked to a definition again.
    const RedComponent& red = registry().get<RedComponent>(instance);
    EXPECT_EQ(zavovi::childrenCount(red.transform.get()), 0);
    EXPECT_EQ(zavovi::childrenCount(red.transformAuxiliary.get()), 0);
    EXPECT_EQ(manager->instanceGeometry(instance), nullptr);
    EXPECT_EQ(earthGeometries(), 0);
}

TEST_F(Zavovi, AnInstanceAlreadyMirroredKeepsItsOneComponent) {
    const entt::entity instance = instanceOf(quadDefinition(scene.material(MaterialModel::Realistic)), {});
    tick();
    RED::ITransformShape* transform = registry().get<RedComponent>(instance).transform.get();
    // Marks the mirrored instance as newly awake by hand, which makes the tick try to mirror it a
    // second time. The manager must log the failed axiom once, without throwing, and keep the
    // existing component: a replacement would have a different transform pointer and could leave a
    // second child under the root.
    registry().emplace_or_replace<AwakeComponent>(instance);
    test::LogCapture log;
    EXPECT_NO_THROW(tick());
    EXPECT_EQ(log.count("Failed axiom: !registry.all_of<RedComponent>(instanceId)"), 1);
    EXPECT_EQ(registry().get<RedComponent>(instance).transform.get(), transform);
    EXPECT_EQ(zavovi::childrenCount(manager->root()), 1);
}

TEST_F(Zavovi, ReleaseStripsEveryKitComponentFromTheDocument) {
    const entt::entity instance = instanceOf(quadDefinition(scene.material(MaterialModel::Realistic)), {});
    tick();
    // A second kind of kit component, placed directly on the entity, shows that release() strips
    // more than RedComponent.
    registry().emplace<CameraGizmoRedMeshComponent>(instance);
    manager->release();
    EXPECT_FALSE(registry().all_of<RedComponent>(instance));
    EXPECT_FALSE(registry().all_of<CameraGizmoRedMeshComponent>(instance));
    // The roots are still there after release() and can be asked for their children. Only what
    // hung under the scene root has gone.
    EXPECT_EQ(zavovi::childrenCount(manager->root()), 0);
    EXPECT_EQ(manager->instanceGeometryCount(), 0u);
}

// RedComponent on its own: what hangs under its transforms and what removing it detaches.
class RedComponents : public test::KitObjectsTest {
protected:
    static std::shared_ptr<RED::Object> shape() {
        // Ownership passes from the kit pointer to the shared pointer. release() makes the first
        // let go, so that only the shared pointer's deleter, the kit factory's own, destroys the
        // shape.
        zavovi::KitPtr<RED::ITransformShape> made =
            zavovi::REDFactory::create<RED::ITransformShape>(RED::CID_TransformShape);
        return {made.release(), zavovi::REDFactory::DefaultDeleter{}};
    }
};

TEST_F(RedComponents, SetReplacesTheOneChildAndEmptyLeavesNone) {
    RedComponent red;
    const std::shared_ptr<RED::Object> first = shape();
    const std::shared_ptr<RED::Object> second = shape();
    red.set(first);
    // The second call must take the first shape out before hanging the new one. That leaves one
    // child under the main transform and no parent on the first shape, which is then free to be
    // hung under the auxiliary transform below.
    red.set(second);
    EXPECT_EQ(zavovi::childrenCount(red.transform.get()), 1);
    EXPECT_EQ(childOf(red.transform.get()), second.get());
    EXPECT_EQ(zavovi::parentsCount(first.get()), 0);
    red.setAuxiliary(first);
    EXPECT_EQ(childOf(red.transformAuxiliary.get()), first.get());
    // The two sides are emptied separately: set() acts on the main transform and setAuxiliary() on
    // the auxiliary one. Both references must be dropped for the use count of the first shape to
    // fall back to 1, the local variable here.
    red.set({});
    red.setAuxiliary({});
    EXPECT_EQ(zavovi::childrenCount(red.transform.get()), 0);
    EXPECT_EQ(zavovi::childrenCount(red.transformAuxiliary.get()), 0);
    EXPECT_FALSE(red.pointer);
    EXPECT_EQ(first.use_count(), 1) << "the component let the shape go";
}

TEST_F(RedComponents, RemovingTheComponentDetachesBothTransformsFromTheirRoots) {
    const std::shared_ptr<RED::Object> root = shape();
    const std::shared_ptr<RED::Object> rootAuxiliary = shape();
    const std::shared_ptr<RED::Object> held = shape();
    {
        RedComponent red;
        const RED::State state = zavovi::ResourceManager::state();
        ASSERT_EQ(root->As<RED::ITransformShape>()->AddChild(red.transform, RED_SHP_DAG_UPDATE, state), RED_OK);
        ASSERT_EQ(rootAuxiliary->As<RED::ITransformShape>()->AddChild(red.transformAuxiliary, RED_SHP_DAG_UPDATE,
                                                                      state),
                  RED_OK);
        // One shape hangs under both transforms and so has two parents. Both links have to be
        // undone for its parent count to reach 0 after the block.
        red.set(held);
        red.setAuxiliary(held);
        // At the end of the block the moved-to component is destroyed first and the emptied source
        // after it. The first detaches the transforms from the roots; the second has nothing left
        // to detach and must cope with that.
        RedComponent moved(std::move(red));
        EXPECT_EQ(zavovi::childrenCount(root.get()), 1) << "a move keeps the transforms where they hang";
    }
    EXPECT_EQ(zavovi::childrenCount(root.get()), 0);
    EXPECT_EQ(zavovi::childrenCount(rootAuxiliary.get()), 0);
    EXPECT_EQ(zavovi::parentsCount(held.get()), 0);
    EXPECT_EQ(held.use_count(), 1);
}

TEST_F(RedComponents, AComponentNeverAttachedGoesWithoutComplaint) {
    test::LogCapture log;
    { RedComponent red; }
    EXPECT_EQ(log.count("Failed"), 0) << log.text();
}

TEST_F(Zavovi, TheFrameBudgetDrawsWhileFramesRemain) {
    struct Case {
        std::uint32_t budget;
        bool force;
        std::uint32_t left;
    };
    // An unforced update spends one frame, 3 to 2, and an empty budget stays at 0, which matters
    // because the count is unsigned and would wrap. A forced update leaves one frame more than
    // before: 0 becomes 1 and 1 becomes 2.
    const Case cases[] = {{0, false, 0}, {3, false, 2}, {0, true, 1}, {1, true, 2}};
    for (const Case& c : cases) {
        // Spends what the previous row left over, so that each row starts from an empty budget.
        while (manager->needsUpdate()) {
            manager->update(false);
        }
        manager->addFrames(c.budget);
        manager->update(c.force);
        EXPECT_EQ(manager->frameBudget(), c.left) << c.budget << (c.force ? " forced" : "");
    }
    manager->addFrames();
    // The last row left 2 frames, and addFrames() without an argument adds 2 more, which gives 4.
    EXPECT_EQ(manager->frameBudget(), 2u + 2u);
}

TEST_F(Zavovi, SelectionChangesAddFramesOrMarkTheirEntity) {
    const entt::entity configuration = createVisibilityConfig(scene.document, ArchetypeLevel::Public);
    const entt::entity environment = createEnvironment(scene.document, ArchetypeLevel::Public);
    const entt::entity instance = instanceOf(quadDefinition(scene.material(MaterialModel::Realistic)), {});
    struct Case {
        SelectionContext context;
        std::vector<entt::entity> selection;
        std::uint32_t frames;
        bool marksConfiguration;
        bool marksEnvironment;
    };
    // The context decides, not the kind of entity: the same configuration adds 10 frames when
    // selected in the asset manager, but in its own context it is only marked as changed and adds
    // none. The last row empties the scene graph context that the first row filled.
    const Case cases[] = {
        {SelectionContext::SceneGraph, {instance}, 10, false, false},
        {SelectionContext::AssetManager, {configuration}, 10, false, false},
        {SelectionContext::VisibilityConfig, {configuration}, 0, true, false},
        {SelectionContext::Environment, {environment}, 0, false, true},
        {SelectionContext::SceneGraph, {}, 10, false, false},
    };
    for (const Case& c : cases) {
        // Creating the entities and running earlier rows can leave these markers behind, so they
        // are cleared to make sure that a marker found below comes from this selection.
        registry().clear<Changed<VisibilityConfigDataComponent>>();
        registry().clear<Changed<HeliodonMode>>();
        const std::uint32_t before = manager->frameBudget();
        const std::uint32_t mode = c.selection.empty() ? SelectionManager::Clear : SelectionManager::Replace;
        const std::string label = std::to_string(std::uint64_t(c.context)) + (c.selection.empty() ? " cleared" : "");
        ASSERT_EQ(scene.document.selectionManager().select(c.selection, std::uint64_t(c.context), mode), true)
            << label;
        // There is no tick between the selection and this check: the manager reacts to the
        // selection change at once.
        EXPECT_EQ(manager->frameBudget(), before + c.frames) << label;
        EXPECT_EQ(registry().all_of<Changed<VisibilityConfigDataComponent>>(configuration), c.marksConfiguration)
            << label;
        EXPECT_EQ(registry().all_of<Changed<HeliodonMode>>(environment), c.marksEnvironment) << label;
    }
}

TEST_F(Zavovi, AVisibilityConfigurationHidesItsInstancesInTheWorldAndTheViews) {
    // Attached before the first tick, so the count of 2 checked below also shows that mirroring
    // the two instances told the observer of no refresh.
    listener.emplace(*manager);
    const entt::entity definition = quadDefinition(scene.material(MaterialModel::Realistic));
    const entt::entity shown = instanceOf(definition, {});
    const entt::entity hidden = instanceOf(definition, {3.0f, 0.0f, 0.0f});
    tick();
    const entt::entity configuration = createVisibilityConfig(scene.document, ArchetypeLevel::Public);
    ASSERT_TRUE(setVisibilityConfigHiddenEntities(scene.document, configuration, {hidden}));

    manager->applyVisibilityConfig(configuration);
    EXPECT_TRUE(manager->isInstanceShown(shown));
    EXPECT_FALSE(manager->isInstanceShown(hidden));
    EXPECT_EQ(earthGeometries(), 1);
    // Returns 4 for a shown instance, 2 for a hidden one and 0 for one on neither layer. Layer 4
    // is tested first, so hiding has to take the instance off it and not merely add layer 2. The
    // main and auxiliary transforms must agree on layer 4.
    const auto layerOf = [&](entt::entity entity) {
        const RedComponent& red = registry().get<RedComponent>(entity);
        const RED::LayerSet& main = red.transform->GetLayerSet();
        EXPECT_EQ(main.IsLayerIn(4), red.transformAuxiliary->GetLayerSet().IsLayerIn(4));
        return main.IsLayerIn(4) ? 4 : (main.IsLayerIn(2) ? 2 : 0);
    };
    EXPECT_EQ(layerOf(shown), 4);
    EXPECT_EQ(layerOf(hidden), 2);
    EXPECT_EQ(listener->refreshes, 2) << "two refreshes in a row";

    // A null configuration hides nothing, so the instance hidden before returns to layer 4 and its
    // geometry to the world. As above, this happens within the call, without a tick.
    manager->applyVisibilityConfig(entt::null);
    EXPECT_TRUE(manager->isInstanceShown(hidden));
    EXPECT_EQ(layerOf(hidden), 4);
    EXPECT_EQ(earthGeometries(), 2);
}

TEST_F(Zavovi, IsolateShowsOnlyTheGivenInstance) {
    const entt::entity definition = quadDefinition(scene.material(MaterialModel::Realistic));
    const entt::entity first = instanceOf(definition, {});
    const entt::entity second = instanceOf(definition, {3.0f, 0.0f, 0.0f});
    tick();
    manager->isolate(second);
    EXPECT_FALSE(manager->isInstanceShown(first));
    EXPECT_TRUE(manager->isInstanceShown(second));
    EXPECT_EQ(earthGeometries(), 1);
    // The next definition's picture swaps the one shown; the visibility configuration brings
    // every instance back.
    manager->isolate(first);
    // Isolating replaces the previous choice and does not add to it: the first instance, hidden a
    // moment ago, comes back while the second goes, and the world still holds one geometry.
    EXPECT_TRUE(manager->isInstanceShown(first));
    EXPECT_FALSE(manager->isInstanceShown(second));
    EXPECT_EQ(earthGeometries(), 1);
    manager->applyVisibilityConfig(entt::null);
    EXPECT_TRUE(manager->isInstanceShown(first));
    EXPECT_TRUE(manager->isInstanceShown(second));
    EXPECT_EQ(earthGeometries(), 2);
    manager->isolate(second);
    EXPECT_FALSE(manager->isInstanceShown(first));
    EXPECT_EQ(earthGeometries(), 1);
}

TEST_F(Zavovi, APickOnAnInstanceNamesItsDefinitionMaterialAndSlot) {
    const entt::entity mesh = scene.mesh({test::quadSection(true, true)});
    // Three materials for a mesh with one part, so the pick has to work out which slot the part
    // uses: returning any material of the definition would not be enough.
    const std::vector<entt::entity> materials{scene.material(MaterialModel::Realistic),
                                              scene.material(MaterialModel::Realistic),
                                              scene.material(MaterialModel::Realistic)};
    const entt::entity definition = scene.definition(mesh, materials);
    const entt::entity instance = instanceOf(definition, {});
    tick();
    // The quad's one part shows the first material: hit the shape path that the world reports.
    RED::Object* shape = childOf(registry().get<RedComponent>(instance).transform.get());
    ASSERT_NE(shape, nullptr);
    zavovi::WorldPick pick;
    pick.point = {1.0f, 2.0f, 3.0f};
    pick.normal = {0.0f, 0.0f, 1.0f};
    pick.geometry = manager->instanceGeometry(instance);
    // The path runs from the definition's shape to the mesh below it, with one matrix for each of
    // the two shapes. The geometry leads to the instance and its definition, and the path to the
    // part and so to its material and slot.
    pick.path = RED::ShapePath({shape, childOf(shape)}, {RED::Matrix::IDENTITY, RED::Matrix::IDENTITY});
    const PickResult result = manager->resolvePick(pick);
    EXPECT_EQ(result.position, pick.point);
    EXPECT_EQ(result.instance, instance);
    EXPECT_EQ(result.definition, definition);
    EXPECT_EQ(result.material, materials[0]);
    EXPECT_EQ(result.materialSlot, 0u);

    // A pick without a geometry, as when the ground is hit, must leave the optional fields empty.
    // Slot 0 is a valid answer, as seen above, so an empty optional is the only way to say that
    // there is none.
    zavovi::WorldPick ground;
    const PickResult nothing = manager->resolvePick(ground);
    EXPECT_FALSE(nothing.instance || nothing.definition || nothing.material || nothing.materialSlot);
}

TEST_F(Zavovi, HoveringAMaterialLightsItsSlotsEverywhereUntilSomethingElseIsHovered) {
    const entt::entity hovered = scene.material(MaterialModel::Realistic);
    const entt::entity first = instanceOf(quadDefinition(hovered), {});
    const entt::entity second = instanceOf(quadDefinition(scene.material(MaterialModel::Realistic)), {});
    tick();
    manager->setHoveredMaterial(hovered);
    EXPECT_EQ(highlighted(manager->instanceGeometry(first)), std::vector<int>{0});
    EXPECT_TRUE(highlighted(manager->instanceGeometry(second)).empty());
    EXPECT_EQ(manager->hoveredMaterial(), hovered);

    // Hovering the same again changes nothing, even a slot switched off behind its back.
    ASSERT_EQ(manager->instanceGeometry(first)->As<ART::IGeometry>()->SetMaterialHighlight(0, false), RED_OK);
    manager->setHoveredMaterial(hovered);
    EXPECT_TRUE(highlighted(manager->instanceGeometry(first)).empty());

    // An entity that is not a material counts as hovering nothing, and the remembered material is
    // forgotten. That is what lets the next call light the slot again: had it still been
    // remembered, the call would have been skipped as a repeat.
    manager->setHoveredMaterial(first); // not a material
    EXPECT_FALSE(manager->hoveredMaterial());
    manager->setHoveredMaterial(hovered);
    EXPECT_EQ(highlighted(manager->instanceGeometry(first)), std::vector<int>{0});
    manager->setHoveredMaterial(entt::null);
    EXPECT_TRUE(highlighted(manager->instanceGeometry(first)).empty());
}

TEST_F(Zavovi, HighlightingAPartHangsItUnderTheHighlightGizmo) {
    const entt::entity highlightDefinition = quadDefinition(scene.material(MaterialModel::Overlay));
    const entt::entity gizmo = helperEntity<HighlightGizmoEntity>(scene.document);
    registry().emplace_or_replace<LinkComponent<ObjectDefinitionComponent>>(gizmo, highlightDefinition);
    const entt::entity definition = quadDefinition(scene.material(MaterialModel::Realistic));

    std::uint32_t budget = manager->frameBudget();
    manager->setHighlightedSubmesh(definition, 0);
    EXPECT_EQ(manager->frameBudget(), budget + 10);
    ASSERT_EQ(manager->highlightedPart(), std::make_pair(definition, 0));
    // No tick has run: setHighlightedSubmesh() itself gives the gizmo its component and hangs the
    // part under it.
    ASSERT_TRUE(registry().all_of<RedComponent>(gizmo));
    RED::Object* part = childOf(registry().get<RedComponent>(gizmo).transform.get());
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(zavovi::childrenCount(part), 1) << "the one part of the quad";

    budget = manager->frameBudget();
    manager->setHighlightedSubmesh(definition, 0);
    EXPECT_EQ(manager->frameBudget(), budget + 10) << "the same part again only draws";
    // The pointer is compared with the one from the first call to show that the part was kept and
    // not rebuilt. Only the frames are added again.
    EXPECT_EQ(childOf(registry().get<RedComponent>(gizmo).transform.get()), part);

    budget = manager->frameBudget();
    // An index of -1 ends the highlight. It still adds 10 frames, because the views have to be
    // drawn again for the part to disappear.
    manager->setHighlightedSubmesh(definition, -1);
    EXPECT_FALSE(manager->highlightedPart());
    EXPECT_EQ(manager->frameBudget(), budget + 10);
}

TEST_F(Zavovi, TargetHandleColoursReachTheGizmosOverlayMaterials) {
    const entt::entity mesh = scene.mesh({test::quadSection(true, false)});
    const std::vector<entt::entity> materials{scene.material(MaterialModel::Overlay),
                                              scene.material(MaterialModel::Overlay)};
    const entt::entity gizmo = helperEntity<TargetGizmoEntity>(scene.document);
    registry().emplace_or_replace<LinkComponent<ObjectDefinitionComponent>>(gizmo,
                                                                            scene.definition(mesh, materials));
    // A copy and not a reference, so that it keeps the values from before the calls. Every row
    // must leave the first material equal to it.
    const OverlayMaterialComponent original = registry().get<OverlayMaterialComponent>(materials[0]);
    struct Case {
        std::uint32_t handle;
        std::uint64_t slot;
        bool changesSecond;
    };
    // The definition has slots 0 and 1, so slot 5 lies past the end and is ignored, and handles 10
    // and 11 leave these materials alone. The row that does change the colour must stay last: the
    // second material keeps it, and a later row expecting no change would find it red.
    const Case cases[] = {{10, 1, false}, {12, 5, false}, {11, 1, false}, {12, 1, true}};
    for (const Case& c : cases) {
        registry().clear<Changed<OverlayMaterialComponent>>();
        manager->setGizmoHandleColor(c.handle, c.slot, {1.0f, 0.0f, 0.0f, 0.5f});
        const OverlayMaterialComponent& second = registry().get<OverlayMaterialComponent>(materials[1]);
        EXPECT_EQ(second.color == glm::vec3(1.0f, 0.0f, 0.0f), c.changesSecond) << c.handle << " " << c.slot;
        EXPECT_EQ(second.transparency == glm::vec3(0.5f), c.changesSecond) << c.handle << " " << c.slot;
        EXPECT_EQ(registry().all_of<Changed<OverlayMaterialComponent>>(materials[1]), c.changesSecond);
        EXPECT_EQ(registry().get<OverlayMaterialComponent>(materials[0]), original);
    }
    registry().clear<Changed<OverlayMaterialComponent>>();
    // Repeats the last row's colour. The material already has it, so no change marker may appear,
    // which spares the next tick a pointless refresh.
    manager->setGizmoHandleColor(12, 1, {1.0f, 0.0f, 0.0f, 0.5f});
    EXPECT_FALSE(registry().all_of<Changed<OverlayMaterialComponent>>(materials[1])) << "an unchanged colour";
}

TEST_F(Zavovi, ATargetGizmoFacesTheShownAuxiliaryViewAtItsPoint) {
    const entt::entity gizmoDefinition = quadDefinition(scene.material(MaterialModel::Overlay));
    const entt::entity overlay = helperEntity<CameraTargetGizmoEntity>(scene.document);
    registry().emplace_or_replace<LinkComponent<ObjectDefinitionComponent>>(overlay, gizmoDefinition);
    // The link is written straight into the registry, so its change marker has to be added by
    // hand.
    registry().emplace_or_replace<Changed<LinkComponent<ObjectDefinitionComponent>>>(overlay);
    // Either the call switches the view to the top camera or that camera was already the current
    // one; both leave the state that the rest of the test needs.
    ASSERT_TRUE(setAuxiliaryCurrentCamera(scene.document, AuxiliaryCamera::Top) ||
                auxiliaryCurrentCamera(scene.document) == AuxiliaryCamera::Top);
    const float extent = orthoCameraSize(scene.document, auxiliaryCamera(scene.document, AuxiliaryCamera::Top)).x;
    const entt::entity first = createCamera(scene.document, ArchetypeLevel::Public);
    const entt::entity second = createCamera(scene.document, ArchetypeLevel::Public);

    ASSERT_TRUE(manager->placeTargetGizmo(false, first, {1.0f, 2.0f, 3.0f}));
    ASSERT_TRUE(registry().all_of<RedComponent>(overlay)) << "the overlay got its gizmo shape";
    // The component for the placed gizmo sits on the camera entity, while the shape below its
    // transform is the overlay's own, shared by pointer. Each camera thus has a transform of its
    // own around one common shape.
    const auto& placed = registry().get<CameraTargetGizmoRedMeshComponent>(first);
    EXPECT_EQ(zavovi::parent(placed.transformAuxiliary.get(), 0),
              static_cast<RED::Object*>(manager->rootAuxiliary()));
    EXPECT_EQ(zavovi::parentsCount(placed.transform.get()), 0) << "only the auxiliary views show it";
    EXPECT_EQ(childOf(placed.transformAuxiliary.get()), registry().get<RedComponent>(overlay).pointer.get());
    EXPECT_TRUE(placed.transformAuxiliary->GetLayerSet().IsLayerIn(8));
    EXPECT_FALSE(placed.transformAuxiliary->GetLayerSet().IsLayerIn(4));
    Transform expected;
    expected.setPosition({1.0f, 2.0f, 3.0f});
    expected.setRotation({-90.0f, 0.0f, 0.0f});
    // The scale follows the width of the orthographic view, so the gizmo keeps the same share of
    // the view when it is zoomed: a width of 16 gives a scale of 2, a width of 8 a scale of 1.
    expected.setScale(glm::vec3(extent / 8.0f));
    expected.updateMatrix(nullptr);
    const glm::mat4 actual = zavovi::toGlm(placed.transformAuxiliary->GetMatrix());
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            // Compared with a tolerance because the rotation by -90 degrees goes through sines and
            // cosines, which do not come out as exact zeros and ones in floats.
            EXPECT_NEAR(actual[column][row], expected.matrix()[column][row], 1e-5f) << column << "," << row;
        }
    }

    // The next placement takes the previous target out of the view.
    ASSERT_TRUE(manager->placeTargetGizmo(false, second, {0.0f, 0.0f, 0.0f}));
    // The first camera keeps its component; only its transform is taken out of the auxiliary root.
    EXPECT_EQ(zavovi::parentsCount(registry().get<CameraTargetGizmoRedMeshComponent>(first).transformAuxiliary.get()),
              0);
    EXPECT_EQ(zavovi::parentsCount(registry().get<CameraTargetGizmoRedMeshComponent>(second).transformAuxiliary.get()),
              1);
}

// Progress heard by a bake, with the first fraction past zero signalled.
struct BakeProgress {
    std::mutex mutex;
    std::promise<void> started;
    bool signalled = false;

    // Passed to the bake as a plain function, with the object coming back through the data
    // pointer. The lock allows calls from several threads, and the flag ensures that the promise
    // is set once, since setting it a second time would throw.
    static void record(float fraction, void* data) {
        auto* progress = static_cast<BakeProgress*>(data);
        const std::lock_guard lock(progress->mutex);
        if (!progress->signalled && fraction > 0.0f) {
            progress->signalled = true;
            progress->started.set_value();
        }
    }
};

TEST_F(Zavovi, ABakeCancelledFromAnotherThreadEndsAsCancelled) {
    instanceOf(quadDefinition(scene.material(MaterialModel::Realistic)), {});
    tick();
    EXPECT_EQ(manager->bakeGlobalIllumination(nullptr, {}, {0.0f, 1.0f, 0.0f}, nullptr),
              ZavoviManager::BakeOutcome::NothingToBake)
        << "no baking settings in the document";

    const entt::entity baking = createBaking(scene.document, ArchetypeLevel::Public);
    // Few samples and a low rate keep this bake short enough to run to its end inside the test.
    ASSERT_TRUE(setBakingCacheSamplesCount(scene.document, baking, 200));
    ASSERT_TRUE(setBakingCacheHemiSamplingRate(scene.document, baking, 4));
    BakeProgress finished;
    const std::uint32_t budget = manager->frameBudget();
    EXPECT_EQ(manager->bakeGlobalIllumination(&BakeProgress::record, {}, {0.0f, 1.0f, 0.0f}, &finished),
              ZavoviManager::BakeOutcome::Finished);
    EXPECT_EQ(manager->frameBudget(), budget + 120);

    // Many points, each slow: the bake runs until it is told to stop.
    ASSERT_TRUE(setBakingCacheSamplesCount(scene.document, baking, 1000000));
    ASSERT_TRUE(setBakingCacheHemiSamplingRate(scene.document, baking, 4096));
    BakeProgress progress;
    // The future is taken before the bake starts. It and the progress object are declared before
    // the bake's own future, so they are destroyed after it and stay valid while the bake may
    // still report.
    std::future<void> started = progress.started.get_future();
    // The async policy is needed to get a real second thread. With a deferred launch the bake
    // would not start until its result was asked for, and the wait for the first progress below
    // would never end.
    std::future<ZavoviManager::BakeOutcome> outcome = std::async(std::launch::async, [&] {
        return manager->bakeGlobalIllumination(&BakeProgress::record, {}, {0.0f, 1.0f, 0.0f}, &progress);
    });
    // Waits until the bake has reported a fraction above zero, so that the cancel reaches a bake
    // already at work and not one still to begin.
    started.wait();
    manager->cancelBake();
    // If the time runs out the assertion leaves the test, but the destructor of a future from
    // std::async waits for its task, so the test still does not end before the bake does.
    ASSERT_EQ(outcome.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "the bake ends promptly";
    EXPECT_EQ(outcome.get(), ZavoviManager::BakeOutcome::Cancelled);

    // The cancel is spent: the next bake runs to its end.
    ASSERT_TRUE(setBakingCacheSamplesCount(scene.document, baking, 200));
    ASSERT_TRUE(setBakingCacheHemiSamplingRate(scene.document, baking, 4));
    // Also shows that a bake accepts a null progress callback. A cancel request still pending from
    // before would end this run as Cancelled.
    EXPECT_EQ(manager->bakeGlobalIllumination(nullptr, {}, {0.0f, 1.0f, 0.0f}, nullptr),
              ZavoviManager::BakeOutcome::Finished);
}

} // namespace
} // namespace quorin::dawn
