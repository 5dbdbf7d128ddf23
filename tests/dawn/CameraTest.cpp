/*
 * Checks how camera entities are created, edited and announced, by running the document's camera
 * functions and reading back what they stored and whom they told. The fixture makes one public
 * camera, attaches recorders that turn observer calls into text lines, and wipes the traces of
 * that setup, so a test sees just its own edits. Setter tests then compare the returned boolean,
 * the stored value, the log and the registry's modified flag. Placement tests add a recorder that
 * keeps the points carried by each notification, since text lines name the entity but not the
 * coordinates. Tables of cases drive the clamping and refusal tests.
 */
#include "support/Recorders.h"
#include "support/TestDocument.h"

#include "document/ArchetypeType.h"
#include "document/Archetypes.h"
#include "document/Camera.h"
#include "document/CameraTransform.h"
#include "document/Registry.h"
#include "document/components/Components.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <string>

namespace quorin::dawn {
namespace {

using test::entityText;
using test::EventLog;
using test::eventsOf;
using test::ListRecorders;
using test::TestDocument;

// Hears the camera notifications that ListRecorders leaves out: the camera's own fields, the
// shared focal and post-process lists and the shared placement list, with their values.
class CameraFieldRecorder final : public CameraObserver {
public:
    CameraFieldRecorder(Document& document, EventLog& log) : CameraObserver(document), m_log(&log) {}
    virtual ~CameraFieldRecorder() = default;

    // The bool is promoted to an integer by std::to_string, so the entry ends in 1 or 0, not in
    // true or false.
    void flagChanged(entt::entity entity, bool flag) override {
        m_log->push_back("flagChanged " + entityText(entity) + " " + std::to_string(flag));
    }
    void ratioChanged(entt::entity entity, double ratio) override {
        m_log->push_back("ratioChanged " + entityText(entity) + " " + std::to_string(ratio));
    }

private:
    // Not owned. The log must outlive the recorder, which the fixture guarantees by declaring its
    // log before its recorders, as members are destroyed in reverse order.
    EventLog* m_log;
};

// Listens on the shared focal list. Its entries carry the list's name and the value but no entity,
// so they can't be confused with the line that the camera's own list writes for the same edit.
class FocalRecorder final : public FocalObserver {
public:
    FocalRecorder(Document& document, EventLog& log) : FocalObserver(document), m_log(&log) {}
    virtual ~FocalRecorder() = default;

    void fovChanged(entt::entity, double degrees) override {
        m_log->push_back("FocalObserver.fovChanged " + std::to_string(degrees));
    }

private:
    EventLog* m_log;
};

// Does the same for the shared post-process list. std::to_string prints six decimals, so a stored
// 0.1 appears as 0.100000 in the expected log.
class PostProcessRecorder final : public PostProcessObserver {
public:
    PostProcessRecorder(Document& document, EventLog& log) : PostProcessObserver(document), m_log(&log) {}
    virtual ~PostProcessRecorder() = default;

    void exposureCorrectionChanged(entt::entity, double correction) override {
        m_log->push_back("PostProcessObserver.exposureCorrectionChanged " + std::to_string(correction));
    }

private:
    EventLog* m_log;
};

// The placement notifications with the points they carry.
class PlacementRecorder final : public TargetedTransformObserver {
public:
    explicit PlacementRecorder(Document& document) : TargetedTransformObserver(document) {}
    virtual ~PlacementRecorder() = default;

    // The point is a copy, so an event still shows what was passed at the time of the call, even
    // if the placement changes afterwards.
    struct Event {
        std::string operation;
        glm::vec3 point;
    };

    // Keeps just the position of the transform, which is enough to tell whether observers were
    // handed the new placement or an outdated one.
    void targetedTransformChanged(entt::entity, const TargetedTransform& transform) override {
        events.push_back({"transform", transform.position()});
    }
    void targetedPositionChanged(entt::entity, const glm::vec3& position) override {
        events.push_back({"position", position});
    }
    void targetChanged(entt::entity, const glm::vec3& target) override {
        events.push_back({"target", target});
    }

