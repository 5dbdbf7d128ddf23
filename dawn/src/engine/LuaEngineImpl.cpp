#include "engine/LuaEngineImpl.h"

#include "document/Document.h"

#include "foundation/command/CommandBatch.h"
#include "foundation/command/CommandStack.h"

#include <lua.hpp>

#include <cstdio>
#include <iostream>
#include <new>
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

// The error value as text: strings and numbers as Lua writes them, anything else empty.
std::string errorText(lua_State* state) {
    const int type = lua_type(state, -1);
    if (type != LUA_TSTRING && type != LUA_TNUMBER) {
        return {};
    }
    std::size_t length = 0;
    const char* text = lua_tolstring(state, -1, &length);
    return {text, length};
}

// Lua marks a chunk that ends too early with "<eof>"; the message reads better without it.
std::string withoutEof(std::string message) {
    constexpr std::string_view eof = "<eof>";
    for (std::size_t at = message.find(eof); at != std::string::npos; at = message.find(eof, at)) {
        message.erase(at, eof.size());
    }
    return message;
}

// Called by Lua for an error raised outside any protected call: the message goes to the error
// output instead of ending the program.
int atPanic(lua_State* state) {
    std::string message = errorText(state);
    if (message.empty()) {
        message = "An unexpected error occured and panic has been invoked";
    }
    lua_settop(state, 0);
    std::cerr << "> Error: " << message << '\n' << std::endl;
    return 0;
}

} // namespace

LuaEngineImpl::LuaEngineImpl() : m_state(luaL_newstate()) {
    if (m_state == nullptr) {
        throw std::bad_alloc();
    }
    lua_atpanic(m_state, &atPanic);
    luaL_openlibs(m_state);
}

LuaEngineImpl::~LuaEngineImpl() {
    lua_close(m_state);
}

void LuaEngineImpl::bindDocument(Document& document, foundation::TaskList& tasks) {
    m_document = &document;
    m_tasks = &tasks;
}

bool LuaEngineImpl::runString(const std::string& code) {
    const std::string name = chunkName(code);
    return run(luaL_loadbufferx(m_state, code.data(), code.size(), name.c_str(), "bt"));
}

bool LuaEngineImpl::runFile(const std::string& path) {
    std::optional<foundation::CommandBatch> batch;
    if (m_document != nullptr) {
        batch.emplace(m_document->commandStack(), true);
    }
    return run(luaL_loadfilex(m_state, path.c_str(), "bt"));
}

bool LuaEngineImpl::run(int loadStatus) {
    const int top = lua_gettop(m_state) - 1; // the loaded chunk or the load error is on top
    int status = loadStatus;
    if (status == LUA_OK) {
        status = lua_pcall(m_state, 0, LUA_MULTRET, 0);
    }
    if (status != LUA_OK) {
        reportError(withoutEof(errorText(m_state)));
    }
    lua_settop(m_state, top);
    return status == LUA_OK;
}

void LuaEngineImpl::reportError(std::string message) {
    m_lastError = std::move(message);
    std::cerr << "> Error: " << m_lastError << '\n' << std::endl;
}

} // namespace quorin::dawn
