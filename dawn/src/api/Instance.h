#pragma once

#include "api/BoundingBox3.h"
#include "api/SceneGraphItem.h"

#include <optional>

namespace quorin::dawn {

// The handle of a scene item read for its subtree; groups are read through it too.
class Instance : public SceneGraphItem {
public:
    using SceneGraphItem::SceneGraphItem;

    // The box of the item's live object instances and, below them, of its live groups, in the
    // item's own coordinates; empty when there is none, as for an object instance, which has no
    // children.
    [[nodiscard]] std::optional<BoundingBox3> boundingBox() const;
};

} // namespace quorin::dawn
