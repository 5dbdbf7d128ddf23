/*
 * Drives a CommandStack through a clock the tests set by hand and checks the exact order of what
 * happens. Commands and observers write into one shared journal, which a test empties with take()
 * before the step it examines and compares afterwards. A push runs its command at once, while
 * undo() and redo() move the index and queue a request that a later processRequests() carries out.
 * Merging depends on time stamps, so tests advance the clock between pushes to allow or prevent
 * it. Batches and gestures gather several commands into one history entry.
 */
#include "foundation/command/CommandStack.h"
#include "foundation/command/CommandBatch.h"
#include "foundation/command/CommandStackObserver.h"
#include "foundation/time/SteadyClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <iterator>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace quorin::foundation {

// Stands outside the unnamed namespace because googletest finds it by argument-dependent lookup,
// which searches the namespace of CommandStack. A failed queue comparison then shows entries such
// as "undo 2".
void PrintTo(const CommandStack::Request& request, std::ostream* out) {
    *out << (request.kind == CommandStack::Request::Kind::Undo ? "undo " : "redo ") << request.index;
}

namespace {

using Journal = std::vector<std::string>;

// A command that writes every call it receives into a journal. Merging appends the newer
// command's name to its own ("a+b").
class Recording : public Command {
public:
    // The journal is held by reference and written to by the destructor too, so it must outlive
    // the command and whatever stack owns it.
    Recording(Journal& journal, std::string name) : m_journal(journal), m_name(std::move(name)) {}
    ~Recording() override { m_journal.push_back(m_name + " destroyed"); }

    // The call is journalled even when the result is false, so a test can tell a command that ran
    // without effect from one that was not run.
    bool redo() override {
        m_journal.push_back(m_name + " redo");
        return takesEffect;
    }
    void undo() override { m_journal.push_back(m_name + " undo"); }
    void discardUndone() override { m_journal.push_back(m_name + " discardUndone"); }
    void discardDone() override { m_journal.push_back(m_name + " discardDone"); }
    // Called on the older command with the newer one as argument. The cast relies on the stack
    // offering commands of this family alone; a batch here would be undefined behaviour. The newer
    // command keeps its own name, so its destruction is still journalled as "c destroyed" after "a
    // merge c".
    bool merge(Command& newer) override {
        auto& other = static_cast<Recording&>(newer);
        m_journal.push_back(m_name + " merge " + other.m_name);
        if (acceptsMerge) {
            m_name += "+" + other.m_name;
        }
        return acceptsMerge;
    }

    [[nodiscard]] const std::string& name() const { return m_name; }

    bool takesEffect = true;
    // Consulted on the command that would absorb another, so a refusal must be set on the entry
    // already in the history, not on the one being pushed.
    bool acceptsMerge = true;

private:
    Journal& m_journal;
    std::string m_name;
};

// Shares everything with Recording but is another type, so the two never merge.
class OtherRecording : public Recording {
public:
    using Recording::Recording;
};

// Attaches itself to the stack through its base's constructor. It leaves applying() and applied()
// alone, so the journals of most tests stay free of step brackets; StepObserver covers those two.
class RecordingObserver : public CommandStackObserver {
public:
    RecordingObserver(CommandStack& stack, Journal& journal, std::string name)
        : CommandStackObserver(stack), m_journal(journal), m_name(std::move(name)) {}

    void pushed() override { record("pushed"); }
    void undone() override { record("undone"); }
    void redone() override { record("redone"); }
    void cleared() override { record("cleared"); }
    void changed() override { record("changed"); }

private:
    void record(const std::string& what) { m_journal.push_back(m_name + " " + what); }

    Journal& m_journal;
    std::string m_name;
};

// "c0", "c1", ... Built by appending: g++ 12 at -O3 warns falsely about "c" + std::to_string(i).
std::string commandName(std::size_t i) {
    std::string name("c");
    name += std::to_string(i);
    return name;
}

// Rounds instead of truncating, so a product that falls just under a whole number does not lose a
// nanosecond. The merge cases at 0.5 and 0.499999999 seconds differ by exactly one.
std::int64_t nanoseconds(double seconds) {
    return std::llround(seconds * 1e9);
}

// Gives each test a stack of 20 entries, a hand-set clock and one attached observer. The order of
// the members matters: they are destroyed in reverse, so the observer goes before the stack, and
// the stack before the journal its dying commands write to.
class CommandStackTest : public testing::Test {
protected:
    // Pushes a command made now, by the test's clock, and returns a pointer to it (valid while
    // the stack keeps it).
    template <typename Type = Recording>
    Recording* push(const std::string& name, bool expectedResult = true) {
        auto command = std::make_unique<Type>(journal, name);
        // Taken before the move, after which the unique_ptr is empty. The pointer dangles once the
        // command is merged into another or refused, so callers may use it only for a command that
        // became an entry of its own.
        Recording* pointer = command.get();
        EXPECT_EQ(stack.push(std::move(command)), expectedResult) << name;
        return pointer;
    }

    // Pushes commands a second apart, so that none merges.
    void pushApart(const std::vector<std::string>& names) {
        // The clock moves before each push, the first included, so the first name does not merge
        // with an entry pushed earlier either. One second is twice the merge window of half a
        // second.
        for (const auto& name : names) {
            advance(1.0);
            push(name);
        }
    }

    void advance(double seconds) { now += nanoseconds(seconds); }

