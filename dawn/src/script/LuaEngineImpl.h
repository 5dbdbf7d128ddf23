#pragma once

#include "script/LuaEngine.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct lua_State;

namespace sol {
class state;
}

namespace quorin::dawn {

// The LuaEngine over Lua 5.4 with every standard library open (file and system access included:
// scripts are code the user runs on purpose). Its base globals are `print`, `error` (the error
// printer, which raises nothing), `info`, `verbose`, `generate_name` and `Math.sigmoid`, then the
// date, time and sun types and the vector and matrix types. Every chunk runs in a protected call
// with a traceback, so a script's failure is reported, never fatal. Once bound to the document it
// also carries the entity types, and a script file runs as one undo step. GUI thread only.
class LuaEngineImpl final : public LuaEngine {
public:
    LuaEngineImpl();
    ~LuaEngineImpl() override;
    LuaEngineImpl(const LuaEngineImpl&) = delete;
    LuaEngineImpl& operator=(const LuaEngineImpl&) = delete;

    void setOutputListener(OutputListener* listener) override;
    [[nodiscard]] OutputListener* outputListener() const override;
    bool runString(const std::string& code) override;
    bool runFile(const std::string& path) override;
    std::string historyPrevious() override;
    std::string historyNext() override;

    // Registers the entity types ObjectInstance, ProjectSettings, Heliodon and Environment;
    // `document` and `tasks` (where script tasks will go) are kept. A second call only replaces
    // the two.
    void bindDocument(Document& document, foundation::TaskList& tasks) override;

    // The bound document and task list; null before bindDocument.
    [[nodiscard]] Document* document() const { return m_document; }
    [[nodiscard]] foundation::TaskList* tasks() const { return m_tasks; }
    // The last message handed to the error printer by a failed run; empty when none was.
    [[nodiscard]] const std::string& lastError() const { return m_lastError; }
    // The raw state, for the bindings and for tests.
    [[nodiscard]] lua_State* luaState() const;

private:
    bool report(bool ok, const std::string& error);

    std::unique_ptr<sol::state> m_state;
    std::vector<std::string> m_history;
    std::int32_t m_historyIndex = -1;
    Document* m_document = nullptr;
    foundation::TaskList* m_tasks = nullptr;
    std::string m_lastError;
};

} // namespace quorin::dawn
