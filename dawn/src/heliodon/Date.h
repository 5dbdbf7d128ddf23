#pragma once

#include <cstdint>

namespace quorin::dawn {

// A day of the Gregorian calendar, applied to every year from year 0 on. month runs from 1
// (January) to 12 and day from 1. Without arguments: 6 May 1987, the heliodon's default day.
struct Date {
    std::int32_t day = 6;
    std::int32_t month = 5;
    std::int32_t year = 1987;

    [[nodiscard]] bool operator==(const Date& other) const noexcept = default;
};

} // namespace quorin::dawn
