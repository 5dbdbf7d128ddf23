/*
 * Answers an item's box by letting groupBoundingBox measure the subtree and turning an invalid box
 * into no value.
 */
#include "api/Instance.h"

#include "document/Group.h"

namespace quorin::dawn {

std::optional<BoundingBox3> Instance::boundingBox() const {
    if (!isAlive()) {
        return std::nullopt;
    }
    const BoundingBox3 box = groupBoundingBox(*document(), entity());
    if (!box.isValid()) {
        return std::nullopt;
    }
    return box;
}

} // namespace quorin::dawn
