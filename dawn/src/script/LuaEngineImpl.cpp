#include "script/LuaEngineImpl.h"

#include "api/Focus.h"
#include "document/ArchetypeNames.h"
#include "document/Document.h"
#include "script/LuaBinding.h"
#include "script/ScriptOutput.h"

#include "foundation/command/CommandBatch.h"
#include "foundation/command/CommandStack.h"

#include "sol/sol.hpp"

#include <optional>
#include <string_view>

namespace quorin::dawn {
namespace {

// Lua names a chunk after its source; a long text is cut so that messages stay readable.
constexpr std::size_t kChunkNameLength = 508;

std::string chunkName(const std::string& code) {
    if (code.size() <= kChunkNameLength) {
        return "=" + code;
    }
    return "=" + code.substr(0, kChunkNameLength) + "...";
}

// Lua marks a chunk that ends too early with "<eof>"; the message reads better without it.
std::string withoutEof(std::string message) {
    constexpr std::string_view eof = "<eof>";
    for (std::size_t at = message.find(eof); at != std::string::npos; at = message.find(eof, at)) {
        message.erase(at, eof.size());
    }
    return message;
}

// The argument at `index` as text: a string as it is, a number as Lua writes it (converted on a
// copy left on the stack), anything else, a missing argument included, empty.
std::string_view argumentText(lua_State* L, int index) {
    const int kind = lua_type(L, index);
    if (kind != LUA_TSTRING && kind != LUA_TNUMBER) {
        return {};
    }
    if (kind == LUA_TNUMBER) {
        lua_pushvalue(L, index);
        index = lua_gettop(L);
    }
    std::size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    return {text, length};
}

// The same for a value taken by a bound function.
std::string objectText(const sol::object& value) {
    if (value.get_type() != sol::type::string && value.get_type() != sol::type::number) {
        return {};
    }
    lua_State* L = value.lua_state();
    value.push(L); // a copy: lua_tolstring may turn a number into a string in place
    std::size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    std::string result(text, length);
    lua_pop(L, 1);
    return result;
}

// The C functions below own nothing in their own frames: a Lua error raised inside them (by a
// __tostring meta-method, say) skips no destructor, and the output functions catch everything.

// print(...): each argument as tostring gives it, separated by tabs, with a line feed.
int luaPrint(lua_State* L) {
    const int count = lua_gettop(L);
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    for (int i = 1; i <= count; ++i) {
        luaL_tolstring(L, i, nullptr);
        luaL_addvalue(&buffer);
        if (i < count) {
            luaL_addchar(&buffer, '\t');
        }
    }
    luaL_addchar(&buffer, '\n');
    luaL_pushresult(&buffer);
    std::size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    emitScriptPrint({text, length});
    return 0;
}

// error(message): the error printer; the script goes on.
int luaError(lua_State* L) {
    emitScriptError(argumentText(L, 1));
    return 0;
}

// info(message): "> " and the message.
int luaInfo(lua_State* L) {
    emitScriptInfo(argumentText(L, 1));
    return 0;
}

// For an error raised outside every protected call. Lua ends the program when this returns; the
// engine runs every chunk protected, so only a bug reaches it.
int atPanic(lua_State* L) {
    const std::string_view text = argumentText(L, -1);
    if (text.empty()) {
        emitScriptError("An unexpected error occured and panic has been invoked");
    } else {
        emitScriptError(text);
    }
    lua_settop(L, 0);
    return 0;
}

void setBaseGlobals(sol::state& lua) {
    lua.set("print", &luaPrint);
    lua.set("error", &luaError);
    lua.set("info", &luaInfo);
    lua.set("verbose", true);
    lua.set_function("generate_name",
                     [](sol::object prefix) { return makeArchetypeName(objectText(prefix)); });
    sol::table math = lua.create_named_table("Math");
    math.set_function("sigmoid", [](sol::object x) {
        return sigmoid(x.get_type() == sol::type::number ? x.as<double>() : 0.0);
    });
}

} // namespace

LuaEngineImpl::LuaEngineImpl() : m_state(std::make_unique<sol::state>(&atPanic)) {
    m_state->open_libraries();
    setBaseGlobals(*m_state);
    LuaBinding::sunPosition(*m_state);
    LuaBinding::glm(*m_state);
}

LuaEngineImpl::~LuaEngineImpl() = default;

lua_State* LuaEngineImpl::luaState() const {
    return m_state->lua_state();
}

void LuaEngineImpl::setOutputListener(OutputListener* listener) {
    setScriptOutputListener(listener);
}

LuaEngine::OutputListener* LuaEngineImpl::outputListener() const {
    return scriptOutputListener();
}

void LuaEngineImpl::bindDocument(Document& document, foundation::TaskList& tasks) {
    const bool typesRegistered = m_document != nullptr;
    m_document = &document;
    m_tasks = &tasks;
    // The types do not depend on the document (each value carries its own), and registering them
    // again would leave the values already made with a metatable no longer recognised.
    if (typesRegistered) {
        return;
    }
    InstanceLuaBinding::instance(*m_state);
    LuaBinding::projectSettings(*m_state);
    LuaBinding::heliodon(*m_state);
    LuaBinding::environment(*m_state);
}

bool LuaEngineImpl::runString(const std::string& code) {
    m_history.push_back(code);
    m_historyIndex = static_cast<std::int32_t>(m_history.size());
    const sol::protected_function_result result = m_state->safe_script(code, chunkName(code));
    return report(result.valid(), result.error_text());
}

bool LuaEngineImpl::runFile(const std::string& path) {
    // Every undoable edit of the run goes into one batch, closed when the run ends.
    std::optional<foundation::CommandBatch> batch;
    if (m_document != nullptr) {
        batch.emplace(m_document->commandStack(), true);
    }
    m_historyIndex = static_cast<std::int32_t>(m_history.size());
    const sol::protected_function_result result = m_state->safe_script_file(path);
    return report(result.valid(), result.error_text());
}

bool LuaEngineImpl::report(bool ok, const std::string& error) {
    if (!ok) {
        m_lastError = withoutEof(error);
        emitScriptError(m_lastError);
    }
    return ok;
}

std::string LuaEngineImpl::historyPrevious() {
    if (m_history.empty()) {
        return {};
    }
    if (m_historyIndex > 0) {
        --m_historyIndex;
    }
    return m_history[static_cast<std::size_t>(m_historyIndex)];
}

std::string LuaEngineImpl::historyNext() {
    if (m_history.empty()) {
        return {};
    }
    const auto count = static_cast<std::int32_t>(m_history.size());
    if (m_historyIndex < count) {
        ++m_historyIndex;
    }
    return m_historyIndex < count ? m_history[static_cast<std::size_t>(m_historyIndex)] : std::string();
}

} // namespace quorin::dawn
