#pragma once

#include "document/Document.h"
#include "document/Registry.h"
#include "document/components/StateMarkers.h"

#include "entt/entt.hpp"

#include <cstdint>
#include <functional>

namespace quorin::dawn {

// True when the entity is live in the document's registry (its index and version name a current
// entity), carries the kind marker `Marker` and is not soft-deleted: what every render manager
// asks of an entity before turning it into a kit object.
template <class Marker> [[nodiscard]] bool isLiveEntity(const Document& document, entt::entity entity) {
    const Registry& registry = document.registry();
    return entity != entt::null && registry.valid(entity) && registry.all_of<Marker>(entity) &&
           !registry.all_of<UndeadComponent>(entity);
}

} // namespace quorin::dawn

namespace quorin::dawn {

// Hashes an entity by its whole 32-bit value, so that a reused index with a new version is a
// new key of the managers' side tables.
struct EntityKeyHash {
    std::size_t operator()(entt::entity entity) const noexcept {
        return std::hash<std::uint32_t>{}(static_cast<std::uint32_t>(entt::to_integral(entity)));
    }
};

} // namespace quorin::dawn
