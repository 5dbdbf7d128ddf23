/*
 * Wraps a hidden SDL window, its renderer, an OpenGL context and a set of cursor slots, whose
 * handles sit in Private, where null means not made. Creation goes window, renderer, X11 handle,
 * context, and a renderer or context that cannot be made undoes everything through destroy().
 * Release goes the other way, so the context and the renderer are gone before their window. The
 * size is not a handle: it can be set before creation, and it outlives destroy() for the next
 * create().
 */
#include "render/RenderWindow.h"

#include "foundation/diagnostics/Log.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

#include <array>
#include <string>

namespace quorin::dawn {

namespace {

// Hidden, borderless, resizable, high-DPI aware.
constexpr Uint32 kWindowFlags =
    SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
// 0x8 hidden, 0x10 borderless, 0x20 resizable and 0x2000 high-DPI add up to 0x2038; a changed flag
// stops the build here.
static_assert(kWindowFlags == 0x2038);

struct CursorDeleter {
    void operator()(SDL_Cursor* cursor) const { SDL_FreeCursor(cursor); }
};
using CursorPtr = std::unique_ptr<SDL_Cursor, CursorDeleter>;

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};

// SDL keeps only its latest error text, so this has to run right after the failing call, before
// any cleanup that could replace the text.
void logSdlFailure(const char* what) {
    foundation::log(QUORIN_HERE, std::string(what) + ": " + SDL_GetError());
}

// Stops this client from selecting button, pointer-motion and key events on the window: only one
// client may select button presses on a window, and the toolkit that embeds it must get them;
// keys typed over the window would otherwise stop at it instead of reaching the toolkit's
// focused widget.
void leavePointerEventsToTheParent(const SDL_SysWMinfo& info) {
    // An event mask belongs to one X connection, so SDL's own display must be used; through
    // another connection the call would change a different client's selection.
    Display* display = info.info.x11.display;
    const ::Window window = info.info.x11.window;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0) {
        return;
    }
    constexpr long kPointerEvents =
        ButtonPressMask | ButtonReleaseMask | PointerMotionMask | ButtonMotionMask | KeyPressMask | KeyReleaseMask;
    // XSelectInput replaces the whole mask, so it starts from your_event_mask to keep the other
    // events SDL selected. XFlush sends the request at once instead of leaving it in Xlib's output
    // buffer.
    XSelectInput(display, window, attributes.your_event_mask & ~kPointerEvents);
    XFlush(display);
}

} // namespace

// The raw SDL handles have no deleter, so the helpers below null each one after freeing it, which
// makes a repeated release harmless.
struct RenderWindow::Private {
    Size size;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::array<CursorPtr, kCursorSlots> cursors;
    SDL_GLContext context = nullptr;
    std::uintptr_t x11Window = 0;

    void deleteContext() {
        if (context != nullptr) {
            SDL_GL_DeleteContext(context);
            context = nullptr;
        }
    }
    void destroyRenderer() {
        if (renderer != nullptr) {
            SDL_DestroyRenderer(renderer);
            renderer = nullptr;
        }
    }
    void destroyWindow() {
        if (window != nullptr) {
            SDL_DestroyWindow(window);
            window = nullptr;
        }
    }
    void releaseCursors() {
        for (CursorPtr& cursor : cursors) {
            cursor.reset();
        }
    }
};

RenderWindow::RenderWindow() : d(std::make_unique<Private>()) {}

RenderWindow::~RenderWindow() {
    d->deleteContext();
    d->releaseCursors();
    d->destroyRenderer();
    d->destroyWindow();
}