    // A batch is not a Recording, so the cast gives null and the entry is listed as "batch"; its
    // members are not shown.
    [[nodiscard]] std::vector<std::string> historyNames() const {
        std::vector<std::string> names;
        for (const auto& command : stack.history()) {
            const auto* recording = dynamic_cast<const Recording*>(command.get());
            names.push_back(recording ? recording->name() : "batch");
        }
        return names;
    }

    // Returns what was journalled since the last call.
    Journal take() { return std::exchange(journal, {}); }

    // Declared before the clock override, whose function reads it through this on every call;
    // advance() therefore takes effect at once.
    std::int64_t now = 1'000'000'000;
    ScopedClockOverride clock{[this] {
        return now;
    }};
    Journal journal;
    CommandStack stack{20};
    RecordingObserver observer{stack, journal, "observer"};
};

// The command runs before any observer hears of it, so an observer sees the change already made.
TEST_F(CommandStackTest, PushExecutesRecordsAndTellsTheObservers) {
    EXPECT_FALSE(stack.canUndo());
    push("a");

    EXPECT_EQ(take(), (Journal{"a redo", "observer pushed", "observer changed"}));
    EXPECT_EQ(stack.index(), 1u);
    EXPECT_EQ(historyNames(), (std::vector<std::string>{"a"}));
    EXPECT_TRUE(stack.canUndo());
    EXPECT_FALSE(stack.canRedo());
}

TEST_F(CommandStackTest, CommandThatTakesNoEffectIsDestroyedUntold) {
    auto command = std::make_unique<Recording>(journal, "a");
    command->takesEffect = false;

    // Both refused pushes return false. The command with no effect has run once and is destroyed;
    // the null pointer leaves no trace. Neither reaches an observer or moves the index.
    EXPECT_FALSE(stack.push(std::move(command)));
    EXPECT_FALSE(stack.push(nullptr));
    EXPECT_EQ(take(), (Journal{"a redo", "a destroyed"}));
    EXPECT_TRUE(stack.history().empty());
    EXPECT_EQ(stack.index(), 0u);
}

TEST_F(CommandStackTest, OldestCommandFallsOffPastTheLimitWithDiscardDone) {
    // Fills the history exactly to its limit, so the next push is the first to force an entry out.
    for (std::size_t i = 0; i < 20; ++i) {
        pushApart({commandName(i)});
    }
    take();

    pushApart({"c20"});

    // The oldest entry is told and destroyed before the observers are notified, so they find the
    // history already back at 20 entries and the index still at 20.
    EXPECT_EQ(take(),
              (Journal{"c20 redo", "c0 discardDone", "c0 destroyed", "observer pushed", "observer changed"}));
    EXPECT_EQ(stack.history().size(), 20u);
    EXPECT_EQ(stack.index(), 20u);
    EXPECT_EQ(historyNames().front(), "c1");
    EXPECT_EQ(historyNames().back(), "c20");
}

// Merging: each step pushes a command `gap` seconds after the previous one; the history then
// holds the expected entries, each stamped with the time of the last command merged into it.
enum class MergeKind { Same, Other, Refusing };

// The gap is the time that passes before the step's command is made, in seconds.
struct MergeStep {
    double gap;
    MergeKind kind;
};

struct MergeCase {
    const char* name;
    std::vector<MergeStep> steps;
    std::vector<std::string> entries;
};

void PrintTo(const MergeCase& example, std::ostream* out) {
    *out << example.name;
}

// Inherits the fixture's clock and stack and takes the cases as parameters, so every case starts
// with an empty history.
class CommandStackMerge : public CommandStackTest, public testing::WithParamInterface<MergeCase> {};

TEST_P(CommandStackMerge, MergesCommandsOfOneTypeWithinTheWindow) {
    const MergeCase& example = GetParam();
    std::map<std::string, std::int64_t> madeAt;
    for (std::size_t i = 0; i < example.steps.size(); ++i) {
        const MergeStep& step = example.steps[i];
        const std::string name = commandName(i);
        advance(step.gap);
        // Noted just before the command is made, with the clock standing still in between, so it
        // equals the command's own time stamp.
        madeAt[name] = now;
        std::unique_ptr<Recording> command = step.kind == MergeKind::Other
                                                 ? std::make_unique<OtherRecording>(journal, name)
                                                 : std::make_unique<Recording>(journal, name);
        // The entry on top is the one asked to merge, so the refusal is set there before the new
        // command is pushed. The static cast holds because these cases push no batches.
        if (!stack.history().empty() && step.kind == MergeKind::Refusing) {
            static_cast<Recording&>(*stack.history().back()).acceptsMerge = false;
        }
        // A push that ends in a merge still returns true: the command took effect, even though it
        // adds no entry.
        EXPECT_TRUE(stack.push(std::move(command)));
    }

    ASSERT_EQ(historyNames(), example.entries);
    EXPECT_EQ(stack.index(), example.entries.size());
    // Only appended commands are announced.
    const auto announced = std::count(journal.begin(), journal.end(), "observer pushed");
    EXPECT_EQ(static_cast<std::size_t>(announced), example.entries.size());
    for (std::size_t i = 0; i < example.entries.size(); ++i) {
        const std::string& entry = example.entries[i];
        // Picks the last command merged in: "c0+c1" gives "c1". Without a plus sign rfind returns
        // npos, and adding one wraps to zero, so "c0" stays whole.
        const std::string lastMember = entry.substr(entry.rfind('+') + 1);
        EXPECT_EQ(stack.history()[i]->timeStamp(), madeAt[lastMember]) << entry;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandStackMerge,
    testing::Values(
        MergeCase{"WithinTheWindow", {{0, MergeKind::Same}, {0.3, MergeKind::Same}}, {"c0+c1"}},
        MergeCase{"ChainedByTheNewerStamp",
                  {{0, MergeKind::Same}, {0.3, MergeKind::Same}, {0.4, MergeKind::Same}},
                  {"c0+c1+c2"}},
        MergeCase{
            "NotPastTheWindow",
            {{0, MergeKind::Same}, {0.3, MergeKind::Same}, {0.4, MergeKind::Same}, {0.6, MergeKind::Same}},
            {"c0+c1+c2", "c3"}},
        MergeCase{"NotAtExactlyTheWindow", {{0, MergeKind::Same}, {0.5, MergeKind::Same}}, {"c0", "c1"}},
        MergeCase{"JustInsideTheWindow", {{0, MergeKind::Same}, {0.499999999, MergeKind::Same}}, {"c0+c1"}},
        MergeCase{"NotAcrossTypes", {{0, MergeKind::Same}, {0.1, MergeKind::Other}}, {"c0", "c1"}},
        MergeCase{"NotIntoACommonBase", {{0, MergeKind::Other}, {0.1, MergeKind::Same}}, {"c0", "c1"}},
        MergeCase{"SameDerivedType", {{0, MergeKind::Other}, {0.1, MergeKind::Other}}, {"c0+c1"}},
        MergeCase{"NotWhenRefused", {{0, MergeKind::Same}, {0.1, MergeKind::Refusing}}, {"c0", "c1"}}),
    [](const testing::TestParamInfo<MergeCase>& info) { return std::string(info.param.name); });

// A gesture (a drag from its press to its release) records one entry, however slow the machine
// between its commands: each case is a script of steps a number of seconds apart; the history is
// written with a batch's commands in brackets.
enum class GestureOp { Begin, End, Same, Other, Undo };

struct GestureStep {
    double gap;
    GestureOp op;
};

struct GestureCase {
    const char* name;
    std::vector<GestureStep> steps;
    std::vector<std::string> entries;
};

void PrintTo(const GestureCase& example, std::ostream* out) {
    *out << example.name;
}

// Adds a listing of the history that shows what a batch holds, which historyNames() does not.
class CommandStackGesture : public CommandStackTest, public testing::WithParamInterface<GestureCase> {
protected:
    [[nodiscard]] std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& command : stack.history()) {
            // Tried first, because the branch below casts without a check and needs a Recording.
            // Batch members are cast the same way, so no script may put a batch inside a batch.
            if (const auto* batch = dynamic_cast<const BatchCommand*>(command.get())) {
                std::string joined = "[";
                for (const auto& member : batch->commands()) {
                    // The opening bracket alone has size 1, so the comma appears from the second
                    // member on: "[c0", then "[c0,c1".
                    joined += (joined.size() > 1 ? "," : "") + static_cast<const Recording&>(*member).name();
                }
                names.push_back(joined + "]");
            } else {
                names.push_back(static_cast<const Recording&>(*command).name());
            }
        }
        return names;
    }
};

