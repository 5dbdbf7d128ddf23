#pragma once

// Picks of the overlays answered from the program's own record of them, without the kit. The
// kit answers a pick only between two pictures; a press on a gizmo's handle while a picture is
// drawn on the kit's thread is answered here instead, from the meshes and placements the
// overlays were given when they were last placed, as the kit casts its own.

#include "render/PickResult.h"

#include "RED/Matrix.h"

#include <glm/mat4x4.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace quorin::dawn {

class MeshAsset;

// An overlay as it was placed in a view: the mesh it shows, the gizmo handle each section's
// material names (none past the list), the one section shown (-1: every section) and its
// placement in document space.
struct OverlayShown {
    std::shared_ptr<MeshAsset> mesh;
    std::vector<std::optional<std::uint32_t>> handles;
    std::int32_t part = -1;
    glm::mat4 matrix{1.0f};
};

// The view the overlays are seen through, as the kit is given it: the camera's placement in the
// kit's space (the document's placement in the world times the camera's), and either the half
// angle across the width of a perspective view or the extent of a parallel one with its clip
// range; the picture's size in pixels.
struct OverlayView {
    RED::Matrix viewing;
    bool perspective = true;
    double halfAngle = 0.0;
    double sizeX = 0.0;
    double sizeY = 0.0;
    std::optional<std::pair<double, double>> clip;
    int width = 1;
    int height = 1;
};

// What the kit's pick of the overlays answers at pixel (column, row) (rows as the kit counts
// them): the nearest triangle along the pixel's ray, or the nearest segment passing within three
// pixels of it, of every overlay shown; `origin` places the document in the kit's space. The point
// and the normal are in document space; the handle is the hit section's, when it names one.
// Nothing when no overlay lies under the pixel.
[[nodiscard]] std::optional<PickResult> pickOverlays(const std::vector<OverlayShown>& overlays,
                                                     const RED::Matrix& origin, const OverlayView& view,
                                                     int column, int row);

} // namespace quorin::dawn
