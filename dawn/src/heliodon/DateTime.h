#pragma once

#include "heliodon/Date.h"
#include "heliodon/Time.h"

#include <cstdint>

namespace quorin::dawn {

// A moment at a place's local standard time: the date, the time of day and the time zone in
// hours east of Greenwich (west negative). Without arguments: 6 May 1987, 11:30:00, UTC+1.
struct DateTime {
    Date date;
    Time time;
    double timezone = 1.0;

    // Equal when the six integers are equal and the time zones exactly equal.
    [[nodiscard]] bool operator==(const DateTime& other) const noexcept = default;

    // The date moved by Date::addDays; time and time zone kept.
    [[nodiscard]] DateTime addDays(std::uint64_t count) const noexcept;

    // The moment count seconds later (low 32 bits, signed, as Time::addSeconds): seconds carry
    // into minutes, minutes into hours and whole days of hours into the date. A moment with a
    // time of day from 00:00:00 to 23:59:59 stays so, also when the count goes back in time.
    [[nodiscard]] DateTime addSeconds(std::uint64_t count) const noexcept;
};

} // namespace quorin::dawn
