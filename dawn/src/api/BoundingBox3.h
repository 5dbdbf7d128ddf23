#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace quorin::dawn {

// An axis-aligned box, the bounds of meshes, definitions and instances. The default box is empty
// (its minimum lies above its maximum), so that extending it by a first box gives that box.
struct BoundingBox3 {
    glm::vec3 min{10000000.0f};
    glm::vec3 max{-10000000.0f};

    // True when max is at least min on every axis.
    [[nodiscard]] bool isValid() const noexcept;

    // Grows this box to enclose the eight corners of `box` carried through `matrix`. An invalid
    // `box` changes nothing.
    void extend(const BoundingBox3& box, const glm::mat4& matrix) noexcept;

    [[nodiscard]] bool operator==(const BoundingBox3& other) const noexcept = default;
};

} // namespace quorin::dawn
