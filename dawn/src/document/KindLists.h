#pragma once

#include "api/Archetype.h"

#include "entt/entt.hpp"

#include <vector>

namespace quorin::dawn {

class Document;

// The alive entities of every kind in `kinds`, kind by kind in the order of their bits, each
// kind's most recently added entity first. An entity is listed once per requested kind whose
// marker it carries (a free camera is also a camera). Kinds without a marker of their own
// (Archetype, SceneGraphItem, Instance) list nothing.
[[nodiscard]] std::vector<entt::entity> aliveEntitiesOfKinds(const Document& document, Archetype::Type kinds);

// The first entity of aliveEntitiesOfKinds that is not `excluded`; null when there is none.
[[nodiscard]] entt::entity firstOtherEntityOfKinds(const Document& document, Archetype::Type kinds,
                                                   entt::entity excluded);

} // namespace quorin::dawn
