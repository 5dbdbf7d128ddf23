#pragma once

#include "document/Uri.h"

#include "entt/entt.hpp"

#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace quorin::dawn {

// The entities that carry each address, kept by the registry's signals on the Uri component: an
// address given (made, loaded, edited, undone or redone) is added, one changed or removed with
// its entity is taken out. Finding an asset's entity is a look-up in it rather than a walk over
// every asset entity. Entities without an address are left out. The document's registry keeps
// one (Registry::uriIndex).
class UriIndex {
public:
    // Listens to the construction, update and destruction of Uri in `registry`, which must
    // outlive the connection (see disconnect).
    void connect(entt::registry& registry);
    void disconnect(entt::registry& registry);

    // The entities that carry `uri`, in the order they took it; soft-deleted ones included.
    [[nodiscard]] std::span<const entt::entity> entitiesOf(const Uri& uri) const;

    // Forgets every entity (the registry was emptied).
    void clear();

private:
    void onSet(entt::registry& registry, entt::entity entity);
    void onRemoved(entt::registry& registry, entt::entity entity);
    void forget(entt::entity entity);

    std::unordered_map<std::string, std::vector<entt::entity>> m_entities;
    std::unordered_map<entt::entity, std::string> m_addressOf;
};

} // namespace quorin::dawn
