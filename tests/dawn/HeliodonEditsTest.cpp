/*
 * Checks reading and editing of a heliodon's mode, date, time and sun position on an environment
 * entity, both through free functions and through the Heliodon handle. An edit is judged by the
 * bool it returns, the value read back, the number of undo steps in the history and the Changed
 * markers in the registry. The tests share one fixture layout: a document, its history and one
 * Public environment, built afresh for each test. Refused or pointless edits must leave the step
 * count alone, so several tests compare that count as well as the values.
 */
#include "support/History.h"
#include "support/TestDocument.h"

#include "api/Heliodon.h"
#include "api/HeliodonEdits.h"
#include "document/Archetypes.h"
#include "document/Environment.h"
#include "document/Heliodon.h"
#include "document/components/Components.h"

#include <gtest/gtest.h>

namespace quorin::dawn {
namespace {

using test::History;
using test::TestDocument;

// Member order matters: the history and the environment are both built from the document, so the
// document has to be declared first. The environment is created with the history already in place,
// yet tests expect zero steps afterwards, so creation must not count as an edit.
class HeliodonEdits : public ::testing::Test {
protected:
    // The marker type is not always the type of the edited value: date and time share
    // DateTimeComponent, while the mode and the sun position are marked under their own types.
    template <typename Marker> [[nodiscard]] bool marked(entt::entity entity) const {
        return document.registry().all_of<Changed<Marker>>(entity);
    }

