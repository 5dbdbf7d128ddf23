/*
 * Turns a notification about a shared facet, such as a position or a script, into notifications on
 * the lists of the entity's own kind. Each override passes its arguments on unchanged, with a
 * pointer to the same method on a base interface, and a helper picks the lists. The helpers read
 * the entity's components when the notification arrives, so the route follows what the entity is
 * at that moment; a kind without a matching list is dropped silently. The lists written to differ
 * from those this class listens on, so forwarding does not feed back into it.
 */
#include "document/BroadcastObserver.h"

#include "document/ArchetypeType.h"
#include "document/Document.h"
#include "document/Registry.h"

namespace quorin::dawn {
namespace {

using Type = Archetype::Type;

// The model of a material: the first model component it carries, None for none.
MaterialModel materialModelOf(const Registry& registry, entt::entity entity) {
    // The order of these tests matters when an entity carries several models: one with both the
    // realistic and the emissive component counts as realistic. To EnTT each template
    // instantiation is a component type of its own, so only the Reference form is found here.
    if (registry.all_of<RealisticMaterialComponent<Reference>>(entity)) {
        return MaterialModel::Realistic;
    }
    if (registry.all_of<PbrMetallicMaterialComponent<Reference>>(entity)) {
        return MaterialModel::PbrMetallic;
    }
    if (registry.all_of<EmissiveMaterialComponent<Reference>>(entity)) {
        return MaterialModel::Emissive;
    }
    if (registry.all_of<WaterMaterialComponent<Reference>>(entity)) {
        return MaterialModel::Water;
    }
    if (registry.all_of<OverlayMaterialComponent>(entity)) {
        return MaterialModel::Overlay;
    }
    return MaterialModel::None;
}

// valid must come first: EnTT does not allow asking a destroyed or null entity for its components,
// and the short circuit stops before that. An instance carrying UndeadComponent does not count as
// live.
bool isLiveInstance(const Registry& registry, entt::entity entity) {
    return registry.valid(entity) && registry.all_of<InstanceComponent>(entity) &&
           !registry.all_of<UndeadComponent>(entity);
}

} // namespace

BroadcastObserver::BroadcastObserver(Document& document)
    : SceneGraphItemObserver(document), ScriptObserver(document), FocalObserver(document),
      PostProcessObserver(document), HeliodonObserver(document), TextureSettingsObserver(document),
      TargetedTransformObserver(document), m_document(document) {}

BroadcastObserver::~BroadcastObserver() = default;

// One change can reach two lists, InstanceObserver first and then the list of the kind. A move of
// a live object instance is told to InstanceObserver and then to ObjectInstanceObserver. The
// liveness test guards only the first step; the switch goes by archetypeType alone. Operation
// points to a member of a base interface, so every observer type named here has to derive from
// that interface for the call to compile.
template <typename Operation, typename... Arguments>
void BroadcastObserver::toSceneItemLists(entt::entity entity, Operation operation,
                                         const Arguments&... arguments) const {
    const Registry& registry = registryOf(m_document);
    if (isLiveInstance(registry, entity)) {
        m_document.notify<InstanceObserver>(operation, entity, arguments...);
    }
    switch (archetypeType(registry, entity)) {
    case Type::ObjectInstance:
        return m_document.notify<ObjectInstanceObserver>(operation, entity, arguments...);
    case Type::GroupInstance:
        return m_document.notify<GroupInstanceObserver>(operation, entity, arguments...);
    case Type::LightInstance:
        return m_document.notify<LightInstanceObserver>(operation, entity, arguments...);
    case Type::Ground:
        return m_document.notify<GroundObserver>(operation, entity, arguments...);
    default:
        return;
    }
}

// Chooses by the model component the entity carries, not by its archetype kind. An entity without
// one gives MaterialModel::None and reaches no list, which is why the texture notifications can
// call this without first testing for a material. The entity must still exist, since
// materialModelOf looks up its components without a validity test. A new model needs a case here
// and a test in materialModelOf.
template <typename Operation, typename... Arguments>
void BroadcastObserver::toMaterialModelList(entt::entity entity, Operation operation,
                                            const Arguments&... arguments) const {
    switch (materialModelOf(registryOf(m_document), entity)) {
    case MaterialModel::Realistic:
        return m_document.notify<RealisticMaterialObserver>(operation, entity, arguments...);
    case MaterialModel::PbrMetallic:
        return m_document.notify<PbrMetallicMaterialObserver>(operation, entity, arguments...);
    case MaterialModel::Emissive:
        return m_document.notify<EmissiveMaterialObserver>(operation, entity, arguments...);
    case MaterialModel::Water:
        return m_document.notify<WaterMaterialObserver>(operation, entity, arguments...);
    case MaterialModel::Overlay:
        return m_document.notify<OverlayMaterialObserver>(operation, entity, arguments...);
    default:
        return;
    }
}

// Both kinds share CameraObserver because the free camera is built from the same parts as an
// ordinary one. Orthographic cameras are left out here; toPlacedCameras handles them.
template <typename Operation, typename... Arguments>
void BroadcastObserver::toCameraLists(entt::entity entity, Operation operation,
                                      const Arguments&... arguments) const {
    const Type kind = archetypeType(registryOf(m_document), entity);
    if (kind == Type::Camera || kind == Type::FreeCamera) {
        m_document.notify<CameraObserver>(operation, entity, arguments...);
    }
}

// The pointer names a virtual method of the base interface, so calling it on an observer from any
// of the lists runs that observer's own override. The other overrides rely on the same dispatch.
void BroadcastObserver::positionChanged(entt::entity entity, const glm::vec3& position) {
    toSceneItemLists(entity, &BaseSceneGraphObserver::positionChanged, position);
}

void BroadcastObserver::rotationChanged(entt::entity entity, const glm::vec3& rotation) {
    toSceneItemLists(entity, &BaseSceneGraphObserver::rotationChanged, rotation);
}

void BroadcastObserver::scaleChanged(entt::entity entity, const glm::vec3& scale) {
    toSceneItemLists(entity, &BaseSceneGraphObserver::scaleChanged, scale);
}

void BroadcastObserver::parentChanged(entt::entity entity, entt::entity parent) {
    toSceneItemLists(entity, &BaseSceneGraphObserver::parentChanged, parent);
}

void BroadcastObserver::childrenChanged(entt::entity entity, const std::vector<entt::entity>& children) {
    toSceneItemLists(entity, &BaseSceneGraphObserver::childrenChanged, children);
}

// Does not use toSceneItemLists, because scripts go to the kind's own list only: InstanceObserver
// is not told of a script change, and a ground has no case here.
void BroadcastObserver::scriptChanged(entt::entity entity, const std::string& script) {
    const auto operation = &BaseScriptObserver::scriptChanged;
    switch (archetypeType(registryOf(m_document), entity)) {
    case Type::Environment:
        return m_document.notify<EnvironmentObserver>(operation, entity, script);
    case Type::Material:
        // Material observers are split by model, so a second choice follows: the script of a
        // material with the water component ends up at WaterMaterialObserver.
        return toMaterialModelList(entity, operation, script);
    case Type::ObjectInstance:
        return m_document.notify<ObjectInstanceObserver>(operation, entity, script);
    case Type::GroupInstance:
        return m_document.notify<GroupInstanceObserver>(operation, entity, script);
    case Type::LightInstance:
        return m_document.notify<LightInstanceObserver>(operation, entity, script);
    default:
        return;
    }
}

void BroadcastObserver::fovChanged(entt::entity entity, double degrees) {
    toCameraLists(entity, &BaseFocalObserver::fovChanged, degrees);
}

void BroadcastObserver::exposureCorrectionChanged(entt::entity entity, double correction) {
    toCameraLists(entity, &BasePostProcessObserver::exposureCorrectionChanged, correction);
}

namespace {

// Heliodon notifications for an entity of any other kind end here. The four overrides below differ
// only in the method pointer and the value type, which the template deduces.
template <typename Operation, typename Value>
void toEnvironment(const Document& document, entt::entity entity, Operation operation, const Value& value) {
    if (archetypeType(registryOf(document), entity) == Type::Environment) {
        document.notify<EnvironmentObserver>(operation, entity, value);
    }
}

} // namespace

void BroadcastObserver::modeChanged(entt::entity entity, const HeliodonMode& mode) {
    toEnvironment(m_document, entity, &BaseHeliodonObserver::modeChanged, mode);
}

void BroadcastObserver::dateChanged(entt::entity entity, const Date& date) {
    toEnvironment(m_document, entity, &BaseHeliodonObserver::dateChanged, date);
}

void BroadcastObserver::timeChanged(entt::entity entity, const Time& time) {
    toEnvironment(m_document, entity, &BaseHeliodonObserver::timeChanged, time);
}

void BroadcastObserver::sunPositionChanged(entt::entity entity, const SunPosition& position) {
    toEnvironment(m_document, entity, &BaseHeliodonObserver::sunPositionChanged, position);
}

// This and the three texture overrides below send to a single model list; with two model
// components on the entity, only the first in the order of materialModelOf is told.
void BroadcastObserver::textureOffsetChanged(entt::entity entity, const glm::vec2& offset) {
    toMaterialModelList(entity, &BaseTextureSettingsObserver::textureOffsetChanged, offset);
}

void BroadcastObserver::textureRotationChanged(entt::entity entity, const glm::vec3& rotation) {
    toMaterialModelList(entity, &BaseTextureSettingsObserver::textureRotationChanged, rotation);
}

void BroadcastObserver::textureScaleChanged(entt::entity entity, const glm::vec2& scale) {
    toMaterialModelList(entity, &BaseTextureSettingsObserver::textureScaleChanged, scale);
}

void BroadcastObserver::textureWrapChanged(entt::entity entity, const glm::bvec2& wrap) {
    toMaterialModelList(entity, &BaseTextureSettingsObserver::textureWrapChanged, wrap);
}

namespace {

// Wider than toCameraLists: orthographic cameras also have a placement, and they have a list of
// their own, while the free camera again shares CameraObserver.
template <typename Operation, typename Value>
void toPlacedCameras(const Document& document, entt::entity entity, Operation operation, const Value& value) {
    switch (archetypeType(registryOf(document), entity)) {
    case Type::OrthoCamera:
        return document.notify<OrthoCameraObserver>(operation, entity, value);
    case Type::Camera:
    case Type::FreeCamera:
        return document.notify<CameraObserver>(operation, entity, value);
    default:
        return;
    }
}

} // namespace

// The whole transform, the position and the target arrive as separate notifications. Each is
// passed on as it came and none is derived from another here, so an observer that handles only one
// of them hears only that one.
void BroadcastObserver::targetedTransformChanged(entt::entity entity, const TargetedTransform& transform) {
    toPlacedCameras(m_document, entity, &BaseTargetedTransformObserver::targetedTransformChanged, transform);
}

void BroadcastObserver::targetedPositionChanged(entt::entity entity, const glm::vec3& position) {
    toPlacedCameras(m_document, entity, &BaseTargetedTransformObserver::targetedPositionChanged, position);
}

void BroadcastObserver::targetChanged(entt::entity entity, const glm::vec3& target) {
    toPlacedCameras(m_document, entity, &BaseTargetedTransformObserver::targetChanged, target);
}

} // namespace quorin::dawn
