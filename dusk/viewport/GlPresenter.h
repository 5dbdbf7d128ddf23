#pragma once

#include <cstdint>
#include <memory>

namespace quorin::dawn {
class RenderWindow;
}

namespace quorin::dusk {

// Copies an engine render target's texture into a view's own window: one full-window quad of
// six vertices made by the vertex shader alone, then a buffer swap. The window's context shares
// its objects with the engine's, so the texture name is valid in it. Each picture is kept in a
// texture of the presenter's own, so that the view can be drawn again (after a dialog over it
// closed) while the engine draws the next picture into its texture. Built right after the
// window's context (left current by RenderWindow::create); destroyed before the context goes.
class GlPresenter {
public:
    explicit GlPresenter(dawn::RenderWindow& window);
    ~GlPresenter();
    GlPresenter(const GlPresenter&) = delete;
    GlPresenter& operator=(const GlPresenter&) = delete;

    // Draws `texture` (0: whatever is bound to unit 0) stretched over the whole window and swaps
    // its buffers; nothing without the OpenGL 3.3 entry points or a current context. The picture
    // is first copied into a texture of the presenter's own, which `presentAgain` shows.
    void present(std::uint32_t texture);
    // Draws the copy of the picture `present` showed last, without reading the engine's texture
    // (the engine may be drawing the next picture into it), or a black window before the first;
    // false without the entry points or a context.
    bool presentAgain();

    // Whether the entry points were found and the program and vertex array made.
    [[nodiscard]] bool isReady() const;

private:
    struct Functions;
    dawn::RenderWindow& m_window;
    std::unique_ptr<Functions> m_gl;
    // Copies the texture into m_copy (made or resized to its size); false when it has no size.
    bool copy(std::uint32_t texture);
    // Draws a texture over the window and swaps.
    void draw(std::uint32_t texture);

    std::uint32_t m_program = 0;
    std::uint32_t m_vertexArray = 0;
    // The last picture presented, with the framebuffers that copy it.
    std::uint32_t m_copy = 0;
    int m_copyWidth = 0;
    int m_copyHeight = 0;
    std::uint32_t m_readFramebuffer = 0;
    std::uint32_t m_drawFramebuffer = 0;
};

} // namespace quorin::dusk
