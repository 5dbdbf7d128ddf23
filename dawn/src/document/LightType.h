#pragma once

#include <cstdint>

namespace quorin::dawn {

// The kind of light a light definition gives. It is not stored: a cone angle above 350 degrees
// makes a point light, any other angle a spot light.
enum class LightType : std::uint32_t {
    Point = 1,
    Spot = 2,
};

} // namespace quorin::dawn
