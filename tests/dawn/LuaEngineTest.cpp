/*
 * Checks the Lua engine that runs strings and files in a lasting state and keeps the report of a
 * failure for lastError. The tests look from inside, with Lua assertions that make runString
 * return false, and from outside, through the report and the bound document.
 */
#include "support/TempDir.h"
#include "support/TestDocument.h"

#include "engine/LuaEngineImpl.h"

#include "foundation/task/TaskList.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace quorin::dawn {
namespace {

TEST(LuaEngine, GlobalsSetByOneChunkAreSeenByTheNext) {
    LuaEngineImpl lua;
    ASSERT_TRUE(lua.runString("answer = 41"));
    // Changes the global left by the first chunk and checks it in Lua, so success needs the value
    // 41 to have survived.
    EXPECT_TRUE(lua.runString("answer = answer + 1 assert(answer == 42)"));
    EXPECT_FALSE(lua.runString("assert(answer == 41, 'kept')")) << "the assertion must see 42";
}

TEST(LuaEngine, EveryStandardLibraryIsOpen) {
    LuaEngineImpl lua;
    EXPECT_TRUE(lua.runString("assert(string.format('%d', 3) == '3')"));
    EXPECT_TRUE(lua.runString("assert(math.floor(2.5) == 2 and table.concat({1, 2}, ',') == '1,2')"));
    EXPECT_TRUE(lua.runString("assert(type(os.time()) == 'number' and type(io.open) == 'function')"));
    EXPECT_TRUE(lua.runString("assert(utf8.len('abc') == 3 and coroutine ~= nil)"));
}

TEST(LuaEngine, FailuresAreReportedAndLeaveTheStateUsable) {
    struct Case {
        const char* name;
        const char* code;
        // Only the end is compared, because a report starts with the name of the chunk and a
        // position.
        const char* reportEnd;
    };
    const Case cases[] = {
        {"chunk cut after an equals sign", "x =", "near "},
        {"error raised while running", "error('boom')", "boom"},
        {"calling nothing", "local t = nil t()", "a nil value (local 't')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LuaEngineImpl lua;
        EXPECT_FALSE(lua.runString(c.code));
        const std::string report = lua.lastError();
        // Guards the subtraction below, which would wrap around if the report were shorter than
        // the expected ending.
        ASSERT_GE(report.size(), std::string(c.reportEnd).size());
        EXPECT_EQ(report.substr(report.size() - std::string(c.reportEnd).size()), c.reportEnd) << report;
        // For the chunk "x =" the report ends in "near ", with Lua's end marker taken out.
        EXPECT_EQ(report.find("<eof>"), std::string::npos);
        EXPECT_TRUE(lua.runString("ok = 1 assert(ok == 1)")) << "the state still runs chunks";
    }
}

TEST(LuaEngine, ALongChunkIsNamedByItsBeginning) {
    LuaEngineImpl lua;
    const std::string code = "local a = 1" + std::string(600, ' ') + ")";
    EXPECT_FALSE(lua.runString(code));
    const std::string& report = lua.lastError();
    EXPECT_EQ(report.rfind("local a = 1", 0), 0U) << report;
    EXPECT_NE(report.find(":1: unexpected symbol near ')'"), std::string::npos) << report;
    EXPECT_LT(report.size(), code.size()) << "the report quotes the chunk's beginning, not all of it";
}

TEST(LuaEngine, ScriptFilesRunAndAMissingOneIsNamedInTheReport) {
    const test::TempDir folder;
    const std::filesystem::path script = folder.path() / "light.lua";
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // runFile reads it.
    std::ofstream(script) << "lights = 3\n";
    const std::filesystem::path missing = folder.path() / "missing.lua";

    LuaEngineImpl lua;
    ASSERT_TRUE(lua.runFile(script.string()));
    EXPECT_TRUE(lua.runString("assert(lights == 3)"));
    EXPECT_FALSE(lua.runFile(missing.string()));
    EXPECT_NE(lua.lastError().find(missing.string()), std::string::npos) << lua.lastError();
}

TEST(LuaEngine, BindingKeepsTheDocumentAndAFailedFileLeavesNoBatchOpen) {
    test::TestDocument document;
    foundation::TaskList tasks;
    LuaEngineImpl lua;
    EXPECT_EQ(lua.document(), nullptr);
    lua.bindDocument(document, tasks);
    EXPECT_EQ(lua.document(), &document);
    EXPECT_EQ(lua.tasks(), &tasks);

    const test::TempDir folder;
    const std::filesystem::path script = folder.path() / "broken.lua";
    std::ofstream(script) << "error('stop')\n";
    // The error leaves the script midway, so closing the batch cannot depend on the script
    // reaching its end.
    EXPECT_FALSE(lua.runFile(script.string()));
    // The batch closed with the run: the stack takes undo requests again.
    EXPECT_FALSE(document.commandStack().isBatchOpen());
}

} // namespace
} // namespace quorin::dawn
