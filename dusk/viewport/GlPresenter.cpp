/*
 * Shows a rendered texture in a window with OpenGL and keeps a copy of it, so that the window can
 * be repainted without a new picture. The constructor looks up the GL functions and creates the
 * program, the vertex array and two framebuffers; if a function is missing it creates nothing,
 * isReady() stays false and presenting does nothing. present() copies the texture and draws the
 * copy, and presentAgain() draws that copy once more. Both make the window's context current
 * first, which the private copy() and draw() rely on.
 */
#include "dusk/viewport/GlPresenter.h"

#include "render/RenderWindow.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>

namespace quorin::dusk {

namespace {

// Builds the window's two triangles from the vertex number alone, so no vertex buffer is needed.
// Numbers 0 to 5 give (x, y) = (0,0), (1,0), (1,1), (1,1), (0,1), (0,0); for number 4, x is (6 /
// 3) % 2 = 0 and y is (5 / 3) % 2 = 1. Only white space stands before the version line, as GLSL
// demands.
constexpr const char* kVertexShader = "\n"
                                      "\t\t#version 330\n"
                                      "\t\tout vec2 uv;\n"
                                      "\t\tvoid main() {\n"
                                      "\t\t\tfloat x = float(((uint(gl_VertexID) + 2u) / 3u) % 2u);\n"
                                      "\t\t\tfloat y = float(((uint(gl_VertexID) + 1u) / 3u) % 2u);\n"
                                      "\t\t\tgl_Position = vec4(-1.0f + x * 2.0f, -1.0f + y * 2.0f, 0.0f, 1.0f);\n"
                                      "\t\t\tuv = vec2(x, y);\n"
                                      "\t\t}\n"
                                      "\t";

// The sampler s is not set from the program, so it keeps its default of 0 and reads texture unit
// 0.
constexpr const char* kFragmentShader = "\n"
                                        "\t\t#version 330\n"
                                        "\t\tin vec2 uv;\n"
                                        "\t\tout vec4 fragColor;\n"
                                        "\t\tuniform sampler2D s;\n"
                                        "\t\tvoid main() {\n"
                                        "\t\t\tfragColor = texture(s, uv);\n"
                                        "\t\t}\n"
                                        "\t";

// The result can be null, which complete() tests before any pointer is called. F has to match the
// real signature and calling convention, as the cast checks nothing.
template <typename F> F resolve(const char* name) {
    return reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
}

} // namespace

// The entry points, resolved by name in the window's context; any may be missing.
struct GlPresenter::Functions {
    // These initialisers run when the presenter's constructor creates the struct, so the lookups
    // happen there, once, and the pointers then serve for the presenter's whole life.
    PFNGLCREATESHADERPROC createShader = resolve<PFNGLCREATESHADERPROC>("glCreateShader");
    PFNGLDELETESHADERPROC deleteShader = resolve<PFNGLDELETESHADERPROC>("glDeleteShader");
    PFNGLSHADERSOURCEPROC shaderSource = resolve<PFNGLSHADERSOURCEPROC>("glShaderSource");
    PFNGLCOMPILESHADERPROC compileShader = resolve<PFNGLCOMPILESHADERPROC>("glCompileShader");
    PFNGLGETSHADERIVPROC getShaderiv = resolve<PFNGLGETSHADERIVPROC>("glGetShaderiv");
    PFNGLCREATEPROGRAMPROC createProgram = resolve<PFNGLCREATEPROGRAMPROC>("glCreateProgram");
    PFNGLDELETEPROGRAMPROC deleteProgram = resolve<PFNGLDELETEPROGRAMPROC>("glDeleteProgram");
    PFNGLATTACHSHADERPROC attachShader = resolve<PFNGLATTACHSHADERPROC>("glAttachShader");
    PFNGLDETACHSHADERPROC detachShader = resolve<PFNGLDETACHSHADERPROC>("glDetachShader");
    PFNGLLINKPROGRAMPROC linkProgram = resolve<PFNGLLINKPROGRAMPROC>("glLinkProgram");
    PFNGLGETPROGRAMIVPROC getProgramiv = resolve<PFNGLGETPROGRAMIVPROC>("glGetProgramiv");
    PFNGLUSEPROGRAMPROC useProgram = resolve<PFNGLUSEPROGRAMPROC>("glUseProgram");
    PFNGLGENVERTEXARRAYSPROC genVertexArrays = resolve<PFNGLGENVERTEXARRAYSPROC>("glGenVertexArrays");
    PFNGLDELETEVERTEXARRAYSPROC deleteVertexArrays = resolve<PFNGLDELETEVERTEXARRAYSPROC>("glDeleteVertexArrays");
    PFNGLBINDVERTEXARRAYPROC bindVertexArray = resolve<PFNGLBINDVERTEXARRAYPROC>("glBindVertexArray");
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers = resolve<PFNGLGENFRAMEBUFFERSPROC>("glGenFramebuffers");
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = resolve<PFNGLDELETEFRAMEBUFFERSPROC>("glDeleteFramebuffers");
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = resolve<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer");
    PFNGLFRAMEBUFFERTEXTURE2DPROC framebufferTexture2D =
        resolve<PFNGLFRAMEBUFFERTEXTURE2DPROC>("glFramebufferTexture2D");
    PFNGLBLITFRAMEBUFFERPROC blitFramebuffer = resolve<PFNGLBLITFRAMEBUFFERPROC>("glBlitFramebuffer");
    // OpenGL 1.1, resolved the same way so that the program needs no link to the driver.
    void(APIENTRY* viewport)(GLint, GLint, GLsizei, GLsizei) =
        resolve<void(APIENTRY*)(GLint, GLint, GLsizei, GLsizei)>("glViewport");
    void(APIENTRY* bindTexture)(GLenum, GLuint) = resolve<void(APIENTRY*)(GLenum, GLuint)>("glBindTexture");
    void(APIENTRY* drawArrays)(GLenum, GLint, GLsizei) =
        resolve<void(APIENTRY*)(GLenum, GLint, GLsizei)>("glDrawArrays");
    void(APIENTRY* clearColor)(GLfloat, GLfloat, GLfloat, GLfloat) =
        resolve<void(APIENTRY*)(GLfloat, GLfloat, GLfloat, GLfloat)>("glClearColor");
    void(APIENTRY* clear)(GLbitfield) = resolve<void(APIENTRY*)(GLbitfield)>("glClear");
    void(APIENTRY* genTextures)(GLsizei, GLuint*) = resolve<void(APIENTRY*)(GLsizei, GLuint*)>("glGenTextures");
    void(APIENTRY* deleteTextures)(GLsizei, const GLuint*) =
        resolve<void(APIENTRY*)(GLsizei, const GLuint*)>("glDeleteTextures");
    void(APIENTRY* texImage2D)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*) =
        resolve<void(APIENTRY*)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)>(
            "glTexImage2D");
    void(APIENTRY* texParameteri)(GLenum, GLenum, GLint) =
        resolve<void(APIENTRY*)(GLenum, GLenum, GLint)>("glTexParameteri");
    void(APIENTRY* getTexParameteriv)(GLenum, GLenum, GLint*) =
        resolve<void(APIENTRY*)(GLenum, GLenum, GLint*)>("glGetTexParameteriv");
    void(APIENTRY* getTexLevelParameteriv)(GLenum, GLint, GLenum, GLint*) =
        resolve<void(APIENTRY*)(GLenum, GLint, GLenum, GLint*)>("glGetTexLevelParameteriv");

    // Everything `present` and the destructor call.
    [[nodiscard]] bool complete() const {
        // One missing function is enough to turn the presenter off as a whole. A pointer added
        // above has to be added here too, or it could be called while null.
        return createShader != nullptr && deleteShader != nullptr && shaderSource != nullptr &&
               compileShader != nullptr && getShaderiv != nullptr && createProgram != nullptr &&
               deleteProgram != nullptr && attachShader != nullptr && detachShader != nullptr &&
               linkProgram != nullptr && getProgramiv != nullptr && useProgram != nullptr &&
               genVertexArrays != nullptr && deleteVertexArrays != nullptr && bindVertexArray != nullptr &&
               viewport != nullptr && bindTexture != nullptr && drawArrays != nullptr &&
               genFramebuffers != nullptr && deleteFramebuffers != nullptr && bindFramebuffer != nullptr &&
               framebufferTexture2D != nullptr && blitFramebuffer != nullptr && genTextures != nullptr &&
               deleteTextures != nullptr && texImage2D != nullptr && texParameteri != nullptr &&
               getTexParameteriv != nullptr && getTexLevelParameteriv != nullptr && clearColor != nullptr &&
               clear != nullptr;
    }

    [[nodiscard]] GLuint compile(GLenum kind, const char* text) const {
        const GLuint shader = createShader(kind);
        // The null length array tells GL that the text ends at its terminating zero.
        shaderSource(shader, 1, &text, nullptr);
        compileShader(shader);
        GLint status = GL_FALSE;
        getShaderiv(shader, GL_COMPILE_STATUS, &status);
        return shader;
    }
};

