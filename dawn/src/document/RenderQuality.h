#pragma once

#include <cstdint>

namespace quorin::dawn {

// The quality setting of a render, as its data component stores it (2 for a new render). The
// values carry no names and are passed on to the renderer as they are.
using RenderQuality = std::uint32_t;

} // namespace quorin::dawn
