/*
 * Runs intersectRayPlane over a table of rays and checks that it gives the point where the ray
 * meets the plane, or nothing when there is none ahead.
 */
#include "api/RayPlane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace quorin::dawn {
namespace {

struct RayCase {
    const char* name;
    glm::vec3 origin;
    glm::vec3 direction;
    glm::vec3 normal;
    glm::vec3 point;
    // Empty when the ray must miss.
    std::optional<glm::vec3> expected;
};

TEST(IntersectRayPlane, MeetsThePlaneOnlyAheadOfTheOrigin) {
    const glm::vec3 up{0.0f, 0.0f, 1.0f};
    const glm::vec3 origin{0.0f, 0.0f, 5.0f};
    // The slanted ray drops 5 at 10 per unit, so it hits at half its direction: (1, 2, 0). The
    // plane point (7, -3, 0) only fixes the height. An origin on the plane counts as a miss.
    const RayCase cases[] = {
        {"straight down", origin, {0, 0, -1}, up, {0, 0, 0}, glm::vec3{0, 0, 0}},
        {"slanted, unnormalised", origin, {2, 4, -10}, up, {7, -3, 0}, glm::vec3{1, 2, 0}},
        {"plane lifted", origin, {0, 0, -3}, up, {0, 0, 2}, glm::vec3{0, 0, 2}},
        {"pointing away", origin, {0, 0, 1}, up, {0, 0, 0}, std::nullopt},
        {"parallel", origin, {1, 0, 0}, up, {0, 0, 0}, std::nullopt},
        {"starting on the plane", {1, 1, 0}, {0, 0, -1}, up, {0, 0, 0}, std::nullopt},
        {"not a number", origin, {0, 0, NAN}, up, {0, 0, 0}, std::nullopt},
    };
    for (const RayCase& ray : cases) {
        const std::optional<glm::vec3> hit =
            intersectRayPlane(ray.origin, ray.direction, ray.normal, ray.point);
        // ASSERT ends the test on a mismatch, so the expected point is never read below while
        // empty.
        ASSERT_EQ(hit.has_value(), ray.expected.has_value()) << ray.name;
        if (hit) {
            EXPECT_NEAR(hit->x, ray.expected->x, 1e-5f) << ray.name;
            EXPECT_NEAR(hit->y, ray.expected->y, 1e-5f) << ray.name;
            EXPECT_NEAR(hit->z, ray.expected->z, 1e-5f) << ray.name;
        }
    }
}

} // namespace
} // namespace quorin::dawn