// The window's context must already be current here: the constructor makes GL calls but, unlike
// the other entry points, does not call makeCurrent() itself. The window is used again in the
// destructor, so it has to outlive the presenter.
GlPresenter::GlPresenter(dawn::RenderWindow& window) : m_window(window), m_gl(std::make_unique<Functions>()) {
    if (!m_gl->complete()) {
        return;
    }
    const GLuint vertex = m_gl->compile(GL_VERTEX_SHADER, kVertexShader);
    const GLuint fragment = m_gl->compile(GL_FRAGMENT_SHADER, kFragmentShader);
    m_program = m_gl->createProgram();
    m_gl->attachShader(m_program, vertex);
    m_gl->attachShader(m_program, fragment);
    m_gl->linkProgram(m_program);
    GLint status = GL_FALSE;
    m_gl->getProgramiv(m_program, GL_LINK_STATUS, &status);
    // The linked program no longer needs the shader objects. Detaching them first lets the deletes
    // free them at once, since GL keeps an attached shader until it is detached.
    m_gl->detachShader(m_program, vertex);
    m_gl->detachShader(m_program, fragment);
    m_gl->deleteShader(vertex);
    m_gl->deleteShader(fragment);
    GLuint vertexArray = 0;
    // The array holds no attributes, but a core profile refuses to draw without a vertex array
    // bound.
    m_gl->genVertexArrays(1, &vertexArray);
    m_vertexArray = vertexArray;
    m_gl->bindVertexArray(0);
    GLuint framebuffers[2] = {0, 0};
    // A blit reads from one framebuffer and writes to another: the first takes the source texture
    // and the second the copy.
    m_gl->genFramebuffers(2, framebuffers);
    m_readFramebuffer = framebuffers[0];
    m_drawFramebuffer = framebuffers[1];
}

