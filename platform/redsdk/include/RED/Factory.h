#pragma once

#include "RED/Object.h"

#include <cstddef>

namespace RED {

class String;

// What the kit needs to draw with the program's OpenGL context. On this platform the drawable
// is the SDL_Window* and the context the SDL_GLContext; the program creates both, makes the
// context current before it asks the kit to draw and swaps the buffers afterwards.
struct WindowRenderInfo {
    void* hdc = nullptr;             // the drawable (SDL_Window*)
    void* hglrc = nullptr;           // the OpenGL context (SDL_GLContext), sharing objects with the program's
    bool externalContext = true;     // the program owns the context and swaps; the kit never swaps
    bool multisampledWindow = false; // the drawable itself is multisampled (the kit resolves into it)
};

// Makes and deletes kit objects.
class Factory {
public:
    // A new object of the class, or null for an unknown identifier. The resource manager is a
    // singleton: every request answers the same instance.
    static Object* CreateInstance(unsigned int classID);

    // Deletes an object made by the kit. A shape is first detached from its parents; leaf shapes
    // (mesh, line, light) that only it held go with a deleted transform (see README). Deleting a
    // null, unknown or already deleted object answers RED_INVALID_OBJECT and touches nothing.
    static RED_RC DeleteInstance(ObjectRef object, const State& state);

    // A kit window drawing with the OpenGL context of info (OpenGL 3.3 or later). Null, with rc
    // telling why, when the handles are missing or the context cannot be used.
    static Object* CreateREDWindow(void* nativeWindow, int width, int height, const WindowRenderInfo& info,
                                   RED_RC& rc);

    // How many kit objects are alive (the resource manager included): a leak check.
    static std::size_t GetLiveObjectsCount();
};

// The text of a return code.
RED_RC GetREDErrorMessage(String& message, RED_RC code);

} // namespace RED
