#pragma once

// The real-time OpenGL 3.3 renderer of the kit windows: draws each render list into the colour
// texture of its bound image (or on screen for the window's own list) through a floating-point
// scene buffer (multisampled on request), shadow maps for the lights that ask for them and a
// post-processing pass (exposure, tone mapping, gamma). Needs the window's context current.

#include "RED/FrameStatistics.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace RED::detail {
class ViewpointRenderListImpl;
} // namespace RED::detail

namespace RED::detail::gl {

// Paces a list drawn in bands of rows: each viewpoint's whole-frame work (its shadow and sky maps)
// is done once, then its surfaces are drawn band after band, scissored, with the same camera, so
// the joined bands are the whole picture; the post-processing follows the last band.
class BandPacer {
public:
    virtual ~BandPacer() = default;
    // The rows of the next band of the list's viewpoint number `viewpoint`, `width` pixels wide,
    // `rowsLeft` rows of which are left.
    [[nodiscard]] virtual int nextRows(int width, int rowsLeft, int viewpoint) = 0;
    // A band of the list's viewpoint number `viewpoint` has been drawn; false stops the list there,
    // its picture left as it was.
    [[nodiscard]] virtual bool bandDrawn(int width, int rows, int viewpoint) = 0;
};

class Renderer {
public:
    // A renderer for the current context, or null with the reason in error.
    static std::unique_ptr<Renderer> create(std::string& error);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Deletes the OpenGL objects (the context must be current) or forgets them (it is gone).
    void release();
    void abandon();

    void beginFrame();
    // Draws the list whole, or in the bands a pacer sets; false when the pacer stopped it.
    bool drawList(ViewpointRenderListImpl& list, VRLStatistics& statistics, FrameStatistics& frame,
                  BandPacer* pacer = nullptr);
    // Shows a picture made on the CPU (linear RGB and coverage, list size, bottom row first) as the
    // list's picture, through the same post-processing as a drawn one.
    void presentPicture(ViewpointRenderListImpl& list, const float* rgba);
    void endFrame();

private:
    struct Impl;
    explicit Renderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

} // namespace RED::detail::gl
