#pragma once

// The component access of the handles, for the source files of handle classes: reading a
// component through a handle needs the registry's full definition, which the light public
// handle headers do not carry.

#include "api/Archetype.h"
#include "document/Registry.h"

namespace quorin::dawn {

template <typename Component> const Component* Archetype::component() const {
    const Registry* registry = liveRegistry();
    if (registry == nullptr || !registry->all_of<Component>(m_entity)) {
        return nullptr;
    }
    return &registry->get<Component>(m_entity);
}

} // namespace quorin::dawn
