#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorin::dawn {

// The JSON texts of the online services come from outside: store and identity-server replies,
// downloaded packages, packages a user opens. The library builds and frees a value without
// recursion, but copying, comparing and dumping one recurse once per level, so a text of a few
// kilobytes nested thousands of levels deep would overflow the stack. Every such text is parsed
// here, and one nested deeper than this is refused before any value is built from it: the
// deepest record the store sends nests six levels.
inline constexpr int kMaxJsonDepth = 64;

// Thrown for a text nested deeper than kMaxJsonDepth.
class JsonTooDeep : public std::runtime_error {
public:
    JsonTooDeep();
};

// The JSON value of a chunk's bytes or of a reply's text (no comments). Throws nlohmann::json's
// parse_error for text that is not JSON and JsonTooDeep for text nested too deeply.
[[nodiscard]] nlohmann::json parseJsonBytes(const std::vector<std::uint8_t>& bytes);
[[nodiscard]] nlohmann::json parseJsonText(const std::string& text);
// Compact text, non-ASCII characters left as they are.
[[nodiscard]] std::vector<std::uint8_t> compactJsonBytes(const nlohmann::json& value);

} // namespace quorin::dawn
