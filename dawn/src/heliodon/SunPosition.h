#pragma once

#include "heliodon/DateTime.h"
#include "heliodon/GeoCoords.h"

#include <glm/vec3.hpp>

#include <cmath>
#include <optional>

namespace quorin::dawn {

// Where the sun stands, in degrees: the elevation above the horizon and the azimuth counted from
// south through west (0 south, 90 west, 180 north, 270 east). An environment keeps its manual
// sun position as this component. Without arguments: 45 and 45.
struct SunPosition {
    double elevation = 45.0;
    double azimuth = 45.0;

    // Positions closer than this on both angles are the same, so that nudging the sun by less
    // than the editors show records no edit.
    static constexpr double kTolerance = 0.05;

    [[nodiscard]] bool operator==(const SunPosition& other) const noexcept {
        return std::abs(elevation - other.elevation) < kTolerance &&
               std::abs(azimuth - other.azimuth) < kTolerance;
    }

    // The sun seen from a place at a local standard date and time, from the NREL solar position
    // routine (SOLPOS). The elevation is without refraction and never below -9; the azimuth is
    // not reduced and lies from 180 to 540. A year outside 1950 to 2050, where the routine is
    // valid, is computed as the nearer of the two. Empty, after logging the failed check, when
    // an input is out of range: a month, day, hour, minute or second that no clock shows, a time
    // zone beyond 12 hours or a place beyond 90 or 180 degrees.
    [[nodiscard]] static std::optional<SunPosition> compute(const GeoCoords& coords,
                                                            const DateTime& dateTime);

    // The unit vector toward the sun in scene axes (see sunDirection).
    [[nodiscard]] glm::vec3 direction() const noexcept;
};

// The unit vector of an elevation and an azimuth in degrees (azimuth 0 south, 90 west) in scene
// axes: +y up and, for a north angle of 0, south +z, north -z, east +x and west -x.
[[nodiscard]] glm::vec3 sunDirection(double elevation, double azimuth) noexcept;

// The position at fraction t, clamped to [0, 1], between a and b, each angle mixed linearly.
[[nodiscard]] SunPosition mixClamped(const SunPosition& a, const SunPosition& b, double t) noexcept;

} // namespace quorin::dawn
