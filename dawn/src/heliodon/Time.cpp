/*
 * Does the arithmetic of clock times through plain second counts: a time is flattened to seconds,
 * mixed there, and carried back into hours, minutes and seconds by addSeconds.
 */
#include "heliodon/Time.h"

#include "heliodon/CalendarArithmetic.h"

#include <algorithm>
#include <cmath>

namespace quorin::dawn {
namespace {

using calendar::wrappingAdd;

} // namespace

bool Time::isTimeOfDay() const noexcept {
    return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

Time Time::addSeconds(std::uint64_t count) const noexcept {
    Time result = *this;
    const std::int32_t seconds =
        wrappingAdd(second, static_cast<std::int32_t>(static_cast<std::uint32_t>(count)));
    // Division and remainder both truncate toward zero, so no second is lost: 11:30:50 plus 20
    // gives 70, which leaves 10 and carries one minute, for 11:31:10.
    result.second = seconds % 60;
    const std::int32_t minutes = wrappingAdd(minute, seconds / 60);
    result.minute = minutes % 60;
    result.hour = wrappingAdd(hour, minutes / 60);
    return result;
}

std::uint64_t Time::toSeconds() const noexcept {
    const std::int64_t seconds = (static_cast<std::int64_t>(hour) * 60 + minute) * 60 + second;
    return static_cast<std::uint64_t>(seconds);
}

Time Time::lerp(const Time& a, const Time& b, double t) noexcept {
    t = std::clamp(t, 0.0, 1.0);
    // Times may be negative, so the ends are compared and mixed as signed counts.
    const auto secondsA = static_cast<std::int64_t>(a.toSeconds());
    const auto secondsB = static_cast<std::int64_t>(b.toSeconds());
    const double sa = static_cast<double>(secondsA);
    const double sb = static_cast<double>(secondsB);
    const double value = (1.0 - t) * sa + t * sb;

    // Advance from the earlier end so that truncation always rounds toward it.
    const bool bIsEarlier = secondsA > secondsB;
    const Time& base = bIsEarlier ? b : a;
    // From 10:00:00 to 09:00:00 at t 0.25 the value is 35100; the earlier end is 32400, so 2700
    // seconds are added, giving 09:45:00. The maximum keeps negative values out of the unsigned
    // cast and turns a NaN into no advance.
    const double advance = std::max(0.0, std::trunc(value - (bIsEarlier ? sb : sa)));
    return base.addSeconds(static_cast<std::uint64_t>(advance));
}

} // namespace quorin::dawn
