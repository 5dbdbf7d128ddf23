#pragma once

#include "document/Archetypes.h"
#include "document/DocumentImpl.h"
#include "document/Registry.h"
#include "document/components/Components.h"

#include <string>

namespace quorin::test {

// The live entity with the component named `name`; null when there is none.
template <typename Component = dawn::ArchetypeComponent>
entt::entity entityNamed(dawn::DocumentImpl& document, const std::string& name) {
    const dawn::Registry& registry = document.registry();
    for (const entt::entity entity : registry.view<const Component>()) {
        if (!registry.all_of<dawn::UndeadComponent>(entity) && dawn::archetypeName(document, entity) == name) {
            return entity;
        }
    }
    return entt::null;
}

} // namespace quorin::test
