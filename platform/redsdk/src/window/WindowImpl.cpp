/*
 * Owns a window's render lists, its renderer and its ray tracer, and draws frames on the caller's
 * thread or on one background thread. Both ways meet in drawFrame, which makes the context
 * current, saves the program's OpenGL state, then draws or traces the lists in order and gathers
 * statistics. A background frame is handed over under a mutex: the start calls close the frame
 * gate and wake the thread, the thread draws, stores its result and opens the gate, and the end
 * calls collect that result once. Cancelling and progress go through atomics, so they work while a
 * frame is under way.
 */
#include "window/WindowImpl.h"

#include "core/Errors.h"
#include "core/FrameGate.h"
#include "core/Registry.h"
#include "core/TestCost.h"
#include "gl/Renderer.h"
#include "ray/RayTracer.h"
#include "scene/ViewpointImpl.h"
#include "window/Picking.h"
#include "window/ViewpointRenderListImpl.h"

#include <SDL2/SDL_video.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

namespace RED::detail {

namespace {

// Every pixel of a real-time list may cost more in the test builds (the kit's test hook).
void spendTestPixelCost(int width, int height) {
    // The cast widens the first factor before the product, so a large size cannot overflow int.
    spendTestCost(testPixelCost, (long long)width * height);
}

// Makes the window's context current for a kit call and puts the caller's back afterwards.
class ContextScope {
public:
    // The initialisers run before the body, so the caller's window and context are noted before
    // anything is switched.
    ContextScope(void* drawable, void* context)
        : m_previousWindow(SDL_GL_GetCurrentWindow()), m_previousContext(SDL_GL_GetCurrentContext()) {
        // When the context is already current nothing is switched, the drawable is not used and
        // ok() stays true.
        if (m_previousContext != context) {
            m_switched = true;
            m_ok = SDL_GL_MakeCurrent(static_cast<SDL_Window*>(drawable),
                                      static_cast<SDL_GLContext>(context)) == 0;
        }
    }
    ~ContextScope() {
        // On the kit's drawing thread no context was current before, so this releases the window's
        // context there, and another thread can take it again after the frame.
        if (m_switched) {
            SDL_GL_MakeCurrent(m_previousWindow, m_previousContext);
        }
    }
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;

    [[nodiscard]] bool ok() const { return m_ok; }

private:
    SDL_Window* m_previousWindow;
    SDL_GLContext m_previousContext;
    bool m_switched = false;
    bool m_ok = true;
};

// Keeps the program's OpenGL state across a frame of the kit.
class GlStateScope {
public:
    // Only the state read here is put back. Renderer code that changes further state needs a
    // matching pair of lines here and in the destructor.
    GlStateScope() {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &m_drawFramebuffer);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &m_readFramebuffer);
        glGetIntegerv(GL_VIEWPORT, m_viewport);
        glGetIntegerv(GL_CURRENT_PROGRAM, &m_program);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &m_vertexArray);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &m_activeTexture);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, m_clearColor);
        for (std::size_t i = 0; i < std::size(capabilities); ++i) {
            m_enabled[i] = glIsEnabled(capabilities[i]);
        }
        glGetBooleanv(GL_DEPTH_WRITEMASK, &m_depthMask);
    }
    ~GlStateScope() {
        // The draw and read framebuffers are restored one by one because they may differ; binding
        // GL_FRAMEBUFFER would set both to the same.
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(m_drawFramebuffer));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(m_readFramebuffer));
        glViewport(m_viewport[0], m_viewport[1], m_viewport[2], m_viewport[3]);
        glUseProgram(GLuint(m_program));
        glBindVertexArray(GLuint(m_vertexArray));
        glActiveTexture(GLenum(m_activeTexture));
        glClearColor(m_clearColor[0], m_clearColor[1], m_clearColor[2], m_clearColor[3]);
        for (std::size_t i = 0; i < std::size(capabilities); ++i) {
            if (m_enabled[i]) {
                glEnable(capabilities[i]);
            } else {
                glDisable(capabilities[i]);
            }
        }
        glDepthMask(m_depthMask);
    }
    GlStateScope(const GlStateScope&) = delete;
    GlStateScope& operator=(const GlStateScope&) = delete;