TEST_P(CommandStackGesture, RecordsOneEntryFromItsOpeningToItsClosing) {
    const GestureCase& example = GetParam();
    // Numbers the pushes alone, so the names in the expected entries count commands and skip the
    // Begin, End and Undo steps.
    std::size_t pushed = 0;
    for (const GestureStep& step : example.steps) {
        advance(step.gap);
        switch (step.op) {
        case GestureOp::Begin:
            stack.beginGesture();
            break;
        case GestureOp::End:
            stack.endGesture();
            break;
        case GestureOp::Same:
            push(commandName(pushed++));
            break;
        case GestureOp::Other:
            push<OtherRecording>(commandName(pushed++));
            break;
        case GestureOp::Undo:
            // Queued and applied in the same step, so no request is left pending for the next
            // push.
            stack.undo();
            stack.processRequests();
            break;
        }
    }
    EXPECT_EQ(entries(), example.entries);
    EXPECT_FALSE(stack.isGestureOpen());

    // One undo takes the whole last entry back, its commands last first.
    const std::string last = example.entries.back();
    take();
    stack.undo();
    stack.processRequests();
    std::vector<std::string> undone;
    for (const std::string& line : take()) {
        // Keeps the lines of commands being undone and strips the five characters of " undo".
        // Observer lines end in "undone" and do not match.
        if (line.size() > 5 && line.compare(line.size() - 5, 5, " undo") == 0) {
            undone.push_back(line.substr(0, line.size() - 5));
        }
    }
    std::vector<std::string> expected;
    if (last.front() == '[') {
        // The added comma ends the last name too, so the loop needs no special case. "[c0,c1]"
        // becomes "c0,c1,", and inserting each name at the front gives c1, c0, the order of
        // undoing. A merged member such as "c1+c2+c3" counts as one name.
        std::string members = last.substr(1, last.size() - 2) + ",";
        for (std::size_t comma = members.find(','); comma != std::string::npos; comma = members.find(',')) {
            expected.insert(expected.begin(), members.substr(0, comma));
            members.erase(0, comma + 1);
        }
    } else {
        expected.push_back(last);
    }
    EXPECT_EQ(undone, expected);
}

