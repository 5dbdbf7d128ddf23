/*
 * Creates orthographic cameras in a fresh test document and checks their starting values, the
 * clamping of size and clip range, and the effect of a lock. The clamp test runs over a table in
 * which each row sets a start value, then a given value, and names the value that must end up
 * stored. A flag in the row picks the size or the clip range functions, so both share one test
 * body. A recorder turns observer calls into log lines, and the log length tells whether a change
 * was announced.
 */
#include "support/Recorders.h"
#include "support/TestDocument.h"

#include "document/ArchetypeType.h"
#include "document/Archetypes.h"
#include "document/CameraTransform.h"
#include "document/OrthoCamera.h"
#include "document/Registry.h"
#include "document/components/Components.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

namespace quorin::dawn {
namespace {

using test::entityText;
using test::EventLog;
using test::TestDocument;

// Writes each callback as one text line, leaving out the entity. The log is borrowed, so it has to
// be declared before the recorder and outlive it.
class ViewRecorder final : public OrthoCameraObserver {
public:
    ViewRecorder(Document& document, EventLog& log) : OrthoCameraObserver(document), m_log(&log) {}
    virtual ~ViewRecorder() = default;

    void sizeChanged(entt::entity, const glm::vec2& size) override {
        m_log->push_back("sizeChanged " + std::to_string(size.x) + " " + std::to_string(size.y));
    }
    void clipRangeChanged(entt::entity, const glm::vec2& range) override {
        m_log->push_back("clipRangeChanged " + std::to_string(range.x) + " " + std::to_string(range.y));
    }

private:
    EventLog* m_log;
};

TEST(OrthoCamera, ANewOrthographicCameraStartsWithItsDefaultsAndAFixedName) {
    TestDocument document;
    const entt::entity first = createOrthoCamera(document, ArchetypeLevel::Public);
    const entt::entity second = createOrthoCamera(document, ArchetypeLevel::System);

    // Both cameras carry the same name: no number is added to tell them apart.
    EXPECT_EQ(archetypeName(document, first), "Ortho camera");
    EXPECT_EQ(archetypeName(document, second), "Ortho camera");
    EXPECT_EQ(archetypeLevel(document, second), ArchetypeLevel::System);
    EXPECT_EQ(archetypeType(document.registry(), first), Archetype::Type::OrthoCamera);
    EXPECT_EQ(orthoCameraSize(document, first), glm::vec2(10.0f, 10.0f));
    EXPECT_EQ(orthoCameraClipRange(document, first), glm::vec2(0.0f, 20.0f));
    // With these defaults the view direction, target minus position, is (-5, 0, -4): along
    // negative x and downwards.
    const glm::vec3 position = targetedTransformPosition(document, first);
    const glm::vec3 target = targetedTransformTarget(document, first);
    EXPECT_NEAR(position.x, 5.0f, 1e-5f);
    EXPECT_NEAR(position.y, 5.0f, 1e-5f);
    EXPECT_NEAR(position.z, 5.0f, 1e-5f);
    EXPECT_NEAR(target.x, 0.0f, 1e-4f);
    EXPECT_NEAR(target.y, 5.0f, 1e-4f);
    EXPECT_NEAR(target.z, 1.0f, 1e-4f);
}

struct ClampCase {
    const char* name;
    bool clipRange; // the depth range, else the size
    glm::vec2 start;
    glm::vec2 given;
    // Expected both as the setter's return value and as the presence of one log line.
    bool changed;
    glm::vec2 stored;
};

void PrintTo(const ClampCase& clamp, std::ostream* out) {
    *out << clamp.name;
}

class OrthoCameraClamp : public ::testing::TestWithParam<ClampCase> {};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST_P(OrthoCameraClamp, StoresTheClampedValueAndComparesItAfterClamping) {
    const ClampCase& clamp = GetParam();
    TestDocument document;
    const entt::entity camera = createOrthoCamera(document, ArchetypeLevel::Public);
    auto set = [&](glm::vec2 value) {
        return clamp.clipRange ? setOrthoCameraClipRange(document, camera, value)
                               : setOrthoCameraSize(document, camera, value);
    };
    auto get = [&] {
        return clamp.clipRange ? orthoCameraClipRange(document, camera) : orthoCameraSize(document, camera);
    };
    set(clamp.start);
    // The start value has to survive the clamp unaltered, or the row would begin from another
    // state. The result of the preceding call is ignored because a start equal to the default,
    // such as {10, 10}, is no change.
    ASSERT_EQ(get(), clamp.start);
    EventLog log;
    // Attached only after the start value is set, so that the log holds nothing but the effect of
    // the given value.
    ViewRecorder recorder{document, log};

    EXPECT_EQ(set(clamp.given), clamp.changed);

    EXPECT_EQ(get(), clamp.stored);
    // A change is told once for the pair, even when both components move.
    EXPECT_EQ(log.size(), clamp.changed ? 1u : 0u);
    // Comparisons with NaN are false, so these two checks would also fail if a NaN had been
    // stored.
    EXPECT_GE(get().x, 0.0f);
    EXPECT_LE(get().x, get().y);
}

// Size components are held within 1 to 1000, so {0.5, 2000} becomes {1, 1000}. Depths are held
// within 0 to 1000 with near no greater than far, so {30, 20} becomes {20, 20}. A given {1500,
// 1500} over a stored {1000, 1000} clamps to the same pair and is no change. One NaN component
// rejects the whole pair: {NaN, 5} leaves {10, 10}.
INSTANTIATE_TEST_SUITE_P(
    SizeAndDepth, OrthoCameraClamp,
    ::testing::Values(
        ClampCase{"SizeOnBothSides", false, {10, 10}, {0.5f, 2000}, true, {1, 1000}},
        ClampCase{"SizeClampedOntoTheStoredValue", false, {1000, 1000}, {1500, 1500}, false, {1000, 1000}},
        ClampCase{"SizeNotANumber", false, {10, 10}, {kNaN, 5}, false, {10, 10}},
        ClampCase{"NearBeyondFar", true, {0, 20}, {30, 20}, true, {20, 20}},
        ClampCase{"BothOutward", true, {0, 20}, {-5, 1500}, true, {0, 1000}},
        ClampCase{"BothBelowZero", true, {0, 20}, {-5, -3}, true, {0, 0}},
        // Both beyond the far limit: the near depth follows the capped far one.
        ClampCase{"BothBeyondTheFarLimit", true, {0, 20}, {2000, 1500}, true, {1000, 1000}},
        // Reversed below zero: the near depth never becomes negative.
        ClampCase{"ReversedBelowZero", true, {0, 20}, {-10, -20}, true, {0, 0}},
        ClampCase{"DepthUnchanged", true, {2, 30}, {2, 30}, false, {2, 30}},
        ClampCase{"DepthNotANumber", true, {2, 30}, {2, kNaN}, false, {2, 30}}),
    [](const ::testing::TestParamInfo<ClampCase>& info) { return std::string(info.param.name); });

TEST(OrthoCamera, ALockedCameraRefusesBothSetters) {
    TestDocument document;
    const entt::entity camera = createOrthoCamera(document, ArchetypeLevel::Public);
    setLocked(document, camera, true);

    // Both pairs lie within the limits and differ from the defaults, so only the lock can explain
    // the refusals.
    EXPECT_FALSE(setOrthoCameraSize(document, camera, {20, 20}));
    EXPECT_FALSE(setOrthoCameraClipRange(document, camera, {1, 2}));
    EXPECT_EQ(orthoCameraSize(document, camera), glm::vec2(10.0f, 10.0f));
}

} // namespace
} // namespace quorin::dawn