private:
    // The constructor and the destructor loop over this same array and m_enabled takes its length
    // from it, so a further capability needs only an entry here.
    static constexpr GLenum capabilities[] = {GL_DEPTH_TEST, GL_BLEND, GL_CULL_FACE, GL_SCISSOR_TEST,
                                              GL_POLYGON_OFFSET_FILL};
    GLint m_drawFramebuffer = 0;
    GLint m_readFramebuffer = 0;
    GLint m_viewport[4] = {};
    GLint m_program = 0;
    GLint m_vertexArray = 0;
    GLint m_activeTexture = GL_TEXTURE0;
    GLfloat m_clearColor[4] = {};
    GLboolean m_enabled[std::size(capabilities)] = {};
    GLboolean m_depthMask = GL_TRUE;
};

// Paces the lists of a frame drawn on the kit's thread in bands of rows. A band is meant to cost
// `bandSeconds`. Its cost is reckoned as a part that every band pays whatever its rows (the
// scene's vertices, the state) and a part per pixel, both fitted on the last two bands of
// different sizes (the driver is waited for after each band, so that its cost is its own); a band
// is never so small that the part every band pays is more than half of it, so that bands cost at
// most twice the whole frame. The rows left of a list that cost little more are drawn at once, so
// a cheap frame is drawn whole, as before; but a band is never more than twice the largest of the
// frame before (or `probePixels`), since a pixel of a final picture may cost far more than one of
// the view before it. Until a band has been measured, a sixteenth of the list probes the cost.
// Only a list's first viewpoint (the scene) is banded; those after it are overlays, cheap and
// drawn whole. After each band the share of the frame drawn is told and a cancel is heard.
class FramePacer final : public gl::BandPacer {
public:
    static constexpr double bandSeconds = 0.1;
    static constexpr double wholeSeconds = 0.25;
    // 131072 pixels, which is 68 full rows of a list 1920 pixels wide.
    static constexpr double probePixels = 128.0 * 1024.0;

    // The largest band is settled once for the frame: a former largest of 200000 pixels allows
    // 400000 now, while no former frame leaves the floor of 131072.
    FramePacer(BandCost& cost, const std::atomic<bool>& cancel, std::atomic<double>& share, double framePixels)
        : m_cost(cost), m_cancel(cancel), m_share(share), m_framePixels(framePixels),
          m_largestBand(std::max(probePixels, 2.0 * cost.largestPixels)) {}
    ~FramePacer() override {
        // A frame cancelled before its first measured band leaves the earlier figure in place.
        if (m_largestDrawn > 0.0) {
            m_cost.largestPixels = m_largestDrawn;
        }
    }
    FramePacer(const FramePacer&) = delete;
    FramePacer& operator=(const FramePacer&) = delete;

    int nextRows(int width, int rowsLeft, int viewpoint) override {
        // The clock starts as the size is asked for, so the measured cost includes whatever the
        // renderer does until it calls bandDrawn.
        m_bandStart = std::chrono::steady_clock::now();
        if (viewpoint != 0) {
            return rowsLeft;
        }
        const double pixelsLeft = double(width) * double(rowsLeft);
        // The probe for a list of 1920 x 1080: a sixteenth is 129600 pixels, just under
        // probePixels, which makes 67 rows.
        double pixels = std::min(pixelsLeft / 16.0, probePixels);
        if (m_cost.pixelSeconds > 0.0) {
            const double fixed = m_cost.fixedSeconds;
            // Both conditions must hold: the rest must be cheap by the estimate, and small enough
            // that a wrong estimate cannot cost too much.
            if (fixed + pixelsLeft * m_cost.pixelSeconds <= wholeSeconds && pixelsLeft <= m_largestBand) {
                return rowsLeft;
            }
            // With 0.02 s fixed, 0.08 s is left for pixels. With 0.07 s fixed only 0.03 s would be
            // left, so the band gets 0.07 s of pixels instead and is expected to take 0.14 s, half
            // of it fixed.
            pixels = std::max(bandSeconds - fixed, fixed) / m_cost.pixelSeconds;
            pixels = std::min(pixels, m_largestBand);
        }
        // At least one row is given, so the list always moves forward, and never more than are
        // left. The fraction is cut off, which keeps the band at or below its reckoned size unless
        // that is under one row.
        return int(std::clamp(pixels / double(width), 1.0, double(rowsLeft)));
    }

