#pragma once

#include "api/Archetype.h"
#include "document/Document.h"

#include <vector>

namespace quorin::dawn {

// The kind bit that each handle class lists.
template <typename Handle> struct HandleKind;

class Camera;
class Environment;
class GroupInstance;
class ObjectInstance;
class Render;
class VisibilityConfig;
template <> struct HandleKind<Camera> { static constexpr Archetype::Type value = Archetype::Type::Camera; };
template <> struct HandleKind<Environment> {
    static constexpr Archetype::Type value = Archetype::Type::Environment;
};
template <> struct HandleKind<ObjectInstance> {
    static constexpr Archetype::Type value = Archetype::Type::ObjectInstance;
};
template <> struct HandleKind<GroupInstance> {
    static constexpr Archetype::Type value = Archetype::Type::GroupInstance;
};
template <> struct HandleKind<Render> { static constexpr Archetype::Type value = Archetype::Type::Render; };
template <> struct HandleKind<VisibilityConfig> {
    static constexpr Archetype::Type value = Archetype::Type::VisibilityConfig;
};

// Every live entity of the handle's kind in `document`, as handles, in the order of the
// document's lists by kind (Document::entitiesOfType).
template <typename Handle> [[nodiscard]] std::vector<Handle> getArchetypes(Document& document) {
    std::vector<Handle> handles;
    for (const entt::entity entity : document.entitiesOfType(HandleKind<Handle>::value)) {
        handles.emplace_back(entity, &document);
    }
    return handles;
}

} // namespace quorin::dawn
