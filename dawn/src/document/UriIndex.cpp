/*
 * Keeps a lookup from address text to the entities that carry it, fed by the registry's signals
 * for Uri components. A second map remembers the text each entity is listed under, because an
 * update signal arrives when the component already holds the new address. Both maps must change
 * together.
 */
#include "document/UriIndex.h"

#include <algorithm>

namespace quorin::dawn {

// Entities that already have a Uri are not picked up; only later signals fill the index.
void UriIndex::connect(entt::registry& registry) {
    registry.on_construct<Uri>().connect<&UriIndex::onSet>(*this);
    registry.on_update<Uri>().connect<&UriIndex::onSet>(*this);
    registry.on_destroy<Uri>().connect<&UriIndex::onRemoved>(*this);
}

void UriIndex::disconnect(entt::registry& registry) {
    registry.on_construct<Uri>().disconnect(*this);
    registry.on_update<Uri>().disconnect(*this);
    registry.on_destroy<Uri>().disconnect(*this);
}

std::span<const entt::entity> UriIndex::entitiesOf(const Uri& uri) const {
    const auto found = m_entities.find(uri.toString());
    if (found == m_entities.end()) {
        return {};
    }
    // The span views the stored vector, so it must not be used after the index changes.
    return found->second;
}

void UriIndex::clear() {
    m_entities.clear();
    m_addressOf.clear();
}

void UriIndex::onSet(entt::registry& registry, entt::entity entity) {
    const std::string& address = registry.get<Uri>(entity).toString();
    const auto known = m_addressOf.find(entity);
    if (known != m_addressOf.end() && known->second == address) {
        return;
    }
    // Leaving the old list first keeps an entity in at most one list.
    forget(entity);
    if (address.empty()) {
        return;
    }
    m_addressOf.emplace(entity, address);
    m_entities[address].push_back(entity);
}

void UriIndex::onRemoved(entt::registry& /*registry*/, entt::entity entity) {
    forget(entity);
}

void UriIndex::forget(entt::entity entity) {
    const auto known = m_addressOf.find(entity);
    if (known == m_addressOf.end()) {
        return;
    }
    const auto list = m_entities.find(known->second);
    if (list != m_entities.end()) {
        std::erase(list->second, entity);
        if (list->second.empty()) {
            m_entities.erase(list);
        }
    }
    m_addressOf.erase(known);
}

} // namespace quorin::dawn
