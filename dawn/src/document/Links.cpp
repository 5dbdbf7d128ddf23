#include "document/Links.h"

#include "document/Document.h"
#include "document/Registry.h"
#include "document/observers/EntityObservers.h"

#include <cstdint>

namespace quorin::dawn {
namespace {

// Moves an asset entity's count by one link and tells the AssetObservers. A count that would
// drop below zero (a damaged project whose counts lost track of its links) stays at zero.
void countLink(Document& document, entt::entity entity, bool added) {
    auto* counter = registryOf(document).try_get<Counter>(entity);
    if (counter == nullptr) {
        return;
    }
    const std::uint32_t before = counter->count;
    if (!added && before == 0) {
        return;
    }
    const std::uint32_t after = added ? before + 1 : before - 1;
    counter->count = after;
    document.notify<AssetObserver>(&AssetObserver::useCountChanged, entity, before, after);
}

} // namespace

// The link is written before any observer runs: `link` may live in a component storage that an
// observer's own edits could move.
void relink(entt::entity& link, Document& document, entt::entity target) {
    const Registry& registry = registryOf(document);
    const entt::entity previous = link;
    const bool linksTarget = registry.valid(target);
    link = linksTarget ? target : entt::entity{entt::null};
    if (registry.valid(previous)) {
        countLink(document, previous, false);
    }
    if (linksTarget) {
        countLink(document, target, true);
    }
}

bool isLinkTarget(const entt::registry& registry, entt::entity target) {
    return target == entt::null || registry.valid(target);
}

} // namespace quorin::dawn
