#pragma once

#include "RED/FrameStatistics.h"
#include "RED/Object.h"
#include "RED/ShapePath.h"

#include <vector>

namespace RED {

class LayerSet;

// The kit window: the program's drawable and OpenGL context, and the render lists drawn with it.
// List 0 is the window's own (on screen); list 1 is reserved for the real-time world and exists
// only while a world runs on the window; lists the program creates take the numbers after that.
class IWindow : public virtual Object {
public:
    virtual RED_RC CreateVRL(Object*& renderList, int width, int height, FORMAT format, bool offscreen,
                             const State& state) = 0;
    virtual RED_RC DeleteVRL(ObjectRef renderList, const State& state) = 0;
    // The list of that number, or null (RED_NOT_FOUND).
    virtual RED_RC GetVRL(Object*& renderList, int index) = 0;
    virtual RED_RC GetVRLsCount(int& count) const = 0;

    // Draws every render list with the real-time renderer (the program's context is made current
    // for the call).
    virtual RED_RC FrameDrawing(const State& state) = 0;
    // Advances the ray-traced lists by up to timeBudget milliseconds and draws the others; sets
    // complete when every picture is final. Calls the frame-statistics callback.
    virtual RED_RC FrameTracing(bool& complete, FrameStatistics* statistics = nullptr,
                                double timeBudgetMilliseconds = 500.0) = 0;
    // Draws every render list as FrameDrawing does, but on a thread of the kit's own: returns at
    // once, and every other call of the kit, from any other thread, waits until that frame has
    // ended. The window's context is made current on the kit's thread for the frame, so it is
    // first released where the caller holds it. When the frame has ended the driver has drawn
    // every picture: another context sharing objects with the window's may show them.
    virtual RED_RC StartFrameDrawing(const State& state) = 0;
    // Whether the frame StartFrameDrawing started is still being drawn; never waits.
    [[nodiscard]] virtual bool IsFrameDrawing() const = 0;
    // A list of that frame whose picture costs long is drawn in bands of rows, each meant to take
    // a tenth of a second: the share of the frame's pixels drawn so far, 0 to 1; never waits.
    [[nodiscard]] virtual double GetFrameDrawingShare() const = 0;
    // Stops the frame StartFrameDrawing started after its band under way; never waits. The lists
    // it had not finished keep the pictures they had before; EndFrameDrawing tells its end as usual.
    virtual void CancelFrameDrawing() = 0;
    // Waits for the end of the frame StartFrameDrawing started and answers its outcome and how
    // long it took, from its start to its pictures drawn; RED_WORKFLOW_ERROR when no frame was
    // started since the last answer.
    virtual RED_RC EndFrameDrawing(double& milliseconds) = 0;
    // Advances the ray-traced lists as FrameTracing does, but on the kit's thread as
    // StartFrameDrawing draws: returns at once, and every other call of the kit waits until the
    // step has ended. CancelFrameDrawing ends it within a row of each tile under way and drops the
    // traced pictures; EndFrameTracing tells its end.
    virtual RED_RC StartFrameTracing(double timeBudgetMilliseconds = 500.0) = 0;
    // EndFrameDrawing for a step StartFrameTracing started; complete tells whether every traced
    // picture is final (never after a cancel).
    virtual RED_RC EndFrameTracing(bool& complete, double& milliseconds) = 0;
    // Stops ray tracing; mode 1 cancels (the traced pictures are dropped).
    virtual RED_RC StopFrameTracing(int mode) = 0;

    // The shape paths of the list's viewpoints under pixel (x, y) (origin at the top-left
    // corner), nearest first, restricted to shapes whose layers meet layers (null: all).
    virtual RED_RC FramePicking(std::vector<ShapePath>& paths, ObjectRef renderList, int x, int y,
                                const LayerSet* layers) = 0;

    // Called after every frame with its statistics; null removes it.
    virtual RED_RC SetFrameStatisticsCallback(FRAME_STATISTICS_CALLBACK callback, void* userData) = 0;
    // The statistics of the last frame.
    [[nodiscard]] virtual const FrameStatistics& GetFrameStatistics() const = 0;
    // Waits for the driver at the end of every frame (to measure it).
    virtual RED_RC SetFinishFrames(bool finish) = 0;
};

} // namespace RED
