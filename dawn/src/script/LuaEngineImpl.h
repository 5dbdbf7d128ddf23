#pragma once

#include "script/LuaEngine.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct lua_State;

namespace sol {
class state;
}

namespace quorin::dawn {

// The LuaEngine over Lua 5.4. Its base globals are `print`, `error` (the error printer, which
// raises nothing), `info`, `verbose`, `generate_name` and `Math.sigmoid`, then the date, time and
// sun types and the vector and matrix types. Every chunk runs in a protected call with a
// traceback, so a script's failure is reported, never fatal. Once bound to the document it also
// carries the document API, and a script file runs as one undo step. GUI thread only.
//
// An engine for scripts the user runs on purpose has every standard library open, file and
// system access included. Its runs go in slices: between two, the run watch lets the program
// answer and may stop the run (Cancel, Quit); and its state holds at most kUserMemoryBytes, so
// that a runaway allocation ends the run with an error naming the bound. An engine for outside code (the entity scripts that travel inside
// project files and store packages) is confined: no `io`, no `os` beyond time and date, no
// `package`, `require`, `loadfile`, `dofile` or `debug`, `load` of text chunks only,
// `collectgarbage` only for "count"; and every chunk it runs has an instruction budget and the
// state a memory cap, so that a runaway loop or allocation ends that run with an error.
//
// Nothing a confined script does escapes the budget:
// - the pattern functions of `string` (find, match, gmatch, gsub) are the engine's own, which
//   charge their matching steps to the budget (ConfinedPatterns.h), since Lua's run a whole
//   backtracking match inside one C call; `table.sort` without a comparison function charges its
//   n log2 n comparisons, which run in C too, and `load` every byte of the text it compiles;
// - `setmetatable` refuses a metatable with a `__gc` field. Lua runs finalizers with the hook
//   off, during any allocation and when the state is closed, so a finalizer of the script's
//   would run unbounded, even in the destructor. Without `debug`, setmetatable is the only way
//   for a script to mark a value for finalization; the metatables of the program's own types are
//   hidden behind a public face (`__metatable`), so their C++ finalizers cannot be replaced. A
//   watchdog would have to interrupt a finalizer, which Lua offers no safe way to do;
// - a run may also have a time limit, read on the program's steady clock.
class LuaEngineImpl final : public LuaEngine {
public:
    // The limits of a confined engine.
    struct Confinement {
        // Lua instructions one run (one chunk, with everything it calls) may execute.
        std::uint64_t instructionsPerRun = 10'000'000;
        // Bytes the state may hold.
        std::size_t memoryBytes = std::size_t{64} << 20U;
        // Nanoseconds of the steady clock one run may take; 0 for no limit.
        std::int64_t nanosecondsPerRun = 0;
        // A count of bytes that a group of engines shares (not owned; it must outlive the engine;
        // null for none): the engine adds what its state holds, so that the group's owner can
        // bound them all together.
        std::size_t* groupBytes = nullptr;
    };

    // The memory the state of an engine with every library may hold.
    static constexpr std::size_t kUserMemoryBytes = std::size_t{1} << 30U;

    // An engine with every library.
    LuaEngineImpl();
    // A confined engine for outside code.
    explicit LuaEngineImpl(const Confinement& confinement);
    ~LuaEngineImpl() override;
    LuaEngineImpl(const LuaEngineImpl&) = delete;
    LuaEngineImpl& operator=(const LuaEngineImpl&) = delete;

    void setOutputListener(OutputListener* listener) override;
    [[nodiscard]] OutputListener* outputListener() const override;
    bool runString(const std::string& code) override;
    bool runFile(const std::string& path) override;
    std::string historyPrevious() override;
    std::string historyNext() override;

    // Registers the entity types ObjectInstance, ProjectSettings, Heliodon and Environment, then
    // the global `Document` over `document` and the global function `task`, whose step tasks go
    // on `tasks`. A second call rebinds `Document` and `task` to the new pair.
    void bindDocument(Document& document, foundation::TaskList& tasks) override;
    void setRunWatch(RunWatch* watch) override;

    // The bound document and task list; null before bindDocument.
    [[nodiscard]] Document* document() const { return m_document; }
    [[nodiscard]] foundation::TaskList* tasks() const { return m_tasks; }
    // The last message handed to the error printer by a failed run; empty when none was.
    [[nodiscard]] const std::string& lastError() const { return m_lastError; }
    // The raw state, for the bindings and for tests.
    [[nodiscard]] lua_State* luaState() const;

    // Runs `code` as runString does, without adding it to the history (for chunks the program
    // itself makes on every tick).
    bool runChunk(const std::string& code);
    // Reads the global `name` as a script reads it (an `__index` of `_G` runs), in a protected
    // call with the limits of a run: its value when it is a boolean, empty for any other value
    // and for an error, which is reported as a run's error is.
    std::optional<bool> readBoolean(const std::string& name);

    // Makes every run of a confined engine end by `deadline` on the steady clock, for an owner
    // that runs several chunks as one step and limits the step's time (nanosecondsPerRun names
    // the limit in the message); 0 goes back to a limit per run.
    void setDeadline(std::int64_t deadline);

    // Whether the engine is confined, and the bytes its state holds now (0 for an engine with
    // every library, which does not count them).
    [[nodiscard]] bool isConfined() const;
    [[nodiscard]] std::size_t memoryInUse() const;

    struct Limits;

private:
    bool report(bool ok, const std::string& error);

    // Declared before the state, which its allocator serves until the state is closed.
    std::unique_ptr<Limits> m_limits;
    std::unique_ptr<sol::state> m_state;
    std::vector<std::string> m_history;
    std::int32_t m_historyIndex = -1;
    Document* m_document = nullptr;
    foundation::TaskList* m_tasks = nullptr;
    std::string m_lastError;
};

// One run of Lua code on the state of an engine (a chunk, a file, a step of `task`, the program's
// reads of globals): for its time the state's limits hold, from a fresh budget, and its run watch
// is handed the turn between slices. A state runs one run at a time: a run begun while another
// runs on the same state is refused, since the code would run inside the first run's hook, where
// Lua calls no hook at all.
class LuaRun {
public:
    explicit LuaRun(lua_State* L);
    ~LuaRun();
    LuaRun(const LuaRun&) = delete;
    LuaRun& operator=(const LuaRun&) = delete;

    // Whether the run was refused because another one runs on the state; nothing must run then.
    [[nodiscard]] bool refused() const { return m_limits == nullptr; }
    // The message of a failed run: `error`, or the bound that stopped the run when one did (Lua's
    // own "not enough memory" says nothing of it).
    [[nodiscard]] std::string errorText(const std::string& error) const;

    // The message of a refused run.
    static constexpr const char* kBusyMessage = "another script is running; try again once it has ended";

private:
    LuaEngineImpl::Limits* m_limits;
};

} // namespace quorin::dawn
