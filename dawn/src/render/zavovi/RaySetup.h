#pragma once

// The set-up of a ray-traced picture: the viewpoint's frustum and tracing options, its tone
// mapping, global illumination, the physical sky with its sun and environment, and the render
// list the picture is traced into; plus one step of tracing. Every kit call goes through the
// verify wrapper, so a refused call is logged and the set-up goes on.

#include "render/ToneMapping.h"

#include "RED/Matrix.h"
#include "RED/Vector.h"

namespace RED {
class IViewpoint;
class IViewpointRenderList;
class IWindow;
class Object;
} // namespace RED

namespace quorin::dawn::zavovi {

// The fixed tracing options of a ray-traced viewpoint.
inline constexpr int rayTransparencyDepth = 16;
inline constexpr int rayRefractionDepth = 16;
inline constexpr int rayReflectionDepth = 6;
inline constexpr int rayShadowDepth = 17;
inline constexpr int rayLightsSamplingRate = 12;
inline constexpr int rayGlossySamplingRate = 8;
// Widths of the sky textures: the sky's own and the one the environment cube is made from.
inline constexpr int skyTextureWidth = 256;
inline constexpr int environmentTextureWidth = 1024;
inline constexpr int sunSamplesCount = 8;
// The time one tracing step may take, in milliseconds.
inline constexpr double traceStepMilliseconds = 500.0;

// One step of ray tracing on the window: closes the open transaction, traces for up to half a
// second and answers whether the picture is complete; a completed frame releases the kit's
// frame resources.
bool traceFrame(RED::IWindow* window);
// The same step on the kit's thread: closes the open transaction and starts the step, waiting for
// none; false when the kit could not start it. The window's EndFrameTracing tells its end.
bool startTraceStep(RED::IWindow* window);
// After a completed step: releases the kit's frame resources.
void releaseTraceResources();

// The viewpoint's perspective (fov is the full horizontal angle in degrees, the ratio
// height / width), its viewing matrix and its tracing options.
void setupRayViewpoint(RED::IViewpoint* viewpoint, int width, int height, double fov, const RED::Matrix& matrix);

// The viewpoint's post-processing: the fixed luminance, operator, exposure and gamma of tm.
void applyToneMapping(RED::IViewpoint* viewpoint, const ToneMapping& tm);

// The global-illumination options of an object offering options (the ray-traced viewpoint).
void setupRayGlobalIllumination(RED::Object* object);

// A physical sky lit by a sun in that direction (kit space, towards the sun), its sun, and the
// environment cube made from the sky as the list's background.
void setupSkyAndSun(RED::IViewpointRenderList* renderList, RED::IViewpoint* viewpoint,
                    const RED::Vector3& sunDirection);

// A new off-screen render list of the window (100 x 100, float colours) clearing to magenta and
// showing the viewpoint; null when the kit makes none. The caller sizes it to its picture.
RED::IViewpointRenderList* setupViewpointRenderList(RED::IWindow* window, RED::IViewpoint* viewpoint);

} // namespace quorin::dawn::zavovi