GlPresenter::~GlPresenter() {
    // GL names belong to a context, so they can be deleted only with this window's context
    // current. If that fails, nothing is deleted here.
    if (!isReady() || !m_window.makeCurrent()) {
        return;
    }
    const GLuint vertexArray = m_vertexArray;
    m_gl->deleteVertexArrays(1, &vertexArray);
    m_gl->deleteProgram(m_program);
    const GLuint framebuffers[2] = {m_readFramebuffer, m_drawFramebuffer};
    m_gl->deleteFramebuffers(2, framebuffers);
    // The copy exists only once a picture with a valid size has been presented.
    if (m_copy != 0) {
        const GLuint copy = m_copy;
        m_gl->deleteTextures(1, &copy);
    }
}

bool GlPresenter::isReady() const {
    // GL does not use 0 as the name of an object it creates, so 0 here means that the object was
    // not made.
    return m_program != 0 && m_vertexArray != 0 && m_readFramebuffer != 0 && m_drawFramebuffer != 0;
}

void GlPresenter::present(std::uint32_t texture) {
    if (!isReady() || !m_window.makeCurrent()) {
        return;
    }
    // m_copy is read after copy() has run, so the first picture already finds the name created
    // there. If copy() fails, the given texture is drawn directly, and the previous copy stays
    // available to presentAgain().
    draw(texture != 0 && copy(texture) ? m_copy : texture);
}

