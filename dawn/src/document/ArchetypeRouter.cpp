/*
 * Passes each name, lock, addition or removal notice of an entity on to narrower observer lists.
 * The overrides pack their arguments into a small event struct and hand it to route, which reads
 * the entity's components to pick the family lists and then lets tellKind pick the list of its
 * kind. The event's tell template turns the chosen interface into the matching notify call, so the
 * choice of lists is written once for all four events. The components are read at the moment of
 * the notice, so they must still be on the entity, even for a removal.
 */
#include "document/ArchetypeRouter.h"

#include "document/ArchetypeType.h"
#include "document/Document.h"
#include "document/Registry.h"

namespace quorin::dawn {
namespace {

using Type = Archetype::Type;

// One of the four entity notifications, called on the list of interface I.
struct NameChange {
    entt::entity entity;
    // Refers to the caller's string, which is enough because the event is a temporary that lives
    // only until route returns.
    const std::string& name;
    template <typename I> void tell(const Document& document) const {
        document.notify<I>(&I::nameChanged, entity, name);
    }
};

struct LockChange {
    entt::entity entity;
    bool locked;
    template <typename I> void tell(const Document& document) const {
        document.notify<I>(&I::lockChanged, entity, locked);
    }
};

struct Addition {
    entt::entity entity;
    Type type;
    template <typename I> void tell(const Document& document) const {
        document.notify<I>(&I::added, entity, type);
    }
};

struct Removal {
    entt::entity entity;
    Type type;
    template <typename I> void tell(const Document& document) const {
        document.notify<I>(&I::removed, entity, type);
    }
};

template <typename Event> void tellKind(const Document& document, Type kind, const Event& event) {
    switch (kind) {
    case Type::ObjectDefinition:
        return event.template tell<ObjectDefinitionObserver>(document);
    case Type::Environment:
        return event.template tell<EnvironmentObserver>(document);
    case Type::LightDefinition:
        return event.template tell<LightDefinitionObserver>(document);
    case Type::Camera:
        return event.template tell<CameraObserver>(document);
    case Type::Material:
        return event.template tell<MaterialObserver>(document);
    case Type::Mesh:
        return event.template tell<MeshObserver>(document);
    case Type::Texture:
        return event.template tell<TextureObserver>(document);
    case Type::Baking:
        return event.template tell<BakingObserver>(document);
    case Type::Render:
        return event.template tell<RenderObserver>(document);
    // Free cameras share the list of the OrthoCamera kind; CameraObserver hears only of
    // Type::Camera.
    case Type::OrthoCamera:
    case Type::FreeCamera:
        return event.template tell<OrthoCameraObserver>(document);
    case Type::ObjectInstance:
        return event.template tell<ObjectInstanceObserver>(document);
    case Type::GroupInstance:
        return event.template tell<GroupInstanceObserver>(document);
    case Type::LightInstance:
        return event.template tell<LightInstanceObserver>(document);
    case Type::VisibilityConfig:
        return event.template tell<VisibilityConfigObserver>(document);
    case Type::Ground:
        return event.template tell<GroundObserver>(document);
    // Kinds without a list of their own, such as ProjectSettings or GridGizmo, end here, as does
    // None. Their family lists have already been told by route.
    default:
        return;
    }
}

// Expects a valid entity, since the component tests come before any check. The family tests are
// independent, so one entity can reach several lists: with only AssetComponent and MeshComponent
// it reaches AssetObserver, then MeshObserver.
template <typename Event> void route(const Document& document, entt::entity entity, const Event& event) {
    const Registry& registry = registryOf(document);
    if (registry.all_of<AssetComponent>(entity)) {
        event.template tell<AssetObserver>(document);
    }
    if (registry.all_of<SceneGraphComponent>(entity)) {
        event.template tell<SceneGraphItemObserver>(document);
    }
    if (registry.all_of<InstanceComponent>(entity)) {
        event.template tell<InstanceObserver>(document);
    }
    // The list follows the markers on the entity, not the `type` that an Addition or Removal
    // carries to the observers.
    tellKind(document, archetypeType(registry, entity), event);
}

} // namespace

// Document is the earlier base of a document implementation, so it is already constructed when the
// observer base receives it here.
ArchetypeRouter::ArchetypeRouter(Document& document) : ArchetypeObserver(document), m_document(document) {}

void ArchetypeRouter::nameChanged(entt::entity entity, const std::string& name) {
    route(m_document, entity, NameChange{entity, name});
}

void ArchetypeRouter::lockChanged(entt::entity entity, bool locked) {
    route(m_document, entity, LockChange{entity, locked});
}

void ArchetypeRouter::added(entt::entity entity, Archetype::Type type) {
    route(m_document, entity, Addition{entity, type});
}

void ArchetypeRouter::removed(entt::entity entity, Archetype::Type type) {
    route(m_document, entity, Removal{entity, type});
}

} // namespace quorin::dawn
