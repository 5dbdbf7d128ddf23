/*
 * Edits project-wide values through the command stack and checks the number of steps, undo and
 * redo, merging of quick edits and refusal. A table pairs an edit function with a read function
 * for each value, so the same tests run over all of them and compare the results as text. Time
 * comes from an override that reads a plain variable, and the tests move it forward by adding to
 * that variable.
 */
#include "support/TestDocument.h"

#include "api/ProjectSettingsEdits.h"
#include "document/Archetypes.h"
#include "document/ProjectSettings.h"
#include "foundation/command/CommandStack.h"
#include "foundation/time/SteadyClock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>

namespace quorin::dawn {
namespace {

using test::TestDocument;

// The clock override counts in nanoseconds, so a million of them make one millisecond.
constexpr std::int64_t kOneMillisecond = 1'000'000;

// The request is followed by processRequests(), so that the step is already taken back when the
// caller reads the value.
void undoOnce(Document& document) {
    document.commandStack().undo();
    document.commandStack().processRequests();
}

void redoOnce(Document& document) {
    document.commandStack().redo();
    document.commandStack().processRequests();
}

// One project-wide value: how to edit it to the case's values and how to read it as text.
struct SingletonCase {
    const char* name;
    // Returns false when the edit is refused.
    std::function<bool(Document&, int)> edit; // edits to the value numbered by the argument
    std::function<std::string(Document&)> read;
};

void PrintTo(const SingletonCase& value, std::ostream* out) {
    *out << value.name;
}

std::string showValue(double value) {
    // A default stream prints six significant digits, so 48.85837 reads as 48.8584. The edits in
    // the table differ by far more than that rounding hides.
    std::ostringstream out;
    out << value;
    return out.str();
}

const SingletonCase kCases[] = {
    {"atlas", [](Document& d, int n) { return editProjectAtlas(d, "atlas" + std::to_string(n) + ".png"); },
     [](Document& d) {
         return projectAtlas(d).string();
     }},
    {"place",
     [](Document& d, int n) {
         // Edit 1 gives latitude 11 and longitude 19; each further number moves both by a whole
         // degree.
         return editProjectGeoCoords(d, GeoCoords{10.0 + n, 20.0 - n});
     },
     [](Document& d) {
         return showValue(projectGeoCoords(d).latitude) + "," + showValue(projectGeoCoords(d).longitude);
     }},
    {"name", [](Document& d, int n) { return editProjectName(d, "House " + std::to_string(n)); },
     [](Document& d) {
         return projectName(d);
     }},
    {"north", [](Document& d, int n) { return editNorthAngle(d, 15.0 * n); },
     [](Document& d) {
         return showValue(projectNorthAngle(d));
     }},
    {"timezone", [](Document& d, int n) { return editTimezone(d, -3.0 + n); },
     [](Document& d) {
         return showValue(projectTimezone(d));
     }},
};

class ProjectSettingsEdit : public testing::TestWithParam<SingletonCase> {
protected:
    ProjectSettingsEdit() : clock([this] { return now; }) {
        // The settings entity is made first and the history and modified flag cleared after it, so
        // that the tests count only their own edits.
        projectSettingsEntity(document);
        document.commandStack().clear();
        document.registry().clearModified();
    }

    [[nodiscard]] std::uint64_t steps() { return document.commandStack().index(); }

    // Declaration order matters: the clock reads this variable through the captured pointer, and
    // the document is built after the override and destroyed before it.
    std::int64_t now = 1000 * kOneMillisecond;
    foundation::ScopedClockOverride clock;
    TestDocument document;
};

TEST_P(ProjectSettingsEdit, AnEditIsOneStepThatUndoAndRedoTakeBackAndForth) {
    const SingletonCase& value = GetParam();
    const std::string before = value.read(document);

    ASSERT_TRUE(value.edit(document, 1));
    const std::string after = value.read(document);
    EXPECT_NE(after, before);
    EXPECT_EQ(steps(), 1u);
    EXPECT_TRUE(document.registry().isModified());

    undoOnce(document);
    EXPECT_EQ(value.read(document), before);
    redoOnce(document);
    EXPECT_EQ(value.read(document), after);
}

TEST_P(ProjectSettingsEdit, TheCurrentValueIsRefusedAndLeavesNoStep) {
    const SingletonCase& value = GetParam();
    ASSERT_TRUE(value.edit(document, 1));
    // Moves past the merge window. Otherwise a second edit folded into the first would also leave
    // one step, and the count would not prove the refusal.
    now += 600 * kOneMillisecond;

    EXPECT_FALSE(value.edit(document, 1));
    EXPECT_EQ(steps(), 1u);
}

// Gaps of 400 ms merge and a gap of 600 ms does not. The first and third edits lie 800 ms apart
// yet share a step, so the window runs from the latest edit, not from the first.
TEST_P(ProjectSettingsEdit, EditsWithinTheMergeWindowBecomeOneStepBackToTheFirstValue) {
    const SingletonCase& value = GetParam();
    const std::string before = value.read(document);

    value.edit(document, 1);
    now += 400 * kOneMillisecond;
    value.edit(document, 2);
    now += 400 * kOneMillisecond;
    value.edit(document, 3);
    EXPECT_EQ(steps(), 1u);
    const std::string third = value.read(document);

    now += 600 * kOneMillisecond;
    value.edit(document, 4);
    EXPECT_EQ(steps(), 2u);

    undoOnce(document);
    EXPECT_EQ(value.read(document), third);
    // One undo takes back all three merged edits, straight to the value before edit 1.
    undoOnce(document);
    EXPECT_EQ(value.read(document), before);
}

TEST_P(ProjectSettingsEdit, ALockedProjectRefusesTheEdit) {
    const SingletonCase& value = GetParam();
    setLocked(document, projectSettingsEntity(document), true);
    const std::string before = value.read(document);

    EXPECT_FALSE(value.edit(document, 1));
    EXPECT_EQ(value.read(document), before);
    // Neither the lock itself nor the refused edit leaves a step.
    EXPECT_EQ(steps(), 0u);
}

// The table names become part of the test names, so they must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(ProjectSettingsEdit, ProjectSettingsEdit, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<SingletonCase>& info) { return info.param.name; });

// Merging applies only to repeated edits of the same value. Here 100 ms separate two different
// ones, so a single undo takes back the timezone and leaves the north angle at 30.
TEST(ProjectSettingsEdits, EditsOfTwoValuesWithinTheWindowStayTwoSteps) {
    std::int64_t now = 1000 * kOneMillisecond;
    foundation::ScopedClockOverride clock([&now] { return now; });
    TestDocument document;
    projectSettingsEntity(document);
    document.commandStack().clear();

    editNorthAngle(document, 30.0);
    now += 100 * kOneMillisecond;
    editTimezone(document, 5.0);

    EXPECT_EQ(document.commandStack().index(), 2u);
    undoOnce(document);
    EXPECT_EQ(projectNorthAngle(document), 30.0);
}

} // namespace
} // namespace quorin::dawn
