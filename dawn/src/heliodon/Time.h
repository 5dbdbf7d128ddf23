#pragma once

#include <cstdint>

namespace quorin::dawn {

// A time of day. It is not bounded to one day: hour may exceed 23, and any field may be
// negative. Without arguments: 11:30:00, the heliodon's default time.
struct Time {
    std::int32_t hour = 11;
    std::int32_t minute = 30;
    std::int32_t second = 0;

    [[nodiscard]] bool operator==(const Time& other) const noexcept = default;
};

} // namespace quorin::dawn
