#include "RED/ReadBack.h"

#include "core/Registry.h"
#include "image/Image2DImpl.h"
#include "material/MaterialImpl.h"
#include "scene/LightShapeImpl.h"
#include "scene/ViewpointImpl.h"

namespace RED {

namespace {
template <class T> T* liveAs(ObjectRef object) {
    if (!object || !detail::Registry::instance().contains(object.get())) {
        return nullptr;
    }
    return dynamic_cast<T*>(object.get());
}

Object* textureOf(const detail::TextureSlot& slot) {
    return slot.image.get();
}
} // namespace

RED_RC GetMaterialInfo(ObjectRef material, MaterialInfo& info) {
    const auto* impl = liveAs<detail::MaterialImpl>(material);
    if (impl == nullptr) {
        return RED_INVALID_OBJECT;
    }
    const detail::MaterialData& data = impl->data();
    MaterialInfo read;
    switch (data.model) {
    case detail::MaterialModel::None:
        read.model = 0;
        break;
    case detail::MaterialModel::Generic:
        read.model = 1;
        break;
    case detail::MaterialModel::Realistic:
        read.model = 2;
        break;
    }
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
    read.diffuseMatrix = data.diffuseMap.matrix;
    read.version = impl->version();
    info = read;
    return RED_OK;
}

RED_RC GetLightInfo(ObjectRef light, LightInfo& info) {
    const auto* impl = liveAs<detail::LightShapeImpl>(light);
    if (impl == nullptr) {
        return RED_INVALID_OBJECT;
    }
    const detail::LightData& data = impl->data();
    LightInfo read;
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
    info = read;
    return RED_OK;
}

RED_RC GetViewpointInfo(ObjectRef viewpoint, ViewpointInfo& info) {
    const auto* impl = liveAs<detail::ViewpointImpl>(viewpoint);
    if (impl == nullptr) {
        return RED_INVALID_OBJECT;
    }
    ViewpointInfo read;
    read.perspective = impl->IsPerspective();
    read.halfAngle = impl->halfAngle();
    read.ratio = impl->ratio();
    read.sizeX = impl->sizeX();
    read.sizeY = impl->sizeY();
    info = read;
    return RED_OK;
}

} // namespace RED
