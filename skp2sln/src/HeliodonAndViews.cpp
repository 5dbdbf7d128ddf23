// The model's sun settings as one heliodon and its cameras as views, reported after the walk.
#include "Handles.h"
#include "Private.h"

namespace skp2sln {
namespace {

// A number of the shadow information by its key; 0 when it cannot be read.
double readShadowDouble(SUShadowInfoRef shadowInfo, const char* key) {
    // The checks below stop at the first call that fails, so their order matters: the value must
    // exist before SUShadowInfoGetValue can fill it, and be filled before it is read.
    OwnedTypedValue value;
    SUTypedValueType type = SUTypedValueType_Empty;
    double number = 0.0;
    if (SUTypedValueCreate(value.out()) != SU_ERROR_NONE ||
        SUShadowInfoGetValue(shadowInfo, key, value.out()) != SU_ERROR_NONE ||
        SUTypedValueGetType(value.get(), &type) != SU_ERROR_NONE ||
        SUTypedValueGetDouble(value.get(), &number) != SU_ERROR_NONE) {
        return 0.0;
    }
    return number;
}

// Works like readShadowDouble but keeps the time a 64-bit integer throughout. A failed read gives
// 0, which the caller cannot tell from a stored 0.
std::int64_t readShadowTime(SUShadowInfoRef shadowInfo, const char* key) {
    OwnedTypedValue value;
    std::int64_t time = 0;
    if (SUTypedValueCreate(value.out()) != SU_ERROR_NONE ||
        SUShadowInfoGetValue(shadowInfo, key, value.out()) != SU_ERROR_NONE ||
        SUTypedValueGetTime(value.get(), &time) != SU_ERROR_NONE) {
        return 0;
    }
    return time;
}

} // namespace

// Sends one heliodon first, then the views: one for each scene that uses its own camera, or the
// model's current camera when no scene does.
void SKP2SLN::Private::reportHeliodonAndViews(SUModelRef model) {
    // The location is read as SketchUp programs do, but latitude and longitude are taken from
    // the shadow information, which also holds the north angle and the time.
    SULocationRef location{};
    SUModelGetLocation(model, &location);
    SUShadowInfoRef shadowInfo{};
    SUModelGetShadowInfo(model, &shadowInfo);

    owner.beginHeliodon("SketchUp");
    const double latitude = readShadowDouble(shadowInfo, "Latitude");
    const double longitude = readShadowDouble(shadowInfo, "Longitude");
    const double northAngle = readShadowDouble(shadowInfo, "NorthAngle");
    const std::int64_t time = readShadowTime(shadowInfo, "ShadowTime");
    owner.setLocation(latitude, longitude, northAngle);
    owner.setTime(time);
    owner.endHeliodon("SketchUp");

    SUSceneRef activeScene{};
    SUModelGetActiveScene(model, &activeScene);
    bool noSceneCamera = true;
    for (const SUSceneRef scene : readList(model, SUModelGetNumScenes, SUModelGetScenes)) {
        bool useCamera = false;
        // A scene whose flag cannot be read is treated like one that stores no camera.
        if (SUSceneGetUseCamera(scene, &useCamera) != SU_ERROR_NONE || !useCamera) {
            continue;
        }
        // Set before the camera is fetched, so a scene camera that cannot be read still rules out
        // the fallback below.
        noSceneCamera = false;
        SUCameraRef camera{};
        if (SUSceneGetCamera(scene, &camera) == SU_ERROR_NONE) {
            reportView(camera, readName(SUSceneGetName, scene));
        }
    }
    SUCameraRef camera{};
    // With three scenes of which two use a camera, two views are reported under the scene names;
    // with none using one, a single view named "SketchUp" is.
    if (noSceneCamera && SUModelGetCamera(model, &camera) == SU_ERROR_NONE) {
        reportView(camera, "SketchUp");
    }
}

// The projection is read before beginView, so returning false leaves no view open at the receiver.
bool SKP2SLN::Private::reportView(SUCameraRef camera, const std::string& name) {
    bool perspective = false;
    if (SUCameraGetPerspective(camera, &perspective) != SU_ERROR_NONE) {
        return false;
    }
    const ViewType type = perspective ? Perspective : Orthographic;
    owner.beginView(name, type);
    SUPoint3D eye{};
    SUPoint3D target{};
    SUVector3D up{};
    SUCameraGetOrientation(camera, &eye, &target, &up);
    owner.setCamera(eye, target, up);
    // The receiver gets one frustum call per view, and it matches the type given to beginView: a
    // field of view for perspective, a height for orthographic.
    if (perspective) {
        double fov = 0.0;
        SUCameraGetPerspectiveFrustumFOV(camera, &fov);
        owner.setPerspectiveFrustumFOV(fov);
    } else {
        double height = 0.0;
        SUCameraGetOrthographicFrustumHeight(camera, &height);
        owner.setOrthographicFrustumHeight(height);
    }
    owner.endView(name, type);
    return true;
}

} // namespace skp2sln
