#pragma once

#include "RED/Factory.h"
#include "RED/IWindow.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace RED::detail {

namespace gl {
class Renderer;
}
namespace ray {
class RayTracer;
}

class ViewpointRenderListImpl;

// What the bands of a frame drawn in the background cost, kept from frame to frame: the seconds
// every band pays and those per pixel (0: none measured yet), the last band measured and the
// largest band of the last frame.
struct BandCost {
    double fixedSeconds = 0.0;
    double pixelSeconds = 0.0;
    double lastPixels = 0.0;
    double lastSeconds = 0.0;
    double largestPixels = 0.0;
};

class WindowImpl final : public IWindow {
public:
    // The window for the program's drawable and context, or null with rc set.
    static Object* create(void* nativeWindow, int width, int height, const WindowRenderInfo& info,
                          RED_RC& rc);

    WindowImpl(void* drawable, void* context, int width, int height);
    ~WindowImpl() override;

    [[nodiscard]] unsigned int GetClassID() const override { return CID_Window; }

    RED_RC CreateVRL(Object*& renderList, int width, int height, FORMAT format, bool offscreen,
                     const State& state) override;
    RED_RC DeleteVRL(ObjectRef renderList, const State& state) override;
    RED_RC GetVRL(Object*& renderList, int index) override;
    RED_RC GetVRLsCount(int& count) const override;
    RED_RC FrameDrawing(const State& state) override;
    RED_RC FrameTracing(bool& complete, FrameStatistics* statistics, double timeBudgetMilliseconds) override;
    RED_RC StartFrameDrawing(const State& state) override;
    [[nodiscard]] bool IsFrameDrawing() const override;
    [[nodiscard]] double GetFrameDrawingShare() const override;
    void CancelFrameDrawing() override;
    RED_RC EndFrameDrawing(double& milliseconds) override;
    RED_RC StartFrameTracing(double timeBudgetMilliseconds) override;
    RED_RC EndFrameTracing(bool& complete, double& milliseconds) override;
    RED_RC StopFrameTracing(int mode) override;
    RED_RC FramePicking(std::vector<ShapePath>& paths, ObjectRef renderList, int x, int y,
                        const LayerSet* layers) override;
    RED_RC SetFrameStatisticsCallback(FRAME_STATISTICS_CALLBACK callback, void* userData) override;
    [[nodiscard]] const FrameStatistics& GetFrameStatistics() const override { return m_statistics; }
    RED_RC SetFinishFrames(bool finish) override;

    // The real-time world's list (number 1); null removes it. The window owns it.
    void setWorldList(ViewpointRenderListImpl* list);

private:
    // Draws every list; when tracing, the lists showing a ray-traced viewpoint are advanced by the
    // ray tracer until deadline instead. complete tells whether every traced picture is final.
    // In the background, the lists are drawn in bands paced by their measured cost, and a cancel
    // stops the frame between two bands.
    RED_RC drawFrame(bool tracing, std::chrono::steady_clock::time_point deadline, bool& complete,
                     bool finish = false, bool inBackground = false);
    // Hands a frame to the drawing thread: drawn, or traced for up to the budget.
    RED_RC startInBackground(bool tracing, double traceMilliseconds);
    // The outcome of the frame handed over, once it has ended; complete for a tracing step whose
    // traced pictures are all final.
    RED_RC endInBackground(double& milliseconds, bool& complete);
    // The kit's drawing thread of this window: draws each frame StartFrameDrawing hands it.
    void drawInBackground();
    // Ends the drawing thread once its frame is drawn.
    void stopDrawingThread();

    void* m_drawable;
    void* m_context;
    std::vector<ViewpointRenderListImpl*> m_lists; // 0: on screen, 1: the world's (may be null)
    std::unique_ptr<gl::Renderer> m_renderer;
    std::unique_ptr<ray::RayTracer> m_tracer;
    FrameStatistics m_statistics;
    FRAME_STATISTICS_CALLBACK m_callback = nullptr;
    void* m_callbackData = nullptr;
    bool m_finishFrames = false;

    // The frame drawn on the kit's thread: handed over under the mutex, its end told by
    // m_drawing (the frame gate keeps every other call out meanwhile).
    std::thread m_drawingThread;
    std::mutex m_drawingMutex;
    std::condition_variable m_frameHanded;
    bool m_framePending = false;
    // The frame handed over is a tracing step of that many milliseconds.
    bool m_frameTraced = false;
    double m_traceMilliseconds = 0.0;
    bool m_stopDrawing = false;
    std::atomic<bool> m_drawing{false};
    std::atomic<bool> m_cancelFrame{false};
    std::atomic<double> m_frameShare{0.0};
    // What the bands drawn in the background cost: the next ones are sized from it.
    BandCost m_bandCost;
    bool m_backgroundFrameToTell = false;
    RED_RC m_backgroundResult = RED_OK;
    bool m_backgroundComplete = false;
    double m_backgroundMilliseconds = 0.0;
};

} // namespace RED::detail
