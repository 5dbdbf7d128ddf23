#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace quorin::dawn {

// One SDL window with an OpenGL 3.3 compatibility context that shares its objects with the
// context current when it is created. The render engine draws every frame on a hidden one; each
// viewport widget presents an engine image through one of its own, with its mouse cursors.
// Knows nothing of the rendering kit or of the document.
class RenderWindow {
public:
    struct Size {
        std::uint32_t width = 160;
        std::uint32_t height = 120;
        bool operator==(const Size&) const = default;
    };
    struct HotSpot {
        std::int32_t x = 0;
        std::int32_t y = 0;
    };

    static constexpr int kCursorSlots = 7;

    RenderWindow();
    virtual ~RenderWindow();
    RenderWindow(const RenderWindow&) = delete;
    RenderWindow& operator=(const RenderWindow&) = delete;

    // Creates the hidden window, its renderer and its OpenGL context, replacing any made before.
    // False, with the reason logged and no handle kept, when any of them cannot be made.
    [[nodiscard]] bool create();

    // 0 the native window, 1 the drawable, 2 the OpenGL context (on this platform the first two
    // are the SDL window); null for another index or before `create`.
    [[nodiscard]] void* nativeHandle(int index) const;
    // The X11 id of the window, for embedding it in another toolkit's window; 0 before `create`.
    // Its event mask leaves out the button, pointer-motion and key events, so that clicks, moves
    // and keys over it reach the window it is embedded in (X delivers a button event to one
    // client only).
    [[nodiscard]] std::uintptr_t nativeWindowId() const;

    // Stores a new size and gives it to the window; false, doing nothing, when it is the same.
    bool resize(const Size& size);
    [[nodiscard]] Size size() const;

    // Decodes an image (any format SDL_image identifies) into the cursor of a slot (0 to 6);
    // false, the slot unchanged, when the image cannot be read or the slot does not exist.
    bool setCursorImage(int index, const void* bytes, std::size_t byteCount, HotSpot hotSpot);
    // Makes a slot's cursor the current one; nothing for an empty or unknown slot.
    void applyCursor(int index) const;

    // Makes the window's OpenGL context current on this thread; false without a context.
    bool makeCurrent() const;
    // Presents the back buffer.
    void swapBuffers() const;

    // Deletes the context, the cursors, the renderer and the window; a second call does nothing.
    void destroy();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace quorin::dawn
