#pragma once

#include "heliodon/Date.h"
#include "heliodon/Time.h"

namespace quorin::dawn {

// A moment at a place's local standard time: the date, the time of day and the time zone in
// hours east of Greenwich (west negative). Without arguments: 6 May 1987, 11:30:00, UTC+1.
struct DateTime {
    Date date;
    Time time;
    double timezone = 1.0;

    // Equal when the six integers are equal and the time zones exactly equal.
    [[nodiscard]] bool operator==(const DateTime& other) const noexcept = default;
};

} // namespace quorin::dawn
