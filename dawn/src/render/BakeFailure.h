#pragma once

#include <string>

namespace quorin::dawn {

// Why a global-illumination bake could not run, with what the user needs to make it run.
struct BakeFailure {
    enum class Reason {
        // The document holds no baking settings.
        NoSettings,
        // The grid of filtering positions over the scene at the settings' spacing would hold more
        // positions than the kit takes.
        SceneTooWide,
        // The rendering kit refused the bake; its reason is in the program's log.
        KitRefused,
    };
    Reason reason = Reason::KitRefused;
    // For SceneTooWide: the widest side of the scene and the least spacing that bakes it, in
    // metres.
    double sceneWidth = 0.0;
    double leastSpacing = 0.0;
};

// The failure in words, for the program's log.
[[nodiscard]] std::string describe(const BakeFailure& failure);

// The least spacing, rounded up to a centimetre, at which a grid over a width x depth extent
// (one position every spacing, both ends included) holds at most `maximumCount` positions.
[[nodiscard]] double leastGridSpacing(double width, double depth, double maximumCount);

} // namespace quorin::dawn