    bool bandDrawn(int width, int rows, int viewpoint) override {
        // Overlays are neither measured nor counted in the share, but a cancel is still heard
        // after them.
        if (viewpoint != 0) {
            return !m_cancel.load(std::memory_order_acquire);
        }
        // Without this wait the clock would show the time taken to queue the commands, not to
        // carry them out.
        glFinish();
        const double pixels = double(width) * double(rows);
        // The test cost stands for the list's pixels once a frame, as a whole frame charges them.
        spendTestPixelCost(width, rows);
        m_drawn += pixels;
        // The share counts the pixels of first viewpoints, so it can reach 1 while overlays are
        // still to be drawn. An empty total counts as done, which also avoids a division by zero.
        m_share.store(m_framePixels > 0.0 ? std::min(m_drawn / m_framePixels, 1.0) : 1.0, std::memory_order_release);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - m_bandStart).count();
        // The band is learned from after the test cost has been spent, so that cost shapes the
        // following bands like real work.
        learn(pixels, seconds);
        m_largestDrawn = std::max(m_largestDrawn, pixels);
        // False tells the renderer to stop after this band.
        return !m_cancel.load(std::memory_order_acquire);
    }

private:
    // Fits the cost on this band and the last one, when their sizes differ enough to tell the two
    // parts apart; else keeps the part every band pays and puts the rest on the pixels.
    void learn(double pixels, double seconds) {
        BandCost& c = m_cost;
        // The sizes must differ by at least a quarter of the larger: 100000 and 80000 pixels are
        // too close, 100000 and 70000 are far enough apart. Closer sizes would let timing noise
        // decide the slope.
        const bool apart =
            c.lastPixels > 0.0 && std::abs(pixels - c.lastPixels) >= 0.25 * std::max(pixels, c.lastPixels);
        const double slope = apart ? (seconds - c.lastSeconds) / (pixels - c.lastPixels) : 0.0;
        // A slope of zero or less, as when the larger band happened to run faster, says nothing
        // useful and is treated like two bands of similar size.
        if (slope > 0.0) {
            c.pixelSeconds = slope;
            // An example: 50000 pixels in 0.04 s, then 100000 in 0.06 s, give 4e-7 s per pixel and
            // a fixed part of 0.02 s.
            c.fixedSeconds = std::clamp(seconds - slope * pixels, 0.0, seconds);
        } else {
            // The fixed part is held to half of this band's time, so that something is left for
            // the pixels. The lower limit on the next line keeps pixelSeconds above zero, because
            // nextRows divides by it and reads zero as not yet measured.
            c.fixedSeconds = std::min(c.fixedSeconds, 0.5 * seconds);
            c.pixelSeconds = std::max((seconds - c.fixedSeconds) / pixels, 1e-12);
        }
        c.lastPixels = pixels;
        c.lastSeconds = seconds;
    }

    // Refers to the window's record and not to a copy, so what one frame learns is there for the
    // next, although the pacer itself lasts a single frame.
    BandCost& m_cost;
    const std::atomic<bool>& m_cancel;
    std::atomic<double>& m_share;
    const double m_framePixels;
    const double m_largestBand;
    double m_drawn = 0.0;
    double m_largestDrawn = 0.0;
    std::chrono::steady_clock::time_point m_bandStart;
};

// Gives null for an empty reference, for an object of another type and for one that is not
// registered, so callers need a single test.
ViewpointRenderListImpl* liveList(ObjectRef object) {
    auto* list = dynamic_cast<ViewpointRenderListImpl*>(object.get());
    return list && Registry::instance().contains(object.get()) ? list : nullptr;
}
} // namespace

