#pragma once

// Failure reporting: every failing kit call goes through fail(), which hands the code and a
// message to the error callback of the resource manager.

#include "RED/IResourceManager.h"

#include <string>

namespace RED::detail {

// Reports code (when it is a failure) with what went wrong, and returns it.
RED_RC fail(RED_RC code, const std::string& what);
void setErrorCallback(ERROR_CALLBACK callback, void* userData);
[[nodiscard]] const char* messageOf(RED_RC code);

} // namespace RED::detail
