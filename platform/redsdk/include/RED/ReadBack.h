#pragma once

// Read-only views of what kit objects were set up with. The kit draws from these values; the
// program's tests read them to check a set-up without drawing a picture.

#include "RED/Color.h"
#include "RED/Matrix.h"
#include "RED/Object.h"
#include "RED/Vector.h"

#include <cstdint>

namespace RED {

// What a material was last set up with.
struct MaterialInfo {
    // 0 never set up, 1 a generic set-up (diffuse or full), 2 the realistic set-up.
    int model = 0;
    Color diffuse;
    Color ambient;
    Color emissive;
    Color opacity;
    Color reflection;
    Color transmission;
    double glossiness = 0.0;
    float refractionIndex = 1.0f;
    // The textures of the set-up (null where none was given or the image is gone).
    Object* diffuseTexture = nullptr;
    Object* emissiveTexture = nullptr;
    Object* reflectionTexture = nullptr;
    Object* glossinessTexture = nullptr;
    Object* transmissionTexture = nullptr;
    Object* opacityTexture = nullptr;
    Object* bumpTexture = nullptr;
    Matrix diffuseMatrix;
    // Counts the changes of the material: each set-up and each controller property change.
    std::uint64_t version = 0;
};

// Fills info from a live material; RED_INVALID_OBJECT (info untouched) for anything else.
RED_RC GetMaterialInfo(ObjectRef material, MaterialInfo& info);

// What a light shape was last set up with.
struct LightInfo {
    // 0 point, 1 spot, 2 directional, 3 ambient, 4 sky.
    int kind = 0;
    Color diffuse;
    Color specular;
    float intensity = 1.0f;
    int attenuation = 0;
    Vector3 position;
    Vector3 direction;
    Vector3 up;
    double innerAngle = 0.0;
    double falloffAngle = 0.0;
};

// Fills info from a live light shape; RED_INVALID_OBJECT (info untouched) for anything else.
RED_RC GetLightInfo(ObjectRef light, LightInfo& info);

// The frustum a viewpoint was last given.
struct ViewpointInfo {
    bool perspective = true;
    // Perspective: half the horizontal angle in radians and height / width (0: the picture's).
    double halfAngle = 0.0;
    double ratio = 0.0;
    // Parallel: the full width and height of the view volume.
    double sizeX = 0.0;
    double sizeY = 0.0;
};

// Fills info from a live viewpoint; RED_INVALID_OBJECT (info untouched) for anything else.
RED_RC GetViewpointInfo(ObjectRef viewpoint, ViewpointInfo& info);

} // namespace RED