using G = GestureOp;

// Inside a gesture the half-second window does not apply: gaps of up to four seconds still merge.
// Commands that cannot merge turn the entry into a batch instead. In the long drag 21 commands
// become one entry; kept apart, they would make 23 with the two before them and push out the
// oldest. The nested case has one End too many, which does nothing, so c3 stands alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandStackGesture,
    testing::Values(
        // A camera drag on a machine whose tick takes seconds.
        GestureCase{"SlowTicksMergeIntoOneEntry",
                    {{0, G::Begin}, {0, G::Same}, {1.5, G::Same}, {4.0, G::Same}, {2.0, G::Same}, {0, G::End}},
                    {"c0+c1+c2+c3"}},
        // Position and turn of a placement drag, which do not merge, in one batch.
        GestureCase{"CommandsThatDoNotMergeJoinOneBatch",
                    {{0, G::Begin}, {0, G::Same}, {0, G::Other}, {2.0, G::Same}, {0, G::Other}, {0, G::End}},
                    {"[c0,c1,c2,c3]"}},
        GestureCase{"MergingGoesOnInsideTheBatch",
                    {{0, G::Begin}, {0, G::Other}, {1.0, G::Same}, {1.0, G::Same}, {1.0, G::Same}, {0, G::End}},
                    {"[c0,c1+c2+c3]"}},
        // Quick edits around a drag stay out of it, and two drags are two steps.
        GestureCase{"NeitherTheEditBeforeNorTheEditAfterJoins",
                    {{0, G::Same},
                     {0.1, G::Begin},
                     {0, G::Same},
                     {0.1, G::Same},
                     {0, G::End},
                     {0.1, G::Same},
                     {0.1, G::Same}},
                    {"c0", "c1+c2", "c3+c4"}},
        GestureCase{"TwoQuickDragsAreTwoSteps",
                    {{0, G::Begin}, {0, G::Same}, {0, G::End}, {0.1, G::Begin}, {0, G::Same}, {0, G::End}},
                    {"c0", "c1"}},
        // A long slow drag does not push the earlier steps out of the history of 20.
        GestureCase{"ALongDragKeepsTheHistory",
                    {{0, G::Same},     {1, G::Other},    {1, G::Begin},    {0, G::Same},     {1, G::Same},
                     {1, G::Same},     {1, G::Same},     {1, G::Same},     {1, G::Same},     {1, G::Same},
                     {1, G::Same},     {1, G::Same},     {1, G::Same},     {1, G::Same},     {1, G::Same},
                     {1, G::Same},     {1, G::Same},     {1, G::Same},     {1, G::Same},     {1, G::Same},
                     {1, G::Same},     {1, G::Same},     {1, G::Same},     {1, G::Same},     {0, G::End}},
                    {"c0", "c1",
                     "c2+c3+c4+c5+c6+c7+c8+c9+c10+c11+c12+c13+c14+c15+c16+c17+c18+c19+c20+c21+c22"}},
        // An undo in the middle ends the entry; the rest of the drag starts another.
        GestureCase{"AnUndoEndsTheEntry",
                    {{0, G::Begin}, {0, G::Same}, {1, G::Same}, {0, G::Undo}, {1, G::Same}, {1, G::Same}, {0, G::End}},
                    {"c2+c3"}},
        // Only the outermost gesture counts.
        GestureCase{"NestedGesturesAreOne",
                    {{0, G::Begin}, {0, G::Same}, {0, G::Begin}, {1, G::Same}, {0, G::End}, {1, G::Same}, {0, G::End},
                     {1, G::End}, {1, G::Same}},
                    {"c0+c1+c2", "c3"}}),
    [](const testing::TestParamInfo<GestureCase>& info) { return std::string(info.param.name); });

// A batch closed during a gesture joins the gesture's entry.
TEST_F(CommandStackTest, ABatchClosedInAGestureJoinsItsEntry) {
    // The two-second gaps rule out merging by time, so what joins the commands here is the gesture
    // alone.
    stack.beginGesture();
    push("a");
    advance(2.0);
    {
        CommandBatch batch(stack, true);
        push<OtherRecording>("b");
    }
    advance(2.0);
    push("c");
    stack.endGesture();

    ASSERT_EQ(stack.history().size(), 1u);
    // A cast to a reference throws when the entry is not a batch, which fails the test. The three
    // members are a, what the closed batch left, and c.
    const auto& entry = dynamic_cast<const BatchCommand&>(*stack.history().front());
    ASSERT_EQ(entry.commands().size(), 3u);
    EXPECT_EQ(static_cast<const Recording&>(*entry.commands().back()).name(), "c");
    EXPECT_EQ(stack.index(), 1u);
}

TEST_F(CommandStackTest, PushAfterUndoDiscardsTheRedoTailLastFirst) {
    pushApart({"a", "b", "c"});
    // Each undo() queues one request and each processRequests() applies one, so two of each leave
    // a done and b and c as the redo tail.
    stack.undo();
    stack.undo();
    stack.processRequests();
    stack.processRequests();
    take();

    pushApart({"d"});

    // The new command runs before the tail is dropped. The tail goes from its end, and each
    // command is told and destroyed before the next one is touched.
    EXPECT_EQ(take(), (Journal{"d redo", "c discardUndone", "c destroyed", "b discardUndone", "b destroyed",
                               "observer pushed", "observer changed"}));
    EXPECT_EQ(historyNames(), (std::vector<std::string>{"a", "d"}));
    EXPECT_EQ(stack.index(), 2u);
}

