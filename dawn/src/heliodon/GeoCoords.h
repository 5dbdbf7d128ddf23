#pragma once

#include <glm/vec3.hpp>

#include <cmath>

namespace quorin::dawn {

// A place on the earth in degrees: latitude north (south negative), longitude east (west
// negative). Without arguments: the project settings' default place.
struct GeoCoords {
    double latitude = 48.85837;
    double longitude = 2.294481;

    // Two places closer than a thousandth of a degree on both axes are the same place, so that an
    // edit that only rounds the coordinates changes nothing.
    static constexpr double kTolerance = 0.001;

    [[nodiscard]] bool operator==(const GeoCoords& other) const noexcept {
        return std::abs(latitude - other.latitude) < kTolerance &&
               std::abs(longitude - other.longitude) < kTolerance;
    }

    // The place's point on the unit sphere: sunDirection with the latitude as the elevation and
    // the longitude as the azimuth.
    [[nodiscard]] glm::vec3 toVec3() const noexcept;
};

} // namespace quorin::dawn
