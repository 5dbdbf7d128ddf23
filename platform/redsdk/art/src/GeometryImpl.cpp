/*
 * Builds a snapshot of a kit shape subtree, with its own transforms, meshes and lights, and keeps
 * one material slot per distinct source material. The build walk copies shapes recursively and
 * assigns each mesh copy a slot; a slot pairs an editable world-module material with the kit
 * material that is actually drawn. Once the walk is over, the slots are translated into their
 * drawn materials, and later refreshes or highlight changes run that same translation again in
 * place. Maps from copy to source stay behind so that a copy can be traced back. The destructor
 * releases the transforms, the drawn materials and the registry objects created here.
 */
#include "GeometryImpl.h"

#include "WorldLightImpl.h"
#include "WorldMaterialImpl.h"
#include "core/FrameGate.h"

#include "RED/Factory.h"
#include "RED/IMaterial.h"
#include "RED/IMeshShape.h"
#include "RED/ITransformShape.h"
#include "RED/String.h"
#include "image/Image2DImpl.h"
#include "material/MaterialImpl.h"
#include "scene/LightShapeImpl.h"
#include "scene/MeshShapeImpl.h"

#include <algorithm>
#include <cmath>

namespace ART::detail {

namespace {
// The root is at depth 0 and depth 256 is still copied; anything deeper is left out of the
// snapshot. This bounds the recursion in copy.
constexpr int maximumDepth = 256;
// The glow added to highlighted slots.
constexpr RED::Color highlightGlow{0.9, 0.6, 0.1};

// A shape without an ID is kept even if the list holds an empty string, so unnamed shapes cannot
// be dropped by accident.
bool excluded(const RED::Object* shape, const std::vector<std::string>& names) {
    const std::string id = shape->GetID();
    return !id.empty() && std::find(names.begin(), names.end(), id) != names.end();
}

// Scales the colour channels only; alpha passes through, so dimming a colour does not change its
// opacity.
RED::Color scaledWithAlpha(const RED::Color& color, double factor) {
    return RED::Color(color.R * factor, color.G * factor, color.B * factor, color.A);
}

// Linear blend from a at t = 0 to b at t = 1. The alpha of both inputs is ignored and the result
// is opaque.
RED::Color mixed(const RED::Color& a, const RED::Color& b, double t) {
    return RED::Color(a.R + (b.R - a.R) * t, a.G + (b.G - a.G) * t, a.B + (b.B - a.B) * t, 1.0);
}

// The look of a slot in kit terms, from its world-module material.
struct Look {
    RED::Color diffuse;
    RED::Object* diffuseTexture = nullptr;
    // Black reflection, transmission and emission mean the effect is absent, so each material kind
    // in lookOf fills in only what it uses.
    RED::Color reflection = RED::Color::BLACK;
    RED::Object* reflectionTexture = nullptr;
    RED::Color transmission = RED::Color::BLACK;
    RED::Object* transmissionTexture = nullptr;
    float ior = 1.0f;
    double glossiness = 0.0;
    RED::Object* glossinessTexture = nullptr;
    RED::Object* bumpTexture = nullptr;
    RED::Color emissive = RED::Color::BLACK;
    // Set for emissive materials: setupDrawn then draws a black diffuse and uses the colour
    // texture for the emission instead.
    bool emissiveOnly = false;
};

// Translates the world-module material, whose parameters depend on its kind, into one common set
// of terms. The colour, its texture, the bump texture and the refraction index are read for every
// kind; the switch then adds to them or overrides them.
Look lookOf(const WorldMaterialImpl& material) {
    Look look;
    const RED::Color& color = material.GetColor();
    look.diffuse = color;
    look.diffuseTexture = material.GetTexture(MC_COLOR);
    look.bumpTexture = material.GetTexture(MC_BUMP);
    const double ior = material.GetValue(MC_IOR);
    // A zero or negative index counts as not set and becomes 1.0, which does not bend light. The
    // unconverted value stays in ior because the water case needs to know whether one was given.
    look.ior = ior > 0.0 ? float(ior) : 1.0f;
    switch (material.GetKind()) {
    case MK_REALISTIC:
        look.reflection = RED::Color(material.GetValue(MC_REFLECTANCE));
        look.reflectionTexture = material.GetTexture(MC_REFLECTANCE);
        look.transmission = RED::Color(material.GetValue(MC_TRANSMISSION));
        look.transmissionTexture = material.GetTexture(MC_TRANSMISSION);
        look.glossiness = material.GetValue(MC_GLOSSINESS);
        look.glossinessTexture = material.GetTexture(MC_GLOSSINESS);
        break;
    case MK_EMISSIVE:
        look.emissive = scaledWithAlpha(color, material.GetValue(MC_EMISSIVE_INTENSITY));
        look.emissiveOnly = true;
        break;
    case MK_PBR: {
        const double metalness = std::clamp(material.GetValue(MC_METALNESS), 0.0, 1.0);
        // Metals have no diffuse part, so metalness moves the colour from diffuse to reflection.
        // With a channel of 0.8 and metalness 0.25, diffuse is 0.8 * 0.75 = 0.6 and reflection is
        // 0.04 + (0.8 - 0.04) * 0.25 = 0.23.
        look.diffuse = scaledWithAlpha(color, 1.0 - metalness);
        look.reflection = mixed(RED::Color(0.04), color, metalness);
        look.reflectionTexture = material.GetTexture(MC_METALNESS);
        // Roughness is the inverse of glossiness: a roughness of 0.3 gives a glossiness of 0.7.
        look.glossiness = 1.0 - std::clamp(material.GetValue(MC_ROUGHNESS), 0.0, 1.0);
        break;
    }
    case MK_WATER: {
        const double transmittance = std::clamp(material.GetValue(MC_TRANSMITTANCE), 0.0, 1.0);
        // The colour is split between diffuse and transmission so that the two add up to it: a
        // channel of 0.4 with transmittance 0.75 gives 0.1 diffuse and 0.3 transmitted.
        look.diffuse = scaledWithAlpha(color, 1.0 - transmittance);
        look.transmission = scaledWithAlpha(color, transmittance);
        look.reflection = RED::Color(0.05);
        look.glossiness = 1.0;
        // Tests the material's own value, not look.ior, which has already been replaced by 1.0
        // when unset. Water without an index gets 1.33, and an explicit one is kept.
        if (ior <= 0.0) {
            look.ior = 1.33f;
        }
        break;
    }
    }
    return look;
}

// Writes the look into an existing kit material, so meshes that already reference it need no new
// assignment. Emissive or highlighted slots take the generic setup, which has an emission input;
// the others take the realistic one.
RED_RC setupDrawn(RED::IMaterial& drawn, const WorldMaterialImpl& material, bool highlighted) {
    const Look look = lookOf(material);
    const RED::Matrix& t = material.GetTextureMatrix();
    const RED::Matrix& i = RED::Matrix::IDENTITY;
    const int uv = RED::MCL_TEX0;
    const RED::State state = kitState();
    RED::IResourceManager& manager = resources();
    if (look.emissiveOnly || highlighted) {
        // Blends halfway towards the glow. A slot that emits nothing gets (0.45, 0.3, 0.05); a
        // white emission of 1.0 becomes (0.95, 0.8, 0.55). Reflection and transmission are passed
        // as black on this path, so a highlighted slot loses them until the highlight is switched
        // off.
        const RED::Color emissive = highlighted ? mixed(look.emissive, highlightGlow, 0.5) : look.emissive;
        const RED::Color diffuse = look.emissiveOnly ? RED::Color::BLACK : look.diffuse;
        return drawn.SetupGenericMaterial(
            true, look.emissiveOnly && !highlighted, emissive,
            look.emissiveOnly ? look.diffuseTexture : nullptr, t, uv, RED::Color::BLACK, nullptr, i, uv,
            diffuse, look.emissiveOnly ? nullptr : look.diffuseTexture, t, uv, RED::Color::BLACK, nullptr, i,
            uv, 0.0, RED::Color::BLACK, nullptr, i, uv, 0.0, false, false, nullptr, i, 1.0, false,
            RED::Color::WHITE, nullptr, i, uv, 0.0, look.bumpTexture, t, uv, RED::MCL_USER0,
            &RED::LayerSet::ALL_LAYERS, nullptr, &manager, state);
    }
    // The material's glossiness is not clamped for the realistic kind in lookOf, so the range is
    // enforced here.
    const double g = std::clamp(look.glossiness, 0.0, 1.0);
    return drawn.SetupRealisticMaterial(
        true, false, look.diffuse, look.diffuseTexture, t, uv, look.reflection, look.reflectionTexture, t, uv,
        RED::Color::BLACK, 0.0, false, false, nullptr, i, look.transmission, look.transmissionTexture, t, uv,
        0.0, nullptr, i, uv, look.ior, nullptr, i, uv, RED::Color::WHITE, 1.0, false, false,
        RED::Color(g, g, g), look.glossinessTexture, t, uv, 0.0, nullptr, i, uv, look.bumpTexture, t, uv,
        RED::MCL_USER0, 0.0, 0.0, nullptr, i, uv, nullptr, &RED::LayerSet::ALL_LAYERS, &manager, state);
}

// Starts a slot's world-module material from the kit material it comes from.
void initialiseFrom(WorldMaterialImpl& material, const RED::Object* source) {
    const auto* kit = dynamic_cast<const RED::detail::MaterialImpl*>(source);
    if (!kit) {
        // No source material, or one of another class, starts as a light grey.
        material.SetColor(RED::Color(0.8));
        return;
    }
    const RED::detail::MaterialData& data = kit->data();
    material.SetColor(data.diffuse);
    // Reflectance and transmission are single numbers here, so only the red channel is carried
    // over: a reflection of (0.2, 0.5, 0.9) becomes 0.2.
    material.SetValue(MC_REFLECTANCE, data.reflection.R);
    material.SetValue(MC_TRANSMISSION, data.transmission.R);
    material.SetValue(MC_IOR, data.refractionIndex);
    material.SetValue(MC_GLOSSINESS, data.glossiness);
    material.SetTexture(MC_COLOR, static_cast<RED::Object*>(data.diffuseMap.image.get()));
}
} // namespace

// Slot materials and lights handed out by GetMaterial and GetLight belong to this object and end
// with it, so callers must not keep those pointers longer.
GeometryImpl::~GeometryImpl() {
    for (const Handle<RED::Object>& transform : m_transforms) {
        deleteKitObject(transform.get());
    }
    for (Slot& slot : m_slots) {
        deleteKitObject(slot.drawn);
        Registry::instance().destroy(slot.material);
    }
    for (WorldLightImpl* light : m_lights) {
        Registry::instance().destroy(light);
    }
}

RED_RC GeometryImpl::build(RED::Object* root, const RED::LayerSet& layers,
                           const std::vector<std::string>& excludedNames,
                           const std::unordered_map<std::string, std::string>& idToNames) {
    // Null when the root itself is missing, excluded, outside the layers or of an unsupported
    // kind; the snapshot is then an empty transform.
    RED::Object* copied = copy(root, nullptr, layers, excludedNames, idToNames, 0);
    RED::Object* top = copied;
    if (!top || !top->As<RED::ITransformShape>()) {
        // A leaf or nothing at all: the snapshot still has a root transform.
        top = RED::Factory::CreateInstance(RED::CID_TransformShape);
        m_transforms.emplace_back(top);
        // The added transform also maps to the root, so sourceOf gives the same source for it as
        // for the leaf beneath it.
        m_sources.emplace(top, Handle<RED::Object>(root));
        if (copied) {
            top->As<RED::ITransformShape>()->AddChild(copied, RED_SHP_DAG_UPDATE, kitState());
        }
    }
    m_root = Handle<RED::Object>(top);
    // The map from source to copy only serves to detect shared shapes during one walk; sourceOf
    // relies on m_sources, which is kept.
    m_copies.clear();
    refreshAll();
    return RED_OK;
}

// Returns the copy of source, or null when it is left out. The tests run before anything is
// created, so a rejected transform takes its whole subtree with it along that path.
RED::Object* GeometryImpl::copy(RED::Object* source, RED::Object* inheritedMaterial,
                                const RED::LayerSet& layers, const std::vector<std::string>& excludedNames,
                                const std::unordered_map<std::string, std::string>& idToNames, int depth) {
    auto* shape = source ? source->As<RED::IShape>() : nullptr;
    if (!shape || depth > maximumDepth || !shape->GetLayerSet().Intersects(layers) ||
        excluded(source, excludedNames)) {
        return nullptr;
    }
    RED::Object* material = nullptr;
    shape->GetMaterial(material);
    if (!material) {
        // A shape's own material wins; otherwise the nearest ancestor's applies. It is passed down
        // as a parameter, since the transform copies are given no material themselves.
        material = inheritedMaterial;
    }
    if (auto* transform = source->As<RED::ITransformShape>()) {
        // A transform reached through several parents is copied once and its copy is added under
        // each of them, so the snapshot keeps the sharing of the source. Its children keep the
        // materials inherited along the first path.
        if (const auto found = m_copies.find(source); found != m_copies.end()) {
            return found->second;
        }
        RED::Object* made = RED::Factory::CreateInstance(RED::CID_TransformShape);
        m_transforms.emplace_back(made);
        // Registered before the children are visited, so a lookup of this source during the
        // recursion finds this copy.
        m_copies.emplace(source, made);
        m_sources.emplace(made, Handle<RED::Object>(source));
        auto* copyTransform = made->As<RED::ITransformShape>();
        copyTransform->SetMatrix(&transform->GetMatrix(), kitState());
        int count = 0;
        shape->GetChildrenCount(count);
        for (int i = 0; i < count; ++i) {
            RED::Object* child = nullptr;
            shape->GetChild(child, i);
            if (RED::Object* childCopy = copy(child, material, layers, excludedNames, idToNames, depth + 1)) {
                copyTransform->AddChild(childCopy, RED_SHP_DAG_UPDATE, kitState());
            }
        }
        return made;
    }
    // A leaf: meshes and lights are kept, one copy per source (a leaf under several parents
    // keeps the material of the first path met).
    if (const auto found = m_copies.find(source); found != m_copies.end()) {
        return found->second;
    }
    RED::Object* made = nullptr;
    if (source->As<RED::IMeshShape>()) {
        made = copyMesh(source);
        if (made) {
            // The slot is requested only once a mesh copy exists, so materials that no copied mesh
            // uses do not get a slot.
            const Slot& slot = m_slots[std::size_t(slotOf(material, idToNames))];
            made->As<RED::IShape>()->SetMaterial(slot.drawn, kitState());
            ++m_meshes;
        }
    } else if (source->As<RED::ILightShape>()) {
        made = copyLight(source);
    }
    if (made) {
        m_copies.emplace(source, made);
        m_sources.emplace(made, Handle<RED::Object>(source));
    }
    return made;
}

// Hands the source's array pointers to the new mesh without duplicating the data here. Channels
// that are empty or cannot be read are skipped.
RED::Object* GeometryImpl::copyMesh(RED::Object* source) {
    const auto* mesh = source->As<RED::IMeshShape>();
    RED::Object* made = RED::Factory::CreateInstance(RED::CID_MeshShape);
    auto* target = made->As<RED::IMeshShape>();
    const RED::State state = kitState();
    int vertices = 0;
    mesh->GetVerticesCount(vertices);
    for (int channel = 0; channel < RED::MCL_SIZE; ++channel) {
        const void* data = nullptr;
        int components = 0;
        RED::MESH_FORMAT format = RED::MFT_ZERO;
        if (mesh->GetArray(data, components, format, channel) == RED_OK && components > 0 && data) {
            target->SetSharedArray(channel, data, vertices, components, format, state);
        }
    }
    const int* indices = nullptr;
    int triangles = 0;
    if (mesh->GetTriangles(indices, triangles) == RED_OK && triangles > 0) {
        target->SetSharedTriangles(indices, triangles, state);
    }
    // Tangents are rebuilt from the first texture channel, and only if the source has a tangent
    // channel. This comes last because tangents are computed from the vertices, texture
    // coordinates and triangles set above.
    if (const auto* kitMesh = dynamic_cast<const RED::detail::MeshShapeImpl*>(source);
        kitMesh && kitMesh->tangentChannel() >= 0) {
        target->BuildTangents(kitMesh->tangentChannel(), RED::MCL_TEX0, state);
    }
    return made;
}

RED::Object* GeometryImpl::copyLight(RED::Object* source) {
    const auto* light = dynamic_cast<const RED::detail::LightShapeImpl*>(source);
    // Sky lights, and lights of another implementation class, are left out of the snapshot.
    if (!light || light->data().kind == RED::detail::LightKind::Sky) {
        return nullptr;
    }
    const RED::detail::LightData& data = light->data();
    RED::Object* made = RED::Factory::CreateInstance(RED::CID_LightShape);
    auto* target = made->As<RED::ILightShape>();
    const RED::State state = kitState();
    const float intensity = data.intensity;
    switch (data.kind) {
    case RED::detail::LightKind::Ambient:
        target->SetAmbientLight(data.diffuse, state);
        break;
    case RED::detail::LightKind::Directional:
        target->SetDirectionalLight(data.direction, data.diffuse, data.specular, state);
        break;
    case RED::detail::LightKind::Spot:
        // The spot call has no parameters for attenuation and intensity, so the point call
        // supplies them first and the spot call then adds direction and cone.
        target->SetPointLight(data.attenuation, &intensity, data.position, data.diffuse, data.specular,
                              state);
        target->SetSpotLight(data.position, data.direction, data.up, data.innerAngle, data.falloffAngle, 0.0,
                             state);
        break;
    // Kinds not listed above are copied as point lights.
    default:
        target->SetPointLight(data.attenuation, &intensity, data.position, data.diffuse, data.specular,
                              state);
        break;
    }
    for (int mode = 0; mode < RED::RM_SIZE; ++mode) {
        target->SetRenderMode(RED::RENDER_MODE(mode), data.renderModes[std::size_t(mode)], state);
    }
    target->SetShadowBias(data.shadowBias, state);
    // The wrapper gives access to the copied light, not to the source, so edits through GetLight
    // act on the snapshot.
    m_lights.push_back(
        Registry::instance().make<WorldLightImpl>(dynamic_cast<RED::detail::LightShapeImpl*>(made)));
    return made;
}

// Finds the slot of a source material by pointer identity, or appends a new one. Slots are only
// appended, so an index stays valid for the life of the geometry. Meshes without any material
// share the single slot whose source is null.
int GeometryImpl::slotOf(RED::Object* sourceMaterial,
                         const std::unordered_map<std::string, std::string>& idToNames) {
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        if (m_slots[i].source.raw() == sourceMaterial) {
            return int(i);
        }
    }
    Slot slot;
    slot.material = Registry::instance().make<WorldMaterialImpl>();
    slot.source = Handle<RED::Object>(sourceMaterial);
    initialiseFrom(*slot.material, sourceMaterial);
    if (sourceMaterial) {
        // The name is looked up by the source material's ID; without an entry the slot material is
        // left without a name from here.
        if (const auto name = idToNames.find(sourceMaterial->GetID()); name != idToNames.end()) {
            slot.material->SetID(RED::String(name->second.c_str()));
        }
    }
    resources().CreateMaterial(slot.drawn, kitState());
    m_slots.push_back(slot);
    return int(m_slots.size() - 1);
}

