#pragma once

// The GLSL sources of the real-time renderer and the program objects made from them.

#include <string>

namespace RED::detail::gl {

inline constexpr int maxLights = 8;
inline constexpr int maxShadowLayers = 24;

extern const char* const surfaceVertexShader;
extern const char* const surfaceFragmentShader;
extern const char* const depthVertexShader;
extern const char* const depthFragmentShader;
extern const char* const postVertexShader;
extern const char* const postFragmentShader;

// A linked program, or 0 with the compiler's log in error.
unsigned int buildProgram(const char* vertexSource, const char* fragmentSource, std::string& error);

} // namespace RED::detail::gl
