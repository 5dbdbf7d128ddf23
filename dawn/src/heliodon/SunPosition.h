#pragma once

#include <cmath>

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
};

} // namespace quorin::dawn
