/*
 * Exercises the handles for cameras, orthographic cameras and the auxiliary views against a
 * document with an undo history attached. Edits are checked for what is stored after clamping, for
 * the number of undo steps they leave and for what undo and redo bring back. Quick edits of one
 * property merge into a single step, so the tests let the history's time pass with wait() where
 * they need separate steps. Handles on locked, destroyed or foreign entities must refuse edits,
 * and those on destroyed or foreign ones must read default values.
 */
#include "support/History.h"
#include "support/TestDocument.h"

#include "api/Auxiliary.h"
#include "api/Camera.h"
#include "api/Focus.h"
#include "api/OrthoCamera.h"
#include "api/Transform.h"
#include "document/Archetypes.h"
#include "document/Camera.h"
#include "document/ObjectDefinition.h"
#include "document/ObjectInstance.h"
#include "document/OrthoCamera.h"
#include "document/components/Components.h"
#include "document/observers/EntityObservers.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <functional>
#include <set>
#include <vector>

namespace quorin::dawn {
namespace {

using test::History;
using test::TestDocument;

// The history is declared between the document and the camera, so it is attached when the camera
// is created. Tests that expect a size of 0 therefore also rely on creation adding no step.
class CameraHandle : public ::testing::Test {
protected:
    TestDocument document;
    History history{document};
    Camera camera{createCamera(document, ArchetypeLevel::Public), &document};
};

// One row per numeric property: its setter through the handle, its getter, and the value the
// camera stores for an out-of-range request.
struct NumberCase {
    const char* name;
    std::function<bool(Camera&, double)> set;
    std::function<double(const Camera&)> get;
    double stored;  // the value a new camera has
    double other;   // a different value within range
    double request; // a value out of range...
    double clamped; // ...and what is stored for it
};

TEST_F(CameraHandle, EachNumberIsOneUndoableEditOrNothingWhenEqual) {
    // The field of view is held to 10..110 and the exposure to at most 5, so 150 becomes 110 and 5
    // becomes 10. The ratio row has no clamping to show: 1000 is stored as asked.
    const NumberCase cases[] = {
        {"ratio", &Camera::setRatio, &Camera::ratio, 1.77778, 1.5, 1000.0, 1000.0},
        {"fov", &Camera::setFov, &Camera::fov, 45.0, 60.0, 150.0, 110.0},
        {"fov below", &Camera::setFov, &Camera::fov, 45.0, 30.0, 5.0, 10.0},
        {"exposure", &Camera::setExposureCorrection, &Camera::exposureCorrection, 1.0, 2.0, 8.0, 5.0},
    };
    for (const NumberCase& number : cases) {
        SCOPED_TRACE(number.name);
        // Each row gets its own document and history, which keeps the step counts and the modified
        // flag free of the rows before it.
        TestDocument fresh;
        History freshHistory{fresh};
        Camera handle{createCamera(fresh, ArchetypeLevel::Public), &fresh};

        EXPECT_FALSE(number.set(handle, number.stored));
        EXPECT_EQ(freshHistory.size(), 0u);
        // A refused write must leave the document unmodified too, not just the history empty.
        EXPECT_FALSE(fresh.registry().isModified());

        EXPECT_TRUE(number.set(handle, number.other));
        EXPECT_DOUBLE_EQ(number.get(handle), number.other);
        // Without this pause the next edit of the same property could merge with the one before,
        // and the count of 2 below would not hold.
        freshHistory.wait();
        EXPECT_TRUE(number.set(handle, number.request));
        EXPECT_DOUBLE_EQ(number.get(handle), number.clamped);
        EXPECT_EQ(freshHistory.size(), 2u);

        freshHistory.undo();
        // The first undo returns to `other`, the second to the value of a new camera.
        freshHistory.undo();
        EXPECT_DOUBLE_EQ(number.get(handle), number.stored);
    }
}

TEST_F(CameraHandle, QuickEditsOfOnePropertyMergeIntoOneStep) {
    ASSERT_TRUE(camera.setFov(50.0));
    history.wait(0.3);
    ASSERT_TRUE(camera.setFov(55.0));
    history.wait(0.3);
    ASSERT_TRUE(camera.setRatio(2.0));
    // Three edits, two steps: the two field-of-view edits merge, and the ratio gets its own step
    // although it follows just as quickly, because it is another property.
    EXPECT_EQ(history.size(), 2u);

    history.undo();
    history.undo();
    EXPECT_DOUBLE_EQ(camera.fov(), 45.0);
    EXPECT_DOUBLE_EQ(camera.ratio(), 1.77778);
}

// A request beyond the bound on a camera already at the bound is pushed, changes nothing once
// clamped, and so leaves no step.
TEST_F(CameraHandle, AClampedRequestThatChangesNothingLeavesNoStep) {
    ASSERT_TRUE(camera.setFov(110.0));
    // Separates the two requests, so the count below cannot be 1 merely because they merged.
    history.wait();
    EXPECT_FALSE(camera.setFov(120.0));
    EXPECT_EQ(history.size(), 1u);
}

TEST_F(CameraHandle, MovingKeepsTheAimAndAimingKeepsThePlace) {
    // The vector from camera to target. Moving has to carry the target along, so it must be the
    // same after setPosition.
    const glm::vec3 before = camera.target() - camera.position();
    ASSERT_TRUE(camera.setPosition({10.0f, 2.0f, -3.0f}));
    const glm::vec3 after = camera.target() - camera.position();
    EXPECT_NEAR(glm::length(after - before), 0.0f, 1e-4f);

    history.wait();
    ASSERT_TRUE(camera.setTarget({0.0f, 0.0f, 0.0f}));
    EXPECT_NEAR(glm::length(camera.target()), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::length(camera.position() - glm::vec3(10.0f, 2.0f, -3.0f)), 0.0f, 1e-4f);
    // Writing back the position just read must be refused, with no loss on the way through the
    // getter that would make it look new.
    EXPECT_FALSE(camera.setPosition(camera.position()));
    EXPECT_EQ(history.size(), 2u);

    history.undo();
    history.undo();
    // A new camera stands at (5, 5, 5).
    EXPECT_NEAR(glm::length(camera.position() - glm::vec3(5.0f)), 0.0f, 1e-4f);
}

// Each placement setter, as a drag of the camera calls it: one undo gives back the position and
// the target before, also after quick edits merged into one step, and redo those after.
TEST(CameraHandleUndo, UndoAndRedoRestoreThePlacement) {
    struct PlacementCase {
        const char* name;
        std::function<bool(Camera&, const glm::vec3&)> set;
        glm::vec3 first;
        glm::vec3 second;
    };
    const PlacementCase cases[] = {
        {"position", [](Camera& c, const glm::vec3& v) { return c.setPosition(v); }, {2.0f, 1.0f, 0.0f},
         {4.0f, 1.0f, 0.0f}},
        {"target", [](Camera& c, const glm::vec3& v) { return c.setTarget(v); }, {0.0f, 0.0f, 0.0f},
         {1.0f, 0.0f, 0.0f}},
        {"transform",
         [](Camera& c, const glm::vec3& v) {
             // Starts from the camera's current transform and changes the position and the
             // rotation together. The angle comes from the x of the value, so the first value
             // gives 10 degrees and the second 30, and undo has a turn to take back as well as a
             // move.
             TargetedTransform placement = c.transform();
             placement.setPosition(v);
             placement.setRotation({0.0f, v.x * 10.0f, 0.0f});
             placement.updateMatrix();
             return c.setTransform(placement);
         },
         {1.0f, 2.0f, 3.0f},
         {3.0f, 2.0f, 1.0f}},
    };
    const auto near = [](const glm::vec3& a, const glm::vec3& b) { return glm::distance(a, b) < 1e-4f; };
    for (const PlacementCase& placement : cases) {
        SCOPED_TRACE(placement.name);
        TestDocument document;
        History history{document};
        Camera camera{createCamera(document, ArchetypeLevel::Public), &document};
        history.wait();
        // The count is taken after creation and compared as a difference, so the case does not
        // depend on an empty history.
        const std::size_t steps = history.size();
        const glm::vec3 position = camera.position();
        const glm::vec3 target = camera.target();

        ASSERT_TRUE(placement.set(camera, placement.first));
        const glm::vec3 firstPosition = camera.position();
        const glm::vec3 firstTarget = camera.target();
        // Guards the checks that follow: if the edit moved nothing, undo would seem to work
        // without doing anything.
        ASSERT_FALSE(near(firstPosition, position) && near(firstTarget, target));
        history.undo();
        EXPECT_TRUE(near(camera.position(), position)) << "undo restores the position";
        EXPECT_TRUE(near(camera.target(), target)) << "undo restores the target";
        history.redo();
        EXPECT_TRUE(near(camera.position(), firstPosition)) << "redo applies it again";
        EXPECT_TRUE(near(camera.target(), firstTarget));
        // Back to the starting placement, so that the drag below begins from the saved position
        // and target. The wait after it keeps the drag's first edit from joining an earlier step.
        history.undo();
        history.wait();

        ASSERT_TRUE(placement.set(camera, placement.first));
        // Short enough for the next edit to merge with the last one, as successive edits in a drag
        // do.
        history.wait(0.1);
        ASSERT_TRUE(placement.set(camera, placement.second));
        EXPECT_EQ(history.size(), steps + 1) << "the quick edits merged";
        history.undo();
        EXPECT_TRUE(near(camera.position(), position)) << "one undo takes back the whole drag";
        EXPECT_TRUE(near(camera.target(), target));
    }
}

TEST_F(CameraHandle, TheWholeTransformIsOneEdit) {
    TargetedTransform placement;
    placement.setPosition({1.0f, 2.0f, 3.0f});
    // The target lies 10 units from the position along negative z, so the placement holds a
    // position, a direction and a distance that must all survive the round trip.
    placement.setTarget({1.0f, 2.0f, -7.0f});
    EXPECT_TRUE(camera.setTransform(placement));
    EXPECT_TRUE(camera.transform() == placement);
    EXPECT_FALSE(camera.setTransform(placement));
    EXPECT_EQ(history.size(), 1u);
}

TEST_F(CameraHandle, FocusFramesTheItemForThisCamerasLens) {
    const entt::entity mesh = document.makeAsset<MeshComponent, MeshDataComponent>("mesh");
    document.registry().get<MeshDataComponent>(mesh).boundingBox = BoundingBox3{{0, 0, 0}, {2, 2, 2}};
    const entt::entity definition = createObjectDefinition(document, ArchetypeLevel::Public);
    ASSERT_TRUE(setObjectDefinitionMesh(document, definition, mesh));
    const entt::entity item = createObjectInstance(document, ArchetypeLevel::Public);
    ASSERT_TRUE(setObjectInstanceDefinition(document, item, definition));
    // A lens much narrower than the default of 45, so a focus computed with the default field of
    // view would give a different transform and fail. The wait keeps this edit a step of its own.
    ASSERT_TRUE(camera.setFov(20.0));
    history.wait();

    EXPECT_TRUE(camera.focus(item));

    // The expected transform is computed after the call, but it takes just the item, the lens and
    // the ratio as arguments, and focusing leaves those as they were.
    EXPECT_TRUE(camera.transform() == *focusTransform(document, item, 20.0, camera.ratio()));
    // The middle of the box from 0 to 2 on each axis is (1, 1, 1), and the item has not been
    // moved.
    EXPECT_NEAR(glm::length(camera.target() - glm::vec3(1.0f)), 0.0f, 1e-4f);
    // Focusing again finds the camera in place: it succeeds and records nothing.
    EXPECT_TRUE(camera.focus(item));
    // One step for the field of view and one for the first focus.
    EXPECT_EQ(history.size(), 2u);
}

TEST_F(CameraHandle, FocusFailsForALockedCameraOrAnItemWithoutPlacement) {
    const entt::entity item = createObjectInstance(document, ArchetypeLevel::Public);
    // A material has no placement to frame, so this fails while the camera is still unlocked; the
    // lock is set afterwards to test the other reason.
    EXPECT_FALSE(camera.focus(document.makeAsset<MaterialComponent>("material")));
    ASSERT_TRUE(setLocked(document, camera.entity(), true));
    EXPECT_FALSE(camera.focus(item));
    // A default-constructed handle has neither entity nor document and must fail without touching
    // either.
    EXPECT_FALSE(Camera{}.focus(item));
    EXPECT_EQ(history.size(), 0u);
}

TEST_F(CameraHandle, AHandleOfAGoneOrForeignEntityReadsDefaultsAndEditsNothing) {
    const entt::entity gone = createCamera(document, ArchetypeLevel::Public);
    // Gives the camera a value other than the default before it is destroyed, so a read of 45
    // below cannot be a leftover of its own data.
    ASSERT_TRUE(setFov(document, gone, 70.0));
    document.registry().destroy(gone);
    // Three ways for a handle to miss its camera: the entity was destroyed, the entity is
    // something else, or there is no document at all.
    const std::vector<Camera> handles = {Camera{gone, &document},
                                         Camera{document.makeAsset<MaterialComponent>("material"), &document},
                                         Camera{}};
    for (Camera handle : handles) {
        EXPECT_DOUBLE_EQ(handle.fov(), 45.0);
        EXPECT_DOUBLE_EQ(handle.ratio(), 1.77778);
        EXPECT_DOUBLE_EQ(handle.exposureCorrection(), 1.0);
        EXPECT_FALSE(handle.setFov(80.0));
        EXPECT_FALSE(handle.setRatio(3.0));
        EXPECT_FALSE(handle.setPosition({1.0f, 1.0f, 1.0f}));
        EXPECT_FALSE(handle.setTarget({1.0f, 1.0f, 1.0f}));
        EXPECT_FALSE(handle.setTransform(TargetedTransform{}));
    }
    EXPECT_EQ(history.size(), 0u);
}

TEST_F(CameraHandle, ALockedCameraIsNotEditedAndASystemCameraIsNotRecorded) {
    ASSERT_TRUE(setLocked(document, camera.entity(), true));
    EXPECT_FALSE(camera.setFov(60.0));
    EXPECT_DOUBLE_EQ(camera.fov(), 45.0);

    Camera system{createCamera(document, ArchetypeLevel::System), &document};
    // A system camera accepts the edit like any other but leaves no step, and neither does setting
    // the lock above, so the history is still empty at the end.
    EXPECT_TRUE(system.setFov(60.0));
    EXPECT_DOUBLE_EQ(system.fov(), 60.0);
    EXPECT_EQ(history.size(), 0u);
}

struct ClipCase {
    glm::vec2 request;
    glm::vec2 stored;
};

TEST(OrthoCameraHandle, KeepsTheSizeAndTheDepthRangeWithinBounds) {
    TestDocument document;
    History history{document};
    OrthoCamera camera{createOrthoCamera(document, ArchetypeLevel::Public), &document};

    // Each side is clamped by itself to 1..1000: the width of 0.5 becomes 1 and the height of 2000
    // becomes 1000.
    EXPECT_TRUE(camera.setSize({0.5f, 2000.0f}));
    EXPECT_EQ(camera.size(), glm::vec2(1.0f, 1000.0f));
    history.wait();
    ASSERT_TRUE(camera.setSize({1000.0f, 1000.0f}));
    history.wait();
    // Clamped to 1000 by 1000, which is already stored, so the request counts as no change.
    EXPECT_FALSE(camera.setSize({1500.0f, 1500.0f}));

    // Never a negative or reversed range, whatever is asked.
    const ClipCase cases[] = {
        {{30.0f, 20.0f}, {20.0f, 20.0f}},         {{-5.0f, 1500.0f}, {0.0f, 1000.0f}},
        {{-5.0f, -3.0f}, {0.0f, 0.0f}},           {{-1.0f, -5.0f}, {0.0f, 0.0f}},
        {{1500.0f, 2000.0f}, {1000.0f, 1000.0f}}, {{2.0f, 40.0f}, {2.0f, 40.0f}},
    };
    for (const ClipCase& clip : cases) {
        history.wait();
        // The result is not checked because a row may store what is already there: (-5, -3) and
        // (-1, -5) both end as (0, 0), so the second of them changes nothing. For the reversed
        // request (30, 20) the near end is lowered to the far one, giving (20, 20).
        camera.setClipRange(clip.request);
        EXPECT_EQ(camera.clipRange(), clip.stored) << clip.request.x << " " << clip.request.y;
    }
    // The last row left exactly this range in place, so asking for it again must be refused.
    EXPECT_FALSE(camera.setClipRange({2.0f, 40.0f}));
}

TEST(OrthoCameraHandle, EditsAreUndoableAndAForeignHandleChangesNothing) {
    TestDocument document;
    History history{document};
    OrthoCamera camera{createOrthoCamera(document, ArchetypeLevel::Public), &document};
    ASSERT_TRUE(camera.setClipRange({1.0f, 50.0f}));
    history.undo();
    // A new orthographic camera has a depth range of 0 to 20.
    EXPECT_EQ(camera.clipRange(), glm::vec2(0.0f, 20.0f));

    // An ordinary camera behind an orthographic handle: its size reads as the default 10 by 10,
    // and edits are refused.
    OrthoCamera foreign{createCamera(document, ArchetypeLevel::Public), &document};
    EXPECT_EQ(foreign.size(), glm::vec2(10.0f, 10.0f));
    EXPECT_FALSE(foreign.setSize({3.0f, 3.0f}));
    EXPECT_FALSE(foreign.setClipRange({3.0f, 4.0f}));
}

// Keeps each notification in order, so a test can see both which view was told and how often.
class CurrentCameraRecorder final : public AuxiliaryObserver {
public:
    explicit CurrentCameraRecorder(Document& document) : AuxiliaryObserver(document) {}
    virtual ~CurrentCameraRecorder() = default;
    void currentCameraChanged(AuxiliaryCamera camera) override { shown.push_back(camera); }

