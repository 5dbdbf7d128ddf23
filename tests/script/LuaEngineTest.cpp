/*
 * Drives a Lua scripting engine from outside and checks what a host program can observe: the run
 * result, the last error, the text written, the Lua stack and the undo history of a bound
 * document. Every test builds its own engine, so Lua globals never carry over, but the output
 * listener is shared across engines. Text is watched through a recorder attached before the code
 * runs; its lines start with the channel, as in print: or error:. Tests that touch scene objects
 * must bind a document and a task list to the engine first.
 */
#include "dawn/support/TestDocument.h"
#include "script/support/ScriptOutput.h"
#include "support/TempDir.h"

#include "api/ObjectInstance.h"
#include "script/LuaEngineImpl.h"

#include "foundation/command/CommandStack.h"
#include "foundation/task/TaskList.h"

#include "sol/sol.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace quorin::dawn {
namespace {

using Lines = std::vector<std::string>;

// The size test must come first: the sizes are unsigned, so a longer end would wrap the
// subtraction and make compare throw. For "abc\n" and "\n" the comparison starts at 4 - 1 = 3 and
// covers one character. An empty end matches any text.
bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(LuaEngine, GlobalsSetByOneChunkAreSeenByTheNext) {
    LuaEngineImpl lua;
    ASSERT_TRUE(lua.runString("answer = 41"));
    EXPECT_TRUE(lua.runString("answer = answer + 1 assert(answer == 42)"));
    // Fails on purpose: the second chunk left 42 in the global, so a true result here would mean
    // that its assignment was lost.
    EXPECT_FALSE(lua.runString("assert(answer == 41, 'kept')")) << "the assertion must see 42";
}

TEST(LuaEngine, EveryStandardLibraryIsOpen) {
    LuaEngineImpl lua;
    EXPECT_TRUE(lua.runString("assert(string.format('%d', 3) == '3')"));
    EXPECT_TRUE(lua.runString("assert(math.floor(2.5) == 2 and table.concat({1, 2}, ',') == '1,2')"));
    EXPECT_TRUE(lua.runString("assert(type(os.time()) == 'number' and type(io.open) == 'function')"));
    EXPECT_TRUE(lua.runString("assert(utf8.len('abc') == 3 and coroutine ~= nil)"));
}

TEST(LuaEngine, FailuresAreReportedWithATracebackAndLeaveTheStateUsable) {
    struct Case {
        const char* name;
        const char* code;
        // Searched for anywhere in the report, so a row gives only the stretch that identifies its
        // failure.
        const char* reportPart;
        // False where no traceback is expected: a chunk that does not compile never starts
        // running, and an error value without text is reported as an empty message.
        bool traceback;
    };
    const Case cases[] = {
        {"chunk cut after an equals sign", "x =", "x =:1: unexpected symbol near \n", false},
        {"error raised while running", "assert(false, 'boom')",
         "assert(false, 'boom'):1: boom\nstack traceback:", true},
        {"calling nothing", "local t = nil t()", "a nil value (local 't')", true},
        {"wrong arguments to a bound function", "local v = Vec3(1, 2)", "no overload of 'Vec3'", true},
        {"a bound function that fails", "local v = Vec2ui(1, 1) / 0", "Vec2ui: division by zero", true},
        {"an error value that is not text", "assert(false, {})", "> Error: \n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine for each row keeps one failure from influencing the next.
        LuaEngineImpl lua;
        test::RecordingScriptOutput output(lua);
        EXPECT_FALSE(lua.runString(c.code));
        const Lines lines = output.take();
        // Must be fatal, since lines[0] is read next. It also ends the whole test, so later rows
        // are not tried.
        ASSERT_EQ(lines.size(), 1U);
        const std::string& report = lines[0];
        // Searching backwards from position 0 can only match at the start, which makes this a
        // prefix test.
        EXPECT_EQ(report.rfind("error:> Error: ", 0), 0U) << report;
        EXPECT_NE(report.find(c.reportPart), std::string::npos) << report;
        // Compares two booleans, so an unexpected traceback fails the row just as a missing one
        // does.
        EXPECT_EQ(report.find("stack traceback:") != std::string::npos, c.traceback) << report;
        // Lua names the end of input as <eof> in syntax errors. The report drops that mark, which
        // is why the first row expects "near " followed directly by the line end.
        EXPECT_EQ(report.find("<eof>"), std::string::npos);
        EXPECT_TRUE(endsWith(report, "\n"));
        EXPECT_TRUE(lua.runString("ok = 1 assert(ok == 1)")) << "the state still runs chunks";
    }
}

TEST(LuaEngine, ALongChunkIsNamedByItsBeginning) {
    LuaEngineImpl lua;
    // The code is 11 + 600 + 1 = 612 characters, and the stray parenthesis at its end stops it
    // from compiling. The size check below therefore demands a report under 612 characters.
    const std::string code = "local a = 1" + std::string(600, ' ') + ")";
    EXPECT_FALSE(lua.runString(code));
    const std::string& report = lua.lastError();
    EXPECT_EQ(report.rfind("local a = 1", 0), 0U) << report;
    EXPECT_NE(report.find(":1: unexpected symbol near ')'"), std::string::npos) << report;
    EXPECT_LT(report.size(), code.size()) << "the report quotes the chunk's beginning, not all of it";
}

TEST(LuaEngine, AChunksResultsAreDiscardedAndTheStackIsKept) {
    LuaEngineImpl lua;
    test::RecordingScriptOutput output(lua);
    // Later depths are compared with this starting depth, so the engine may keep values of its own
    // on the stack.
    const int top = lua_gettop(lua.luaState());
    EXPECT_TRUE(lua.runString("return 1, 'two'"));
    EXPECT_EQ(lua_gettop(lua.luaState()), top);
    // A failed compile leaves an error message on the Lua stack, which has to be popped just like
    // the results of a successful run.
    EXPECT_FALSE(lua.runString("return +"));
    EXPECT_EQ(lua_gettop(lua.luaState()), top);
    EXPECT_EQ(output.lines().size(), 1U) << "only the failure was reported";
}

TEST(LuaEngine, BaseGlobalsWriteTheirOutput) {
    struct Case {
        const char* code;
        Lines expected;
    };
    // The error global prints and returns instead of raising, so the print after it still runs.
    // Values without text, such as a table or no argument, give an empty message, and info uses
    // only its first argument.
    const Case cases[] = {
        {"print()", {"print:\n"}},
        {"print(1, nil, true)", {"print:1\tnil\ttrue\n"}},
        {"print(Vec3(1, 2, 3))", {"print:vec3(1.000000, 2.000000, 3.000000)\n"}},
        {"print(setmetatable({}, {__tostring = function() return 'mine' end}))", {"print:mine\n"}},
        {"error('boom') print('after')", {"error:> Error: boom\n", "print:after\n"}},
        {"error()", {"error:> Error: \n"}},
        {"error({})", {"error:> Error: \n"}},
        {"error(2.5)", {"error:> Error: 2.5\n"}},
        {"info(42)", {"info:> 42\n"}},
        {"info('a', 'b')", {"info:> a\n"}},
        {"assert(verbose == true)", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        LuaEngineImpl lua;
        test::RecordingScriptOutput output(lua);
        // Holds for the error rows as well: writing to the error channel does not make a run fail.
        EXPECT_TRUE(lua.runString(c.code));
        EXPECT_EQ(output.take(), c.expected);
    }
}

TEST(LuaEngine, RunFailuresUseTheErrorPrinterEvenWhenScriptsReplaceError) {
    LuaEngineImpl lua;
    test::RecordingScriptOutput output(lua);
    // If failures were reported by looking up the global error, the next run would record
    // "print:mine\n" instead of an error line.
    ASSERT_TRUE(lua.runString("error = function() print('mine') end"));
    EXPECT_FALSE(lua.runString("assert(false, 'stop')"));
    const Lines lines = output.take();
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_EQ(lines[0].rfind("error:> Error: ", 0), 0U) << lines[0];
}

TEST(LuaEngine, ThePanicHandlerReportsAndClearsTheStack) {
    LuaEngineImpl lua;
    test::RecordingScriptOutput output(lua);
    lua_State* L = lua.luaState();
    // lua_atpanic returns the handler it replaces, so it is read by installing null and then put
    // back at once.
    const lua_CFunction panic = lua_atpanic(L, nullptr);
    lua_atpanic(L, panic);
    ASSERT_NE(panic, nullptr);
    lua_pushstring(L, "lost");
    // Called as a plain function, because after a real panic Lua aborts the program once the
    // handler returns.
    EXPECT_EQ(panic(L), 0);
    EXPECT_EQ(lua_gettop(L), 0);
    // A table has no text to report, so the handler falls back to its fixed message.
    lua_newtable(L);
    panic(L);
    EXPECT_EQ(output.take(),
              (Lines{"error:> Error: lost\n",
                     "error:> Error: An unexpected error occured and panic has been invoked\n"}));
}

TEST(LuaEngine, OutputReachesTheStreamsWithoutAListener) {
    LuaEngineImpl lua;
    // The listener belongs to the process, so this also requires that recorders from earlier tests
    // are no longer attached.
    ASSERT_EQ(lua.outputListener(), nullptr);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_TRUE(lua.runString("print('to the console') info('noted') error('bad')"));
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    // Without a listener each message is followed by one more line end than a recorder sees: "to
    // the console\n" arrives with two. Print and info share standard output, while errors go to
    // standard error.
    EXPECT_EQ(out, "to the console\n\n> noted\n\n");
    EXPECT_EQ(err, "> Error: bad\n\n");
}

TEST(LuaEngine, TheListenerIsSharedByEveryEngineOfTheProcess) {
    LuaEngineImpl first;
    test::RecordingScriptOutput output(first);
    {
        // Never given a listener of its own; the inner scope destroys this engine while the
        // recorder is still attached.
        LuaEngineImpl second;
        EXPECT_EQ(second.outputListener(), &output);
        EXPECT_TRUE(second.runString("print('from the second')"));
    }
    EXPECT_EQ(first.outputListener(), &output) << "destroying an engine keeps the listener";
    EXPECT_EQ(output.lines(), Lines{"print:from the second\n"});
}

TEST(LuaEngine, MathSigmoidAndGeneratedNames) {
    LuaEngineImpl lua;
    EXPECT_TRUE(
        lua.runString("assert(Math.sigmoid(0.5) == 0.5 and Math.sigmoid(2) == 1 and Math.sigmoid(-1) == 0)"));
    EXPECT_TRUE(lua.runString("assert(Math.sigmoid('x') == 0 and Math.sigmoid() == 0)"));
    // The expected value equals 0.25 - 1 / (2 * pi), about 0.0908, so this pins the shape of the
    // curve between its ends, which the inputs 0.5, 2 and -1 cannot do.
    EXPECT_TRUE(
        lua.runString("assert(math.abs(Math.sigmoid(0.25) - (math.pi / 2 - 1) / (2 * math.pi)) < 1e-12)"));
    // Five letters and three random-looking hex digits make 8 characters. A number is used as its
    // text, and a table adds nothing, leaving only the 3 digits.
    EXPECT_TRUE(lua.runString("local n = generate_name('Light') assert(#n == 8 and "
                              "n:match('^Light[a-f0-9][a-f0-9][a-f0-9]$'), n)"));
    EXPECT_TRUE(lua.runString("assert(generate_name(7):match('^7[a-f0-9]+$') and #generate_name({}) == 3)"));
}

TEST(LuaEngine, HistoryStepsThroughTheRunTexts) {
    LuaEngineImpl lua;
    EXPECT_EQ(lua.historyPrevious(), "");
    EXPECT_EQ(lua.historyNext(), "");
    for (const char* code : {"a = 1", "b = 2", "c = 3"}) {
        ASSERT_TRUE(lua.runString(code));
    }
    // Braced initialisers are evaluated left to right, so the calls step in the order written. The
    // fourth step stays on the oldest entry.
    const Lines back{lua.historyPrevious(), lua.historyPrevious(), lua.historyPrevious(),
                     lua.historyPrevious()};
    EXPECT_EQ(back, (Lines{"c = 3", "b = 2", "a = 1", "a = 1"}));
    // Starts from "a = 1", so the first step gives "b = 2". Beyond the newest entry the result is
    // empty and stays so.
    const Lines forth{lua.historyNext(), lua.historyNext(), lua.historyNext(), lua.historyNext()};
    EXPECT_EQ(forth, (Lines{"b = 2", "c = 3", "", ""}));

    // A failed text is kept too; a file is not, and puts the cursor past the newest entry.
    EXPECT_FALSE(lua.runString("d ="));
    EXPECT_EQ(lua.historyPrevious(), "d =");
    EXPECT_EQ(lua.historyPrevious(), "c = 3");
    const test::TempDir folder;
    const std::filesystem::path script = folder.path() / "empty.lua";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // engine reads the file.
    std::ofstream(script) << "\n";
    ASSERT_TRUE(lua.runFile(script.string()));
    // Had the file run left the cursor alone, this step would give "b = 2".
    EXPECT_EQ(lua.historyPrevious(), "d =");
}

TEST(LuaEngine, ScriptFilesRunAndAMissingOneIsNamedInTheReport) {
    const test::TempDir folder;
    const std::filesystem::path script = folder.path() / "light.lua";
    std::ofstream(script) << "lights = 3\n";
    const std::filesystem::path broken = folder.path() / "broken.lua";
    // The failing statement is on the second line, so the ":2:" expected below shows that lines
    // are counted within the file.
    std::ofstream(broken) << "local x = 1\nlocal y = nil + x\n";
    const std::filesystem::path missing = folder.path() / "missing.lua";

    LuaEngineImpl lua;
    ASSERT_TRUE(lua.runFile(script.string()));
    EXPECT_TRUE(lua.runString("assert(lights == 3)"));
    EXPECT_FALSE(lua.runFile(missing.string()));
    EXPECT_NE(lua.lastError().find(missing.string()), std::string::npos) << lua.lastError();
    EXPECT_FALSE(lua.runFile(broken.string()));
    EXPECT_NE(lua.lastError().find(broken.string() + ":2: attempt to perform arithmetic on a nil value"),
              std::string::npos)
        << lua.lastError();
}

TEST(LuaEngine, BindingKeepsTheDocumentAndAFailedFileLeavesNoBatchOpen) {
    test::TestDocument document;
    foundation::TaskList tasks;
    LuaEngineImpl lua;
    EXPECT_EQ(lua.document(), nullptr);
    EXPECT_TRUE(lua.runString("assert(ObjectInstance == nil and Environment == nil)")) << "not bound yet";
    lua.bindDocument(document, tasks);
    EXPECT_EQ(lua.document(), &document);
    EXPECT_EQ(lua.tasks(), &tasks);
    EXPECT_TRUE(lua.runString("assert(ObjectInstance and ProjectSettings and Heliodon and Environment)"));
    // The value stored in Lua holds a pointer to the document and is made before the second
    // binding, to show that binding again does not invalidate it.
    sol::state_view(lua.luaState())
        .set("kept", ObjectInstance(document.makeObjectInstance("kept"), &document));
    foundation::TaskList otherTasks;
    lua.bindDocument(document, otherTasks);
    EXPECT_EQ(lua.tasks(), &otherTasks);
    EXPECT_TRUE(lua.runString("assert(kept:name() == 'kept')"))
        << "values made before still work: " << lua.lastError();

    const test::TempDir folder;
    const std::filesystem::path script = folder.path() / "broken.lua";
    std::ofstream(script) << "assert(false, 'stop')\n";
    // The script fails partway through, so the batch must be closed on the error path too.
    EXPECT_FALSE(lua.runFile(script.string()));
    // The batch closed with the run: the stack takes undo requests again.
    EXPECT_FALSE(document.commandStack().isBatchOpen());
}

TEST(LuaEngine, AScriptFileIsOneUndoStep) {
    // Declared before the engine so that they are destroyed after it, since the engine keeps
    // pointers to both.
    test::TestDocument document;
    foundation::TaskList tasks;
    LuaEngineImpl lua;
    lua.bindDocument(document, tasks);
    const std::vector<entt::entity> items{document.makeObjectInstance("a"), document.makeObjectInstance("b"),
                                          document.makeObjectInstance("c")};
    sol::state_view state(lua.luaState());
    sol::table instances = state.create_named_table("instances");
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Lua arrays start at 1, so items[2] is stored at index 3 and the script moves it to (3,
        // 0, 0).
        instances.set(static_cast<lua_Integer>(i + 1), ObjectInstance(items[i], &document));
    }
    const test::TempDir folder;
    const std::filesystem::path script = folder.path() / "move.lua";
    std::ofstream(script) << "for i, item in ipairs(instances) do\n"
                             "  assert(item:set_position(Vec3(i, 0, 0)))\n"
                             "end\n";
    foundation::CommandStack& stack = document.commandStack();
    const auto before = stack.index();
    ASSERT_TRUE(lua.runFile(script.string()));
    EXPECT_EQ(stack.index(), before + 1) << "three moves, one step";
    EXPECT_EQ(ObjectInstance(items[2], &document).position(), glm::vec3(3, 0, 0));

    stack.undo();
    // undo only files a request; the positions change when the requests are processed.
    stack.processRequests();
    for (const entt::entity item : items) {
        EXPECT_EQ(ObjectInstance(item, &document).position(), glm::vec3(0)) << "the undo restores all three";
    }
}

} // namespace
} // namespace quorin::dawn