Object* WindowImpl::create(void* nativeWindow, int width, int height, const WindowRenderInfo& info,
                           RED_RC& rc) {
    // A given hdc takes precedence over nativeWindow. Whichever is used is later cast to
    // SDL_Window.
    void* drawable = info.hdc ? info.hdc : nativeWindow;
    if (!drawable || !info.hglrc || width < 1 || height < 1) {
        rc = fail(RED_BAD_PARAM,
                  "Factory::CreateREDWindow: missing drawable or OpenGL context, or empty size");
        return nullptr;
    }
    // The scope puts the caller's context back on each of the return paths below.
    const ContextScope scope(drawable, info.hglrc);
    if (!scope.ok()) {
        rc = fail(RED_INIT_FAILED, std::string("Factory::CreateREDWindow: ") + SDL_GetError());
        return nullptr;
    }
    // The version comes as ten times the major number plus the minor, so 33 means OpenGL 3.3.
    if (epoxy_gl_version() < 33) {
        rc = fail(RED_INIT_FAILED, "Factory::CreateREDWindow: OpenGL " + std::to_string(epoxy_gl_version()));
        return nullptr;
    }
    // The renderer is created before the window is registered, so a failure here leaves no
    // half-made window to destroy.
    std::string error;
    std::unique_ptr<gl::Renderer> renderer = gl::Renderer::create(error);
    if (!renderer) {
        rc = fail(RED_INIT_FAILED, "Factory::CreateREDWindow: " + error);
        return nullptr;
    }
    auto* window = Registry::instance().make<WindowImpl>(drawable, info.hglrc, width, height);
    window->m_renderer = std::move(renderer);
    window->m_tracer = std::make_unique<ray::RayTracer>();
    rc = RED_OK;
    return static_cast<IWindow*>(window);
}

WindowImpl::WindowImpl(void* drawable, void* context, int width, int height)
    : m_drawable(drawable), m_context(context) {
    // The first entry is the window's own list and lives as long as the window. The second is a
    // place kept for the list given to setWorldList, null until then; it must exist from the start
    // because that method writes to it by index.
    m_lists.push_back(
        Registry::instance().make<ViewpointRenderListImpl>(this, width, height, FMT_RGBA, false));
    m_lists.push_back(nullptr);
}

WindowImpl::~WindowImpl() {
    // The thread uses the lists, the renderer and the tracer, so it has to be gone before any of
    // them is taken down.
    stopDrawingThread();
    // The table is emptied before the first list is destroyed, so m_lists holds no pointer to a
    // list that is already gone.
    for (ViewpointRenderListImpl* list : std::exchange(m_lists, {})) {
        if (list) {
            list->detachFromWindow();
            Registry::instance().destroy(list);
        }
    }
    if (!m_renderer) {
        return;
    }
    // The program may already have destroyed the context: its objects went with it.
    if (SDL_GL_GetCurrentContext() == m_context) {
        m_renderer->release();
        // Textures waiting for deletion are taken from the registry here because glDeleteTextures
        // needs a current context.
        const std::vector<unsigned int> deleted = Registry::instance().takeTextureDeletions();
        glDeleteTextures(GLsizei(deleted.size()), deleted.data());
    } else {
        m_renderer->abandon();
    }
}

RED_RC WindowImpl::CreateVRL(Object*& renderList, int width, int height, FORMAT format, bool offscreen,
                             const State&) {
    RED_KIT_ENTRY();
    renderList = nullptr;
    if (width < 1 || height < 1 || width > 16384 || height > 16384 ||
        (format != FMT_RGBA && format != FMT_RGB && format != FMT_FLOAT_RGBA && format != FMT_FLOAT_RGB)) {
        return fail(RED_BAD_PARAM, "IWindow::CreateVRL: bad size or format");
    }
    auto* list = Registry::instance().make<ViewpointRenderListImpl>(this, width, height, format, offscreen);
    // Added at the end, so lists made here have indices from 2 upwards.
    m_lists.push_back(list);
    renderList = static_cast<IViewpointRenderList*>(list);
    return RED_OK;
}

RED_RC WindowImpl::DeleteVRL(ObjectRef renderList, const State&) {
    RED_KIT_ENTRY();
    ViewpointRenderListImpl* list = liveList(renderList);
    const auto found = std::find(m_lists.begin(), m_lists.end(), list);
    // The test for null is needed even after the search: a null list would be found in the second
    // entry while that one is empty.
    if (!list || found == m_lists.end()) {
        return fail(RED_INVALID_OBJECT, "IWindow::DeleteVRL: not a live render list of this window");
    }
    if (found == m_lists.begin()) {
        return fail(RED_BAD_PARAM, "IWindow::DeleteVRL: the window's own list goes with the window");
    }
    // The second entry is emptied and stays reserved. Erasing any later one moves the lists behind
    // it down by one index.
    if (found == m_lists.begin() + 1) {
        *found = nullptr;
    } else {
        m_lists.erase(found);
    }
    list->detachFromWindow();
    Registry::instance().destroy(list);
    return RED_OK;
}

