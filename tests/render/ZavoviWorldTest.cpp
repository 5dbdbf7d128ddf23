// The zavovi manager with the real-time world started on a kit window: its restarts, the sky of
// the selected environment, and the instances it places in the world each time.

#include "support/ManagerScene.h"
#include "support/RenderSupport.h"

#include "render/RedComponent.h"
#include "render/RenderEngineImpl.h"
#include "render/ZavoviManager.h"
#include "render/zavovi/World.h"

#include "api/HeliodonEdits.h"
#include "document/CreateDestroy.h"
#include "document/Edits.h"
#include "document/Environment.h"
#include "document/Registry.h"
#include "document/SelectionContext.h"
#include "document/components/ChangeMarkers.h"
#include "document/components/SceneComponents.h"
#include "heliodon/SunPosition.h"

#include "foundation/task/TaskList.h"

#include "ART/ART.h"
#include "RED/RED.h"

#include <gtest/gtest.h>

#include <optional>

namespace quorin::dawn {
namespace {

// Counts the manager's start and stop notices, so a test can tell a restart from a change made in
// place.
struct WorldListener final : ZavoviObserver {
    explicit WorldListener(ZavoviManager& manager) : ZavoviObserver(manager) {}
    ~WorldListener() = default;
    void worldStarted() override { ++started; }
    void worldStopping() override { ++stopping; }
    int started = 0;
    int stopping = 0;
};

// Asks the kit's world instead of the manager, which lets tests hold the manager's own records
// against what really stands on the earth. The count starts at -1 so that a failed query cannot
// pass for an empty planet.
int earthGeometryCount() {
    RED::Object* world = ART::Factory::CreateInstance(ART::CID_World);
    RED::Object* planet = world->As<ART::IWorld>()->GetPlanet(ART::PID_EARTH);
    int count = -1;
    EXPECT_EQ(planet->As<ART::IPlanet>()->GetGeometriesCount(count), RED_OK);
    return count;
}

// Gives each test the same start: a running world on plain ground with one instance placed in it,
// and a listener whose counts are still zero.
class ZavoviWorld : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(test::warmUpVideo(error)) << error;
        ASSERT_TRUE(engine.initialize());
        ASSERT_NE(engine.kitWindow(), nullptr);
        // The world outlives the engines of the earlier tests: each test starts on plain ground.
        if (!zavovi::World::hasAtlas()) {
            // Reached when an earlier test left the world without its ground. The order is stop,
            // set the empty atlas as origin, then start, so the new start stands on that ground.
            zavovi().stopWorld();
            zavovi().setOrigin(zavovi::World::loadEmptyAtlas());
            ASSERT_TRUE(zavovi().startWorldAndRebuild(engine.kitWindow()));
        }
        // Attached after the possible restart above, which therefore is not counted; tests can
        // then expect exact numbers. Being optional, it can be made this late and dropped before
        // the engine.
        listener.emplace(engine.zavovi());
        const entt::entity mesh = scene.mesh({test::quadSection(true, true)});
        definition = scene.definition(mesh, {scene.material(MaterialModel::Realistic)});
        instance = addObjectInstance(scene.document, ArchetypeLevel::Public, entt::null);
        ASSERT_TRUE(editObjectInstanceDefinition(scene.document, instance, definition));
        // One update carries the instance from the document into the world. The checks that follow
        // look at the manager's record first and then at the kit's own count.
        tick();
        ASSERT_NE(zavovi().instanceGeometry(instance), nullptr);
        ASSERT_EQ(earthGeometryCount(), 1);
    }
    void TearDown() override {
        // The listener was built on the engine's manager, so it goes before the engine is
        // released. The release must then take the instance's geometry off the earth, because the
        // world lives on into the next test.
        listener.reset();
        engine.release();
        EXPECT_EQ(earthGeometryCount(), 0);
    }

    ZavoviManager& zavovi() { return engine.zavovi(); }
    Registry& registry() { return scene.document.registry(); }
    void tick() { zavovi().update(engine.kitWindow(), nullptr); }

    test::ManagerScene scene;
    foundation::TaskList tasks;
    // Built from the scene's document and the task list, so both must be declared above it; they
    // are then also destroyed after it.
    RenderEngineImpl engine{scene.document, tasks};
    std::optional<WorldListener> listener;
    entt::entity definition = entt::null;
    entt::entity instance = entt::null;
};

