#pragma once

// Component-wise comparisons of the vectors the mesh and import tests compute.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <gtest/gtest.h>

namespace quorin::test {

// Float noise of the mesh computations stays below this.
inline constexpr float kVectorTolerance = 1e-5f;

inline void expectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = kVectorTolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

inline void expectNear(const glm::vec2& actual, const glm::vec2& expected, float tolerance = kVectorTolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

} // namespace quorin::test
