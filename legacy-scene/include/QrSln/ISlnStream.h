#pragma once

// The stream interfaces through which the older scene library reads and writes; the library's
// file streams implement them.
#include "CSln9/ISlnStream.h"

namespace QrSln {
using ISlnReadStream = ::ISlnReadStream;
using ISlnWriteStream = ::ISlnWriteStream;
} // namespace QrSln