TEST_F(CommandStackTest, PushMergingAfterUndoStillDiscardsTheRedoTailAndTellsNobody) {
    push("a");
    advance(0.1);
    // Another type, because a second Recording 0.1 s after a would merge with it and leave nothing
    // to undo.
    push<OtherRecording>("b");
    stack.undo();
    stack.processRequests();
    take();

    advance(0.2);
    push("c");

    // c is made 0.3 s after a and so merges into it, but only once b, which lay between them, has
    // been discarded. The history shrinks from two entries to one without a word to the observers.
    EXPECT_EQ(take(), (Journal{"c redo", "b discardUndone", "b destroyed", "a merge c", "c destroyed"}));
    EXPECT_EQ(historyNames(), (std::vector<std::string>{"a+c"}));
    EXPECT_EQ(stack.index(), 1u);
}

TEST_F(CommandStackTest, QueuedUndosAreAppliedOnePerProcessing) {
    pushApart({"a", "b", "c"});
    take();

    stack.undo();
    stack.undo();
    stack.undo();
    // The observers hear of an undo when it is queued, not when it is carried out, and the index
    // moves at the same moment.
    EXPECT_EQ(take(), (Journal{"observer undone", "observer changed", "observer undone", "observer changed",
                               "observer undone", "observer changed"}));
    EXPECT_EQ(stack.index(), 0u);
    EXPECT_FALSE(stack.canUndo());
    EXPECT_TRUE(stack.canRedo());
    using Kind = CommandStack::Request::Kind;
    // A request carries the position of its command: from index 3 the first undo concerns entry 2,
    // then 1, then 0.
    EXPECT_EQ(stack.requests(),
              (std::deque<CommandStack::Request>{{Kind::Undo, 2}, {Kind::Undo, 1}, {Kind::Undo, 0}}));

    stack.processRequests();
    EXPECT_EQ(take(), (Journal{"c undo"}));
    stack.processRequests();
    EXPECT_EQ(take(), (Journal{"b undo"}));
    stack.processRequests();
    EXPECT_EQ(take(), (Journal{"a undo"}));
    // With the queue empty, processing is harmless and journals nothing.
    stack.processRequests();
    EXPECT_EQ(take(), Journal{});
}

TEST_F(CommandStackTest, QueuedRedosReExecuteInOrder) {
    pushApart({"a", "b"});
    stack.undo();
    stack.undo();
    stack.processRequests();
    stack.processRequests();
    take();

    stack.redo();
    stack.redo();
    EXPECT_EQ(stack.index(), 2u);
    EXPECT_FALSE(stack.canRedo());
    using Kind = CommandStack::Request::Kind;
    // A redo carries the index as it was before the step, an undo the index after it, so both name
    // the command to run.
    EXPECT_EQ(stack.requests(), (std::deque<CommandStack::Request>{{Kind::Redo, 0}, {Kind::Redo, 1}}));

    stack.processRequests();
    stack.processRequests();
    EXPECT_EQ(take(), (Journal{"observer redone", "observer changed", "observer redone", "observer changed",
                               "a redo", "b redo"}));
}

// Tells of a queued request's command running, so that a view can take a whole step in at once.
class StepObserver : public CommandStackObserver {
public:
    // Attached to the same stack as the fixture's observer but writes its lines without a name in
    // front, since it marks steps and not changes.
    StepObserver(CommandStack& stack, Journal& journal) : CommandStackObserver(stack), m_journal(journal) {}
    void applying() override { m_journal.push_back("applying"); }
    void applied() override { m_journal.push_back("applied"); }

private:
    Journal& m_journal;
};

TEST_F(CommandStackTest, AppliedRequestsAreBracketedAroundTheirCommandAndNothingElseIs) {
    StepObserver steps(stack, journal);
    pushApart({"a", "b"});
    stack.undo();
    stack.undo();
    const Journal queued = take();
    EXPECT_EQ(std::count(queued.begin(), queued.end(), "applying"), 0) << "pushing and queueing run no step";
    EXPECT_EQ(std::count(queued.begin(), queued.end(), "applied"), 0);

    stack.processRequests();
    EXPECT_EQ(take(), (Journal{"applying", "b undo", "applied"}));
    // Queued behind the undo of a that is still waiting. The two calls below therefore undo a
    // first and then redo it, each in a bracket of its own.
    stack.redo();
    take();
    stack.processRequests();
    stack.processRequests();
    EXPECT_EQ(take(), (Journal{"applying", "a undo", "applied", "applying", "a redo", "applied"}));

    // A request whose command is gone runs nothing and is not bracketed.
    stack.undo();
    stack.clear();
    take();
    stack.processRequests();
    EXPECT_EQ(take(), Journal{});
}