    // Grows for as long as the recorder lives, and the fixture's reset() doesn't empty it. The
    // index of an event is its place in the order of notifications, which the tests rely on.
    std::vector<Event> events;
};

// Compares axis by axis within an absolute tolerance, so float rounding in the placement
// arithmetic doesn't fail a test and a failure shows which axis is off.
void expectCameraNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Accepts lower-case digits only: an A to F in a generated name counts as a failure.
bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// The order of the members matters. The camera is created from the document before the log and
// recorders exist, so its creation goes unheard, and the recorders are destroyed before the log
// and document they refer to. The constructor body runs after all members are built and clears the
// modified flag.
class CameraTest : public ::testing::Test {
protected:
    CameraTest() : camera(createCamera(document, ArchetypeLevel::Public)) { reset(); }

    // Starts a fresh observation. The log is emptied last, so that an entry caused by clearing the
    // modified flag would be dropped too.
    void reset() {
        document.registry().clearModified();
        log.clear();
    }

    Registry& registry() { return document.registry(); }
    // Builds the entry text for the fixture's camera, in the form the recorders write: operation,
    // a space, then the entity.
    std::string tagged(const std::string& entry) const { return entry + " " + entityText(camera); }

    TestDocument document;
    entt::entity camera;
    EventLog log;
    ListRecorders recorders{document, log};
    CameraFieldRecorder fields{document, log};
};

// Uses a document of its own, because the recorder has to be attached before the camera is created
// to hear it being added.
TEST_F(CameraTest, ANewCameraStartsWithItsDefaultsAndIsAnnouncedAsACamera) {
    TestDocument fresh;
    EventLog added;
    ListRecorders freshRecorders{fresh, added};
    const entt::entity made = createCamera(fresh, ArchetypeLevel::Private);

    expectCameraNear(targetedTransformPosition(fresh, made), {5.0f, 5.0f, 5.0f});
    expectCameraNear(targetedTransformTarget(fresh, made), {0.0f, 5.0f, 1.0f});
    // From (5, 5, 5) to (0, 5, 1) the offset is (-5, 0, -4), and 25 + 0 + 16 gives the 41 under
    // the root, about 6.403.
    EXPECT_NEAR(targetedTransformOf(fresh, made).targetDistance(), std::sqrt(41.0f), 1e-5f);
    EXPECT_EQ(fov(fresh, made), 45.0);
    EXPECT_EQ(exposureCorrection(fresh, made), 1.0);
    EXPECT_EQ(cameraRatio(fresh, made), 1.77778);
    EXPECT_FALSE(cameraFlag(fresh, made));

    const std::string& name = archetypeName(fresh, made);
    // The seven characters of the prefix plus three digits make ten. The assertion stops the test
    // on any other length, because the checks below index up to name[9].
    ASSERT_EQ(name.size(), 10u) << name;
    EXPECT_EQ(name.substr(0, 7), "Camera-");
    EXPECT_TRUE(isHex(name[7]) && isHex(name[8]) && isHex(name[9])) << name;
    EXPECT_EQ(archetypeLevel(fresh, made), ArchetypeLevel::Private);
    EXPECT_EQ(archetypeType(fresh.registry(), made), Archetype::Type::Camera);
    EXPECT_EQ(useCount(fresh, made), 0u);
    const EventLog expected{"AssetObserver.added " + entityText(made),
                            "CameraObserver.added " + entityText(made),
                            "ArchetypeObserver.added " + entityText(made)};
    EXPECT_EQ(eventsOf(added, ".added"), expected);
}

// The second request must return the same entity as the first. The storage size of one shows that
// no further free camera was made along the way.
TEST_F(CameraTest, TheFreeCameraIsMadeOnceAsTheFreeCameraKindWithItsFixedName) {
    const entt::entity first = freeCamera(document);
    const entt::entity second = freeCamera(document);

    EXPECT_EQ(first, second);
    EXPECT_NE(first, camera);
    EXPECT_EQ(registry().storage<FreeCameraComponent>().size(), 1u);
    EXPECT_EQ(archetypeName(document, first), "Free camera");
    EXPECT_EQ(archetypeLevel(document, first), ArchetypeLevel::Public);
    EXPECT_EQ(archetypeType(registry(), first), Archetype::Type::FreeCamera);
    EXPECT_EQ(fov(document, first), 45.0);
    expectCameraNear(targetedTransformPosition(document, first), {5.0f, 5.0f, 5.0f});
    // Announced once, on the lists of assets and of orthographic cameras.
    EXPECT_EQ(eventsOf(log, ".added"), (EventLog{"AssetObserver.added " + entityText(first),
                                                 "OrthoCameraObserver.added " + entityText(first),
                                                 "ArchetypeObserver.added " + entityText(first)}));
}

TEST_F(CameraTest, ClearingTheRegistryLetsTheNextRequestMakeANewFreeCamera) {
    const entt::entity before = freeCamera(document);
    // Clearing destroys the entity behind the earlier handle, so a document that went on handing
    // out a remembered handle would return a dead one here.
    registry().clear();

    const entt::entity after = freeCamera(document);

    EXPECT_TRUE(registry().valid(after));
    // The old handle must stay invalid even if its slot is used again, since a recycled entity
    // gets another version.
    EXPECT_FALSE(registry().valid(before));
    EXPECT_EQ(registry().storage<FreeCameraComponent>().size(), 1u);
}

TEST_F(CameraTest, EmplacingCameraComponentsKeepsTheGivenNameUnchanged) {
    // The entity is created bare and dressed afterwards, unlike with createCamera, so the caller
    // supplies the name and no generated suffix is expected.
    const entt::entity entity = registry().create();
    emplaceCameraComponents(document, entity, "Imported view", ArchetypeLevel::System);

    EXPECT_EQ(archetypeName(document, entity), "Imported view");
    EXPECT_EQ(archetypeLevel(document, entity), ArchetypeLevel::System);
    EXPECT_EQ(archetypeType(registry(), entity), Archetype::Type::Camera);
}

// One row of the clamp table: the field is first set to start, then to given, after which the
// setter must have returned changed and the getter must return stored.
struct ClampCase {
    const char* name;
    bool (*set)(Document&, entt::entity, double);
    double (*get)(const Document&, entt::entity);
    double start;
    double given;
    bool changed;
    double stored;
};

// Found by GoogleTest through argument-dependent lookup. Without it a failing case would be
// printed as raw bytes rather than by its name.
void PrintTo(const ClampCase& clamp, std::ostream* out) {
    *out << clamp.name;
}

class CameraClamp : public CameraTest, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(CameraClamp, StoresTheClampedValueAndComparesItAfterClamping) {
    const ClampCase& clamp = GetParam();
    // Move away from the default first, so that every case starts where it says.
    clamp.set(document, camera, clamp.start);
    // The return value of the call above is ignored, since a start equal to the default rightly
    // reports no change. This assertion confirms the start value instead, so a bad start can't
    // pass for a clamping error.
    ASSERT_EQ(clamp.get(document, camera), clamp.start);
    reset();

