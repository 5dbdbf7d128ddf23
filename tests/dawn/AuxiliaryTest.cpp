/*
 * Checks the auxiliary entity, which holds six orthographic cameras and remembers which of their
 * views is shown. Nothing sets it up beforehand: the first request for it makes the entity and its
 * cameras, and later requests find the same ones. Switching the view is reported to
 * AuxiliaryObserver but leaves the document unmodified. The tests follow this through recorders
 * that write into one shared event log and through the registry itself.
 */
#include "support/Recorders.h"
#include "support/TestDocument.h"

#include "document/ArchetypeType.h"
#include "document/Archetypes.h"
#include "document/Auxiliary.h"
#include "document/CameraTransform.h"
#include "document/OrthoCamera.h"
#include "document/Registry.h"
#include "document/components/Components.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>

namespace quorin::dawn {
namespace {

using test::EventLog;
using test::eventsOf;
using test::ListRecorders;
using test::TestDocument;

// Writes each view change into a log that it does not own, so the log has to outlive the recorder.
class ViewRecorder final : public AuxiliaryObserver {
public:
    ViewRecorder(Document& document, EventLog& log) : AuxiliaryObserver(document), m_log(&log) {}
    virtual ~ViewRecorder() = default;

    void currentCameraChanged(AuxiliaryCamera camera) override {
        m_log->push_back("currentCameraChanged " + auxiliaryCameraToString(camera));
    }

private:
    EventLog* m_log;
};

// EnTT passes the value bound at connect() first, here the counter by reference, followed by the
// registry and the entity.
void countUpdate(int& count, entt::registry&, entt::entity) {
    ++count;
}

// Compares with a small tolerance, since the positions come out of transform arithmetic and need
// not be exact.
void expectNear(const glm::vec3& actual, const glm::vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

TEST(Auxiliary, TheFirstRequestMakesTheEntityWithSixAimedCamerasShowingTheTopView) {
    TestDocument document;
    EventLog log;
    ListRecorders recorders{document, log};

    // Asking for the current view is itself the first request here, so reading alone is enough to
    // make the entity and its cameras.
    EXPECT_EQ(auxiliaryCurrentCamera(document), AuxiliaryCamera::Top);

    const Registry& registry = document.registry();
    const entt::entity entity = auxiliaryEntity(document);
    // Still one entity after two requests: the second found what the first had made.
    EXPECT_EQ(registry.storage<AuxiliaryComponent>().size(), 1u);
    EXPECT_EQ(registry.storage<OrthoCameraComponent>().size(), 6u);
    EXPECT_EQ(archetypeName(document, entity), "Auxiliary");
    EXPECT_EQ(archetypeLevel(document, entity), ArchetypeLevel::Public);
    EXPECT_EQ(archetypeType(registry, entity), Archetype::Type::Auxiliary);
    EXPECT_TRUE(registry.all_of<TargetedTransform>(entity));
    EXPECT_FALSE(registry.all_of<AssetComponent>(entity));

    struct View {
        AuxiliaryCamera camera;
        glm::vec3 position;
    };
    // Each camera sits 10 units from the origin on an axis of its own and looks back at the
    // origin, so the target distance is 10 for all six. The rows follow the order in which the
    // cameras are made, which the identifier check in the loop relies on.
    const std::array<View, 6> views{{
        {AuxiliaryCamera::Front, {10.0f, 0.0f, 0.0f}},
        {AuxiliaryCamera::Back, {-10.0f, 0.0f, 0.0f}},
        {AuxiliaryCamera::Left, {0.0f, 0.0f, -10.0f}},
        {AuxiliaryCamera::Right, {0.0f, 0.0f, 10.0f}},
        {AuxiliaryCamera::Top, {0.0f, 10.0f, 0.0f}},
        {AuxiliaryCamera::Bottom, {0.0f, -10.0f, 0.0f}},
    }};
    std::set<entt::entity> cameras;
    // Null stands for no camera yet, and the first camera is then compared with the auxiliary
    // entity instead.
    entt::entity previous = entt::null;
    for (const View& view : views) {
        SCOPED_TRACE(auxiliaryCameraToString(view.camera));
        const entt::entity camera = auxiliaryCamera(document, view.camera);
        ASSERT_TRUE(registry.valid(camera));
        EXPECT_EQ(archetypeType(registry, camera), Archetype::Type::OrthoCamera);
        EXPECT_EQ(archetypeName(document, camera), "Ortho camera");
        expectNear(targetedTransformPosition(document, camera), view.position);
        expectNear(targetedTransformTarget(document, camera), glm::vec3(0.0f));
        EXPECT_FLOAT_EQ(targetedTransformOf(document, camera).targetDistance(), 10.0f);
        // Made in view order, each after the auxiliary entity's own id was taken.
        EXPECT_GT(entt::to_entity(camera), entt::to_entity(previous == entt::null ? entity : previous));
        previous = camera;
        cameras.insert(camera);
    }
    // A set drops duplicates, so six members prove that no two views share a camera.
    EXPECT_EQ(cameras.size(), 6u);
    // Placing the cameras is an ordinary edit of each of them.
    EXPECT_EQ(eventsOf(log, "OrthoCameraObserver.added").size(), 6u);
    // Three target changes for each of the six cameras, 18 in all.
    EXPECT_EQ(eventsOf(log, "OrthoCameraObserver.targetChanged").size(), 6u * 3u);
    EXPECT_TRUE(document.registry().isModified());
}

TEST(Auxiliary, LaterRequestsFindTheSameEntityAndCameras) {
    TestDocument document;
    const entt::entity entity = auxiliaryEntity(document);
    const entt::entity front = auxiliaryCamera(document, AuxiliaryCamera::Front);

    EXPECT_EQ(auxiliaryEntity(document), entity);
    EXPECT_EQ(auxiliaryCamera(document, AuxiliaryCamera::Front), front);
    EXPECT_EQ(document.registry().storage<OrthoCameraComponent>().size(), 6u);
}

TEST(Auxiliary, AValueThatNamesNoViewHasNoCameraAndCannotBeShown) {
    TestDocument document;
    EventLog log;
    ViewRecorder views{document, log};

    // A value that names no view gives the null entity here and false from the setter, and neither
    // call changes the view shown.
    EXPECT_EQ(auxiliaryCamera(document, AuxiliaryCamera::Count), entt::null);
    EXPECT_FALSE(setAuxiliaryCurrentCamera(document, AuxiliaryCamera::Count));
    EXPECT_FALSE(setAuxiliaryCurrentCamera(document, static_cast<AuxiliaryCamera>(99)));

    EXPECT_EQ(auxiliaryCurrentCamera(document), AuxiliaryCamera::Top);
    // The log stays empty although the entity has been made by now: starting with the top view
    // does not count as a view change.
    EXPECT_TRUE(log.empty());
}

TEST(Auxiliary, SwitchingTheViewTellsTheObserversButIsNotAnEdit) {
    TestDocument document;
    // Made before the flag is reset and the recorders are attached, because making and placing the
    // cameras is an edit that would otherwise show in the results.
    const entt::entity entity = auxiliaryEntity(document);
    Registry& registry = document.registry();
    registry.clearModified();
    EventLog log;
    ViewRecorder views{document, log};
    // Writes into the same log as the view recorder, so the exact comparison below also rules out
    // any document event between the two switches.
    test::DocumentRecorder modified{document, log};
    int updates = 0;
    // Counts EnTT's update signals for the view component; the count has to stay at 0, so code
    // listening to that signal does not hear of a switch.
    registry.on_update<AuxiliaryCamera>().connect<&countUpdate>(updates);

    // The top view is already shown, so the call returns false and tells nobody.
    EXPECT_FALSE(setAuxiliaryCurrentCamera(document, AuxiliaryCamera::Top));
    EXPECT_TRUE(log.empty());

    EXPECT_TRUE(setAuxiliaryCurrentCamera(document, AuxiliaryCamera::Left));
    EXPECT_TRUE(setAuxiliaryCurrentCamera(document, AuxiliaryCamera::Front));

    EXPECT_EQ(auxiliaryCurrentCamera(document), AuxiliaryCamera::Front);
    EXPECT_EQ(log, (EventLog{"currentCameraChanged Left", "currentCameraChanged Font"}));
    EXPECT_FALSE(registry.isModified());
    EXPECT_EQ(updates, 0);
    EXPECT_FALSE(registry.all_of<Changed<AuxiliaryCamera>>(entity));
}

TEST(Auxiliary, SwitchingAlsoWorksOnALockedAuxiliaryEntity) {
    TestDocument document;
    // A lock stops edits such as a rename, but choosing a view is not an edit and goes through.
    setLocked(document, auxiliaryEntity(document), true);

    EXPECT_TRUE(setAuxiliaryCurrentCamera(document, AuxiliaryCamera::Back));
    EXPECT_EQ(auxiliaryCurrentCamera(document), AuxiliaryCamera::Back);
}

TEST(Auxiliary, ClearingTheRegistryLetsTheNextRequestMakeANewView) {
    TestDocument document;
    ASSERT_TRUE(setAuxiliaryCurrentCamera(document, AuxiliaryCamera::Bottom));
    // Removes the auxiliary entity with everything else, and the Bottom choice goes with it. The
    // next request must notice this and build anew, which gives the top view and six cameras
    // again.
    document.registry().clear();

    EXPECT_EQ(auxiliaryCurrentCamera(document), AuxiliaryCamera::Top);
    EXPECT_EQ(document.registry().storage<OrthoCameraComponent>().size(), 6u);
}

} // namespace
} // namespace quorin::dawn
