#pragma once

#include "RED/Color.h"
#include "RED/Object.h"
#include "RED/Vector.h"

#include <vector>

namespace ART {

// A camera stored in an atlas file.
struct AtlasCamera {
    RED::Vector3 position;
    RED::Vector3 target;
};

// The ground of the earth: a flat ground of one colour.
//
// Atlas files are text: a first line "REDart atlas 1", then lines "ground r g b" (linear
// colour, 0 to 1) and "camera px py pz tx ty tz" (position and target, planet space); lines
// starting with '#' are comments.
class IAtlas : public virtual RED::Object {
public:
    [[nodiscard]] virtual RED::Color GetGroundColor() const = 0;
    [[nodiscard]] virtual const std::vector<AtlasCamera>& GetCameras() const = 0;
};

} // namespace ART
