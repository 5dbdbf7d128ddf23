#pragma once

#include "CSln9/SlnTypes.h"

namespace QrSln {

// A new random identifier (RFC 4122 version 4) from the system's generator; throws
// std::runtime_error "Can't create UUID" when the generator gives nothing.
CSlnUUID newGuid();

} // namespace QrSln
