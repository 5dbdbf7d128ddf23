#pragma once

#include "RED/LayerSet.h"
#include "RED/ShapePath.h"

#include <vector>

namespace RED::detail {

class ViewpointImpl;
class ViewpointRenderListImpl;

// The shapes of the list's viewpoints under pixel (x, y) (origin top-left), nearest first:
// triangles hit by the pixel's ray and line segments passing within 3 pixels of its centre.
[[nodiscard]] std::vector<ShapePath> pickRenderList(const ViewpointRenderListImpl& list, int x, int y,
                                                    const LayerSet* layers);
// The same for one viewpoint drawn into a picture of width x height pixels.
[[nodiscard]] std::vector<ShapePath> pickViewpoint(const ViewpointImpl& viewpoint, int width, int height,
                                                   int x, int y, const LayerSet* layers);

} // namespace RED::detail
