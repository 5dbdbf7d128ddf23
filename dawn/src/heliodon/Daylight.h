#pragma once

#include "heliodon/Date.h"
#include "heliodon/GeoCoords.h"
#include "heliodon/Time.h"

#include <optional>

namespace quorin::dawn {

// The sunrise and sunset of one day at one place, in local standard time of the time zone that
// was given, from the same solar routine as SunPosition (computed in SunPosition.cpp).
struct Daylight {
    Time sunrise;
    Time sunset;

    [[nodiscard]] bool operator==(const Daylight& other) const noexcept = default;

    // Sunrise and sunset without refraction, taken as they come: a sunrise before local midnight
    // has negative fields and a sunset after it an hour above 23. On a day the sun never sets,
    // sunrise is -49:-59:00 and sunset 49:59:00; on a day it never rises, the other way round.
    // Empty, after logging the failed check, when an input is out of range (as SunPosition).
    [[nodiscard]] static std::optional<Daylight> compute(const GeoCoords& coords, const Date& date,
                                                         double timezone);
};

} // namespace quorin::dawn
