/*
 * Places a location on the unit sphere using the sun's direction conversion.
 */
#include "heliodon/GeoCoords.h"

#include "heliodon/SunPosition.h"

namespace quorin::dawn {

glm::vec3 GeoCoords::toVec3() const noexcept {
    return sunDirection(latitude, longitude);
}

} // namespace quorin::dawn
