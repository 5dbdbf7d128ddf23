#pragma once

#include <cstdint>

namespace quorin::dawn {

// A day of the Gregorian calendar, applied to every year from year 0 on (so year 0 is a leap
// year). month runs from 1 (January) to 12 and day from 1. Without arguments: 6 May 1987, the
// heliodon's default day.
//
// The counting operations fold a month outside 1 to 12 into the neighbouring years first (month
// 13 of 2023 is January 2024, month 0 December 2022), since scripts can build such dates.
struct Date {
    std::int32_t day = 6;
    std::int32_t month = 5;
    std::int32_t year = 1987;

    [[nodiscard]] bool operator==(const Date& other) const noexcept = default;

    // Divisible by 4, and either not by 100 or by 400.
    [[nodiscard]] static bool isLeapYear(std::int32_t year) noexcept;

    // True for a day that the calendar has: a year from 0 on, month 1 to 12 and a day the month
    // holds (31 February is none).
    [[nodiscard]] bool isCalendarDay() const noexcept;

    // Days of the month of the year, February with 29 in a leap year; month must be 1 to 12.
    [[nodiscard]] static std::int32_t daysInMonth(std::int32_t month, std::int32_t year) noexcept;

    // The date count days later. Only the low 32 bits of count are used, as a signed number, so
    // a negative count (its 64-bit two's complement) goes back in time.
    [[nodiscard]] Date addDays(std::uint64_t count) const noexcept;

    // Days since 1 January of year 0 (1 January 2000 gives 730485).
    [[nodiscard]] std::uint64_t toDays() const noexcept;

    // The date at fraction t (clamped to [0, 1]) between a and b, truncated to whole days
    // toward the earlier of the two.
    [[nodiscard]] static Date lerp(const Date& a, const Date& b, double t) noexcept;
};

} // namespace quorin::dawn