    std::vector<AuxiliaryCamera> shown;
};

TEST(AuxiliaryHandle, HandsOutTheSixCamerasAndShowsOneWithoutUndo) {
    TestDocument document;
    History history{document};
    // The entity is null, so the views have to be found through the document alone.
    Auxiliary auxiliary{entt::null, &document};

    std::vector<entt::entity> cameras;
    for (const Auxiliary::Camera view :
         {Auxiliary::Camera::Front, Auxiliary::Camera::Back, Auxiliary::Camera::Left,
          Auxiliary::Camera::Right, Auxiliary::Camera::Top, Auxiliary::Camera::Bottom}) {
        const OrthoCamera camera = auxiliary.camera(view);
        EXPECT_EQ(camera.type(), Archetype::Type::OrthoCamera);
        cameras.push_back(camera.entity());
    }
    // The set drops duplicates, so a size of 6 proves that no two views share a camera.
    EXPECT_EQ(std::set<entt::entity>(cameras.begin(), cameras.end()).size(), 6u);
    // Count is the end marker of the enumeration and not a view, so it must give a handle without
    // an entity.
    EXPECT_EQ(auxiliary.camera(Auxiliary::Camera::Count).entity(), entt::entity{entt::null});

    // Done after the cameras were handed out, so that whatever this caused is not taken for an
    // effect of switching the view. The step count is read at the same point for the same reason.
    document.registry().clearModified();
    const std::size_t steps = history.size();
    CurrentCameraRecorder recorder(document);
    EXPECT_TRUE(auxiliary.setCurrentCamera(Auxiliary::Camera::Left));
    EXPECT_FALSE(auxiliary.setCurrentCamera(Auxiliary::Camera::Left));
    EXPECT_EQ(auxiliary.currentCamera(), Auxiliary::Camera::Left);
    // Exactly one entry: the first call is told, and the repeated one is refused without a
    // notification.
    EXPECT_EQ(recorder.shown, std::vector<AuxiliaryCamera>{AuxiliaryCamera::Left});
    EXPECT_EQ(history.size(), steps);
    // Which view is shown does not count as a change to the document, so it must neither be
    // undoable nor mark the registry as modified.
    EXPECT_FALSE(document.registry().isModified());
}

TEST(AuxiliaryHandle, NamesTheCamerasAsStored) {
    EXPECT_EQ(Auxiliary::cameraToString(Auxiliary::Camera::Front), "Font");
    EXPECT_EQ(Auxiliary::cameraToString(Auxiliary::Camera::Bottom), "Bottom");
    EXPECT_EQ(Auxiliary::cameraToString(Auxiliary::Camera::Count), "Count");
    EXPECT_EQ(Auxiliary::cameraFromString("Top"), Auxiliary::Camera::Top);
    // Count has a name but does not read back as itself: the text gives the front view.
    EXPECT_EQ(Auxiliary::cameraFromString("Count"), Auxiliary::Camera::Front);
    EXPECT_EQ(Auxiliary::cameraFromString("Front"), Auxiliary::Camera::Front);
}

} // namespace
} // namespace quorin::dawn
