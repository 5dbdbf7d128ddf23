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

    // True for a time a clock shows: 00:00:00 to 23:59:59.
    [[nodiscard]] bool isTimeOfDay() const noexcept;

    // The time count seconds later. Only the low 32 bits of count are used, as a signed number,
    // so a negative count (its 64-bit two's complement) goes back. Seconds carry into minutes
    // and minutes into hours, each truncated toward zero, so fields of a result below zero stay
    // negative (00:00:00 - 630 s is 00:-10:-30); hours never carry into days.
    [[nodiscard]] Time addSeconds(std::uint64_t count) const noexcept;

    // (hour * 60 + minute) * 60 + second; a negative total comes out as its two's complement.
    [[nodiscard]] std::uint64_t toSeconds() const noexcept;

    // The time at fraction t (clamped to [0, 1]) between a and b, truncated to whole seconds
    // toward the earlier of the two.
    [[nodiscard]] static Time lerp(const Time& a, const Time& b, double t) noexcept;
};

} // namespace quorin::dawn