    EXPECT_EQ(clamp.set(document, camera, clamp.given), clamp.changed);

    EXPECT_EQ(clamp.get(document, camera), clamp.stored);
    // The modified flag must agree with the returned boolean: a value that clamps back onto the
    // stored one leaves the document unmodified.
    EXPECT_EQ(registry().isModified(), clamp.changed);
}

// NaN compares unequal to everything, itself included, so a setter that merely compared old with
// new would take it for a change. The table expects it to be refused, with the old value kept.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The comparison comes after clamping: with 110 stored, 500 clamps to 110 and reports no change,
// while from 45 a value of 200 is stored as 110 and reports one. Infinity clamps like any large
// number. The lambda turns the row's name into the test's name, so names must be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    FieldOfViewAndExposure, CameraClamp,
    ::testing::Values(
        ClampCase{"FovAboveTheRange", &setFov, &fov, 45.0, 200.0, true, 110.0},
        ClampCase{"FovBelowTheRange", &setFov, &fov, 45.0, 5.0, true, 10.0},
        ClampCase{"FovAtTheTopAlready", &setFov, &fov, 110.0, 110.0, false, 110.0},
        ClampCase{"FovClampedOntoTheStoredValue", &setFov, &fov, 110.0, 500.0, false, 110.0},
        ClampCase{"FovInfinite", &setFov, &fov, 45.0, kInfinity, true, 110.0},
        ClampCase{"FovNotANumber", &setFov, &fov, 45.0, kNaN, false, 45.0},
        ClampCase{"FovInside", &setFov, &fov, 45.0, 60.5, true, 60.5},
        ClampCase{"ExposureBelowTheRange", &setExposureCorrection, &exposureCorrection, 1.0, 0.05, true, 0.1},
        ClampCase{"ExposureAboveTheRange", &setExposureCorrection, &exposureCorrection, 1.0, 7.0, true, 5.0},
        ClampCase{"ExposureUnchanged", &setExposureCorrection, &exposureCorrection, 2.0, 2.0, false, 2.0},
        ClampCase{"ExposureNotANumber", &setExposureCorrection, &exposureCorrection, 2.0, kNaN, false, 2.0}),
    [](const ::testing::TestParamInfo<ClampCase>& info) { return std::string(info.param.name); });

// Writing the default 1.0 again must leave no marker. The second half writes 0.05, which clamps to
// 0.1 and so differs from the stored 1.0.
TEST_F(CameraTest, TheExposureSetterMarksThePostProcessChangedOnlyWhenItWrites) {
    EXPECT_FALSE(setExposureCorrection(document, camera, 1.0));
    EXPECT_FALSE(registry().all_of<Changed<PostProcessComponent>>(camera));

    EXPECT_TRUE(setExposureCorrection(document, camera, 0.05));
    EXPECT_TRUE(registry().all_of<Changed<PostProcessComponent>>(camera));
}

// The inputs 300 and 0 lie outside their ranges on purpose: the log must show 110 and 0.1, the
// values stored, rather than the ones asked for.
TEST_F(CameraTest, FieldSettersTellTheirListsWithTheClampedValue) {
    PostProcessRecorder postProcess{document, log};
    FocalRecorder focal{document, log};

    ASSERT_TRUE(setFov(document, camera, 300.0));
    ASSERT_TRUE(setExposureCorrection(document, camera, 0.0));
    ASSERT_TRUE(setCameraFlag(document, camera, true));
    ASSERT_TRUE(setCameraRatio(document, camera, 1.5));

    // The document's BroadcastObserver attached first, so the camera's list hears each first.
    const EventLog expected{
        tagged("CameraObserver.fovChanged"),
        "FocalObserver.fovChanged 110.000000",
        "DocumentObserver.modifiedChanged",
        tagged("CameraObserver.exposureCorrectionChanged"),
        "PostProcessObserver.exposureCorrectionChanged 0.100000",
        tagged("flagChanged") + " 1",
        tagged("ratioChanged") + " 1.500000",
    };
    // The comparison covers the whole log, so an extra or reordered notification fails too.
    // modifiedChanged appears once, after the first edit, because the later setters find the
    // document already modified.
    EXPECT_EQ(log, expected);
    EXPECT_TRUE(cameraFlag(document, camera));
    EXPECT_EQ(cameraRatio(document, camera), 1.5);
    // Only the exposure leaves a marker for the render engine.
    EXPECT_FALSE(registry().all_of<Changed<FocalComponent>>(camera));
    EXPECT_FALSE(registry().all_of<Changed<CameraDataComponent>>(camera));
    EXPECT_FALSE(registry().all_of<Changed<TargetedTransform>>(camera));
}

// One state in which a camera edit must be refused. Two cases return the fixture's camera itself,
// and two return another entity, which leaves that camera as a bystander.
struct RefusalCase {
    const char* name;
    // Puts the camera into the refused state; returns the entity to write.
    std::function<entt::entity(TestDocument&, entt::entity)> prepare;
};

void PrintTo(const RefusalCase& refusal, std::ostream* out) {
    *out << refusal.name;
}

class CameraSetterRefusal : public CameraTest, public ::testing::WithParamInterface<RefusalCase> {};

// Runs the same six edits against each refused state. The values offered differ from the defaults,
// so a setter can't return false merely because nothing would change.
TEST_P(CameraSetterRefusal, ChangesNothingAndTellsNobody) {
    const entt::entity target = GetParam().prepare(document, camera);
    // Attached after prepare, so it doesn't hear the preparation. The reset below then drops
    // whatever the preparation logged or marked as modified.
    PlacementRecorder placement{document};
    reset();
    const TargetedTransform before = targetedTransformOf(document, camera);

    EXPECT_FALSE(setFov(document, target, 60.0));
    EXPECT_FALSE(setExposureCorrection(document, target, 2.0));
    EXPECT_FALSE(setCameraFlag(document, target, true));
    EXPECT_FALSE(setCameraRatio(document, target, 2.0));
    EXPECT_FALSE(moveTargetedTransform(document, target, {1.0f, 2.0f, 3.0f}));
    EXPECT_FALSE(aimTargetedTransform(document, target, {1.0f, 2.0f, 3.0f}));

    // These reads go to the fixture's camera rather than to the target, which may be destroyed or
    // have no camera fields. They also catch a write that lands on the wrong entity.
    EXPECT_EQ(fov(document, camera), 45.0);
    EXPECT_EQ(exposureCorrection(document, camera), 1.0);
    EXPECT_FALSE(cameraFlag(document, camera));
    EXPECT_EQ(cameraRatio(document, camera), 1.77778);
    EXPECT_TRUE(targetedTransformOf(document, camera) == before);
    EXPECT_FALSE(registry().all_of<Changed<PostProcessComponent>>(camera));
    // The streamed message is evaluated only when the expectation fails, that is when the log has
    // a first entry to show.
    EXPECT_TRUE(log.empty()) << log.front();
    EXPECT_TRUE(placement.events.empty());
    EXPECT_FALSE(registry().isModified());
}

INSTANTIATE_TEST_SUITE_P(
    States, CameraSetterRefusal,
    ::testing::Values(RefusalCase{"Locked",
                                  [](TestDocument& doc, entt::entity e) {
                                      setLocked(doc, e, true);
                                      return e;
                                  }},
                      RefusalCase{"SoftDeleted",
                                  [](TestDocument& doc, entt::entity e) {
                                      disableArchetype(doc, e, Archetype::Type::Camera, false);
                                      return e;
                                  }},
                      RefusalCase{"NotACamera",
                                  [](TestDocument& doc, entt::entity) {
                                      // This entity is alive and editable but has no camera data,
                                      // so the setters must test for the component before they
                                      // write.
                                      return doc.makeAsset<MeshComponent>("m");
                                  }},
                      RefusalCase{"Destroyed",
                                  [](TestDocument& doc, entt::entity) {
                                      // Creates a second camera just to destroy it, which leaves
                                      // the fixture's camera intact for the checks that follow.
                                      const entt::entity gone = createCamera(doc, ArchetypeLevel::Public);
                                      doc.registry().destroy(gone);
                                      return gone;
                                  }}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// The edits themselves succeed and return true; what the skip-save mark suppresses is the modified
// flag. The reset is needed because setting the mark is an edit of its own.
TEST_F(CameraTest, EditsOfASkipSaveCameraNeverMarkTheDocumentModified) {
    setSkipSave(document, camera, true);
    reset();

    EXPECT_TRUE(setFov(document, camera, 30.0));
    EXPECT_TRUE(moveTargetedTransform(document, camera, {0.0f, 1.0f, 0.0f}));

    EXPECT_FALSE(registry().isModified());
}

// Attaches the placement recorder once the base fixture is complete, so its events begin with the
// test's first edit.
class CameraPlacementTest : public CameraTest {
protected:
    PlacementRecorder placement{document};
};

TEST_F(CameraPlacementTest, MovingToTheCurrentPositionChangesNothingAndTellsNobody) {
    EXPECT_FALSE(moveTargetedTransform(document, camera, {5.0f, 5.0f, 5.0f}));

    EXPECT_TRUE(placement.events.empty());
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(registry().isModified());
}

// Moving shifts the target along with the position. The offset here is (-5, 0, -4), so a move to
// (-2, 1, 8) must put the target at (-7, 1, 4).
TEST_F(CameraPlacementTest, AMoveKeepsTheViewingDirectionAndTellsThePositionTwice) {
    const glm::vec3 offset =
        targetedTransformTarget(document, camera) - targetedTransformPosition(document, camera);
    const glm::vec3 destination{-2.0f, 1.0f, 8.0f};

    ASSERT_TRUE(moveTargetedTransform(document, camera, destination));

    expectCameraNear(targetedTransformPosition(document, camera), destination);
    expectCameraNear(targetedTransformTarget(document, camera), destination + offset);
    // The count is asserted before the events are indexed, so a missing notification ends the test
    // instead of reading past the end.
    ASSERT_EQ(placement.events.size(), 4u);
    EXPECT_EQ(placement.events[0].operation, "transform");
    EXPECT_EQ(placement.events[1].operation, "position");
    EXPECT_EQ(placement.events[2].operation, "target");
    EXPECT_EQ(placement.events[3].operation, "position");
    // The observers hear the transform as it now stands, not the stale values of the copy.
    expectCameraNear(placement.events[0].point, destination);
    expectCameraNear(placement.events[1].point, destination);
    expectCameraNear(placement.events[2].point, destination + offset);
    expectCameraNear(placement.events[3].point, destination);
    // The camera's own list hears them through the broadcast.
    EXPECT_EQ(eventsOf(log, "CameraObserver"), (EventLog{tagged("CameraObserver.targetedTransformChanged"),
                                                         tagged("CameraObserver.targetedPositionChanged"),
                                                         tagged("CameraObserver.targetChanged"),
                                                         tagged("CameraObserver.targetedPositionChanged")}));
    EXPECT_TRUE(registry().isModified());
}

// The point lies straight along negative z from the camera, so the distance is 5 - (-7) = 12, and
// the position must not move.
TEST_F(CameraPlacementTest, AimingTurnsTheCameraAndMakesTheTargetDistanceTheDistanceToThePoint) {
    const glm::vec3 point{5.0f, 5.0f, -7.0f};

    ASSERT_TRUE(aimTargetedTransform(document, camera, point));

    expectCameraNear(targetedTransformPosition(document, camera), {5.0f, 5.0f, 5.0f});
    expectCameraNear(targetedTransformTarget(document, camera), point);
    EXPECT_FLOAT_EQ(targetedTransformOf(document, camera).targetDistance(), 12.0f);
    ASSERT_EQ(placement.events.size(), 4u);
    // Aiming repeats the target notification at the end, where a move repeats the position.
    EXPECT_EQ(placement.events[3].operation, "target");
    expectCameraNear(placement.events[2].point, point);
    expectCameraNear(placement.events[3].point, point);
}

// A point at zero distance gives no direction to look in, so the call is refused and nobody is
// told.
TEST_F(CameraPlacementTest, AimingAtThePositionItselfChangesNothing) {
    EXPECT_FALSE(aimTargetedTransform(document, camera, {5.0f, 5.0f, 5.0f}));
    EXPECT_TRUE(placement.events.empty());
}

// Writing back an unaltered copy is no change. Altering the target distance alone is one, although
// position and rotation stay equal, so the comparison must include the distance.
TEST_F(CameraPlacementTest, SettingTheWholeTransformComparesLocalValuesAndTargetDistance) {
    TargetedTransform same = targetedTransformOf(document, camera);
    EXPECT_FALSE(setTargetedTransform(document, camera, same));

    TargetedTransform longer = same;
    longer.setTargetDistance(same.targetDistance() + 1.0f);
    ASSERT_TRUE(setTargetedTransform(document, camera, longer));

    EXPECT_FLOAT_EQ(targetedTransformOf(document, camera).targetDistance(), same.targetDistance() + 1.0f);
    // Setting the whole transform sends three notifications, one fewer than a move or an aim,
    // because neither point is announced a second time.
    ASSERT_EQ(placement.events.size(), 3u);
    EXPECT_EQ(placement.events[2].operation, "target");
}

} // namespace
} // namespace quorin::dawn