RED_RC WindowImpl::GetVRL(Object*& renderList, int index) {
    RED_KIT_ENTRY();
    renderList = nullptr;
    if (index < 0 || index >= int(m_lists.size()) || !m_lists[index]) {
        return fail(RED_NOT_FOUND, "IWindow::GetVRL: no render list number " + std::to_string(index));
    }
    renderList = static_cast<IViewpointRenderList*>(m_lists[index]);
    return RED_OK;
}

RED_RC WindowImpl::GetVRLsCount(int& count) const {
    RED_KIT_ENTRY();
    // The reserved second entry is counted even when empty: a new window reports 2, and GetVRL
    // answers index 1 with RED_NOT_FOUND.
    count = int(m_lists.size());
    return RED_OK;
}

// The window takes over the list given here and destroys the one it replaces. Setting the same
// list again changes nothing.
void WindowImpl::setWorldList(ViewpointRenderListImpl* list) {
    if (ViewpointRenderListImpl* previous = m_lists[1]; previous && previous != list) {
        previous->detachFromWindow();
        Registry::instance().destroy(previous);
    }
    m_lists[1] = list;
}

// Draws one frame on the calling thread, for both kinds of call. The deadline matters to the
// tracer only; finish asks to wait for the driver; inBackground adds the pacing in bands and the
// hearing of cancels. complete turns false when a traced picture still has work to do or ran out
// of memory, so it stays true for a frame without tracing.
RED_RC WindowImpl::drawFrame(bool tracing, std::chrono::steady_clock::time_point deadline, bool& complete,
                             bool finish, bool inBackground) {
    complete = true;
    const ContextScope scope(m_drawable, m_context);
    if (!scope.ok()) {
        return fail(RED_NO_CONTEXT,
                    std::string("IWindow: cannot make the window's context current: ") + SDL_GetError());
    }
    m_statistics = FrameStatistics{};
    std::vector<std::uint64_t> tracedLists;
    bool outOfMemory = false;
    std::optional<FramePacer> pacer;
    if (inBackground) {
        // The total that the progress share is measured against; lists without a live viewpoint
        // are left out.
        double framePixels = 0.0;
        for (const ViewpointRenderListImpl* list : m_lists) {
            if (list && !list->viewpoints().empty()) {
                framePixels += double(list->width()) * double(list->height());
            }
        }
        pacer.emplace(m_bandCost, m_cancelFrame, m_frameShare, framePixels);
    }
    {
        // This scope ends before the callback is called, so the callback finds the program's
        // OpenGL state restored while the window's context is still current.
        const GlStateScope keep;
        m_renderer->beginFrame();
        for (ViewpointRenderListImpl* list : m_lists) {
            if (!list) {
                continue;
            }
            // The flag is cleared only when a background frame starts, so a frame on the caller's
            // thread must ignore one left over from an earlier cancel.
            if (m_cancelFrame.load(std::memory_order_acquire) && inBackground) {
                break;
            }
            VRLStatistics& listStatistics = m_statistics.renderLists.emplace_back();
            // The list's first ray-traced viewpoint makes its picture (the others are not drawn).
            const ViewpointImpl* traced = nullptr;
            if (tracing) {
                for (const ViewpointImpl* viewpoint : list->viewpoints()) {
                    if (viewpoint->option(OPTIONS_RAY_PRIMARY) != 0.0) {
                        traced = viewpoint;
                        break;
                    }
                }
            }
            // An offscreen list without an image has nowhere to show a traced picture, so it goes
            // to the renderer like a list without a traced viewpoint.
            if (!traced || (!list->image() && list->offscreen())) {
                if (pacer) {
                    // The test cost is not charged here as it is below, because the pacer charges
                    // it band by band.
                    static_cast<void>(m_renderer->drawList(*list, listStatistics, m_statistics, &*pacer));
                } else {
                    m_renderer->drawList(*list, listStatistics, m_statistics);
                    spendTestPixelCost(list->width(), list->height());
                }
                continue;
            }
            const auto start = std::chrono::steady_clock::now();
            listStatistics.renderList = static_cast<IViewpointRenderList*>(list);
            ray::TraceReport report;
            try {
                report = m_tracer->advance(*list, *traced, deadline, inBackground ? &m_cancelFrame : nullptr);
            } catch (const std::bad_alloc&) {
                // A picture too large for the memory: the list stays as it was.
                m_tracer->dropAll();
                // The failure is noted and reported at the end instead of returned here, so the
                // other lists still get their turn and endFrame still runs.
                outOfMemory = true;
                continue;
            }
            m_statistics.collectMilliseconds +=
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            ViewpointStatistics& viewpointStatistics = listStatistics.viewpoints.emplace_back();
            viewpointStatistics.viewpoint = const_cast<IViewpoint*>(static_cast<const IViewpoint*>(traced));
            viewpointStatistics.renderingStep = report.step;
            viewpointStatistics.renderingProgress = report.progress;
            viewpointStatistics.drawnLeaves = report.leaves;
            viewpointStatistics.drawnTriangles = report.triangles;
            viewpointStatistics.tracedRays = report.rays;
            complete = complete && report.complete;
            // Lists are remembered by serial number for keepOnly below, which runs after traced
            // frames only; a frame merely drawn does not touch the tracer's pictures.
            tracedLists.push_back(list->GetSerial());
            // Four floats make a pixel. The renderer is given a bare pointer without a length, so
            // a picture whose size does not match the list is not presented.
            if (const std::vector<float>& picture = m_tracer->picture(*list);
                picture.size() == std::size_t(list->width()) * std::size_t(list->height()) * 4) {
                m_renderer->presentPicture(*list, picture.data());
            }
        }
        m_renderer->endFrame();
    }
    if (tracing) {
        m_tracer->keepOnly(tracedLists);
    }
    // Waiting makes the time measurable and the picture ready at return; a flush only sends the
    // commands on their way. Background frames always ask to wait.
    if (m_finishFrames || finish) {
        const auto finishStart = std::chrono::steady_clock::now();
        glFinish();
        m_statistics.finishMilliseconds =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - finishStart).count();
    } else {
        glFlush();
    }
    // Read before the callback, so that errors from OpenGL calls made there are not taken for
    // errors of the frame.
    const GLenum error = glGetError();
    if (m_callback) {
        m_callback(m_statistics, m_callbackData);
    }
    // Running out of memory takes precedence over an OpenGL error in the result. The callback has
    // already had the statistics by then.
    if (outOfMemory) {
        complete = false;
        return fail(RED_ALLOC_FAILURE, "IWindow::FrameTracing: not enough memory for a traced picture");
    }
    return error == GL_NO_ERROR
               ? RED_OK
               : fail(RED_GL_ERROR, "IWindow: OpenGL error " + std::to_string(error) + " in a frame");
}

