#pragma once

#include "QrSln/CSlnSimpleString.h"
#include "QrSln/SlnExport.h"

#include <map>

namespace QrSln {

// Converts between paths and the "file://" URLs by which the older scene library names files,
// by the one rule of this platform (POSIX paths; described in QuorinTools/FileURL.h and the
// library's README): "/home/me/My Files/a%1.sln" <-> "file:///home/me/My%20Files/a%251.sln".
class SLN_EXPORT CSlnURLTool {
public:
    using Parameters = std::map<CSlnSimpleString, CSlnSimpleString>;

    CSlnURLTool& operator=(const CSlnURLTool&) = default;
    CSlnURLTool& operator=(CSlnURLTool&&) = default;

    // Null throws std::invalid_argument.
    static CSlnSimpleString path2URL(const char* path);
    // The URL followed by "?" and the parameters "key=value" joined by "&", as they are.
    static CSlnSimpleString path2URL(const char* path, const Parameters& parameters);
    // The path of a "file://" URL; its query parameters are added to parameters when given (a
    // key already there keeps its value). Throws std::invalid_argument "CSlnURLTool::URL2Path :
    // URL invalid" for a null URL, one that does not begin with "file://" or one that decodes to
    // a zero byte; std::runtime_error "CSlnURLTool::Hex2Int: Invalid hex value" for a "%" not
    // followed by two hexadecimal digits; std::invalid_argument "URL parameter is invalid" for a
    // parameter without "=" or an empty one.
    static CSlnSimpleString URL2Path(const char* url, Parameters* parameters);
};

} // namespace QrSln