    TestDocument document;
    History history{document};
    const entt::entity environment = createEnvironment(document, ArchetypeLevel::Public);
};

TEST_F(HeliodonEdits, ANewEnvironmentHasTheDefaultHeliodon) {
    EXPECT_EQ(heliodonMode(document, environment), HeliodonMode::Manual);
    // Date is written day, month, year. Later tests fall back on these defaults after an undo, so
    // changing a default means changing those expectations too.
    EXPECT_EQ(heliodonDate(document, environment), (Date{6, 5, 1987}));
    EXPECT_EQ(heliodonTime(document, environment), (Time{11, 30, 0}));
    EXPECT_DOUBLE_EQ(sunPosition(document, environment).elevation, 45.0);
    EXPECT_DOUBLE_EQ(sunPosition(document, environment).azimuth, 45.0);
}

TEST_F(HeliodonEdits, EachEditIsOneUndoStepThatMarksItsValueChanged) {
    ASSERT_TRUE(setHeliodonMode(document, environment, HeliodonMode::DateTime));
    // A wait stands between the edits, and the count of four below expects each of them as a step
    // of its own.
    history.wait();
    ASSERT_TRUE(setHeliodonDate(document, environment, Date{21, 6, 2024}));
    history.wait();
    ASSERT_TRUE(setHeliodonTime(document, environment, Time{8, 15, 30}));
    history.wait();
    ASSERT_TRUE(setSunPosition(document, environment, SunPosition{10.0, 200.0}));

    EXPECT_EQ(history.size(), 4u);
    EXPECT_TRUE(marked<HeliodonMode>(environment));
    EXPECT_TRUE(marked<DateTimeComponent>(environment));
    EXPECT_TRUE(marked<SunPosition>(environment));

    // Undo runs from the newest step back: these two take back the sun position and then the time,
    // so the date from the second step still stands.
    history.undo();
    history.undo();
    EXPECT_EQ(heliodonTime(document, environment), (Time{11, 30, 0}));
    EXPECT_DOUBLE_EQ(sunPosition(document, environment).azimuth, 45.0);
    EXPECT_EQ(heliodonDate(document, environment), (Date{21, 6, 2024}));
    // The remaining two steps are the date and then the mode, which brings back the defaults.
    history.undo();
    history.undo();
    EXPECT_EQ(heliodonMode(document, environment), HeliodonMode::Manual);
    EXPECT_EQ(heliodonDate(document, environment), (Date{6, 5, 1987}));
}

TEST_F(HeliodonEdits, ASunMovedByLessThanTheToleranceIsNoEdit) {
    // The elevation is off by 0.04 and the azimuth by 0.03 from the default 45, and both count as
    // unchanged. The modified flag can be checked here only because creating the environment
    // leaves it clear.
    EXPECT_FALSE(setSunPosition(document, environment, SunPosition{45.04, 44.97}));
    EXPECT_EQ(history.size(), 0u);
    EXPECT_FALSE(marked<SunPosition>(environment));
    EXPECT_FALSE(document.registry().isModified());
}

TEST_F(HeliodonEdits, ASystemLevelHeliodonChangesAtOnceWithoutUndo) {
    const entt::entity system = createEnvironment(document, ArchetypeLevel::System);
    // The setter still reports true, because the value did change; only the undo step is absent.
    EXPECT_TRUE(setHeliodonTime(document, system, Time{20, 0, 0}));
    EXPECT_EQ(heliodonTime(document, system), (Time{20, 0, 0}));
    EXPECT_EQ(history.size(), 0u);
}

TEST_F(HeliodonEdits, ALockedOrForeignEntityIsNotEdited) {
    // Locking must add no step itself, as the history is expected to be empty at the end.
    ASSERT_TRUE(setLocked(document, environment, true));
    const entt::entity material = document.makeAsset<MaterialComponent>("material");
    // Creating and then destroying an environment gives a stale identifier, which is a different
    // case from entt::null below.
    const entt::entity destroyed = createEnvironment(document, ArchetypeLevel::Public);
    document.registry().destroy(destroyed);

    // Four reasons for refusal, each tried with a different setter: a locked environment, an
    // entity of another kind, a destroyed one and the null entity.
    EXPECT_FALSE(setHeliodonMode(document, environment, HeliodonMode::DateTime));
    EXPECT_FALSE(setHeliodonDate(document, material, Date{1, 1, 2000}));
    EXPECT_FALSE(setHeliodonTime(document, destroyed, Time{1, 2, 3}));
    EXPECT_FALSE(setSunPosition(document, entt::null, SunPosition{1.0, 2.0}));
    EXPECT_EQ(history.size(), 0u);
    EXPECT_EQ(heliodonMode(document, environment), HeliodonMode::Manual);
}

TEST_F(HeliodonEdits, CopyingGivesTheTargetEveryValueAsSeparateEditsOfWhatDiffers) {
    const entt::entity target = createEnvironment(document, ArchetypeLevel::Public);
    // The Direct setters prepare the source without undo steps, so the history counted at the end
    // holds just what the copy made.
    ASSERT_TRUE(setHeliodonModeDirect(document, environment, HeliodonMode::DateTime));
    ASSERT_TRUE(setHeliodonDateDirect(document, environment, Date{1, 2, 2003}));
    ASSERT_TRUE(setSunPositionDirect(document, environment, SunPosition{12.0, 34.0}));

    copyHeliodon(document, environment, target);

    EXPECT_EQ(heliodonMode(document, target), HeliodonMode::DateTime);
    EXPECT_EQ(heliodonDate(document, target), (Date{1, 2, 2003}));
    EXPECT_EQ(heliodonTime(document, target), (Time{11, 30, 0}));
    EXPECT_DOUBLE_EQ(sunPosition(document, target).elevation, 12.0);
    // The time was already equal: three edits, not four.
    EXPECT_EQ(history.size(), 3u);
}

TEST_F(HeliodonEdits, TouchingMarksTheModeAndClearingRemovesEveryMarker) {
    ASSERT_TRUE(setHeliodonDate(document, environment, Date{2, 2, 2002}));
    // The date edit has already marked DateTimeComponent and the touch adds HeliodonMode, so the
    // clear below has markers of two kinds to remove.
    ASSERT_TRUE(touchHeliodon(document, environment));
    EXPECT_TRUE(marked<HeliodonMode>(environment));
    EXPECT_TRUE(marked<DateTimeComponent>(environment));

    clearHeliodonChanges(document, environment);

    EXPECT_FALSE(marked<HeliodonMode>(environment));
    EXPECT_FALSE(marked<DateTimeComponent>(environment));
    EXPECT_FALSE(marked<SunPosition>(environment));
    EXPECT_FALSE(touchHeliodon(document, document.makeAsset<MaterialComponent>("material")));
    EXPECT_FALSE(touchHeliodon(document, entt::null));
}

TEST_F(HeliodonEdits, TheHandleComparesFirstAndEditsUndoably) {
    Heliodon heliodon{environment, &document};
    // These three values match the current ones, the sun within its tolerance (45.01 against 45),
    // so the handle answers false and makes no step.
    EXPECT_FALSE(heliodon.setMode(Heliodon::Mode::Manual));
    EXPECT_FALSE(heliodon.setDate(Date{6, 5, 1987}));
    EXPECT_FALSE(heliodon.setSunPosition(SunPosition{45.01, 45.0}));
    EXPECT_EQ(history.size(), 0u);

    EXPECT_TRUE(heliodon.setMode(Heliodon::Mode::DateTime));
    history.wait();
    EXPECT_TRUE(heliodon.setTime(Time{18, 0, 0}));
    EXPECT_EQ(heliodon.time(), (Time{18, 0, 0}));
    // The first undo takes back the time and the second the mode.
    history.undo();
    history.undo();
    EXPECT_EQ(heliodon.mode(), Heliodon::Mode::Manual);
    EXPECT_EQ(heliodon.time(), (Time{11, 30, 0}));

    // A handle on an entity of another kind still answers reads, with the default date, while its
    // setters refuse. A default-constructed handle refuses as well.
    Heliodon foreign{document.makeAsset<MaterialComponent>("material"), &document};
    EXPECT_EQ(foreign.date(), (Date{6, 5, 1987}));
    EXPECT_FALSE(foreign.setTime(Time{1, 0, 0}));
    EXPECT_FALSE(Heliodon{}.setMode(Heliodon::Mode::DateTime));
}

// The document's own entry refuses a day the calendar does not have and a time no clock shows,
// whoever calls it: nothing is stored and no step is made.
TEST_F(HeliodonEdits, AnImpossibleDateOrTimeIsRefusedAndNothingIsStored) {
    Heliodon heliodon{environment, &document};
    ASSERT_TRUE(heliodon.setDate(Date{14, 7, 2026}));
    history.wait();
    ASSERT_TRUE(heliodon.setTime(Time{9, 40, 17}));
    history.wait();
    // The two valid edits above form the baseline; the refused ones below must not raise it.
    const std::size_t steps = history.size();
    // Besides plain range errors the list has days that depend on the month and year: 29 February
    // is refused for 2023, which is no leap year, and accepted further down for 2024.
    for (const Date& date : {Date{31, 2, 2023}, Date{29, 2, 2023}, Date{31, 4, 2024}, Date{1, 13, 2024},
                             Date{0, 3, 2024}, Date{1, 0, 2024}, Date{-3, 5, 2024}, Date{1, 1, -1}}) {
        EXPECT_FALSE(heliodon.setDate(date)) << date.day << "/" << date.month << "/" << date.year;
        // The free function gets the same value, so the refusal cannot rest on the handle alone.
        EXPECT_FALSE(setHeliodonDate(document, environment, date));
    }
    // The first time breaks two limits at once; the others break one each. Hour 24 and second 60
    // are refused, so 23:59:59 is the last time of a day.
    for (const Time& time : {Time{25, 61, 3}, Time{24, 0, 0}, Time{-1, 0, 0}, Time{10, 60, 0},
                             Time{10, 0, 60}, Time{10, -1, 0}}) {
        EXPECT_FALSE(heliodon.setTime(time)) << time.hour << ":" << time.minute << ":" << time.second;
        EXPECT_FALSE(setHeliodonTime(document, environment, time));
    }
    EXPECT_EQ(heliodon.date(), (Date{14, 7, 2026}));
    EXPECT_EQ(heliodon.time(), (Time{9, 40, 17}));
    EXPECT_EQ(history.size(), steps);

    // The edges of the calendar and the clock are kept.
    EXPECT_TRUE(heliodon.setDate(Date{29, 2, 2024}));
    history.wait();
    EXPECT_TRUE(heliodon.setTime(Time{23, 59, 59}));
    history.wait();
    EXPECT_TRUE(heliodon.setTime(Time{0, 0, 0}));
    EXPECT_EQ(heliodon.date(), (Date{29, 2, 2024}));
    EXPECT_EQ(heliodon.time(), (Time{0, 0, 0}));
}

} // namespace
} // namespace quorin::dawn
