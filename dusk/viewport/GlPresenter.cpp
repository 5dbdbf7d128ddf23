#include "dusk/viewport/GlPresenter.h"

#include "render/RenderWindow.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>

namespace quorin::dusk {

namespace {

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

constexpr const char* kFragmentShader = "\n"
                                        "\t\t#version 330\n"
                                        "\t\tin vec2 uv;\n"
                                        "\t\tout vec4 fragColor;\n"
                                        "\t\tuniform sampler2D s;\n"
                                        "\t\tvoid main() {\n"
                                        "\t\t\tfragColor = texture(s, uv);\n"
                                        "\t\t}\n"
                                        "\t";

template <typename F> F resolve(const char* name) {
    return reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
}

} // namespace

// The entry points, resolved by name in the window's context; any may be missing.
struct GlPresenter::Functions {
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
    // OpenGL 1.1, resolved the same way so that the program needs no link to the driver.
    void(APIENTRY* viewport)(GLint, GLint, GLsizei, GLsizei) =
        resolve<void(APIENTRY*)(GLint, GLint, GLsizei, GLsizei)>("glViewport");
    void(APIENTRY* bindTexture)(GLenum, GLuint) = resolve<void(APIENTRY*)(GLenum, GLuint)>("glBindTexture");
    void(APIENTRY* drawArrays)(GLenum, GLint, GLsizei) =
        resolve<void(APIENTRY*)(GLenum, GLint, GLsizei)>("glDrawArrays");

    // Everything `present` and the destructor call.
    [[nodiscard]] bool complete() const {
        return createShader != nullptr && deleteShader != nullptr && shaderSource != nullptr &&
               compileShader != nullptr && getShaderiv != nullptr && createProgram != nullptr &&
               deleteProgram != nullptr && attachShader != nullptr && detachShader != nullptr &&
               linkProgram != nullptr && getProgramiv != nullptr && useProgram != nullptr &&
               genVertexArrays != nullptr && deleteVertexArrays != nullptr && bindVertexArray != nullptr &&
               viewport != nullptr && bindTexture != nullptr && drawArrays != nullptr;
    }

    [[nodiscard]] GLuint compile(GLenum kind, const char* text) const {
        const GLuint shader = createShader(kind);
        shaderSource(shader, 1, &text, nullptr);
        compileShader(shader);
        GLint status = GL_FALSE;
        getShaderiv(shader, GL_COMPILE_STATUS, &status);
        return shader;
    }
};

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
    m_gl->detachShader(m_program, vertex);
    m_gl->detachShader(m_program, fragment);
    m_gl->deleteShader(vertex);
    m_gl->deleteShader(fragment);
    GLuint vertexArray = 0;
    m_gl->genVertexArrays(1, &vertexArray);
    m_vertexArray = vertexArray;
    m_gl->bindVertexArray(0);
}

GlPresenter::~GlPresenter() {
    if (!isReady() || !m_window.makeCurrent()) {
        return;
    }
    const GLuint vertexArray = m_vertexArray;
    m_gl->deleteVertexArrays(1, &vertexArray);
    m_gl->deleteProgram(m_program);
}

bool GlPresenter::isReady() const {
    return m_program != 0 && m_vertexArray != 0;
}

void GlPresenter::present(std::uint32_t texture) {
    if (!isReady() || !m_window.makeCurrent()) {
        return;
    }
    const dawn::RenderWindow::Size size = m_window.size();
    m_gl->viewport(0, 0, GLsizei(size.width), GLsizei(size.height));
    m_gl->useProgram(m_program);
    if (texture != 0) {
        m_gl->bindTexture(GL_TEXTURE_2D, texture);
    }
    m_gl->bindVertexArray(m_vertexArray);
    m_gl->drawArrays(GL_TRIANGLES, 0, 6);
    m_gl->bindVertexArray(0);
    m_gl->bindTexture(GL_TEXTURE_2D, 0);
    m_gl->useProgram(0);
    m_window.swapBuffers();
}

} // namespace quorin::dusk
