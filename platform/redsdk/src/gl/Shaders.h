#pragma once

// The GLSL sources of the real-time renderer and the program objects made from them.

#include <string>

namespace RED::detail::gl {

inline constexpr int maxLights = 8;
inline constexpr int maxShadowLayers = 24;

extern const char* const surfaceVertexShader;
extern const char* const surfaceFragmentShader;
// The parts of the surface shader a variant holds. A software rasteriser runs every branch of a
// shader for a group of fragments, masked where they skip it, so reads a draw never makes are
// left out of the program it is drawn with rather than skipped by a uniform.
enum SurfaceFeature : unsigned int {
    surfaceTextureMaps = 1, // a material's diffuse, emissive, reflection and bump maps
    surfaceBakedLight = 2,  // a viewpoint's baked irradiance volume
};
inline constexpr unsigned int surfaceVariants = 4;
// The surface fragment shader with the given features.
std::string surfaceFragmentSource(unsigned int features);
extern const char* const depthVertexShader;
extern const char* const depthFragmentShader;
extern const char* const postVertexShader;
extern const char* const postFragmentShader;
extern const char* const groundSunFragmentShader;

// A linked program, or 0 with the compiler's log in error.
unsigned int buildProgram(const char* vertexSource, const char* fragmentSource, std::string& error);

} // namespace RED::detail::gl
