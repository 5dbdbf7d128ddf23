/*
 * Reads and edits entities through handles that hold nothing but an entity and a document pointer.
 * Each read goes back to the document: liveRegistry() checks pointer and entity, component()
 * builds on it, and the getters turn its null into a default. Setters test their conditions first
 * and then pass the change to the document's edit functions, so a refused or unchanged value never
 * reaches them. A constant table translates between single kinds and their stored names.
 */
#include "api/Archetype.h"

#include "api/ArchetypeAccess.h"
#include "document/ArchetypeType.h"
#include "document/Archetypes.h"
#include "document/Document.h"
#include "document/Edits.h"
#include "document/NameTable.h"
#include "document/Uri.h"
#include "io/Thumbnail.h"

namespace quorin::dawn {
namespace {

using Type = Archetype::Type;

// Holds single kinds only. A new kind needs a row here to be converted in both directions.
constexpr NamedValue<Type> kTypeNames[] = {
    {Type::Archetype, "Archetype"},
    {Type::Asset, "Asset"},
    {Type::ObjectDefinition, "ObjectDefinition"},
    {Type::Environment, "Environment"},
    {Type::LightDefinition, "LightDefinition"},
    {Type::Camera, "Camera"},
    {Type::Material, "Material"},
    {Type::Mesh, "Mesh"},
    {Type::Texture, "Texture"},
    {Type::Baking, "Baking"},
    {Type::Render, "Render"},
    {Type::Gizmo, "Gizmo"},
    {Type::HighlightGizmo, "HighlightGizmo"},
    {Type::SpotLightGizmo, "SpotLightGizmo"},
    {Type::SafeFrame, "SafeFrame"},
    {Type::BoundingBox, "BoundingBox"},
    {Type::CompassGizmo, "CompassGizmo"},
    {Type::CameraGizmo, "CameraGizmo"},
    {Type::CameraTargetGizmo, "CameraTargetGizmo"},
    {Type::TargetGizmo, "TargetGizmo"},
    {Type::GridGizmo, "GridGizmo"},
    {Type::OrthoCamera, "OrthoCamera"},
    {Type::SceneGraphItem, "SceneGraphItem"},
    {Type::Instance, "Instance"},
    {Type::ObjectInstance, "ObjectInstance"},
    {Type::GroupInstance, "GroupInstance"},
    {Type::LightInstance, "LightInstance"},
    {Type::ProjectSettings, "ProjectSettings"},
    {Type::VisibilityConfig, "VisibilityConfig"},
    {Type::Ground, "Ground"},
    {Type::FreeCamera, "FreeCamera"},
    {Type::Auxiliary, "Auxiliary"},
};

constexpr NameTable<Type> kTypeTable{kTypeNames, Type::None};

// What a handle reads for an entity that is gone or lacks the component.
const std::string& emptyName() {
    // Static because name() returns a reference, which must stay valid after the call;
    // emptyThumbnail() does the same.
    static const std::string name;
    return name;
}

const TimedThumbnailImpl& emptyThumbnail() {
    static const TimedThumbnailImpl thumbnail;
    return thumbnail;
}

} // namespace

// The null test must come first, since registryOf() needs a document to work on.
Registry* Archetype::liveRegistry() const {
    if (m_document == nullptr) {
        return nullptr;
    }
    Registry& registry = registryOf(*m_document);
    return registry.valid(m_entity) ? &registry : nullptr;
}

bool Archetype::isAlive() const {
    return liveRegistry() != nullptr;
}

ArchetypeLevel Archetype::level() const {
    // A dead handle returns here, before the document pointer is dereferenced.
    if (!isAlive()) {
        return ArchetypeLevel::Public;
    }
    return archetypeLevel(*m_document, m_entity);
}

bool Archetype::isLocked() const {
    // The lock is the presence of the component, not a value in it.
    return holds<LockStateComponent>();
}

bool Archetype::setLocked(bool locked) {
    // Asking for the state the entity already has makes no edit, so it adds no undo step.
    if (!isAlive() || isLocked() == locked) {
        return false;
    }
    return editLocked(*m_document, m_entity, locked);
}

// The reference may point into the stored component, so copy the text before an edit that could
// change or remove it.
const std::string& Archetype::name() const {
    const NameComponent* stored = component<NameComponent>();
    return stored != nullptr ? stored->name : emptyName();
}

bool Archetype::setName(const std::string& name) {
    // The document's own rename passes the lock; a handle edits a locked or soft-deleted
    // entity no more than any other of its properties.
    if (!holds<NameComponent>() || holds<LockStateComponent>() || holds<UndeadComponent>() ||
        this->name() == name) {
        return false;
    }
    // holds<NameComponent>() has already shown that the document is set and the entity alive.
    return editName(*m_document, m_entity, name);
}

Archetype::Type Archetype::type() const {
    const Registry* registry = liveRegistry();
    return registry != nullptr ? archetypeType(*registry, m_entity) : Type::None;
}

std::uint32_t Archetype::useCount() const {
    const Counter* counter = component<Counter>();
    return counter != nullptr ? counter->count : 0;
}

const TimedThumbnailImpl& Archetype::thumbnail() const {
    const TimedThumbnailImpl* stored = component<TimedThumbnailImpl>();
    return stored != nullptr ? *stored : emptyThumbnail();
}

std::optional<Uri> Archetype::uri() const {
    const Uri* stored = component<Uri>();
    // An address that is stored but not valid counts as none.
    if (stored == nullptr || !stored->isValid()) {
        return std::nullopt;
    }
    return *stored;
}

std::string Archetype::typeToString(Type type) {
    return kTypeTable.toString(type);
}

Archetype::Type Archetype::typeFromString(std::string_view name) {
    return kTypeTable.fromString(name);
}

} // namespace quorin::dawn