RED_RC WindowImpl::FrameDrawing(const State&) {
    RED_KIT_ENTRY();
    bool complete = true;
    // The deadline is not looked at when tracing is off.
    return drawFrame(false, std::chrono::steady_clock::now(), complete);
}

RED_RC WindowImpl::FrameTracing(bool& complete, FrameStatistics* statistics, double timeBudgetMilliseconds) {
    RED_KIT_ENTRY();
    complete = false;
    // Written as a negated comparison so that a NaN is refused along with negative budgets. Zero
    // is accepted.
    if (!(timeBudgetMilliseconds >= 0.0)) {
        return fail(RED_BAD_PARAM, "IWindow::FrameTracing: the time budget must be positive");
    }
    // The budget is capped at 3.6e6 ms, one hour, which keeps the conversion well within range;
    // 16.5 ms becomes 16500 microseconds.
    const auto deadline =
        std::chrono::steady_clock::now() +
        std::chrono::microseconds(static_cast<long long>(std::min(timeBudgetMilliseconds, 3.6e6) * 1000.0));
    bool traced = true;
    const RED_RC rc = drawFrame(true, deadline, traced);
    // Copied whatever the result, so after a failed frame the caller still sees what was gathered.
    if (statistics) {
        *statistics = m_statistics;
    }
    complete = rc == RED_OK && traced;
    return rc;
}

RED_RC WindowImpl::StartFrameDrawing(const State&) {
    RED_KIT_ENTRY();
    return startInBackground(false, 0.0);
}