// A new batch is a step as its undo is: the outermost one is bracketed from its opening to its
// closing, recorded before the bracket ends, whatever it holds, and a clear of the stack ends it.
TEST_F(CommandStackTest, TheOutermostBatchIsBracketedAroundItsCommandsLikeAnAppliedRequest) {
    StepObserver steps(stack, journal);
    {
        CommandBatch outer(stack, true);
        pushApart({"a"});
        {
            CommandBatch inner(stack, true);
            pushApart({"b"});
        }
        pushApart({"c"});
    }
    // The inner batch opens no bracket of its own. The entry is announced while the outer bracket
    // is still open, so "applied" comes last.
    EXPECT_EQ(take(), (Journal{"applying", "a redo", "b redo", "c redo", "observer pushed",
                               "observer changed", "applied"}));

    { CommandBatch empty(stack, true); }
    EXPECT_EQ(take(), (Journal{"applying", "applied"})) << "an empty batch still ends its step";

    { CommandBatch unrecorded(stack, false); }
    EXPECT_EQ(take(), Journal{}) << "work that is never recorded runs no step";

    // A request queued before the batch and applied by a push in it is a step within the step.
    pushApart({"x"});
    // Left unprocessed on purpose: the push inside the coming batch has to apply it first, which
    // nests a second "applying" in the batch's own. x is then the redo tail, and goes when the
    // batch is recorded.
    stack.undo();
    take();
    {
        CommandBatch batch(stack, true);
        pushApart({"d"});
    }
    EXPECT_EQ(take(), (Journal{"applying", "applying", "x undo", "applied", "d redo", "x discardUndone",
                               "x destroyed", "observer pushed", "observer changed", "applied"}));

    // Opened by hand so that the closing call can be made after the clear has already ended the
    // batch.
    stack.beginBatch();
    pushApart({"e"});
    stack.clear();
    // The open batch's command goes first, then the history from its last command to its first.
    // The bracket closes after the observers have been told of the clear.
    EXPECT_EQ(take(),
              (Journal{"applying", "e redo", "e destroyed", "d destroyed", "c destroyed", "b destroyed",
                       "a destroyed", "observer cleared", "observer changed", "applied"}));
    stack.endBatch();
    EXPECT_EQ(take(), Journal{}) << "the batch's step ended with the clear";
}

// Out-of-range calls are neither queued nor announced, so the request queue stays empty and the
// index stays put.
TEST_F(CommandStackTest, UndoAndRedoBeyondTheHistoryDoNothing) {
    stack.undo();
    EXPECT_EQ(take(), Journal{});
    pushApart({"a"});
    take();
    stack.redo();
    stack.processRequests();

    EXPECT_EQ(take(), Journal{});
    EXPECT_TRUE(stack.requests().empty());
    EXPECT_EQ(stack.index(), 1u);
}

TEST_F(CommandStackTest, PushBeforeAQueuedUndoIsAppliedAppliesItFirst) {
    pushApart({"a", "b"});
    stack.undo();
    take();

    pushApart({"c"});
    stack.processRequests();

    // Without this order c would run while b was still in effect, although the index already said
    // otherwise. The later processRequests() finds nothing left to do.
    EXPECT_EQ(take(), (Journal{"b undo", "c redo", "b discardUndone", "b destroyed", "observer pushed",
                               "observer changed"}));
    EXPECT_EQ(historyNames(), (std::vector<std::string>{"a", "c"}));
    EXPECT_TRUE(stack.requests().empty());
}

TEST_F(CommandStackTest, ClearForgetsEverythingWithoutDiscardingAndKeepsTheRequestsUntilProcessed) {
    pushApart({"a", "b"});
    stack.undo();
    stack.undo();
    take();

    stack.clear();

    // Commands are destroyed last first with neither discardUndone nor discardDone, unlike those
    // that leave by a push.
    EXPECT_EQ(take(), (Journal{"b destroyed", "a destroyed", "observer cleared", "observer changed"}));
    EXPECT_EQ(stack.index(), 0u);
    EXPECT_FALSE(stack.canUndo());
    EXPECT_FALSE(stack.canRedo());
    EXPECT_EQ(stack.requests().size(), 2u);

    // The requests outlived their commands. Each call still takes one off the queue, but runs
    // nothing for it.
    stack.processRequests();
    EXPECT_EQ(stack.requests().size(), 1u);
    stack.processRequests();
    EXPECT_TRUE(stack.requests().empty());
    EXPECT_EQ(take(), Journal{});
}

TEST_F(CommandStackTest, ClearDestroysOpenBatchesAndTheirGuardsCloseNothing) {
    {
        CommandBatch batch(stack, true);
        pushApart({"a"});
        take();

        // Clearing inside the guard's scope removes the batch the guard opened; at the end of the
        // scope the guard finds it gone and records nothing.
        stack.clear();

        EXPECT_EQ(take(), (Journal{"a destroyed", "observer cleared", "observer changed"}));
        EXPECT_FALSE(stack.isBatchOpen());
    }
    EXPECT_EQ(take(), Journal{});
    EXPECT_TRUE(stack.history().empty());
}

TEST_F(CommandStackTest, DestructionDestroysBatchesThenHistoryLastFirstWithoutDiscarding) {
    // A stack of its own, so the test decides when it dies. It has no observer, and the journal
    // shows the commands alone.
    auto owned = std::make_unique<CommandStack>(20);
    owned->push(std::make_unique<Recording>(journal, "a"));
    advance(1.0);
    owned->push(std::make_unique<Recording>(journal, "b"));
    owned->undo();
    owned->beginBatch();
    owned->push(std::make_unique<Recording>(journal, "c"));
    take();

    owned.reset();

    // b is still there to be destroyed: its undo was applied by the push of c, but an open batch
    // leaves the redo tail in place until it is recorded.
    EXPECT_EQ(take(), (Journal{"c destroyed", "b destroyed", "a destroyed"}));
}

