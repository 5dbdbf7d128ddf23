#pragma once

#include "api/Archetype.h"

#include "entt/entt.hpp"

#include <vector>

namespace quorin::dawn {

// The handle of a visibility configuration: the list of scene items that a render using it leaves
// out. Changing the list is one undoable edit (a direct write for a system-level configuration);
// a handle whose entity is gone or is not a visibility configuration reads an empty list and
// changes nothing.
class VisibilityConfig : public Archetype {
public:
    using Archetype::Archetype;

    // The hidden items as the user listed them.
    [[nodiscard]] const std::vector<entt::entity>& hiddenEntities() const;
    // Replaces the list; false when it is the same list in the same order.
    bool setHiddenEntities(const std::vector<entt::entity>& hidden);
};

} // namespace quorin::dawn
