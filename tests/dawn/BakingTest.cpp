/*
 * Checks the free functions that read and write the settings of a baking, below the level of any
 * handle. A recorder turns each notification into a line of text in a shared log, and a
 * parameterised fixture runs one sequence per setting: write, read back, compare the log, write
 * the same value again. Separate tests cover the values of a new baking and the refusal of writes
 * while the baking is locked or soft-deleted.
 */
#include "support/Recorders.h"
#include "support/TestDocument.h"

#include "document/ArchetypeType.h"
#include "document/Archetypes.h"
#include "document/Baking.h"
#include "document/Registry.h"
#include "document/components/Components.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

namespace quorin::dawn {
namespace {

using test::entityText;
using test::EventLog;
using test::TestDocument;

// Every BakingObserver operation, with the value it carries.
class BakingRecorder final : public BakingObserver {
public:
    BakingRecorder(Document& document, EventLog& log) : BakingObserver(document), m_log(&log) {}
    virtual ~BakingRecorder() = default;

    void filteringPositionsSpacingChanged(entt::entity e, double v) override { add("filtering", e, v); }
    void cacheSamplesCountChanged(entt::entity e, std::uint32_t v) override { add("cacheSamples", e, v); }
    void cacheLightsSamplingRateChanged(entt::entity e, std::uint32_t v) override {
        add("cacheLights", e, v);
    }
    void cacheHemiSamplingRateChanged(entt::entity e, std::uint32_t v) override { add("cacheHemi", e, v); }
    void cacheInterpSamplesCountChanged(entt::entity e, std::uint32_t v) override {
        add("cacheInterp", e, v);
    }
    void estimatorSamplingRateChanged(entt::entity e, std::uint32_t v) override { add("estimator", e, v); }
    void estimatorInterpSamplesCountChanged(entt::entity e, std::uint32_t v) override {
        add("estimatorInterp", e, v);
    }
    void cacheMergeBorderShrinkChanged(entt::entity e, double v) override { add("shrink", e, v); }

private:
    // Builds one line such as "cacheHemi <entity> 23". std::to_string prints a double with six
    // decimals and an integer with none, so -3.25 is logged as "-3.250000" and the expected texts
    // have to follow that form.
    template <typename Value> void add(const std::string& what, entt::entity entity, Value value) {
        m_log->push_back(what + " " + entityText(entity) + " " + std::to_string(value));
    }

    // Not owned; the log has to outlive the recorder.
    EventLog* m_log;
};

TEST(Baking, ANewBakingHasTheDefaultCacheSettings) {
    TestDocument document;
    const entt::entity baking = createBaking(document, ArchetypeLevel::Public);

    EXPECT_EQ(bakingFilteringPositionsSpacing(document, baking), 0.5);
    EXPECT_EQ(bakingCacheSamplesCount(document, baking), 100000u);
    EXPECT_EQ(bakingCacheLightsSamplingRate(document, baking), 8u);
    EXPECT_EQ(bakingCacheHemiSamplingRate(document, baking), 22u);
    EXPECT_EQ(bakingCacheInterpSamplesCount(document, baking), 20u);
    EXPECT_EQ(bakingEstimatorSamplingRate(document, baking), 1000u);
    EXPECT_EQ(bakingEstimatorInterpSamplesCount(document, baking), 10u);
    // The single-precision 0.4, widened.
    EXPECT_EQ(bakingCacheMergeBorderShrink(document, baking), 0.4000000059604645);
    // Compares just the seven characters of the prefix, so the test does not depend on what
    // follows the hyphen.
    EXPECT_EQ(archetypeName(document, baking).substr(0, 7), "Baking-");
    EXPECT_EQ(archetypeType(document.registry(), baking), Archetype::Type::Baking);
}

// One parameter of the suite. Plain function pointers with a common signature let settings of type
// double and of type std::uint32_t share a table.
struct SettingCase {
    const char* name;
    // Writes `value` (converted to the setting's type) and reads the setting back as a double.
    bool (*set)(Document&, entt::entity, double);
    double (*get)(const Document&, entt::entity);
    double value;
    // The operation told and the value it carries, as the recorder prints it.
    const char* told;
    const char* toldValue;
};

// GoogleTest finds this by argument-dependent lookup and prints the setting's name when a case
// fails, in place of the raw bytes of the struct.
void PrintTo(const SettingCase& setting, std::ostream* out) {
    *out << setting.name;
}

// Adapts a count setter to the signature in SettingCase. The value has to lie within 0 to
// 4294967295, since converting a double outside the range of the target type is undefined.
template <bool (*Set)(Document&, entt::entity, std::uint32_t)>
bool setCount(Document& document, entt::entity entity, double value) {
    return Set(document, entity, static_cast<std::uint32_t>(value));
}

template <std::uint32_t (*Get)(const Document&, entt::entity)>
double getCount(const Document& document, entt::entity entity) {
    return Get(document, entity);
}

// The members are built in the order they are declared: the baking needs the document, and the
// recorder needs both the document and the log. The recorder comes after the baking, so nothing
// from the creation reaches the log, and it is destroyed before the log and document it refers to.
class BakingSetting : public ::testing::TestWithParam<SettingCase> {
protected:
    BakingSetting() : baking(createBaking(document, ArchetypeLevel::Public)) {
        // Creation may mark the registry as modified; clearing that here lets the test tie the
        // flag to its own write.
        document.registry().clearModified();
    }

