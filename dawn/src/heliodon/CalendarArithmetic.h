#pragma once

// Integer arithmetic the date and time fields share: a sum that wraps instead of overflowing and
// a quotient that rounds down for negative values, so that carries between fields stay defined.

#include <cstdint>

namespace quorin::dawn::calendar {

// The sum as a signed 32-bit value that wraps on overflow instead of being undefined.
[[nodiscard]] inline std::int32_t wrappingAdd(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// a / b rounded towards negative infinity (b != 0).
[[nodiscard]] inline std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t quotient = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? quotient - 1 : quotient;
}

} // namespace quorin::dawn::calendar
