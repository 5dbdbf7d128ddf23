/*
 * Depth-first walk of a shape graph that hands leaves to a callback. The entry point starts the
 * recursive helper with an empty path and no inherited material. Matrix and material travel down
 * as arguments, while one shared path vector grows and shrinks with the recursion.
 */
#include "ShapeWalk.h"

#include "RED/IShape.h"
#include "RED/ITransformShape.h"

namespace ART::detail {

namespace {
// Deep enough for any scene; stops a walk that a malformed graph would make endless.
constexpr std::size_t kMaximumWalkDepth = 256;

void walk(RED::Object* shape, const RED::LayerSet& layers, const RED::Matrix& parentWorld,
          RED::Object* inheritedMaterial, std::vector<RED::Object*>& path,
          const std::function<void(const WalkedLeaf&)>& visit) {
    auto* node = shape ? shape->As<RED::IShape>() : nullptr;
    // Failing here prunes the whole subtree, so a child is not reached through a parent whose
    // layers miss the set.
    if (!node || !node->GetLayerSet().Intersects(layers) || path.size() >= kMaximumWalkDepth) {
        return;
    }
    RED::Object* material = nullptr;
    node->GetMaterial(material);
    if (!material) {
        material = inheritedMaterial;
    }
    path.push_back(shape);
    if (auto* transform = shape->As<RED::ITransformShape>()) {
        // The parent's matrix stands on the left, so a leaf's points meet the innermost matrix
        // first and base last.
        const RED::Matrix world = parentWorld * transform->GetMatrix();
        int count = 0;
        node->GetChildrenCount(count);
        for (int i = 0; i < count; ++i) {
            RED::Object* child = nullptr;
            if (node->GetChild(child, i) == RED_OK) {
                walk(child, layers, world, material, path, visit);
            }
        }
    } else {
        visit(WalkedLeaf{shape, parentWorld, material, path});
    }
    path.pop_back();
}
} // namespace

void walkShapes(RED::Object* root, const RED::LayerSet& layers, const RED::Matrix& base,
                const std::function<void(const WalkedLeaf&)>& visit) {
    std::vector<RED::Object*> path;
    walk(root, layers, base, nullptr, path, visit);
}

} // namespace ART::detail