    TestDocument document;
    entt::entity baking;
    EventLog log;
    BakingRecorder recorder{document, log};
};

TEST_P(BakingSetting, StoresAnyValueTellsItOnceAndRefusesItAgain) {
    const SettingCase& setting = GetParam();

    ASSERT_TRUE(setting.set(document, baking, setting.value));

    EXPECT_EQ(setting.get(document, baking), setting.value);
    // Compares the whole log, so a second notification or one from another setting fails the test
    // as well as a wrong value.
    EXPECT_EQ(log,
              (EventLog{std::string(setting.told) + " " + entityText(baking) + " " + setting.toldValue}));
    EXPECT_TRUE(document.registry().isModified());

    // Emptied so that any entry found afterwards must come from the repeated write.
    log.clear();
    EXPECT_FALSE(setting.set(document, baking, setting.value));
    EXPECT_TRUE(log.empty());
}

// The largest 32-bit count, 4294967295, fits a double exactly and converts back without loss.
constexpr double kMaxCount = std::numeric_limits<std::uint32_t>::max();

// Each value differs from that of a new baking, or the first write would be refused. The shrink
// shows how close that can be: the default is the float 0.4 widened, 0.4000000059604645, so the
// double 0.4 counts as a change although both print as "0.400000". The negative spacing, the zero
// and the largest count show that these are stored as given, without clamping.
INSTANTIATE_TEST_SUITE_P(
    Settings, BakingSetting,
    ::testing::Values(
        SettingCase{"FilteringPositionsSpacing", &setBakingFilteringPositionsSpacing,
                    &bakingFilteringPositionsSpacing, -3.25, "filtering", "-3.250000"},
        SettingCase{"CacheSamplesCount", &setCount<&setBakingCacheSamplesCount>,
                    &getCount<&bakingCacheSamplesCount>, 0.0, "cacheSamples", "0"},
        SettingCase{"CacheLightsSamplingRate", &setCount<&setBakingCacheLightsSamplingRate>,
                    &getCount<&bakingCacheLightsSamplingRate>, kMaxCount, "cacheLights", "4294967295"},
        SettingCase{"CacheHemiSamplingRate", &setCount<&setBakingCacheHemiSamplingRate>,
                    &getCount<&bakingCacheHemiSamplingRate>, 23.0, "cacheHemi", "23"},
        SettingCase{"CacheInterpSamplesCount", &setCount<&setBakingCacheInterpSamplesCount>,
                    &getCount<&bakingCacheInterpSamplesCount>, 21.0, "cacheInterp", "21"},
        SettingCase{"EstimatorSamplingRate", &setCount<&setBakingEstimatorSamplingRate>,
                    &getCount<&bakingEstimatorSamplingRate>, 1.0, "estimator", "1"},
        SettingCase{"EstimatorInterpSamplesCount", &setCount<&setBakingEstimatorInterpSamplesCount>,
                    &getCount<&bakingEstimatorInterpSamplesCount>, 11.0, "estimatorInterp", "11"},
        SettingCase{"CacheMergeBorderShrink", &setBakingCacheMergeBorderShrink, &bakingCacheMergeBorderShrink,
                    0.4, "shrink", "0.400000"}),
    [](const ::testing::TestParamInfo<SettingCase>& info) { return std::string(info.param.name); });

TEST(Baking, TheDefaultValueOfASettingIsRefusedAsUnchanged) {
    TestDocument document;
    const entt::entity baking = createBaking(document, ArchetypeLevel::Public);
    document.registry().clearModified();

    EXPECT_FALSE(setBakingCacheSamplesCount(document, baking, 100000u));
    // Needs the cast from float: the plain double 0.4 is a different number and would be accepted.
    EXPECT_FALSE(setBakingCacheMergeBorderShrink(document, baking, static_cast<double>(0.4f)));
    EXPECT_FALSE(document.registry().isModified());
}

TEST(Baking, ALockedOrSoftDeletedBakingRefusesEverySetting) {
    // Each state gets its own document, so the lock of one pass cannot be what refuses the writes
    // of the other.
    for (const bool softDeleted : {false, true}) {
        SCOPED_TRACE(softDeleted ? "soft-deleted" : "locked");
        TestDocument document;
        const entt::entity baking = createBaking(document, ArchetypeLevel::Public);
        if (softDeleted) {
            disableArchetype(document, baking, Archetype::Type::Baking, false);
        } else {
            setLocked(document, baking, true);
        }
        EventLog log;
        // Attached after the lock or the disabling, so the log covers just the refused writes.
        BakingRecorder recorder{document, log};

        EXPECT_FALSE(setBakingFilteringPositionsSpacing(document, baking, 1.0));
        EXPECT_FALSE(setBakingCacheSamplesCount(document, baking, 5u));
        EXPECT_FALSE(setBakingEstimatorInterpSamplesCount(document, baking, 5u));
        EXPECT_FALSE(setBakingCacheMergeBorderShrink(document, baking, 1.0));

        // Reads still work on a locked or soft-deleted baking and give the value from before the
        // refused write.
        EXPECT_EQ(bakingCacheSamplesCount(document, baking), 100000u);
        EXPECT_TRUE(log.empty());
    }
}

} // namespace
} // namespace quorin::dawn
