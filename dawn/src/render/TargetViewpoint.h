#pragma once

// The viewpoints of the auxiliary and Ray targets: made by the kit factory, without shadow-map
// depth, and placed with the document's axes turned into the kit's.

#include "render/zavovi/REDsdk.h"

#include <glm/mat4x4.hpp>

namespace RED {
class IViewpoint;
}

namespace quorin::dawn {

// A new viewpoint without shadow-map depth; null (logged) when the kit makes none.
[[nodiscard]] zavovi::KitPtr<RED::IViewpoint> createTargetViewpoint();

// The kit's viewing matrix for a document world matrix: a quarter turn about x, which takes the
// document's (x, y, z) to the kit's (x, -z, y), after the world matrix.
[[nodiscard]] glm::mat4 kitViewingMatrix(const glm::mat4& world);

} // namespace quorin::dawn
