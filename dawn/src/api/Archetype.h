#pragma once

#include "document/ArchetypeLevel.h"
#include "foundation/util/EnumBitfield.h"

#include "entt/entity/entity.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorin::dawn {

class Document;
class Registry;
class TimedThumbnailImpl;
class Uri;

// Base of the value handles that name one entity of one document. A handle is the pair (entity,
// document): it owns nothing, caches nothing, and reads and edits through the document's
// registry functions and undoable edits, so every change it makes can be undone. Handles of
// every class are the same pair and may be converted to any base or rebuilt as any subclass.
//
// A handle may outlive its entity or its document's contents. It then reads defaults (an empty
// name, no address, kind 0) and its setters change nothing and return false; a handle whose
// document is gone must not be used. The class also carries the vocabulary of entity kinds
// that the document, its queries and its selection share. GUI thread only.
class Archetype {
public:
    // The kind of an entity, one bit each. A mask of several kinds (their bitwise OR) selects
    // every entity whose kind bit it holds; 0 is no kind.
    enum class Type : std::uint64_t {
        None = 0,
        Archetype = 0x1,
        Asset = 0x2,
        ObjectDefinition = 0x4,
        Environment = 0x8,
        LightDefinition = 0x10,
        Camera = 0x20,
        Material = 0x40,
        Mesh = 0x80,
        Texture = 0x100,
        Baking = 0x200,
        Render = 0x400,
        Gizmo = 0x800,
        HighlightGizmo = 0x1000,
        SpotLightGizmo = 0x2000,
        SafeFrame = 0x4000,
        BoundingBox = 0x8000,
        CompassGizmo = 0x10000,
        CameraGizmo = 0x20000,
        CameraTargetGizmo = 0x40000,
        TargetGizmo = 0x80000,
        GridGizmo = 0x100000,
        OrthoCamera = 0x200000,
        SceneGraphItem = 0x400000,
        Instance = 0x800000,
        ObjectInstance = 0x1000000,
        GroupInstance = 0x2000000,
        LightInstance = 0x4000000,
        ProjectSettings = 0x8000000,
        VisibilityConfig = 0x10000000,
        Ground = 0x20000000,
        FreeCamera = 0x40000000,
        Auxiliary = 0x80000000,
    };

    // The handle of no entity of no document; it reads defaults and edits nothing.
    Archetype() noexcept = default;
    // The handle of `entity` in `document`; nothing is checked.
    Archetype(entt::entity entity, Document* document) noexcept : m_entity(entity), m_document(document) {}
    virtual ~Archetype() = default;
    Archetype(const Archetype&) noexcept = default;
    Archetype& operator=(const Archetype&) noexcept = default;

    [[nodiscard]] entt::entity entity() const noexcept { return m_entity; }
    [[nodiscard]] Document* document() const noexcept { return m_document; }

    // True when the handle has a document and its entity is alive in it (soft-deleted entities
    // are alive: undo can bring them back).
    [[nodiscard]] bool isAlive() const;

    // Same entity of the same document; the classes of the two handles play no part.
    [[nodiscard]] bool operator==(const Archetype& other) const noexcept {
        return m_entity == other.m_entity && m_document == other.m_document;
    }

    // Private when the entity carries the private mark, else System, else Public (also for a
    // handle whose entity is gone).
    [[nodiscard]] ArchetypeLevel level() const;

    [[nodiscard]] bool isLocked() const;
    // Locks or unlocks the entity as one undoable edit. Unlocking is never refused for the
    // lock itself, so a locked entity can always be unlocked.
    bool setLocked(bool locked);

    // The entity's name; empty when the entity is gone or has no name.
    [[nodiscard]] const std::string& name() const;
    // Renames the entity as one undoable edit. Refused, like every other edit, for a locked or
    // soft-deleted entity; false when the name is already `name`.
    bool setName(const std::string& name);

    // The single kind bit of the entity, from its kind markers; None when it is not alive.
    [[nodiscard]] Type type() const;

    // How many links name this entity (instances of a definition, materials of a texture...).
    // 0 for an entity that keeps no count.
    [[nodiscard]] std::uint32_t useCount() const;

    // The entity's thumbnail; an empty thumbnail for an entity without one. Change it through
    // the document's thumbnail functions, not through the handle.
    [[nodiscard]] const TimedThumbnailImpl& thumbnail() const;

    // A copy of the entity's address when it has one with text; empty otherwise.
    [[nodiscard]] std::optional<Uri> uri() const;

    // The stored name of a single kind; "Unknown" for 0 and for masks of several kinds.
    [[nodiscard]] static std::string typeToString(Type type);
    // The kind of a stored name (exact, case-sensitive); 0 for any other text.
    [[nodiscard]] static Type typeFromString(std::string_view name);

protected:
    // The registry of the handle's document when the entity is alive there, else null.
    [[nodiscard]] Registry* liveRegistry() const;

    // The entity's component of type Component when the entity is alive and carries it, else
    // null: the guard through which the handles read defaults instead of failing.
    template <typename Component> [[nodiscard]] const Component* component() const;

    // True when Component may be edited through this handle: the entity is alive and carries it.
    template <typename Component> [[nodiscard]] bool holds() const { return component<Component>() != nullptr; }

private:
    entt::entity m_entity = entt::null;
    Document* m_document = nullptr;
};

QUORIN_ENUM_BITFIELD(Archetype::Type)

} // namespace quorin::dawn
