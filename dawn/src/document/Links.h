#pragma once

#include "entt/entt.hpp"

namespace quorin::dawn {

class Document;

// Points a link field (an instance's definition, a definition's mesh or material slot, a
// material channel's texture, a render's camera, environment or configuration) at `target`,
// keeping the use counts: the entity it pointed at counts one link less, `target` one more, each
// change told to the AssetObservers. An invalid target leaves the link null. Validity, not
// liveness, decides: soft-deleted entities are linked and counted like live ones.
void relink(entt::entity& link, Document& document, entt::entity target);

// True when a link setter accepts `target`: the null entity, or a valid entity (soft-deleted
// ones included). Any other id would be stored as null, so the setters refuse it.
[[nodiscard]] bool isLinkTarget(const entt::registry& registry, entt::entity target);

} // namespace quorin::dawn
