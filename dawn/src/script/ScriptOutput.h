#pragma once

#include "script/LuaEngine.h"

#include <string_view>

namespace quorin::dawn {

// The output path of every Lua state of the process: one listener, null at start, shared by all
// engines; standard output and standard error besides. None of these functions throws, so they
// can be called from the C functions that Lua calls.

void setScriptOutputListener(LuaEngine::OutputListener* listener) noexcept;
[[nodiscard]] LuaEngine::OutputListener* scriptOutputListener() noexcept;

// `text` (which ends with its own line feed) to the listener's onPrint and to standard output.
void emitScriptPrint(std::string_view text) noexcept;
// The error printer: "> Error: ", the message and a line feed to onError and standard error.
void emitScriptError(std::string_view message) noexcept;
// "> ", the message and a line feed to onInfo and standard output.
void emitScriptInfo(std::string_view message) noexcept;

} // namespace quorin::dawn
