/*
 * Words a bake failure for the log and computes the smallest grid spacing that keeps the position
 * count within a limit.
 */
#include "render/BakeFailure.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace quorin::dawn {

std::string describe(const BakeFailure& failure) {
    switch (failure.reason) {
    case BakeFailure::Reason::NoSettings:
        return "The global illumination was not baked: the project has no baking settings";
    case BakeFailure::Reason::SceneTooWide:
        return fmt::format("The global illumination was not baked: the scene is {:.0f} m wide, too wide for "
                           "the filtering positions spacing; a spacing of {:.2f} m or more bakes it",
                           failure.sceneWidth, failure.leastSpacing);
    case BakeFailure::Reason::KitRefused:
        // Shares the closing return, which also covers a value outside the enum.
        break;
    }
    return "The global illumination was not baked: the rendering kit refused the bake";
}

double leastGridSpacing(double width, double depth, double maximumCount) {
    width = std::max(width, 0.0);
    depth = std::max(depth, 0.0);
    // (width / s + 1) (depth / s + 1) <= maximumCount, solved for t = 1 / s; the grid's floors
    // only make it smaller.
    const double area = width * depth;
    const double sides = width + depth;
    double t = 0.0;
    if (area > 0.0) {
        // Positive root of area t² + sides t + 1 = maximumCount. For 10 x 10 and 121: (-20 + 220)
        // / 200 = 1, so 1 m, giving 11 x 11 positions.
        t = (-sides + std::sqrt(sides * sides + 4.0 * area * (maximumCount - 1.0))) / (2.0 * area);
    } else if (sides > 0.0) {
        t = (maximumCount - 1.0) / sides;
    }
    // Also catches NaN; a zero extent or a count of 1 ends here.
    if (!(t > 0.0)) {
        return 0.0;
    }
    return std::ceil(100.0 / t) / 100.0;
}

} // namespace quorin::dawn
