#pragma once

// Test builds only (RED_TEST_HOOKS): the environment variable `variable`, when it holds a positive
// number, makes every pixel of a piece of work cost that many nanoseconds more, so that a test can
// stand for a machine on which a picture costs seconds without a scene that takes as long to
// build. Read at each call; in the program's own build the call does nothing.

namespace RED::detail {

void spendTestCost(const char* variable, long long pixels);

// The variables the kit reads: the pixels of a real-time list drawn, and the pixels of a pass of
// a ray-traced picture.
inline constexpr const char* testPixelCost = "RED_TEST_PIXEL_NANOSECONDS";
inline constexpr const char* testTracedPixelCost = "RED_TEST_TRACED_PIXEL_NANOSECONDS";

} // namespace RED::detail
