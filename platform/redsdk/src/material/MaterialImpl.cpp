/*
 * Fills a material's parameters from the long set-up calls and lets single colours be edited
 * afterwards by name. Each set-up call builds a fresh MaterialData, checks its textures, and only
 * then replaces the stored data and raises the version, so a failed call leaves the material as it
 * was. Named edits go from the controller to a property object and from there to setColor, which
 * raises the same version. Controller and property objects are made on first request through the
 * registry and destroyed by their owner's destructor.
 */
#include "material/MaterialImpl.h"

#include "RED/String.h"
#include "core/Errors.h"
#include "core/FrameGate.h"
#include "image/Image2DImpl.h"

#include <algorithm>
#include <cstring>

namespace RED::detail {

namespace {
// The order must match ColorProperty, because GetProperty turns the index of the matching name
// into the enum value: index 2, "Opacity color", becomes ColorProperty::Opacity.
constexpr const char* propertyNames[] = {"Diffuse color",     "Ambient color",  "Opacity color",
                                         "Emissive color",    "Specular color", "Reflection color",
                                         "Transmission color"};

// A texture argument: empty, or a live 2D image (else the set-up fails).
bool textureSlot(TextureSlot& slot, ObjectRef texture, const Matrix& matrix, int uv) {
    slot = TextureSlot{};
    slot.matrix = matrix;
    slot.uv = uv;
    // Having no texture is valid: the slot keeps its matrix and channel, and its image handle
    // stays empty.
    if (!texture) {
        return true;
    }
    auto* image = dynamic_cast<Image2DImpl*>(texture.get());
    if (!image || !Registry::instance().contains(texture.get())) {
        return false;
    }
    slot.image = Handle<Image2DImpl>(image);
    return true;
}

float mean(const Color& c) {
    return (c.R + c.G + c.B) / 3.0f;
}
} // namespace

// The two models describe transparency from opposite ends. A realistic material with transmission
// 0.25 in each channel gives 1 - 0.25 = 0.75, while the other models take the mean of the opacity
// directly. The clamp covers colours outside [0, 1].
float MaterialData::alpha() const {
    if (model == MaterialModel::Realistic) {
        return std::clamp(1.0f - mean(transmission), 0.0f, 1.0f);
    }
    return std::clamp(mean(opacity), 0.0f, 1.0f);
}

// The controller points back at this material, so it must not outlive it. It exists only if
// controller() was called.
MaterialImpl::~MaterialImpl() {
    if (m_controller) {
        Registry::instance().destroy(m_controller);
    }
}

RED_RC MaterialImpl::SetupGenericDiffuseMaterial(bool doubleSided, const Color& diffuseColor,
                                                 ObjectRef diffuseTexture, const Matrix& diffuseMatrix,
                                                 int diffuseUV, const LayerSet* visibleLayers,
                                                 const LayerSet*, ObjectRef, const State&) {
    RED_KIT_ENTRY();
    // Starting from defaults means nothing survives from an earlier set-up: a material that was
    // realistic before loses its transmission, reflection and maps here.
    MaterialData data;
    data.model = MaterialModel::Generic;
    data.doubleSided = doubleSided;
    data.diffuse = diffuseColor;
    // This short form has no ambient argument, so ambient follows the diffuse colour. A later
    // setColor on one of them does not move the other.
    data.ambient = diffuseColor;
    if (!textureSlot(data.diffuseMap, diffuseTexture, diffuseMatrix, diffuseUV)) {
        return fail(RED_INVALID_OBJECT,
                    "IMaterial::SetupGenericDiffuseMaterial: the texture is not a live 2D image");
    }
    // A null layer set means visible on all layers. The set is copied, so the caller's object is
    // not referenced after the call.
    data.visibleLayers = visibleLayers ? *visibleLayers : LayerSet::ALL_LAYERS;
    m_data = std::move(data);
    ++m_version;
    return RED_OK;
}

RED_RC MaterialImpl::SetupGenericMaterial(
    bool doubleSided, bool unlit, const Color& emissiveColor, ObjectRef emissiveTexture,
    const Matrix& emissiveMatrix, int emissiveUV, const Color& ambientColor, ObjectRef, const Matrix&, int,
    const Color& diffuseColor, ObjectRef diffuseTexture, const Matrix& diffuseMatrix, int diffuseUV,
    const Color& specularColor, ObjectRef, const Matrix&, int, double specularExponent,
    const Color& reflectionColor, ObjectRef reflectionTexture, const Matrix& reflectionMatrix,
    int reflectionUV, double reflectionGlossiness, bool, bool, ObjectRef, const Matrix&,
    double refractionIndex, bool, const Color& opacityColor, ObjectRef opacityTexture,
    const Matrix& opacityMatrix, int opacityUV, double, ObjectRef bumpTexture, const Matrix& bumpMatrix,
    int bumpUV, int, const LayerSet* visibleLayers, const LayerSet*, ObjectRef, const State&) {
    RED_KIT_ENTRY();
    MaterialData data;
    data.model = MaterialModel::Generic;
    data.doubleSided = doubleSided;
    data.unlit = unlit;
    data.emissive = emissiveColor;
    data.ambient = ambientColor;
    data.diffuse = diffuseColor;
    data.specular = specularColor;
    data.specularExponent = std::max(specularExponent, 0.0);
    data.reflection = reflectionColor;
    data.glossiness = std::clamp(reflectionGlossiness, 0.0, 1.0);
    // A zero, negative or NaN index falls back to 1 here, whereas SetupRealisticMaterial refuses
    // such a value.
    data.refractionIndex = refractionIndex > 0.0 ? float(refractionIndex) : 1.0f;
    data.opacity = opacityColor;
    // The chain stops at the first texture that is refused. The slots filled by then belong to the
    // local data and are dropped with it.
    const bool texturesLive =
        textureSlot(data.emissiveMap, emissiveTexture, emissiveMatrix, emissiveUV) &&
        textureSlot(data.diffuseMap, diffuseTexture, diffuseMatrix, diffuseUV) &&
        textureSlot(data.reflectionMap, reflectionTexture, reflectionMatrix, reflectionUV) &&
        textureSlot(data.opacityMap, opacityTexture, opacityMatrix, opacityUV) &&
        textureSlot(data.bumpMap, bumpTexture, bumpMatrix, bumpUV);
    if (!texturesLive) {
        return fail(RED_INVALID_OBJECT, "IMaterial::SetupGenericMaterial: a texture is not a live 2D image");
    }
    data.visibleLayers = visibleLayers ? *visibleLayers : LayerSet::ALL_LAYERS;
    m_data = std::move(data);
    ++m_version;
    return RED_OK;
}

RED_RC MaterialImpl::SetupRealisticMaterial(
    bool doubleSided, bool unlit, const Color& diffuseColor, ObjectRef diffuseTexture,
    const Matrix& diffuseMatrix, int diffuseUV, const Color& reflectionColor, ObjectRef reflectionTexture,
    const Matrix& reflectionMatrix, int reflectionUV, const Color&, double, bool, bool, ObjectRef,
    const Matrix&, const Color& transmissionColor, ObjectRef transmissionTexture,
    const Matrix& transmissionMatrix, int transmissionUV, double transmissionGlossiness, ObjectRef,
    const Matrix&, int, float refractionIndex, ObjectRef, const Matrix&, int, const Color&, double, bool,
    bool, const Color& reflectionGlossiness, ObjectRef reflectionGlossinessTexture,
    const Matrix& reflectionGlossinessMatrix, int reflectionGlossinessUV, double, ObjectRef, const Matrix&,
    int, ObjectRef bumpTexture, const Matrix& bumpMatrix, int bumpUV, int, double, double, ObjectRef,
    const Matrix&, int, const LayerSet*, const LayerSet* visibleLayers, ObjectRef, const State&) {
    RED_KIT_ENTRY();
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused along with zero and negative values.
    if (!(refractionIndex > 0.0f)) {
        return fail(RED_BAD_PARAM,
                    "IMaterial::SetupRealisticMaterial: the index of refraction must be positive");
    }
    MaterialData data;
    data.model = MaterialModel::Realistic;
    data.doubleSided = doubleSided;
    data.unlit = unlit;
    data.diffuse = diffuseColor;
    data.reflection = reflectionColor;
    // The glossiness arrives as a colour but is stored as one number, the mean of its channels:
    // (0.2, 0.4, 0.6) gives 0.4.
    data.glossiness = std::clamp(double(mean(reflectionGlossiness)), 0.0, 1.0);
    data.transmission = transmissionColor;
    data.transmissionGlossiness = std::clamp(transmissionGlossiness, 0.0, 1.0);
    data.refractionIndex = refractionIndex;
    const bool texturesLive =
        textureSlot(data.diffuseMap, diffuseTexture, diffuseMatrix, diffuseUV) &&
        textureSlot(data.reflectionMap, reflectionTexture, reflectionMatrix, reflectionUV) &&
        textureSlot(data.transmissionMap, transmissionTexture, transmissionMatrix, transmissionUV) &&
        textureSlot(data.glossinessMap, reflectionGlossinessTexture, reflectionGlossinessMatrix,
                    reflectionGlossinessUV) &&
        textureSlot(data.bumpMap, bumpTexture, bumpMatrix, bumpUV);
    if (!texturesLive) {
        return fail(RED_INVALID_OBJECT,
                    "IMaterial::SetupRealisticMaterial: a texture is not a live 2D image");
    }
    data.visibleLayers = visibleLayers ? *visibleLayers : LayerSet::ALL_LAYERS;
    m_data = std::move(data);
    ++m_version;
    return RED_OK;
}

// Made on first use and cached, so repeated calls return the same object.
MaterialControllerImpl* MaterialImpl::controller() {
    if (!m_controller) {
        m_controller = Registry::instance().make<MaterialControllerImpl>(this);
    }
    return m_controller;
}

// Maps a property to its field inside m_data, or to null for a value that has no field, such as
// Count. Writing through the pointer does not raise the version, so changes should go through
// setColor.
Color* MaterialImpl::colorField(ColorProperty property) {
    switch (property) {
    case ColorProperty::Diffuse:
        return &m_data.diffuse;
    case ColorProperty::Ambient:
        return &m_data.ambient;
    case ColorProperty::Opacity:
        return &m_data.opacity;
    case ColorProperty::Emissive:
        return &m_data.emissive;
    case ColorProperty::Specular:
        return &m_data.specular;
    case ColorProperty::Reflection:
        return &m_data.reflection;
    case ColorProperty::Transmission:
        return &m_data.transmission;
    default:
        return nullptr;
    }
}

// Overwrites one colour in place and leaves the model and the maps alone. The version rises even
// if the new colour equals the old one, but not when the property is unknown.
RED_RC MaterialImpl::setColor(ColorProperty property, const Color& color) {
    Color* field = colorField(property);
    if (!field) {
        return fail(RED_BAD_PARAM, "IMaterialControllerProperty::SetColor: unknown property");
    }
    *field = color;
    ++m_version;
    return RED_OK;
}

// The cast only lets this const method reuse the switch in colorField; nothing is modified. The
// property must be one that has a field, because the pointer is dereferenced directly.
Color MaterialImpl::color(ColorProperty property) const {
    return *const_cast<MaterialImpl*>(this)->colorField(property);
}

// Slots whose property was never asked for are still null and are skipped.
MaterialControllerImpl::~MaterialControllerImpl() {
    for (MaterialControllerPropertyImpl* property : m_properties) {
        if (property) {
            Registry::instance().destroy(property);
        }
    }
}

// Compares the name exactly, including case, with the table and creates the property object on its
// first request. Later requests for the same name return the same object. An unknown name records
// RED_NOT_FOUND and returns null.
Object* MaterialControllerImpl::GetProperty(const String& name) {
    RED_KIT_ENTRY();
    for (std::size_t i = 0; i < m_properties.size(); ++i) {
        if (name.ToUTF8() != propertyNames[i]) {
            continue;
        }
        if (!m_properties[i]) {
            m_properties[i] = Registry::instance().make<MaterialControllerPropertyImpl>(
                m_material, ColorProperty(i), propertyNames[i]);
        }
        return m_properties[i];
    }
    fail(RED_NOT_FOUND, "IMaterialController::GetProperty: no property \"" + name.ToUTF8() + "\"");
    return nullptr;
}

// The state argument is not used: the colour is written to the material at once.
RED_RC MaterialControllerPropertyImpl::SetColor(const Color& color, const State&) {
    RED_KIT_ENTRY();
    return m_material->setColor(m_property, color);
}

Color MaterialControllerPropertyImpl::GetColor() const {
    RED_KIT_ENTRY();
    return m_material->color(m_property);
}

} // namespace RED::detail
