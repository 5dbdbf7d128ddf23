#pragma once

#include "engine/LuaEngine.h"

#include <string>

struct lua_State;

namespace quorin::dawn {

// The engine-wide Lua 5.4 state with every standard library open and the program's error
// printer. It runs chunks and script files; once bound to the document a script file runs as one
// undo step. The script types of the document are registered by the script engine's bindings,
// which this state does not carry yet: binding only ties the state to the document and to the
// task list its tasks will go on. GUI thread only.
class LuaEngineImpl final : public LuaEngine {
public:
    LuaEngineImpl();
    ~LuaEngineImpl() override;
    LuaEngineImpl(const LuaEngineImpl&) = delete;
    LuaEngineImpl& operator=(const LuaEngineImpl&) = delete;

    void bindDocument(Document& document, foundation::TaskList& tasks) override;

    // Runs `code` as a chunk; false, with the reason on the error output, when it does not load
    // or raises an error. The state stays usable either way and keeps its globals.
    bool runString(const std::string& code);
    // Runs the script file at `path` the same way; with a bound document, every undoable edit it
    // makes becomes one undo step.
    bool runFile(const std::string& path);

    // The bound document and task list; null before bindDocument.
    [[nodiscard]] Document* document() const { return m_document; }
    [[nodiscard]] foundation::TaskList* tasks() const { return m_tasks; }
    // The last error text handed to the error printer; empty when none was.
    [[nodiscard]] const std::string& lastError() const { return m_lastError; }

private:
    bool run(int loadStatus);
    void reportError(std::string message);

    lua_State* m_state;
    Document* m_document = nullptr;
    foundation::TaskList* m_tasks = nullptr;
    std::string m_lastError;
};

} // namespace quorin::dawn
