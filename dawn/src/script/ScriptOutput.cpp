#include "script/ScriptOutput.h"

#include <iostream>
#include <string>

namespace quorin::dawn {
namespace {

// Process-wide, like the console it stands for; used on the GUI thread only.
LuaEngine::OutputListener* g_listener = nullptr;

using Channel = void (LuaEngine::OutputListener::*)(const std::string&);

// The listener and the streams are outside code: whatever they throw stops here, since the caller
// may be a C function that Lua called.
void emit(std::string_view prefix, std::string_view text, std::string_view suffix, Channel channel,
          std::ostream& stream) noexcept {
    try {
        std::string line;
        line.reserve(prefix.size() + text.size() + suffix.size());
        line.append(prefix).append(text).append(suffix);
        if (g_listener != nullptr) {
            (g_listener->*channel)(line);
        }
        stream << line << std::endl;
    } catch (...) {
    }
}

} // namespace

void setScriptOutputListener(LuaEngine::OutputListener* listener) noexcept {
    g_listener = listener;
}

LuaEngine::OutputListener* scriptOutputListener() noexcept {
    return g_listener;
}

void emitScriptPrint(std::string_view text) noexcept {
    emit({}, text, {}, &LuaEngine::OutputListener::onPrint, std::cout);
}

void emitScriptError(std::string_view message) noexcept {
    emit("> Error: ", message, "\n", &LuaEngine::OutputListener::onError, std::cerr);
}

void emitScriptInfo(std::string_view message) noexcept {
    emit("> ", message, "\n", &LuaEngine::OutputListener::onInfo, std::cout);
}

} // namespace quorin::dawn