// Returns true when something was shown, be it the last picture or a plain black window, and false
// when the presenter is not ready or the context cannot be made current.
bool GlPresenter::presentAgain() {
    if (!isReady() || !m_window.makeCurrent()) {
        return false;
    }
    if (m_copy != 0) {
        draw(m_copy);
        return true;
    }
    // Before the first picture: a plain window, not what a closed dialog left over it.
    const dawn::RenderWindow::Size size = m_window.size();
    m_gl->viewport(0, 0, GLsizei(size.width), GLsizei(size.height));
    m_gl->clearColor(0.0f, 0.0f, 0.0f, 1.0f);
    m_gl->clear(GL_COLOR_BUFFER_BIT);
    m_window.swapBuffers();
    return true;
}

// Returns false, before touching the old copy, when the texture has no size. On success m_copy
// holds the same pixels and the window's framebuffer is bound again.
bool GlPresenter::copy(std::uint32_t texture) {
    m_gl->bindTexture(GL_TEXTURE_2D, texture);
    GLint width = 0;
    GLint height = 0;
    m_gl->getTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    m_gl->getTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    GLint minFilter = GL_LINEAR;
    GLint magFilter = GL_LINEAR;
    m_gl->getTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    m_gl->getTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    if (width <= 0 || height <= 0) {
        m_gl->bindTexture(GL_TEXTURE_2D, 0);
        return false;
    }
    // The name is created once and then reused for every later picture; only its storage changes
    // with the size.
    if (m_copy == 0) {
        GLuint made = 0;
        m_gl->genTextures(1, &made);
        m_copy = made;
    }
    m_gl->bindTexture(GL_TEXTURE_2D, m_copy);
    if (width != m_copyWidth || height != m_copyHeight) {
        // The null pointer reserves storage without filling it, and the blit below then writes
        // every pixel. This happens only when the size changes, for example from 800 by 600 to
        // 1024 by 600, so pictures of a steady size reuse the storage.
        m_gl->texImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        m_copyWidth = width;
        m_copyHeight = height;
    }
    // The copy is sampled as the picture would have been (no mipmaps: it has one level).
    m_gl->texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter == GL_NEAREST ? GL_NEAREST : GL_LINEAR);
    m_gl->texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
    // Without clamping, linear filtering at the window's border would mix in colour from the
    // opposite edge.
    m_gl->texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    m_gl->texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    m_gl->bindTexture(GL_TEXTURE_2D, 0);
    m_gl->bindFramebuffer(GL_READ_FRAMEBUFFER, m_readFramebuffer);
    m_gl->framebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    m_gl->bindFramebuffer(GL_DRAW_FRAMEBUFFER, m_drawFramebuffer);
    m_gl->framebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_copy, 0);
    // Both rectangles have the same size, so pixels are copied one to one and GL_NEAREST loses
    // nothing.
    m_gl->blitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // The engine's texture is not kept attached: the engine may resize or delete it.
    m_gl->framebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    // This resets both the read and the draw binding. Without it, draw() would render into the
    // copy instead of the window.
    m_gl->bindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
}

// Stretches the texture over the whole window, whatever the texture's own size, then shows the
// result. The context must be current.
void GlPresenter::draw(std::uint32_t texture) {
    const dawn::RenderWindow::Size size = m_window.size();
    m_gl->viewport(0, 0, GLsizei(size.width), GLsizei(size.height));
    m_gl->useProgram(m_program);
    if (texture != 0) {
        m_gl->bindTexture(GL_TEXTURE_2D, texture);
    }
    m_gl->bindVertexArray(m_vertexArray);
    // Six vertices make the two triangles that the vertex shader computes from their numbers.
    m_gl->drawArrays(GL_TRIANGLES, 0, 6);
    // The vertex array, texture and program are unbound again, so that later GL calls in this
    // context do not change or use them by accident.
    m_gl->bindVertexArray(0);
    m_gl->bindTexture(GL_TEXTURE_2D, 0);
    m_gl->useProgram(0);
    // The swap comes last, as it is what brings the finished back buffer to the screen.
    m_window.swapBuffers();
}

} // namespace quorin::dusk
