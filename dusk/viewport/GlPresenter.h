#pragma once

#include <cstdint>
#include <memory>

namespace quorin::dawn {
class RenderWindow;
}

namespace quorin::dusk {

// Copies an engine render target's texture into a view's own window: one full-window quad of
// six vertices made by the vertex shader alone, then a buffer swap. The window's context shares
// its objects with the engine's, so the texture name is valid in it. Built right after the
// window's context (left current by RenderWindow::create); destroyed before the context goes.
class GlPresenter {
public:
    explicit GlPresenter(dawn::RenderWindow& window);
    ~GlPresenter();
    GlPresenter(const GlPresenter&) = delete;
    GlPresenter& operator=(const GlPresenter&) = delete;

    // Draws `texture` (0: whatever is bound to unit 0) stretched over the whole window and swaps
    // its buffers; nothing without the OpenGL 3.3 entry points or a current context.
    void present(std::uint32_t texture);

    // Whether the entry points were found and the program and vertex array made.
    [[nodiscard]] bool isReady() const;

private:
    struct Functions;
    dawn::RenderWindow& m_window;
    std::unique_ptr<Functions> m_gl;
    std::uint32_t m_program = 0;
    std::uint32_t m_vertexArray = 0;
};

} // namespace quorin::dusk
