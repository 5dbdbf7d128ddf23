/*
 * Puts the settings of a baking through their handle and checks each write against the undo
 * history. A table holds one row per setting, with its fresh value, a second value and two
 * callables that read and write it as a double, so one loop can take all the rows through the same
 * steps. The tests cover an ordinary baking, one at system level, a locked one and a handle on an
 * entity that is not a baking.
 */
#include "support/History.h"
#include "support/TestDocument.h"

#include "api/Baking.h"
#include "document/Archetypes.h"
#include "document/Baking.h"
#include "document/Texture.h"

#include <gtest/gtest.h>

#include <functional>

namespace quorin::dawn {
namespace {

using test::History;
using test::TestDocument;

// One setting of the baking, as a number wide enough for every field.
struct BakingField {
    const char* name;
    double fresh;
    // Must differ from `fresh`; an equal value would be refused as no change and the write that
    // should succeed would fail.
    double other;
    std::function<double(const Baking&)> read;
    std::function<bool(Baking&, double)> write;
};

// The getter and setter are template arguments, so the lambdas can name them without a capture. A
// double holds each 32-bit count exactly: 65535 goes in and comes back as 65535, and the tests can
// compare without a tolerance.
template <auto Getter, auto Setter> BakingField countField(const char* name, double fresh, double other) {
    return {name, fresh, other, [](const Baking& b) { return static_cast<double>((b.*Getter)()); },
            [](Baking& b, double v) { return (b.*Setter)(static_cast<std::uint32_t>(v)); }};
}

const BakingField kFields[] = {
    {"filtering positions spacing", 0.5, 2.5, [](const Baking& b) { return b.filteringPositionsSpacing(); },
     [](Baking& b, double v) { return b.setFilteringPositionsSpacing(v); }},
    countField<&Baking::cacheSamplesCount, &Baking::setCacheSamplesCount>("cache samples", 100000, 50000),
    countField<&Baking::cacheLightsSamplingRate, &Baking::setCacheLightsSamplingRate>("lights rate", 8, 0),
    countField<&Baking::cacheHemiSamplingRate, &Baking::setCacheHemiSamplingRate>("hemi rate", 22, 64),
    countField<&Baking::cacheInterpSamplesCount, &Baking::setCacheInterpSamplesCount>("interp samples", 20, 65535),
    countField<&Baking::estimatorSamplingRate, &Baking::setEstimatorSamplingRate>("estimator rate", 1000, 1),
    countField<&Baking::estimatorInterpSamplesCount, &Baking::setEstimatorInterpSamplesCount>("estimator interp",
                                                                                              10, 3),
    {"cache merge border shrink", static_cast<double>(0.4f), 0.75,
     [](const Baking& b) { return b.cacheMergeBorderShrink(); },
     [](Baking& b, double v) { return b.setCacheMergeBorderShrink(v); }},
};

TEST(BakingHandle, EverySettingIsOneUndoableEditAndAnEqualValueNone) {
    for (const BakingField& field : kFields) {
        SCOPED_TRACE(field.name);
        TestDocument document;
        History history(document);
        // The history is already attached when the baking is created, so the zero checked below
        // also shows that creation adds no step.
        Baking baking{createBaking(document, ArchetypeLevel::Public), &document};
        EXPECT_EQ(field.read(baking), field.fresh);

        EXPECT_FALSE(field.write(baking, field.fresh));
        EXPECT_EQ(history.size(), 0u);
        ASSERT_TRUE(field.write(baking, field.other));
        EXPECT_EQ(field.read(baking), field.other);
        EXPECT_EQ(history.size(), 1u);

        history.undo();
        EXPECT_EQ(field.read(baking), field.fresh);
        history.redo();
        EXPECT_EQ(field.read(baking), field.other);
    }
}

TEST(BakingHandle, ASystemBakingIsWrittenWithoutAnUndoStep) {
    TestDocument document;
    History history(document);
    Baking baking{createBaking(document, ArchetypeLevel::System), &document};
    ASSERT_TRUE(baking.setCacheSamplesCount(5));
    EXPECT_EQ(baking.cacheSamplesCount(), 5u);
    EXPECT_EQ(history.size(), 0u);
}

TEST(BakingHandle, AHandleOfAnotherEntityReadsFreshSettingsAndChangesNothing) {
    TestDocument document;
    History history(document);
    // Holds a texture on purpose: reads have to fall back to the fresh values and writes have to
    // return false.
    Baking notABaking{createTexture(document, ArchetypeLevel::Public), &document};
    Baking locked{createBaking(document, ArchetypeLevel::Public), &document};
    ASSERT_TRUE(setLocked(document, locked.entity(), true));

    for (const BakingField& field : kFields) {
        SCOPED_TRACE(field.name);
        EXPECT_EQ(field.read(notABaking), field.fresh);
        EXPECT_FALSE(field.write(notABaking, field.other));
        EXPECT_FALSE(field.write(locked, field.other));
        EXPECT_EQ(field.read(locked), field.fresh);
    }
    EXPECT_EQ(history.size(), 0u);
}

} // namespace
} // namespace quorin::dawn
