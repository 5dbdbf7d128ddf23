// The runs of the user's own script engine: a script that never ends hands the program the turn
// between slices and stops when the program asks (Cancel, the program's end), whatever it does to
// catch the stop; a run past the engine's memory bound ends with an error naming the bound; a
// script file is read only when it is a regular file within its bound; and the state runs one run
// at a time, the steps of `task` included.
#include "dawn/support/TestDocument.h"
#include "script/support/ScriptOutput.h"
#include "support/TempDir.h"

#include "script/LuaEngineImpl.h"

#include "foundation/task/TaskList.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace quorin::dawn {
namespace {

namespace fs = std::filesystem;
using Answer = LuaEngine::RunWatch::Answer;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

bool anyLineHas(const std::vector<std::string>& lines, const std::string& part) {
    for (const std::string& line : lines) {
        if (contains(line, part)) {
            return true;
        }
    }
    return false;
}

// Answers `answer` from its `stopAt`-th turn on, and runs `onTurn` at each turn first.
class ScriptedWatch final : public LuaEngine::RunWatch {
public:
    ScriptedWatch(Answer answer, int stopAt) : m_answer(answer), m_stopAt(stopAt) {}

    Answer betweenSlices(std::int64_t runNanoseconds) override {
        EXPECT_GE(runNanoseconds, turns * LuaEngine::kSliceNanoseconds) << "a turn comes once a slice has passed";
        ++turns;
        if (onTurn) {
            onTurn();
        }
        return turns >= m_stopAt ? m_answer : Answer::GoOn;
    }
    void runEnded() override { ++ended; }

    std::function<void()> onTurn;
    int turns = 0;
    int ended = 0;

private:
    Answer m_answer;
    int m_stopAt;
};

TEST(UserScriptRun, AScriptThatNeverEndsAnswersBetweenSlicesAndStopsWhenAsked) {
    struct Case {
        const char* name;
        const char* code;
        Answer answer;
        const char* message;
    };
    const Case cases[] = {
        {"a loop", "while true do end", Answer::Cancel, "the script was stopped: it was cancelled"},
        {"a loop that catches every error", "while true do pcall(function() while true do end end) end",
         Answer::Cancel, "the script was stopped: it was cancelled"},
        {"a loop in a coroutine", "coroutine.wrap(function() while true do end end)()", Answer::Cancel,
         "the script was stopped: it was cancelled"},
        {"the program's end", "local n = 0 while true do n = n + 1 end", Answer::Quit,
         "the script was stopped: the program is quitting"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LuaEngineImpl lua;
        ScriptedWatch watch(c.answer, 3);
        lua.setRunWatch(&watch);
        EXPECT_FALSE(lua.runString(c.code));
        EXPECT_TRUE(contains(lua.lastError(), c.message)) << lua.lastError();
        EXPECT_EQ(watch.turns, 3);
        EXPECT_EQ(watch.ended, 1);
        // The state goes on, and a short run has no turn.
        EXPECT_TRUE(lua.runString("after = 1"));
        EXPECT_EQ(watch.turns, 3);
        EXPECT_EQ(watch.ended, 1);
    }
}

TEST(UserScriptRun, AStepOfTaskThatNeverEndsIsWatchedAndWaitsWhileAnotherRunGoesOn) {
    test::TestDocument document;
    foundation::TaskList tasks;
    LuaEngineImpl lua;
    lua.bindDocument(document, tasks);
    test::RecordingScriptOutput output(lua);
    ScriptedWatch watch(Answer::Cancel, 3);
    lua.setRunWatch(&watch);

    // While a run goes on, the program may be asked for another script and ticks its tasks: the
    // other script is refused and the step waits, untouched.
    ASSERT_TRUE(lua.runString("steps = 0 task(function() steps = steps + 1 return steps == 2 end)"));
    bool innerRan = true;
    watch.onTurn = [&] {
        innerRan = lua.runString("steps = 100");
        tasks.update(0.016);
    };
    EXPECT_FALSE(lua.runString("while true do end"));
    EXPECT_FALSE(innerRan);
    EXPECT_TRUE(anyLineHas(output.take(), LuaRun::kBusyMessage));
    EXPECT_TRUE(lua.runString("assert(steps == 0, steps)")) << lua.lastError();
    tasks.update(0.016);
    EXPECT_TRUE(lua.runString("assert(steps == 1, steps)")) << lua.lastError();

    // A step that never ends is stopped like a script, and its task fails.
    watch.onTurn = nullptr;
    watch.turns = 0;
    ASSERT_TRUE(lua.runString("task(function() while true do end end)"));
    output.take();
    tasks.update(0.016);
    EXPECT_EQ(watch.turns, 3);
    EXPECT_EQ(watch.ended, 2);
    EXPECT_TRUE(anyLineHas(output.take(), "task: ")) << "the step's failure is reported";
    tasks.update(0.016);
    EXPECT_EQ(watch.turns, 3) << "the failed task is not run again";
}

TEST(UserScriptRun, AScriptPastTheMemoryBoundIsStoppedWithTheBoundInItsError) {
    const std::string message = "the script was stopped: it used more than " +
                                std::to_string(LuaEngineImpl::kUserMemoryBytes) + " bytes of memory";
    struct Case {
        const char* name;
        const char* code;
    };
    const Case cases[] = {
        {"a string joined to itself", "local s = string.rep('x', 1 << 20) while true do s = s .. s end"},
        {"one request past the bound", "local s = string.rep('x', 1 << 30)"},
        {"a refusal caught", "local ok = pcall(string.rep, 'x', 1 << 30) while true do end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LuaEngineImpl lua;
        // A bound that fails to act would leave the loops running: the watch ends them.
        ScriptedWatch watch(Answer::Cancel, 100);
        lua.setRunWatch(&watch);
        EXPECT_FALSE(lua.runString(c.code));
        EXPECT_TRUE(contains(lua.lastError(), message)) << lua.lastError();
        EXPECT_TRUE(lua.runString("after = string.rep('x', 1000)")) << lua.lastError();
    }
}

TEST(UserScriptRun, OnlyARegularScriptFileWithinItsBoundIsRead) {
    const test::TempDir folder;
    const fs::path fifo = folder.path() / "fifo.lua";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path zero = folder.path() / "zero.lua";
    fs::create_symlink("/dev/zero", zero);
    const fs::path directory = folder.path() / "folder.lua";
    fs::create_directory(directory);
    const fs::path large = folder.path() / "large.lua";
    std::ofstream(large) << "x = 1\n";
    fs::resize_file(large, LuaEngine::kMaxScriptFileBytes + 1);
    const fs::path missing = folder.path() / "missing.lua";
    struct Case {
        fs::path path;
        const char* reason;
    };
    const Case cases[] = {
        {fifo, "it is no regular file"},
        {zero, "it is no regular file"},
        {directory, "it is no regular file"},
        {large, "it is longer than 16777216 bytes"},
        {missing, "there is no such file"},
    };
    LuaEngineImpl lua;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        EXPECT_FALSE(lua.runFile(c.path.string()));
        EXPECT_EQ(lua.lastError().rfind("cannot open " + c.path.string() + ": " + c.reason, 0), 0U) << lua.lastError();
    }
    // A regular file is named after its path in the messages, as Lua names a loaded file.
    const fs::path broken = folder.path() / "broken.lua";
    std::ofstream(broken) << "x = 1\nerror_here(\n";
    EXPECT_FALSE(lua.runFile(broken.string()));
    EXPECT_EQ(lua.lastError().rfind(broken.string() + ":3:", 0), 0U) << lua.lastError();
}

} // namespace
} // namespace quorin::dawn
