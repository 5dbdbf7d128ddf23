#include "script/ScriptOutput.h"

#include <iostream>
#include <string>

namespace quorin::dawn {
namespace {

// Process-wide, like the console it stands for; used on the GUI thread only.
LuaEngine::OutputListener* g_listener = nullptr;

} // namespace

void setScriptOutputListener(LuaEngine::OutputListener* listener) noexcept {
    g_listener = listener;
}

LuaEngine::OutputListener* scriptOutputListener() noexcept {
    return g_listener;
}

// The listener and the streams are outside code: whatever they throw stops here, since the caller
// may be a C function that Lua called.
void emitScriptPrint(std::string_view text) noexcept {
    try {
        const std::string line(text);
        if (g_listener != nullptr) {
            g_listener->onPrint(line);
        }
        std::cout << line << std::endl;
    } catch (...) {
    }
}

void emitScriptError(std::string_view message) noexcept {
    try {
        const std::string line = "> Error: " + std::string(message) + "\n";
        if (g_listener != nullptr) {
            g_listener->onError(line);
        }
        std::cerr << line << std::endl;
    } catch (...) {
    }
}

void emitScriptInfo(std::string_view message) noexcept {
    try {
        const std::string line = "> " + std::string(message) + "\n";
        if (g_listener != nullptr) {
            g_listener->onInfo(line);
        }
        std::cout << line << std::endl;
    } catch (...) {
    }
}

} // namespace quorin::dawn
