/*
 * Copies the current state of materials, lights and viewpoints into plain structures for the
 * caller. The three public functions pass the frame gate and then share readBack, which checks the
 * object and runs the fill function for its kind. Textures are reported as plain object pointers,
 * without any transfer of ownership.
 */
#include "RED/ReadBack.h"

#include "core/FrameGate.h"
#include "core/Registry.h"
#include "image/Image2DImpl.h"
#include "material/MaterialImpl.h"
#include "scene/LightShapeImpl.h"
#include "scene/ViewpointImpl.h"

namespace RED {

namespace {
template <class T> T* liveAs(ObjectRef object) {
    // Liveness comes before the cast, because dynamic_cast reads the object and must not touch a
    // destroyed one.
    if (!object || !detail::Registry::instance().contains(object.get())) {
        return nullptr;
    }
    return dynamic_cast<T*>(object.get());
}

// Reads a live kit object of type Impl into a fresh Info with fill and hands it over whole, so
// info stays untouched when the object is gone or of another kind.
template <class Impl, class Info, class Fill> RED_RC readBack(ObjectRef object, Info& info, Fill fill) {
    const auto* impl = liveAs<Impl>(object);
    if (impl == nullptr) {
        // Covers a null reference, a destroyed object and one of another kind alike. It is
        // returned without going through fail(), so the error callback is not called.
        return RED_INVALID_OBJECT;
    }
    // Starting from a new Info also means that a field the fill function skips gets its default
    // and not the caller's old value.
    Info read;
    fill(*impl, read);
    info = read;
    return RED_OK;
}

Object* textureOf(const detail::TextureSlot& slot) {
    return slot.image.get();
}

int modelNumber(detail::MaterialModel model) {
    // Spelled out so that the public numbers do not depend on the order of the enumerators.
    // Without a default, compilers can warn when a new model is missing here.
    switch (model) {
    case detail::MaterialModel::None:
        return 0;
    case detail::MaterialModel::Generic:
        return 1;
    case detail::MaterialModel::Realistic:
        return 2;
    }
    return 0;
}

void fillMaterial(const detail::MaterialImpl& impl, MaterialInfo& read) {
    const detail::MaterialData& data = impl.data();
    read.model = modelNumber(data.model);
    read.diffuse = data.diffuse;
    read.ambient = data.ambient;
    read.emissive = data.emissive;
    read.opacity = data.opacity;
    read.reflection = data.reflection;
    read.transmission = data.transmission;
    read.glossiness = data.glossiness;
    read.refractionIndex = data.refractionIndex;
    read.diffuseTexture = textureOf(data.diffuseMap);
    read.emissiveTexture = textureOf(data.emissiveMap);
    read.reflectionTexture = textureOf(data.reflectionMap);
    read.glossinessTexture = textureOf(data.glossinessMap);
    read.transmissionTexture = textureOf(data.transmissionMap);
    read.opacityTexture = textureOf(data.opacityMap);
    read.bumpTexture = textureOf(data.bumpMap);
    // Only the diffuse map's matrix is reported; the other maps give just their image.
    read.diffuseMatrix = data.diffuseMap.matrix;
    read.version = impl.version();
}

void fillLight(const detail::LightShapeImpl& impl, LightInfo& read) {
    const detail::LightData& data = impl.data();
    // Unlike the material model, this passes on the enumerator's own value, so renumbering the
    // light kinds changes what callers receive.
    read.kind = static_cast<int>(data.kind);
    read.diffuse = data.diffuse;
    read.specular = data.specular;
    read.intensity = data.intensity;
    read.attenuation = data.attenuation;
    read.position = data.position;
    read.direction = data.direction;
    read.up = data.up;
    read.innerAngle = data.innerAngle;
    read.falloffAngle = data.falloffAngle;
}

void fillViewpoint(const detail::ViewpointImpl& impl, ViewpointInfo& read) {
    read.perspective = impl.IsPerspective();
    read.halfAngle = impl.halfAngle();
    read.ratio = impl.ratio();
    read.sizeX = impl.sizeX();
    read.sizeY = impl.sizeY();
}
} // namespace

RED_RC GetMaterialInfo(ObjectRef material, MaterialInfo& info) {
    RED_KIT_ENTRY();
    return readBack<detail::MaterialImpl>(material, info, fillMaterial);
}

RED_RC GetLightInfo(ObjectRef light, LightInfo& info) {
    RED_KIT_ENTRY();
    return readBack<detail::LightShapeImpl>(light, info, fillLight);
}

RED_RC GetViewpointInfo(ObjectRef viewpoint, ViewpointInfo& info) {
    RED_KIT_ENTRY();
    return readBack<detail::ViewpointImpl>(viewpoint, info, fillViewpoint);
}

} // namespace RED
