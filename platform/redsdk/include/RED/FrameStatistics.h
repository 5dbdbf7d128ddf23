#pragma once

#include <vector>

namespace RED {

class Object;

// What one viewpoint of a render list did in a frame.
class ViewpointStatistics {
public:
    // 1: first half of a ray-traced image (direct pass), 4: second half (refinement); 0 for a
    // real-time draw.
    int renderingStep = 0;
    // Progress of that step in [0, 1].
    float renderingProgress = 0.0f;
    Object* viewpoint = nullptr;
    int drawnLeaves = 0;
    long long drawnTriangles = 0;
    // Rays the ray tracer traced for this viewpoint during the frame (0 for a real-time draw).
    long long tracedRays = 0;

    [[nodiscard]] int GetRenderingStep() const { return renderingStep; }
    [[nodiscard]] float GetRenderingProgress() const { return renderingProgress; }
};

class VRLStatistics {
public:
    Object* renderList = nullptr;
    std::vector<ViewpointStatistics> viewpoints;

    [[nodiscard]] int GetViewpointStatisticsCount() const { return int(viewpoints.size()); }
    [[nodiscard]] const ViewpointStatistics& GetViewpointStatistics(int index) const {
        return viewpoints[index];
    }
};

// The statistics of one frame of a window. Times are in milliseconds: the kit's own work
// (walking the shape graph, culling, sorting: no OpenGL), the submission of the OpenGL commands
// (the kit's per-draw work and the driver's), and, when a finish was asked for, the wait for the
// driver to complete the frame.
class FrameStatistics {
public:
    std::vector<VRLStatistics> renderLists;
    double collectMilliseconds = 0.0;
    double submitMilliseconds = 0.0;
    double finishMilliseconds = 0.0;
    int drawCalls = 0;

    [[nodiscard]] int GetVRLStatisticsCount() const { return int(renderLists.size()); }
    [[nodiscard]] const VRLStatistics& GetVRLStatistics(int index) const { return renderLists[index]; }
};

using FRAME_STATISTICS_CALLBACK = void (*)(const FrameStatistics& statistics, void* userData);

} // namespace RED
