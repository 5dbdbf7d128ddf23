/*
 * Prepares a kit viewpoint for ray tracing and then traces its window in timed steps. The set-up
 * functions are separate pieces that a caller combines: one wraps a viewpoint in a render list,
 * the others give the viewpoint its camera, options, tone mapping and sky. Apart from tone
 * mapping, their kit changes are recorded under the state of the open transaction, and both trace
 * functions close that transaction before they ask for a step, so set-up comes first. A refused
 * kit call is logged and passed over, while a null argument ends the public function early.
 */
#include "render/zavovi/RaySetup.h"

#include "render/zavovi/REDsdk.h"

#include "RED/RED.h"

#include "foundation/diagnostics/Log.h"

namespace quorin::dawn::zavovi {

namespace {

// Degrees to radians with the constant the frustum angle has always been computed with.
constexpr double radiansPerDegree = 0.017453292519943295;

constexpr int renderListSize = 100;
constexpr int renderListSoftAntiAlias = 3;

// Options sit behind a separate interface that the object has to be asked for. A null object and
// an object without options both give null and are already logged, so callers only test the
// result.
RED::IOptions* optionsOf(RED::Object* object) {
    RED::IOptions* options = object != nullptr ? object->As<RED::IOptions>() : nullptr;
    foundation::verify(options != nullptr, QUORIN_HERE, "object->As<RED::IOptions>()");
    return options;
}

// Sets up the sun of a sky: lit, casting sharp-edged traced shadows, sampled as a disc.
void setupSun(RED::ILightShape* sun, const RED::State& state) {
    ZAVOVI_VERIFY(sun->SetRenderMode(RED::RM_ACTIVATED, 1, state));
    ZAVOVI_VERIFY(sun->SetRenderMode(RED::RM_ENLIGHTEN_VOLUME, 0, state));
    // Turning shadow mapping off does not turn shadows off: the caster mode set below keeps them,
    // and they then come from traced rays instead of a map.
    ZAVOVI_VERIFY(sun->SetShadowMapping(false, state));
    ZAVOVI_VERIFY(sun->SetShadowBias(0.1, state));
    ZAVOVI_VERIFY(sun->SetRenderMode(RED::RM_SHADOW_CASTER, 1, state));
    auto* sunLight = sun->As<RED::ISunLightShape>();
    if (foundation::verify(sunLight != nullptr, QUORIN_HERE, "sun->As<RED::ISunLightShape>()")) {
        ZAVOVI_VERIFY(sunLight->SetSamplesCount(sunSamplesCount, state));
    }
}

// The environment cube made from a wide sky texture, or null.
ImageCubePtr createEnvironment(RED::ILightShape* sky, const RED::State& state) {
    // If either the texture or the cube is missing, the owning pointer of the other deletes it on
    // the way out.
    ImagePtr texture = createPhysicalSkyTexture(sky, environmentTextureWidth);
    ImageCubePtr environment = createImageCube();
    if (!texture || !environment) {
        return {};
    }
    // The kit keeps a new sky texture's pixels locally; read the texture back only when not.
    if (texture->GetLocalPixels() == nullptr) {
        ZAVOVI_VERIFY(texture->GetPixels(state));
    }
    // Tested a second time because the read-back can be refused, and the call below takes its
    // pixels, size and format from the local copy.
    if (texture->GetLocalPixels() == nullptr) {
        foundation::verify(false, QUORIN_HERE, "texture->GetLocalPixels()");
        return {};
    }
    ZAVOVI_VERIFY(environment->CreateEnvironmentMap(
        RED::FMT_FLOAT_RGBA, RED::ENV_SPHERICAL, environmentTextureWidth, texture->GetLocalPixels(),
        texture->GetLocalWidth(), texture->GetLocalHeight(), texture->GetLocalFormat(), RED::WM_CLAMP_TO_BORDER,
        RED::WM_CLAMP_TO_BORDER, RED::Color::BLACK, RED::Matrix::IDENTITY, RED::Matrix::IDENTITY, state));
    return environment;
}

} // namespace

// Meant to be called again and again until it answers true, each call adding at most one time
// slice to the same picture. A null window also answers false, so a loop waiting for true needs a
// valid window.
bool traceFrame(RED::IWindow* window) {
    if (!foundation::verify(window != nullptr, QUORIN_HERE, "window")) {
        return false;
    }
    ZAVOVI_VERIFY(ResourceManager::instance()->EndState());
    // Starts as false so that a refused call which leaves it untouched counts as an unfinished
    // picture and releases nothing.
    bool complete = false;
    ZAVOVI_VERIFY(window->FrameTracing(complete, nullptr, traceStepMilliseconds));
    if (complete) {
        releaseTraceResources();
    }
    return complete;
}

// The answer covers only the start of the step. Unlike traceFrame, this function never releases
// the frame resources, so whoever sees the picture completed must call releaseTraceResources.
bool startTraceStep(RED::IWindow* window) {
    if (!foundation::verify(window != nullptr, QUORIN_HERE, "window")) {
        return false;
    }
    ZAVOVI_VERIFY(ResourceManager::instance()->EndState());
    return ZAVOVI_VERIFY(window->StartFrameTracing(traceStepMilliseconds));
}

// The kit's answer is dropped on purpose, so a refusal here is not logged.
void releaseTraceResources() {
    static_cast<void>(ResourceManager::instance()->ReleaseFrameResources());
}

void setupRayViewpoint(RED::IViewpoint* viewpoint, int width, int height, double fov, const RED::Matrix& matrix) {
    if (!foundation::verify(viewpoint != nullptr, QUORIN_HERE, "viewpoint")) {
        return;
    }
    const RED::State state = ResourceManager::state();
    // Divided as doubles: 1920 x 1080 gives 0.5625, where integer division would give 0. The width
    // must not be zero.
    const double ratio = static_cast<double>(height) / static_cast<double>(width);
    // The kit takes half the opening angle in radians: a fov of 60 becomes 30 degrees, about
    // 0.5236.
    const double halfAngle = fov * 0.5 * radiansPerDegree;
    ZAVOVI_VERIFY(viewpoint->SetFrustumPerspective(halfAngle, ratio, state));
    ZAVOVI_VERIFY(viewpoint->SetViewingMatrix(matrix, state));

    // The camera is already set at this point, so a viewpoint without options keeps its new
    // frustum and matrix and only misses the tracing options.
    RED::IOptions* options = optionsOf(viewpoint);
    if (options == nullptr) {
        return;
    }
    // With the ignore switch off, the background goes through the same tone mapping as the
    // geometry in front of it.
    ZAVOVI_VERIFY(options->SetOptionValue(RED::OPTIONS_TONE_MAPPING_IGNORE_BACKGROUND, false, state));
    ZAVOVI_VERIFY(options->SetOptionValue(RED::OPTIONS_RAY_PRIMARY, true, state));
    ZAVOVI_VERIFY(options->SetOptionValue(RED::OPTIONS_RAY_TRANSPARENCY, rayTransparencyDepth, state));
    ZAVOVI_VERIFY(options->SetOptionValue(RED::OPTIONS_RAY_REFRACTIONS, rayRefractionDepth, state));
    ZAVOVI_VERIFY(options->SetOptionValue(RED::OPTIONS_RAY_REFLECTIONS, rayReflectionDepth, state));
    ZAVOVI_VERIFY(options->SetOptionValue(RED::OPTIONS_RAY_SHADOWS, rayShadowDepth, state));
    ZAVOVI_VERIFY(options->SetOptionValue(RED::OPTIONS_RAY_CUTOFF, 1e-4, state));
    ZAVOVI_VERIFY(options->SetOptionValue(RED::OPTIONS_RAY_USE_EMBREE, true, state));
    ZAVOVI_VERIFY(options->SetOptionValue(RED::OPTIONS_RAY_FORCE_EMBREE, true, state));
    ZAVOVI_VERIFY(options->SetOptionValue(RED::OPTIONS_LIGHT_CUTOFF, 0.005, state));
    ZAVOVI_VERIFY(options->SetOptionValue(RED::OPTIONS_RAY_ENABLE_GLOSSY_EFFECTS, true, state));
    ZAVOVI_VERIFY(options->SetOptionValue(RED::OPTIONS_RAY_ENABLE_AREA_SAMPLING, true, state));
    ZAVOVI_VERIFY(options->SetOptionValue(RED::OPTIONS_RAY_LIGHTS_SAMPLING_RATE, rayLightsSamplingRate, state));
    ZAVOVI_VERIFY(options->SetOptionValue(RED::OPTIONS_RAY_GLOSSY_SAMPLING_RATE, rayGlossySamplingRate, state));
    // Goes with setupSun, which switches shadow mapping off for the sun: shadows are traced here.
    ZAVOVI_VERIFY(options->SetOptionValue(RED::OPTIONS_SHADOW_MAP_DEPTH, 0, state));
}

void applyToneMapping(RED::IViewpoint* viewpoint, const ToneMapping& tm) {
    if (!foundation::verify(viewpoint != nullptr, QUORIN_HERE, "viewpoint")) {
        return;
    }
    // A reference into the viewpoint, so the setters below act on it at once. They take no
    // transaction state, and nothing here checks a result.
    RED::PostProcess& pp = viewpoint->GetPostProcessSettings();
    // The luminance is fixed rather than measured frame by frame.
    pp.SetDynamicLuminance(false);
    pp.OverrideLuminance(tm.average, tm.logAverage, tm.sampleCount, tm.min, tm.max);
    pp.SetToneMapping(tm.tmo);
    pp.SetExposure(tm.exposure);
    pp.SetGamma(tm.gamma);
    // Reset as well as disabled, so a curve put on these settings earlier neither shapes this
    // picture nor returns if the curve is enabled again.
    pp.ResetCurve();
    pp.SetCurveEnabled(false);
}

// setupRayViewpoint sets none of these options, so a viewpoint that is to have these
// indirect-light values needs this call as well.
void setupRayGlobalIllumination(RED::Object* object) {
    RED::IOptions* options = optionsOf(object);
    if (options == nullptr) {
        return;
    }
    const RED::State state = ResourceManager::state();
    ZAVOVI_VERIFY(options->SetOptionValue(RED::OPTIONS_RAY_GI, true, state));
    ZAVOVI_VERIFY(options->SetOptionValue(RED::OPTIONS_RAY_GI_ERROR, 0.02, state));
    ZAVOVI_VERIFY(options->SetOptionValue(RED::OPTIONS_RAY_GI_ESTIMATOR_SAMPLING_RATE, 1000, state));
    ZAVOVI_VERIFY(options->SetOptionValue(RED::OPTIONS_RAY_GI_ESTIMATOR_INTERP_SAMPLES_COUNT, 10, state));
    ZAVOVI_VERIFY(options->SetOptionValue(RED::OPTIONS_RAY_GI_CACHE_PASSES_COUNT, 4, state));
    ZAVOVI_VERIFY(options->SetOptionValue(RED::OPTIONS_RAY_GI_CACHE_HEMI_SAMPLING_RATE, 25, state));
    ZAVOVI_VERIFY(options->SetOptionValue(RED::OPTIONS_RAY_GI_CACHE_INTERP_SAMPLES_COUNT, 30, state));
    ZAVOVI_VERIFY(options->SetOptionValue(RED::OPTIONS_RAY_GI_CACHE_TOLERANCE_DISTANCE, 0.6, state));
    ZAVOVI_VERIFY(options->SetOptionValue(RED::OPTIONS_RAY_GI_CACHE_TOLERANCE_NORMAL, 0.2, state));
    ZAVOVI_VERIFY(options->SetOptionValue(RED::OPTIONS_RAY_GI_CACHE_PRECISE, false, state));
    ZAVOVI_VERIFY(options->SetOptionValue(RED::OPTIONS_RAY_GI_FOR_GLOSSINESS, 1.0, state));
    ZAVOVI_VERIFY(options->SetOptionValue(RED::OPTIONS_RAY_GI_FOR_LIGHTING, true, state));
}

void setupSkyAndSun(RED::IViewpointRenderList* renderList, RED::IViewpoint* viewpoint,
                    const RED::Vector3& sunDirection) {
    if (!foundation::verify(renderList != nullptr && viewpoint != nullptr, QUORIN_HERE, "renderList && viewpoint")) {
        return;
    }
    const RED::State state = ResourceManager::state();
    // The sky stays in its owning pointer until the end of the function, so an early return
    // deletes it.
    KitPtr<RED::ILightShape> sky = createSkyLight(sunDirection);
    auto* skyLight = sky ? sky->As<RED::ISkyLightShape>() : nullptr;
    if (!foundation::verify(skyLight != nullptr, QUORIN_HERE, "sky->As<RED::ISkyLightShape>()")) {
        return;
    }
    ImagePtr texture = createPhysicalSkyTexture(sky.get(), skyTextureWidth);
    // A missing texture does not stop the set-up: the sky is still made emissive and added to the
    // viewpoint.
    if (texture) {
        // The sky takes the texture and deletes it with itself.
        ZAVOVI_VERIFY(skyLight->SetSkyTexture(texture.release(), true, RED::Vector3::XAXIS, RED::Vector3::ZAXIS, state));
    }
    ZAVOVI_VERIFY(skyLight->SetEmissiveSky(true, state));

    RED::ILightShape* sun = skyLight->GetSunLight();
    if (sun != nullptr) {
        setupSun(sun, state);
    }

    // Must come before the sky is released further down, because sky.get() is null from then on.
    // The cube is made from a second, wider texture and does not reuse the one given to the sky.
    ImageCubePtr environment = createEnvironment(sky.get(), state);
    if (environment) {
        // The list takes the cube; a list that shows no background still renders, so the
        // result is not checked.
        static_cast<void>(renderList->SetBackgroundImages(environment.release(), RED::Matrix::IDENTITY, nullptr,
                                                          RED::Matrix::IDENTITY, true, 1.0, 1.0, state));
    }

    RED::Object* sunObject = sun != nullptr ? sun->As<RED::Object>() : nullptr;
    // Release hands the sky over to the viewpoint. The sun is a shape of its own and is added
    // separately; adding the sky alone would not put the sun in the viewpoint's list.
    ZAVOVI_VERIFY(viewpoint->AddShape(sky.release(), state));
    if (sunObject != nullptr) {
        ZAVOVI_VERIFY(viewpoint->AddShape(sunObject, state));
    }
}

// Only a list that could not be made gives null. Once it exists, a refused setting is logged and
// the list is still returned; the window owns it, so the caller must not delete it directly but go
// through deleteVRL.
RED::IViewpointRenderList* setupViewpointRenderList(RED::IWindow* window, RED::IViewpoint* viewpoint) {
    if (!foundation::verify(window != nullptr && viewpoint != nullptr, QUORIN_HERE, "window && viewpoint")) {
        return nullptr;
    }
    RED::IViewpointRenderList* viewpointRenderList =
        createVRL(window, renderListSize, renderListSize, RED::FMT_FLOAT_RGBA);
    if (viewpointRenderList == nullptr) {
        return nullptr;
    }
    const RED::State state = ResourceManager::state();
    ZAVOVI_VERIFY(viewpointRenderList->SetMustClear(true, state));
    ZAVOVI_VERIFY(viewpointRenderList->SetClearColor(RED::Color::MAGENTA, state));
    ZAVOVI_VERIFY(viewpointRenderList->InsertViewpoint(viewpoint->As<RED::Object>(), state));
    ZAVOVI_VERIFY(viewpointRenderList->SetSoftAntiAlias(renderListSoftAntiAlias, state));
    return viewpointRenderList;
}

} // namespace quorin::dawn::zavovi
