#pragma once

// Walks a shape subtree through the kit's public interfaces: every leaf whose path from the
// root passes the layer test, with its accumulated matrix and the material that draws it.

#include "RED/LayerSet.h"
#include "RED/Matrix.h"
#include "RED/Object.h"

#include <functional>
#include <vector>

namespace ART::detail {

struct WalkedLeaf {
    RED::Object* leaf = nullptr;
    RED::Matrix world;               // leaf space to the space of base
    RED::Object* material = nullptr; // the leaf's own or its nearest ancestor's; may be null
    std::vector<RED::Object*> path;  // root first, leaf last
};

// Calls visit for each leaf under root (root included when it is a leaf) whose every shape
// on the path has layers meeting layers. base places the root.
void walkShapes(RED::Object* root, const RED::LayerSet& layers, const RED::Matrix& base,
                const std::function<void(const WalkedLeaf&)>& visit);

} // namespace ART::detail