RED_RC WindowImpl::StartFrameTracing(double timeBudgetMilliseconds) {
    RED_KIT_ENTRY();
    if (!(timeBudgetMilliseconds >= 0.0)) {
        return fail(RED_BAD_PARAM, "IWindow::StartFrameTracing: the time budget must be positive");
    }
    return startInBackground(true, std::min(timeBudgetMilliseconds, 3.6e6));
}

RED_RC WindowImpl::startInBackground(bool tracing, double traceMilliseconds) {
    // A context is current on one thread at a time, and the frame makes this one current on the
    // kit's thread.
    if (SDL_GL_GetCurrentContext() == m_context) {
        SDL_GL_MakeCurrent(static_cast<SDL_Window*>(m_drawable), nullptr);
    }
    // The thread is made for the first background frame and then reused. If it cannot be made, no
    // frame has been handed over and the gate has not been closed.
    if (!m_drawingThread.joinable()) {
        try {
            m_drawingThread = std::thread(&WindowImpl::drawInBackground, this);
        } catch (const std::system_error& error) {
            return fail(RED_INIT_FAILED, std::string("IWindow::StartFrameDrawing: no drawing thread: ") + error.what());
        }
    }
    // The gate closes before the frame is handed over: from here on only the drawing thread
    // reaches the kit until the frame has ended.
    m_cancelFrame.store(false, std::memory_order_release);
    // Reset before m_drawing is set, so that whoever sees the new frame running cannot read the
    // share of the last one.
    m_frameShare.store(0.0, std::memory_order_release);
    m_drawing.store(true, std::memory_order_release);
    // The gate is given the thread's id, which is why the thread has to exist by now.
    FrameGate::instance().close(m_drawingThread.get_id());
    {
        // The thread tests m_framePending under this mutex, so the frame cannot slip in between
        // its test and its wait and go unnoticed.
        const std::lock_guard lock(m_drawingMutex);
        m_framePending = true;
        m_frameTraced = tracing;
        m_traceMilliseconds = traceMilliseconds;
    }
    m_frameHanded.notify_one();
    return RED_OK;
}

// This query, the share and the cancel touch atomics only and skip the RED_KIT_ENTRY of the other
// calls, so they can be used while a frame is being drawn.
bool WindowImpl::IsFrameDrawing() const {
    return m_drawing.load(std::memory_order_acquire);
}

double WindowImpl::GetFrameDrawingShare() const {
    // Reads 1 whenever no frame is being drawn, before the first one too.
    return m_drawing.load(std::memory_order_acquire) ? m_frameShare.load(std::memory_order_acquire) : 1.0;
}

// Only raises the flag and returns at once. The frame stops at the next point that looks at it,
// and its result is still there to be collected.
void WindowImpl::CancelFrameDrawing() {
    m_cancelFrame.store(true, std::memory_order_release);
}

RED_RC WindowImpl::EndFrameDrawing(double& milliseconds) {
    RED_KIT_ENTRY();
    bool complete = false;
    return endInBackground(milliseconds, complete);
}

RED_RC WindowImpl::EndFrameTracing(bool& complete, double& milliseconds) {
    RED_KIT_ENTRY();
    return endInBackground(milliseconds, complete);
}

RED_RC WindowImpl::endInBackground(double& milliseconds, bool& complete) {
    milliseconds = 0.0;
    complete = false;
    const std::lock_guard lock(m_drawingMutex);
    // Each background frame is told once; a second call without a new frame gets
    // RED_WORKFLOW_ERROR. The mutex guards the result fields and is not held during drawing, so
    // taking it does not wait for the frame.
    if (!m_backgroundFrameToTell) {
        return fail(RED_WORKFLOW_ERROR, "IWindow::EndFrameDrawing: no frame was started in the background");
    }
    m_backgroundFrameToTell = false;
    milliseconds = m_backgroundMilliseconds;
    complete = m_backgroundComplete;
    return m_backgroundResult;
}