RED_RC GeometryImpl::refreshSlot(Slot& slot) {
    // The drawn material is held as a plain pointer, so it is checked for being alive before use.
    auto* drawn = isLive(slot.drawn) ? slot.drawn->As<RED::IMaterial>() : nullptr;
    if (!drawn) {
        return fail(RED_INVALID_OBJECT, "ART::IGeometry: the kit material of a slot is gone");
    }
    return setupDrawn(*drawn, *slot.material, slot.highlighted);
}

// Unlike RefreshMaterial with -1, this goes on to the next slot when one fails.
void GeometryImpl::refreshAll() {
    for (Slot& slot : m_slots) {
        refreshSlot(slot);
    }
}

RED_RC GeometryImpl::SetLevelOfDetail(int level) {
    RED_KIT_ENTRY();
    if (level < 0) {
        return fail(RED_BAD_PARAM, "ART::IGeometry::SetLevelOfDetail: the level cannot be negative");
    }
    m_levelOfDetail = level;
    return RED_OK;
}

RED_RC GeometryImpl::SetPickingTolerance(double tolerance) {
    RED_KIT_ENTRY();
    // Written as a negated comparison so that NaN is rejected along with negative values.
    if (!(tolerance >= 0.0)) {
        return fail(RED_BAD_PARAM, "ART::IGeometry::SetPickingTolerance: the tolerance cannot be negative");
    }
    m_pickingTolerance = tolerance;
    return RED_OK;
}