// Several observers hear of each change in the order they attached, the change itself first.
struct NotificationCase {
    const char* name;
    // A plain function pointer, which the cases fill with lambdas that capture nothing.
    void (*act)(CommandStack&);
    std::string expected;
};

void PrintTo(const NotificationCase& example, std::ostream* out) {
    *out << example.name;
}

class CommandStackNotification : public CommandStackTest,
                                 public testing::WithParamInterface<NotificationCase> {};

TEST_P(CommandStackNotification, ReachesEveryObserverInOrderOfAttachment) {
    // Attached after the fixture's observer, and destroyed at the end of the test while the stack
    // still lives.
    RecordingObserver second(stack, journal, "second");
    pushApart({"a", "b"});
    // Puts the index between a and b, so that an undo and a redo are both possible, whichever the
    // case asks for.
    stack.undo();
    take();

    GetParam().act(stack);

    Journal told;
    // Drops the lines the commands themselves write, such as "a destroyed" on a clear, and keeps
    // what the two observers heard.
    std::copy_if(journal.begin(), journal.end(), std::back_inserter(told), [](const std::string& line) {
        return line.starts_with("observer ") || line.starts_with("second ");
    });
    const std::string& what = GetParam().expected;
    // All observers hear the specific change before any of them hears "changed".
    EXPECT_EQ(told, (Journal{"observer " + what, "second " + what, "observer changed", "second changed"}));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, CommandStackNotification,
    testing::Values(NotificationCase{"Push",
                                     [](CommandStack& stack) {
                                         // Takes effect without journalling; the other calls keep
                                         // the base's behaviour.
                                         struct Silent : Command {
                                             bool redo() override { return true; }
                                         };
                                         stack.push(std::make_unique<Silent>());
                                     },
                                     "pushed"},
                    NotificationCase{"Undo", [](CommandStack& stack) { stack.undo(); }, "undone"},
                    NotificationCase{"Redo", [](CommandStack& stack) { stack.redo(); }, "redone"},
                    NotificationCase{"Clear", [](CommandStack& stack) { stack.clear(); }, "cleared"}),
    [](const testing::TestParamInfo<NotificationCase>& info) { return std::string(info.param.name); });

TEST_F(CommandStackTest, OpenBatchBlocksUndoAndRedo) {
    pushApart({"a", "b"});
    // With one command done and one undone, both directions would be open if there were no batch.
    stack.undo();
    take();

    {
        CommandBatch batch(stack, true);
        EXPECT_FALSE(stack.canUndo());
        EXPECT_FALSE(stack.canRedo());
        stack.undo();
        stack.redo();
    }

    EXPECT_EQ(take(), Journal{});
    // The one request is the undo queued before the batch; the two calls made inside were ignored,
    // not postponed.
    EXPECT_EQ(stack.requests().size(), 1u);
    EXPECT_TRUE(stack.canUndo());
    EXPECT_TRUE(stack.canRedo());
}