bool RenderWindow::create() {
    // SDL reads these global attributes when it makes a window or context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_ACCELERATED_VISUAL, 1);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);

    // Whatever was made before goes first, so that a failure leaves no stale handle behind.
    d->deleteContext();
    d->destroyRenderer();
    // The cursors are not released here: they survive a successful re-creation, while the failure
    // paths that call destroy() clear them too.
    d->destroyWindow();

    d->window = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, int(d->size.width),
                                 int(d->size.height), kWindowFlags);
    if (d->window == nullptr) {
        logSdlFailure("Failed to create the render window");
        return false;
    }
    d->renderer = SDL_CreateRenderer(d->window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (d->renderer == nullptr) {
        logSdlFailure("Failed to create the render window's renderer");
        destroy();
        return false;
    }
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo refuses a structure whose version is not filled in. Its failure is
    // logged but does not fail create().
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(d->window, &info) != SDL_TRUE) {
        logSdlFailure("Failed to read the render window's native handle");
    } else if (info.subsystem == SDL_SYSWM_X11) {
        // Read only once the renderer exists, because SDL may recreate the native window while
        // making a renderer, and that would change the id and lose the reduced event mask.
        d->x11Window = std::uintptr_t(info.info.x11.window);
        leavePointerEventsToTheParent(info);
    }
    SDL_SetWindowTitle(d->window, "RenderWindow");
    d->context = SDL_GL_CreateContext(d->window);
    if (d->context == nullptr) {
        logSdlFailure("Failed to create the render window's OpenGL context");
        destroy();
        return false;
    }
    return true;
}

void* RenderWindow::nativeHandle(int index) const {
    switch (index) {
    case 0:
    case 1:
        return d->window;
    case 2:
        return d->context;
    default:
        return nullptr;
    }
}

std::uintptr_t RenderWindow::nativeWindowId() const {
    // The window test matters after a failed SDL_CreateWindow, which returns from create() without
    // resetting x11Window.
    return d->window != nullptr ? d->x11Window : 0;
}

bool RenderWindow::resize(const Size& size) {
    if (size == d->size) {
        return false;
    }
    d->size = size;
    if (d->window != nullptr) {
        SDL_SetWindowSize(d->window, int(size.width), int(size.height));
    }
    return true;
}

RenderWindow::Size RenderWindow::size() const {
    return d->size;
}

bool RenderWindow::setCursorImage(int index, const void* bytes, std::size_t byteCount, HotSpot hotSpot) {
    if (index < 0 || index >= kCursorSlots || bytes == nullptr || byteCount == 0) {
        return false;
    }
    SDL_RWops* stream = SDL_RWFromConstMem(bytes, int(byteCount));
    if (stream == nullptr) {
        return false;
    }
    // The 1 makes SDL_image close the stream, even when decoding fails, so no path here closes it.
    // The stream reads `bytes` in place, so they are needed until decoding ends.
    const std::unique_ptr<SDL_Surface, SurfaceDeleter> image(IMG_Load_RW(stream, 1));
    if (!image) {
        return false;
    }
    CursorPtr cursor(SDL_CreateColorCursor(image.get(), hotSpot.x, hotSpot.y));
    if (!cursor) {
        logSdlFailure("Failed to make a cursor");
        return false;
    }
    // Assigned last, so every earlier failure leaves the slot's old cursor. The assignment frees
    // that one; if it was showing, applyCursor must run again to show its replacement.
    d->cursors[std::size_t(index)] = std::move(cursor);
    return true;
}

void RenderWindow::applyCursor(int index) const {
    if (index < 0 || index >= kCursorSlots || !d->cursors[std::size_t(index)]) {
        return;
    }
    // SDL has one current cursor for the whole program, not one per window.
    SDL_SetCursor(d->cursors[std::size_t(index)].get());
}

bool RenderWindow::makeCurrent() const {
    if (d->window == nullptr || d->context == nullptr) {
        return false;
    }
    if (SDL_GL_MakeCurrent(d->window, d->context) != 0) {
        logSdlFailure("Failed to make the render window's OpenGL context current");
        return false;
    }
    return true;
}

void RenderWindow::swapBuffers() const {
    if (d->window != nullptr && d->context != nullptr) {
        SDL_GL_SwapWindow(d->window);
    }
}

void RenderWindow::destroy() {
    d->x11Window = 0;
    d->deleteContext();
    d->releaseCursors();
    d->destroyRenderer();
    d->destroyWindow();
}

} // namespace quorin::dawn
