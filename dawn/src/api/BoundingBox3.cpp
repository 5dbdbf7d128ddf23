/*
 * Tests and grows axis-aligned boxes.
 */
#include "api/BoundingBox3.h"

#include <glm/common.hpp>
#include <glm/vec4.hpp>

namespace quorin::dawn {

bool BoundingBox3::isValid() const noexcept {
    return max.x >= min.x && max.y >= min.y && max.z >= min.z;
}

void BoundingBox3::extend(const BoundingBox3& box, const glm::mat4& matrix) noexcept {
    // The corners of an empty box lie at plus and minus 10000000 and would blow this box up.
    if (!box.isValid()) {
        return;
    }
    // Each bit of the number picks one axis: corner 5 (binary 101) takes max x, min y and max z.
    for (int corner = 0; corner < 8; ++corner) {
        const glm::vec4 point{(corner & 1) != 0 ? box.max.x : box.min.x,
                              (corner & 2) != 0 ? box.max.y : box.min.y,
                              (corner & 4) != 0 ? box.max.z : box.min.z, 1.0f};
        const glm::vec3 moved{matrix * point};
        min = glm::min(min, moved);
        max = glm::max(max, moved);
    }
}

} // namespace quorin::dawn