RED_RC GeometryImpl::RefreshMaterial(bool& needPlanetRefresh, int index) {
    RED_KIT_ENTRY();
    // The slots' kit materials change in place: the earth draws the change without a refresh.
    needPlanetRefresh = false;
    // An index of -1 refreshes every slot and stops at the first failure, leaving the later slots
    // as they were. With no slots it succeeds.
    if (index == -1) {
        for (Slot& slot : m_slots) {
            if (const RED_RC rc = refreshSlot(slot); rc != RED_OK) {
                return rc;
            }
        }
        return RED_OK;
    }
    if (index < 0 || index >= int(m_slots.size())) {
        return fail(RED_BAD_PARAM, "ART::IGeometry::RefreshMaterial: no slot " + std::to_string(index));
    }
    return refreshSlot(m_slots[std::size_t(index)]);
}

RED_RC GeometryImpl::GetMaterialsCount(int& count) const {
    RED_KIT_ENTRY();
    count = int(m_slots.size());
    return RED_OK;
}

RED_RC GeometryImpl::GetMaterial(RED::Object*& material, RED::Object*& source, int index) const {
    RED_KIT_ENTRY();
    // Both outputs are cleared before the index is checked, so a caller that ignores the error
    // gets null rather than a stale pointer.
    material = nullptr;
    source = nullptr;
    if (index < 0 || index >= int(m_slots.size())) {
        return fail(RED_BAD_PARAM, "ART::IGeometry::GetMaterial: no slot " + std::to_string(index));
    }
    material = m_slots[std::size_t(index)].material;
    source = m_slots[std::size_t(index)].source.get();
    return RED_OK;
}