TEST_F(CommandStackTest, EmptyBatchIsDroppedSilentlyAndKeepsTheRedoTail) {
    pushApart({"a", "b"});
    stack.undo();
    stack.processRequests();
    take();

    stack.beginBatch();
    stack.endBatch();

    // Nothing was recorded, so b can still be redone. A batch with a command in it would have
    // discarded b on closing.
    EXPECT_EQ(take(), Journal{});
    EXPECT_EQ(historyNames(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(stack.index(), 1u);
}

TEST_F(CommandStackTest, BatchBecomesOneEntryUndoneLastFirst) {
    {
        CommandBatch batch(stack, true);
        pushApart({"a", "b"});
        // Commands in a batch run at once, but the history and the observers learn of them when
        // the batch closes.
        EXPECT_EQ(take(), (Journal{"a redo", "b redo"}));
        EXPECT_TRUE(stack.history().empty());
    }
    EXPECT_EQ(take(), (Journal{"observer pushed", "observer changed"}));
    EXPECT_EQ(historyNames(), (std::vector<std::string>{"batch"}));

    stack.undo();
    stack.processRequests();
    // Undoing runs the members from last to first, since b was applied on top of a; redoing runs
    // them forwards again.
    EXPECT_EQ(take(), (Journal{"observer undone", "observer changed", "b undo", "a undo"}));

    stack.redo();
    stack.processRequests();
    EXPECT_EQ(take(), (Journal{"observer redone", "observer changed", "a redo", "b redo"}));
}

TEST_F(CommandStackTest, GuardThatDidNotOpenABatchRecordsNothingOfItsOwn) {
    // The flag decides whether the guard opens a batch. With false the pushes go straight into the
    // history, one entry each.
    CommandBatch batch(stack, false);
    EXPECT_FALSE(stack.isBatchOpen());
    pushApart({"a", "b"});
    EXPECT_EQ(historyNames(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(CommandStackTest, CommandsOfOneTypeMergeInsideABatch) {
    stack.beginBatch();
    push("a");
    advance(0.2);
    push("b");
    stack.endBatch();

    // The two commands merge 0.2 s apart, yet the entry remains a batch, now with a single member.
    // The size is asserted before front() and the unchecked cast.
    ASSERT_EQ(stack.history().size(), 1u);
    const auto& batch = static_cast<const BatchCommand&>(*stack.history().front());
    ASSERT_EQ(batch.commands().size(), 1u);
    EXPECT_EQ(static_cast<const Recording&>(*batch.commands().front()).name(), "a+b");
}

// The commands are of one type and 0.1 s apart, so outside batches they would merge. The guard
// closes at the end of each round, which gives two entries.
TEST_F(CommandStackTest, BatchesNeverMergeWithEachOther) {
    for (const char* name : {"a", "b"}) {
        CommandBatch batch(stack, true);
        push(name);
        advance(0.1);
    }
    EXPECT_EQ(historyNames(), (std::vector<std::string>{"batch", "batch"}));
}

TEST_F(CommandStackTest, InnerBatchBecomesOneCommandOfTheEnclosingBatch) {
    {
        CommandBatch outer(stack, true);
        pushApart({"a"});
        {
            CommandBatch inner(stack, true);
            pushApart({"b", "c"});
        }
        pushApart({"d"});
        EXPECT_EQ(take(), (Journal{"a redo", "b redo", "c redo", "d redo"}));
    }
    EXPECT_EQ(take(), (Journal{"observer pushed", "observer changed"}));
    ASSERT_EQ(stack.history().size(), 1u);
    // The members are a, the inner batch and d. Undoing descends into the inner batch in its turn,
    // so the four commands still come back in strict reverse order.
    EXPECT_EQ(static_cast<const BatchCommand&>(*stack.history().front()).commands().size(), 3u);

    stack.undo();
    stack.processRequests();
    EXPECT_EQ(take(),
              (Journal{"observer undone", "observer changed", "d undo", "c undo", "b undo", "a undo"}));
}

TEST_F(CommandStackTest, BatchRedoesEveryCommandAndReportsWhetherAllTookEffect) {
    stack.beginBatch();
    // The pointer stays valid because b is made a second later and cannot merge with a; the batch
    // keeps a alive after closing.
    Recording* first = push("a");
    advance(1.0);
    push("b");
    stack.endBatch();
    first->takesEffect = false;
    take();

    // Called on the entry itself, past the stack, to see its result. A member that takes no effect
    // makes the whole result false, but b is still run after it.
    EXPECT_FALSE(stack.history().front()->redo());
    EXPECT_EQ(take(), (Journal{"a redo", "b redo"}));
}

// A batch leaving the history tells its commands in the order of the reason: falling off the
// bottom first to last, being discarded with the redo tail last to first; it destroys them last
// first either way.
struct BatchDiscardCase {
    const char* name;
    bool undoBeforeNextPush;
    Journal expected;
};

void PrintTo(const BatchDiscardCase& example, std::ostream* out) {
    *out << example.name;
}

class BatchDiscard : public testing::TestWithParam<BatchDiscardCase> {};

// Uses a stack limited to one entry and no fixture, so the push of c alone is enough to force the
// batch out. The types of a and b differ, so they stay two members however quickly they are
// pushed.
TEST_P(BatchDiscard, TellsItsCommandsInTheOrderOfTheReason) {
    Journal journal;
    CommandStack stack(1);
    stack.beginBatch();
    stack.push(std::make_unique<Recording>(journal, "a"));
    stack.push(std::make_unique<OtherRecording>(journal, "b"));
    stack.endBatch();
    // Decides the reason for leaving: a batch still in effect falls off the limit, one that was
    // undone is the redo tail that c replaces.
    if (GetParam().undoBeforeNextPush) {
        stack.undo();
        stack.processRequests();
    }
    journal.clear();

    stack.push(std::make_unique<OtherRecording>(journal, "c"));

    EXPECT_EQ(journal, GetParam().expected);
    EXPECT_EQ(stack.history().size(), 1u);
    EXPECT_EQ(stack.index(), 1u);
}

// The order of telling follows the order of work: commands in effect are told a, b, as they were
// done, and undone ones b, a, as they were undone. Destruction runs b, a in both cases.
INSTANTIATE_TEST_SUITE_P(Reasons, BatchDiscard,
                         testing::Values(BatchDiscardCase{"FallsOffTheLimit",
                                                          false,
                                                          {"c redo", "a discardDone", "b discardDone",
                                                           "b destroyed", "a destroyed"}},
                                         BatchDiscardCase{"LeavesWithTheRedoTail",
                                                          true,
                                                          {"c redo", "b discardUndone", "a discardUndone",
                                                           "b destroyed", "a destroyed"}}),
                         [](const testing::TestParamInfo<BatchDiscardCase>& info) {
                             return std::string(info.param.name);
                         });

// Overrides nest by scope: the inner one hides the outer, and its end brings the value back from 7
// to 5.
TEST(SteadyClock, OverrideReplacesTheClockAndIsRestoredInReverseOrder) {
    const std::int64_t before = steadyNanoseconds();
    {
        ScopedClockOverride outer([] { return std::int64_t{5}; });
        EXPECT_EQ(steadyNanoseconds(), 5);
        {
            ScopedClockOverride inner([] { return std::int64_t{7}; });
            EXPECT_EQ(steadyNanoseconds(), 7);
        }
        EXPECT_EQ(steadyNanoseconds(), 5);
    }
    // The real clock is steady and cannot run backwards, so it reads at least the earlier value.
    // Equality is allowed, as both readings may fall on the same tick.
    EXPECT_GE(steadyNanoseconds(), before);
}

} // namespace
} // namespace quorin::foundation
