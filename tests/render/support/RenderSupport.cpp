/*
 * Captures the program's log through GoogleTest, ticks an engine and waits for its picture, and
 * starts SDL video with OpenGL once per process. LogCapture holds the capture open until its text
 * is first read or it is destroyed. Both tickDrawn overloads update first and then finish the
 * picture that the update may have begun. The spy document writes to the event list its test
 * shares with other spies, so the order of calls across them can be checked.
 */
#include "RenderSupport.h"

#include "document/Document.h"
#include "document/observers/DocumentObserver.h"
#include "engine/EngineImpl.h"
#include "render/RenderEngineImpl.h"
#include "system/System.h"

#include "RED/RED.h"

#include <SDL2/SDL.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <gtest/gtest.h>

#include <cstdlib>

#include <cstdio>

namespace quorin::test {

namespace {
// Neither the screen saver nor an input method is needed by the tests: SDL then leaves D-Bus,
// whose connection lives until the process ends, alone.
[[maybe_unused]] const bool sdlQuietened = [] {
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    setenv("SDL_IM_MODULE", "none", 1);
    return true;
}();
} // namespace

LogCapture::LogCapture() {
    // Text still buffered from before goes to the real output here; otherwise it would turn up in
    // the captured text.
    std::fflush(stdout);
    ::testing::internal::CaptureStdout();
}

// GoogleTest allows one capture of the standard output at a time, so a capture nobody read has to
// end here before the next can begin.
LogCapture::~LogCapture() {
    text();
}

// The first call ends the capture and keeps its text; later calls return that same text, without
// anything logged in between.
std::string LogCapture::text() {
    if (m_open) {
        std::fflush(stdout);
        m_text = ::testing::internal::GetCapturedStdout();
        m_open = false;
    }
    return m_text;
}

// The search moves on by one character after a hit, so overlapping matches count: "aa" occurs
// twice in "aaa".
int LogCapture::count(const std::string& needle) {
    const std::string& haystack = text();
    int found = 0;
    for (std::size_t at = haystack.find(needle); at != std::string::npos;
         at = haystack.find(needle, at + 1)) {
        ++found;
    }
    return found;
}

void tickDrawn(dawn::RenderEngineImpl& engine, double seconds) {
    engine.update(seconds);
    engine.finishPicture(true);
}

// An engine that is not an EngineImpl is updated only, with no picture waited for.
void tickDrawn(dawn::System& system, double seconds) {
    system.update(seconds);
    if (auto* engine = dynamic_cast<dawn::EngineImpl*>(&system.engine())) {
        engine->renderEngineImpl().finishPicture(true);
    }
}

// The static initializer does the work on the first call; later calls hand back the stored result
// and reason.
bool warmUpVideo(std::string& error) {
    static std::string failure;
    static const bool ready = [] {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_disable();
#endif
        bool made = false;
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            failure =
                std::string("SDL video is not available (run the tests under xvfb-run): ") + SDL_GetError();
        } else {
            // The OpenGL driver stays loaded until the program ends: SDL would unload it with
            // the last OpenGL window, and what the driver keeps to the end would then reach the
            // leak check without the name of its library, which the suppressions below need.
            if (SDL_GL_LoadLibrary(nullptr) != 0) {
                failure = std::string("no OpenGL library: ") + SDL_GetError();
            }
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
            SDL_Window* window =
                SDL_CreateWindow("warm-up", 0, 0, 4, 4, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
            SDL_GLContext context = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
            if (context != nullptr) {
                SDL_GL_MakeCurrent(window, context);
                RED::WindowRenderInfo info;
                info.hdc = window;
                info.hglrc = context;
                // The kit window is deleted while its context is still current; only then are the
                // context and the SDL window taken down.
                RED_RC rc = RED_FAIL;
                if (RED::Object* kitWindow = RED::Factory::CreateREDWindow(window, 4, 4, info, rc)) {
                    kitWindow->As<RED::IWindow>()->FrameDrawing(RED::State());
                    RED::Factory::DeleteInstance(kitWindow, RED::State());
                    made = true;
                }
                SDL_GL_MakeCurrent(window, nullptr);
                SDL_GL_DeleteContext(context);
            }
            if (window != nullptr) {
                SDL_DestroyWindow(window);
            }
            if (!made) {
                failure = std::string("no OpenGL 3.3 window: ") + SDL_GetError();
            }
        }
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
        return made;
    }();
    error = failure;
    return ready;
}

void SpyEngineDocument::resetToDefaults() {
    // Recorded before the observers are told, so events they record in response come after this
    // one.
    m_events.push_back("resetToDefaults");
    m_document.notify<dawn::DocumentObserver>(&dawn::DocumentObserver::defaultsCreated);
}

} // namespace quorin::test

