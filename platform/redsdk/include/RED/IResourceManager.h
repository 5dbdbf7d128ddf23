#pragma once

#include "RED/Object.h"

namespace RED {

class String;

using ERROR_CALLBACK = void (*)(RED_RC code, const char* message, void* userData);
using PROGRESS_CALLBACK = void (*)(const String& message, void* userData, float progress);

// The kit's one resource manager (RED::Factory::CreateInstance(CID_ResourceManager)): the
// transaction state, the images and materials, and the error callback.
class IResourceManager : public virtual Object {
public:
    // The state of the open transaction; every change passes it.
    [[nodiscard]] virtual State GetState() const = 0;
    // Releases what the last completed frame kept (ray-tracing buffers); made once after each
    // completed traced frame, just before EndState.
    virtual RED_RC ReleaseFrameResources() = 0;
    // Closes the open transaction and opens the next; pending GPU deletions run at the next draw.
    virtual RED_RC EndState() = 0;
    // Drops the progressive tracing state of every window, after a cancelled ray-traced frame.
    virtual RED_RC ResetTracing() = 0;

    virtual RED_RC CreateImage2D(Object*& image, const State& state) = 0;
    virtual RED_RC CreateImageCube(Object*& image, const State& state) = 0;
    virtual RED_RC CreateMaterial(Object*& material, const State& state) = 0;
    virtual RED_RC DeleteImage(ObjectRef image, const State& state) = 0;
    virtual RED_RC DeleteMaterial(ObjectRef material, const State& state) = 0;

    // Called with every failing code of any kit call and its message; null removes it.
    virtual RED_RC SetErrorCallback(ERROR_CALLBACK callback, void* userData) = 0;

    // The controller of a material (an IMaterialController owned by the material), or null.
    [[nodiscard]] virtual Object* GetMaterialController(ObjectRef material) = 0;
};

} // namespace RED
