#pragma once

#include "api/Transform.h"
#include "asset/BaseAsset.h"

#include <glm/vec3.hpp>

#include <string>
#include <unordered_map>
#include <vector>

namespace quorin::dawn {

// The hierarchy of an imported scene file: its groups and, per object definition, the placed
// instances of that definition with their transforms and parents.
class SceneGraphAsset final : public BaseAsset {
public:
    struct Group {
        std::string name;
        foundation::Uid id;
    };

    struct Node {
        std::string name;
        Transform transform;
        // A node without parent is a root of the placed hierarchy.
        bool hasParent = false;
        foundation::Uid parent;
        foundation::Uid instance;
    };

    // A node aimed at a target, such as a camera or a spot light.
    struct TargetedNode {
        std::string name;
        foundation::Uid parent;
        foundation::Uid instance;
        glm::vec3 position{0.0f};
        glm::vec3 target{0.0f};
    };

    explicit SceneGraphAsset(const AssetDescriptor& descriptor);
    SceneGraphAsset(const SceneGraphAsset& other) = default;

    [[nodiscard]] AssetInfo info() const override { return {}; }
    [[nodiscard]] std::vector<Uri> dependencies() const override { return {}; }
    void remap(const UriMap& /*images*/) override {}
    // The groups, then the nodes and the targeted nodes key by key in the maps' order.
    void save(OutputArchive& out, std::uint32_t version) const override;
    void load(InputArchive& in, std::uint32_t version) override;
    [[nodiscard]] std::uint32_t version() const override { return 1; }

    std::vector<Group> groups;
    // By the address of the definition placed.
    std::unordered_map<Uri, std::vector<Node>> nodes;
    std::unordered_map<Uri, std::vector<TargetedNode>> targetedNodes;
};

} // namespace quorin::dawn
