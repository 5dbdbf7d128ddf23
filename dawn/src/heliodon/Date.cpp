/*
 * Counts, shifts and blends calendar days by plain integer arithmetic. The counting operations
 * work on a copy whose month is first folded into 1 to 12, because the month-length table is
 * indexed without a bounds check. Blending turns both dates into day numbers, interpolates those
 * and walks forward from the earlier date, so it relies on counting and advancing agreeing on
 * month and year lengths.
 */
#include "heliodon/Date.h"

#include "heliodon/CalendarArithmetic.h"

#include <algorithm>
#include <cmath>

namespace quorin::dawn {
namespace {

using calendar::floorDiv;
using calendar::wrappingAdd;

constexpr std::int32_t kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Every 400 Gregorian years hold the same number of days, so a day moves by whole cycles
// without changing its month and day.
constexpr std::int32_t kYearsPerCycle = 400;
constexpr std::int32_t kDaysPerCycle = 146097;

Date withMonthInRange(Date date) {
    if (date.month >= 1 && date.month <= 12) {
        return date;
    }
    // Widened before subtracting, so the smallest 32-bit month cannot overflow. Month 0 gives -1,
    // which floors to -1 years and leaves month 12.
    const std::int64_t monthsFromJanuary = static_cast<std::int64_t>(date.month) - 1;
    const std::int64_t years = floorDiv(monthsFromJanuary, 12);
    date.month = static_cast<std::int32_t>(monthsFromJanuary - years * 12 + 1);
    date.year = wrappingAdd(date.year, static_cast<std::int32_t>(years));
    return date;
}

void stepToNextMonth(Date& date) {
    if (++date.month > 12) {
        date.month = 1;
        date.year = wrappingAdd(date.year, 1);
    }
}

void stepToPreviousMonth(Date& date) {
    if (--date.month < 1) {
        date.month = 12;
        date.year = wrappingAdd(date.year, -1);
    }
}

} // namespace

bool Date::isLeapYear(std::int32_t year) noexcept {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// The month test must come before daysInMonth, which would otherwise index outside its table.
bool Date::isCalendarDay() const noexcept {
    return year >= 0 && month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(month, year);
}

std::int32_t Date::daysInMonth(std::int32_t month, std::int32_t year) noexcept {
    if (month == 2 && isLeapYear(year)) {
        return 29;
    }
    return kDaysInMonth[month - 1];
}

Date Date::addDays(std::uint64_t count) const noexcept {
    Date result = withMonthInRange(*this);
    // The narrowing keeps the sign of a backward step: a count of 2^64 - 1 becomes -1.
    result.day = wrappingAdd(result.day, static_cast<std::int32_t>(static_cast<std::uint32_t>(count)));

    // Whole cycles go first so that the month loops below have at most about 400 years left to
    // walk.
    while (result.day > kDaysPerCycle) {
        result.day -= kDaysPerCycle;
        result.year = wrappingAdd(result.year, kYearsPerCycle);
    }
    while (result.day < -kDaysPerCycle) {
        result.day += kDaysPerCycle;
        result.year = wrappingAdd(result.year, -kYearsPerCycle);
    }
    while (result.day > daysInMonth(result.month, result.year)) {
        // Subtract the current month's length before stepping: 32 January becomes 1 February.
        result.day -= daysInMonth(result.month, result.year);
        stepToNextMonth(result);
    }
    // A day at or below zero lies in an earlier month; borrowing keeps the result a real date.
    while (result.day < 1) {
        // Here the step comes first, since the borrowed days are those of the earlier month: day 0
        // of March 2024 becomes 29 February.
        stepToPreviousMonth(result);
        result.day += daysInMonth(result.month, result.year);
    }
    return result;
}

std::uint64_t Date::toDays() const noexcept {
    const Date date = withMonthInRange(*this);
    std::int64_t days = static_cast<std::int64_t>(date.day) - 1;
    for (std::int32_t month = 1; month < date.month; ++month) {
        days += daysInMonth(month, date.year);
    }
    if (date.year > 0) {
        const std::int32_t cycles = date.year / kYearsPerCycle;
        days += static_cast<std::int64_t>(cycles) * kDaysPerCycle;
        // Only years after the last full cycle are walked; for 2023 that is 2000 to 2022, on top
        // of 5 cycles.
        for (std::int32_t year = cycles * kYearsPerCycle; year < date.year; ++year) {
            days += isLeapYear(year) ? 366 : 365;
        }
    }
    return static_cast<std::uint64_t>(days);
}

Date Date::lerp(const Date& a, const Date& b, double t) noexcept {
    t = std::clamp(t, 0.0, 1.0);
    const std::uint64_t daysA = a.toDays();
    const std::uint64_t daysB = b.toDays();
    const double da = static_cast<double>(daysA);
    const double db = static_cast<double>(daysB);
    const double value = (1.0 - t) * da + t * db;

    // Advance from the earlier end so that truncation always rounds toward it.
    const bool bIsEarlier = daysA > daysB;
    const Date& base = bIsEarlier ? b : a;
    // Rounding could put the value just below the base, and converting a negative double to
    // unsigned is undefined, hence the floor at zero.
    const double advance = std::max(0.0, std::trunc(value - (bIsEarlier ? db : da)));
    return base.addDays(static_cast<std::uint64_t>(advance));
}

} // namespace quorin::dawn
