#pragma once

// The kit's ray tracer: renders the ray-traced viewpoint of a render list progressively into a
// linear floating-point picture (RGB radiance and coverage alpha, bottom row first), a few
// samples per pixel per call within a time budget, on every core, by path tracing. The scene is
// taken afresh from the viewpoint's shape graph at each call (Embree two-level acceleration
// structure: one scene per mesh, an instance per placement; a mesh's scene is kept while its
// arrays stay the same), so edits and deletions between calls are safe.
// Each pixel's samples depend only on the pixel, the pass number and a fixed seed: the picture
// after a number of passes is the same however the passes were spread over calls.

#include "RED/Matrix.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace RED::detail {
class ViewpointImpl;
class ViewpointRenderListImpl;
} // namespace RED::detail

namespace RED::detail::ray {

// Where the picture of a list stands after a call.
struct TraceReport {
    int step = 1;       // 1 for the first half of the samples, 4 for the second half
    float progress = 0; // within that step, in [0, 1]
    bool complete = false;
    int leaves = 0;
    long long triangles = 0;
    long long rays = 0; // traced during the call (camera, path and shadow rays)
};

class RayTracer {
public:
    RayTracer();
    ~RayTracer();
    RayTracer(const RayTracer&) = delete;
    RayTracer& operator=(const RayTracer&) = delete;

    // False with the reason when the ray-tracing device cannot start.
    [[nodiscard]] bool ready(std::string& error) const;

    // Advances the picture of the list seen through viewpoint until deadline (at least one tile
    // of work per call while not complete). The picture restarts when the size or the camera
    // changed since the last call. Once `cancel` (when given) is set, the call ends within a row
    // of each tile under way and the picture is dropped: the next call starts it over.
    TraceReport advance(const ViewpointRenderListImpl& list, const ViewpointImpl& viewpoint,
                        std::chrono::steady_clock::time_point deadline,
                        const std::atomic<bool>* cancel = nullptr);

    // The current picture of the list: width x height RGBA floats, bottom row first (the mean of
    // the samples so far); empty before the first call.
    [[nodiscard]] const std::vector<float>& picture(const ViewpointRenderListImpl& list);

    // Ends every picture where it stands (reported complete from now on).
    void finishAll();
    // Drops every picture: the next call starts over.
    void dropAll();
    // Drops the pictures of lists that are gone.
    void keepOnly(const std::vector<std::uint64_t>& listSerials);

    struct Trace;
    struct Device;

private:
    std::unique_ptr<Device> m_device;
    std::unordered_map<std::uint64_t, std::unique_ptr<Trace>> m_traces;
    std::vector<float> m_empty;
};

} // namespace RED::detail::ray
