#pragma once

#include <string_view>

namespace quorin::dawn {

// The name the project-settings entity of a new document receives.
inline constexpr std::string_view kDefaultProjectName = "My Project";

// The generated assets of the procedural factory, used as the paths of their addresses under
// the "procedural" scheme.
inline constexpr std::string_view kProceduralCheckerboard = "checkerboard";
inline constexpr std::string_view kProceduralGround = "ground";
inline constexpr std::string_view kProceduralNoise = "noise";

} // namespace quorin::dawn