void WindowImpl::drawInBackground() {
    std::unique_lock lock(m_drawingMutex);
    for (;;) {
        // The condition is tested again after each wake, which covers wakes without a cause and a
        // frame handed over before the wait began.
        m_frameHanded.wait(lock, [this] { return m_framePending || m_stopDrawing; });
        // A pending frame goes before a stop: it is drawn first, and the thread leaves on the next
        // round.
        if (!m_framePending) {
            return;
        }
        m_framePending = false;
        const bool tracing = m_frameTraced;
        const auto start = std::chrono::steady_clock::now();
        // The budget runs from the moment the thread takes up the frame, not from the start call.
        const auto deadline =
            start + std::chrono::microseconds(static_cast<long long>(m_traceMilliseconds * 1000.0));
        // The settings were copied under the lock. It is released for the drawing so that other
        // threads can take the mutex meanwhile.
        lock.unlock();
        RED_RC rc = RED_OK;
        bool complete = false;
        // An exception leaving a thread's function would end the program, so it is turned into the
        // result that the end calls return.
        try {
            // Finished, not only flushed: the frame ends when the pictures are there to be shown.
            rc = drawFrame(tracing, deadline, complete, true, true);
        } catch (const std::bad_alloc&) {
            rc = fail(RED_ALLOC_FAILURE, "IWindow::StartFrameDrawing: not enough memory for the frame");
        } catch (const std::exception& error) {
            rc = fail(RED_FAIL, std::string("IWindow::StartFrameDrawing: ") + error.what());
        }
        const double milliseconds =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        lock.lock();
        m_backgroundResult = rc;
        m_backgroundMilliseconds = milliseconds;
        // A cancelled step leaves its traced pictures unfinished, whatever it reached.
        m_backgroundComplete = tracing && rc == RED_OK && complete && !m_cancelFrame.load(std::memory_order_acquire);
        // The result is stored before m_drawing falls and the gate opens, all under the lock, so a
        // caller who sees the frame ended and then collects it finds complete values.
        m_backgroundFrameToTell = true;
        m_drawing.store(false, std::memory_order_release);
        FrameGate::instance().open();
    }
}

// Does nothing if no background frame was ever started. Otherwise it waits in join until the
// thread has finished the frame in hand and seen the flag.
void WindowImpl::stopDrawingThread() {
    if (!m_drawingThread.joinable()) {
        return;
    }
    {
        const std::lock_guard lock(m_drawingMutex);
        m_stopDrawing = true;
    }
    m_frameHanded.notify_one();
    m_drawingThread.join();
}

RED_RC WindowImpl::StopFrameTracing(int mode) {
    RED_KIT_ENTRY();
    if (mode != 0 && mode != 1) {
        return fail(RED_BAD_PARAM, "IWindow::StopFrameTracing: mode 0 (keep) or 1 (cancel)");
    }
    // Keeping ends the pictures where they stand; cancelling drops them (the next trace restarts).
    if (mode == 0) {
        m_tracer->finishAll();
    } else {
        m_tracer->dropAll();
    }
    return RED_OK;
}

RED_RC WindowImpl::FramePicking(std::vector<ShapePath>& paths, ObjectRef renderList, int x, int y,
                                const LayerSet* layers) {
    RED_KIT_ENTRY();
    paths.clear();
    ViewpointRenderListImpl* list = liveList(renderList);
    // A live list of another window is refused too, since each window answers for its own lists.
    if (!list || std::find(m_lists.begin(), m_lists.end(), list) == m_lists.end()) {
        return fail(RED_INVALID_OBJECT, "IWindow::FramePicking: not a live render list of this window");
    }
    // Valid pixels run from 0 to the size less one: in a list 800 wide, 799 is the last column.
    if (x < 0 || y < 0 || x >= list->width() || y >= list->height()) {
        return fail(RED_BAD_PARAM, "IWindow::FramePicking: pixel outside the render list");
    }
    paths = pickRenderList(*list, x, y, layers);
    return RED_OK;
}

// The callback runs inside drawFrame, on the thread that draws, so for a background frame that is
// the kit's thread. A null callback turns the reports off.
RED_RC WindowImpl::SetFrameStatisticsCallback(FRAME_STATISTICS_CALLBACK callback, void* userData) {
    RED_KIT_ENTRY();
    m_callback = callback;
    m_callbackData = userData;
    return RED_OK;
}

RED_RC WindowImpl::SetFinishFrames(bool finish) {
    RED_KIT_ENTRY();
    // Takes effect with the next frame on the caller's thread.
    m_finishFrames = finish;
    return RED_OK;
}

} // namespace RED::detail