TEST_F(ZavoviWorld, TheEnvironmentsSkyRestartsTheWorldWithItsInstances) {
    ASSERT_TRUE(zavovi::World::hasAtlas()) << "a fresh world stands on a plain ground";
    const entt::entity environment = createEnvironment(scene.document, ArchetypeLevel::Public);
    // Read beforehand because the later check is relative: the change to a sky adds 10 to whatever
    // the budget was.
    const std::uint32_t budget = zavovi().frameBudget();

    zavovi().updateEnvironment(engine.kitWindow(), environment);
    EXPECT_EQ(listener->stopping, 1) << "the ground gave way to the sky";
    EXPECT_EQ(listener->started, 1);
    EXPECT_TRUE(zavovi::World::isStarted());
    EXPECT_FALSE(zavovi::World::hasAtlas());
    EXPECT_EQ(zavovi().frameBudget(), budget + 10);
    ASSERT_NE(zavovi().instanceGeometry(instance), nullptr) << "the instances were placed again";
    EXPECT_TRUE(zavovi().isInstanceShown(instance));
    // Still 1 and not 2: placing the instance again must not leave its earlier geometry behind.
    EXPECT_EQ(earthGeometryCount(), 1);
}

TEST_F(ZavoviWorld, OnlyTheSelectedEnvironmentsHeliodonChangesReachTheSky) {
    const entt::entity selected = createEnvironment(scene.document, ArchetypeLevel::Public);
    const entt::entity other = createEnvironment(scene.document, ArchetypeLevel::Public);
    // The result may hold no value; value_or turns that into a failure as well.
    ASSERT_TRUE(scene.document.selectionManager()
                    .select({selected}, std::uint64_t(SelectionContext::Environment), SelectionManager::Replace)
                    .value_or(false));
    ASSERT_TRUE(registry().all_of<Changed<HeliodonMode>>(selected)) << "selecting it asks for its sky";
    // This puts a marker on the unselected environment too, so the update below meets both. It has
    // to clear both, yet restart for the selected one only.
    ASSERT_TRUE(setHeliodonDate(scene.document, other, Date{1, 2, 2003}));
    ASSERT_TRUE(registry().all_of<Changed<DateTimeComponent>>(other));

    tick();
    EXPECT_EQ(listener->started, 1) << "one restart, for the selected environment";
    EXPECT_FALSE(registry().all_of<Changed<HeliodonMode>>(selected));
    EXPECT_FALSE(registry().all_of<Changed<DateTimeComponent>>(other));
    EXPECT_EQ(earthGeometryCount(), 1);

    tick();
    EXPECT_EQ(listener->started, 1) << "the markers were spent";
}

TEST_F(ZavoviWorld, ANewSunOnARunningSkyIsDrawnWithoutARestart) {
    const entt::entity environment = createEnvironment(scene.document, ArchetypeLevel::Public);
    zavovi().updateEnvironment(engine.kitWindow(), environment);
    ASSERT_FALSE(zavovi::World::hasAtlas());
    // Draws until nothing is outstanding. Otherwise frames still owed from the restart would
    // satisfy the needsUpdate check below, whether or not the new sun asked for any.
    while (zavovi().needsUpdate()) {
        zavovi().update(false);
    }
    ASSERT_TRUE(setSunPosition(scene.document, environment, SunPosition{20.0, 100.0}));
    zavovi().updateEnvironment(engine.kitWindow(), environment);
    // The single start comes from the first updateEnvironment, which replaced the ground; the
    // second call must add none.
    EXPECT_EQ(listener->started, 1) << "the sky changed in place";
    EXPECT_TRUE(zavovi().needsUpdate()) << "and the change is drawn";
    EXPECT_TRUE(zavovi().isInstanceShown(instance));
}

// What restart does depends on the ground. Under a sky, as here, it empties the manager's records
// and the earth while the world keeps running; with an atlas, as in the next test, it stops and
// starts the world.
TEST_F(ZavoviWorld, RestartWithoutGroundClearsTheMirrorButLeavesTheWorldRunning) {
    zavovi().updateEnvironment(engine.kitWindow(), createEnvironment(scene.document, ArchetypeLevel::Public));
    ASSERT_FALSE(zavovi::World::hasAtlas());
    // Already 1 from the change to the sky, so the later check compares with this value and not
    // with zero.
    const int started = listener->started;

    zavovi().restart(engine.kitWindow());
    EXPECT_EQ(zavovi().instanceGeometryCount(), 0u);
    EXPECT_EQ(earthGeometryCount(), 0);
    EXPECT_EQ(listener->started, started) << "no new start";
    EXPECT_TRUE(zavovi::World::isStarted());
}

TEST_F(ZavoviWorld, RestartWithGroundStartsAgainEmptyAndRebuilds) {
    ASSERT_TRUE(zavovi::World::hasAtlas());
    // No environment is created here, so the ground is still the one from SetUp, and both counts
    // below come from this call alone.
    zavovi().restart(engine.kitWindow());
    EXPECT_EQ(listener->stopping, 1);
    EXPECT_EQ(listener->started, 1);
    EXPECT_FALSE(zavovi::World::hasAtlas()) << "the old ground went with the old document";
    EXPECT_TRUE(zavovi::World::isStarted());
    EXPECT_TRUE(zavovi().isInstanceShown(instance)) << "what the document still holds is placed again";
}

} // namespace
} // namespace quorin::dawn