RED_RC GeometryImpl::SetMaterialHighlight(int index, bool on) {
    RED_KIT_ENTRY();
    if (index < 0 || index >= int(m_slots.size())) {
        return fail(RED_BAD_PARAM, "ART::IGeometry::SetMaterialHighlight: no slot " + std::to_string(index));
    }
    Slot& slot = m_slots[std::size_t(index)];
    // Setting the state a slot already has skips the material setup and is reported as no change.
    if (slot.highlighted == on) {
        return RED_NOTHING_CHANGED;
    }
    slot.highlighted = on;
    return refreshSlot(slot);
}

RED_RC GeometryImpl::GetHighlightedMaterials(std::vector<int>& indices) const {
    RED_KIT_ENTRY();
    indices.clear();
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        if (m_slots[i].highlighted) {
            indices.push_back(int(i));
        }
    }
    return RED_OK;
}

RED_RC GeometryImpl::GetLightsCount(int& count) const {
    RED_KIT_ENTRY();
    count = int(m_lights.size());
    return RED_OK;
}

RED_RC GeometryImpl::GetLight(RED::Object*& light, int index) const {
    RED_KIT_ENTRY();
    light = nullptr;
    if (index < 0 || index >= int(m_lights.size())) {
        return fail(RED_BAD_PARAM, "ART::IGeometry::GetLight: no light " + std::to_string(index));
    }
    light = m_lights[std::size_t(index)];
    return RED_OK;
}

GEOMETRY_TYPE GeometryImpl::GetGeometryType() const {
    RED_KIT_ENTRY();
    // Only a snapshot with lights and no meshes counts as a light; an empty one, like a mixed one,
    // is reported as a mesh.
    return m_meshes == 0 && !m_lights.empty() ? GT_LIGHT : GT_MESH;
}

RED::ITransformShape* GeometryImpl::snapshotRoot() const {
    RED::Object* root = m_root.get();
    return root ? root->As<RED::ITransformShape>() : nullptr;
}

// Accepts transforms, meshes and lights of the snapshot; any other pointer gives null.
RED::Object* GeometryImpl::sourceOf(const RED::Object* copy) const {
    const auto found = m_sources.find(copy);
    return found == m_sources.end() ? nullptr : found->second.get();
}

} // namespace ART::detail
