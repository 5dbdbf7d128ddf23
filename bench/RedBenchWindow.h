#pragma once

// The window the rendering-kit benchmarks draw into: a hidden SDL window with an OpenGL 3.3 core
// context and the kit's window over it. Run the benchmarks under xvfb-run when there is no display.
#include "RED/RED.h"

#include <SDL2/SDL.h>

#include <cstdio>

namespace redbench {

// Opens the SDL window, its context and the kit window; says why on stderr when it cannot.
inline bool openWindow(int width, int height, SDL_Window*& sdlWindow, SDL_GLContext& context,
                       RED::Object*& window) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "no display: %s (run under xvfb-run)\n", SDL_GetError());
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    sdlWindow = SDL_CreateWindow("bench", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    context = sdlWindow ? SDL_GL_CreateContext(sdlWindow) : nullptr;
    if (!context) {
        std::fprintf(stderr, "no OpenGL 3.3 context: %s\n", SDL_GetError());
        return false;
    }
    RED::WindowRenderInfo info;
    info.hdc = sdlWindow;
    info.hglrc = context;
    RED_RC rc = RED_FAIL;
    window = RED::Factory::CreateREDWindow(sdlWindow, width, height, info, rc);
    return window != nullptr;
}

// Closes the context and the SDL window once the kit's objects are deleted.
inline void closeWindow(SDL_Window* sdlWindow, SDL_GLContext context) {
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(sdlWindow);
    SDL_Quit();
}

// The viewing matrix of a camera at `eye` whose backward axis is `back`, with +z up.
inline RED::Matrix viewFrom(const RED::Vector3& eye, RED::Vector3 back) {
    back.Normalize();
    RED::Vector3 right = RED::Vector3::ZAXIS.Cross(back);
    right.Normalize();
    const RED::Vector3 up = back.Cross(right);
    RED::Matrix camera;
    camera.SetColumn(0, RED::Vector4(right, 0));
    camera.SetColumn(1, RED::Vector4(up, 0));
    camera.SetColumn(2, RED::Vector4(back, 0));
    camera.SetColumn(3, RED::Vector4(eye, 1));
    return camera;
}

// A realistic material of the resource manager: diffuse (with an optional texture), reflection of
// a glossiness, transmission of a refraction index.
inline RED::Object* makeRealisticMaterial(RED::IResourceManager* resources, const RED::Color& diffuse,
                                          RED::Object* diffuseTexture, const RED::Color& reflection,
                                          double glossiness, const RED::Color& transmission, float ior) {
    const RED::State state = resources->GetState();
    RED::Object* m = nullptr;
    resources->CreateMaterial(m, state);
    const RED::Matrix& I = RED::Matrix::IDENTITY;
    const int uv = RED::MCL_TEX0;
    m->As<RED::IMaterial>()->SetupRealisticMaterial(
        true, false, diffuse, diffuseTexture, I, uv, reflection, nullptr, I, uv, RED::Color::BLACK, 0.0, false,
        false, nullptr, I, transmission, nullptr, I, uv, 0.0, nullptr, I, uv, ior, nullptr, I, uv,
        RED::Color::WHITE, 1.0, false, false, RED::Color{glossiness}, nullptr, I, uv, 0.0, nullptr, I, uv, nullptr,
        I, uv, uv, 0.0, 0.0, nullptr, I, uv, nullptr, &RED::LayerSet::ALL_LAYERS, resources, state);
    return m;
}

} // namespace redbench
