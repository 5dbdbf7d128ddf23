#pragma once

#include "api/SceneGraphItem.h"

namespace quorin::dawn {

// The handle of a group of scene items. It adds nothing to the scene item; the box of its
// subtree is read through Instance.
class GroupInstance : public SceneGraphItem {
public:
    using SceneGraphItem::SceneGraphItem;
};

} // namespace quorin::dawn
