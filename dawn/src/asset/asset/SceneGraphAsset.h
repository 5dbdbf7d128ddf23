#pragma once

#include "api/Transform.h"
#include "asset/BaseAsset.h"

#include "entt/entt.hpp"

#include <glm/vec3.hpp>

#include <cstddef>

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
        // False for a node that the import hid: placing lists its instance among the hidden
        // entities, which the import's views hide.
        bool visible = true;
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

    // Hashes an identifier by combining its 16 bytes one by one.
    struct UidHash {
        std::size_t operator()(const foundation::Uid& id) const noexcept;
    };
    // The entity placed for each node instance and each group that became an entity.
    using InstanceMap = std::unordered_map<foundation::Uid, entt::entity, UidHash>;

    explicit SceneGraphAsset(const AssetDescriptor& descriptor);
    SceneGraphAsset(const SceneGraphAsset& other) = default;

    [[nodiscard]] AssetInfo info() const override { return {}; }
    [[nodiscard]] std::vector<Uri> dependencies() const override { return {}; }
    void remap(const UriMap& /*images*/) override {}
    // The groups, then the nodes and the targeted nodes key by key in the maps' order.
    void save(OutputArchive& out, std::uint32_t version) const override;
    void load(InputArchive& in, std::uint32_t version) override;
    [[nodiscard]] std::uint32_t version() const override { return 1; }

    // Places the scene graph in the document at `level`, each step an undoable edit (none at the
    // system level; the caller opens the batch that makes the whole placing one undo step): one
    // instance per node of the definition it names (the definitions made through the library when
    // the document has none), named and transformed after the node, then one root group holding
    // them at `position`, under `parent` when that is not null. A node goes under the instance of
    // its parent node; a node whose parent is a group goes into a group entity made for that group
    // under the root; any other node goes straight under the root. Several lights under one object
    // instance are gathered in a group of their own. The root is named after `rootName`, or after
    // the scene graph when `rootName` is empty. `instances` receives the entity of every node and
    // group, `hidden` the instances of the nodes that are not visible. Returns the root group.
    entt::entity place(Document& document, ArchetypeLevel level, const glm::vec3& position, entt::entity parent,
                       const std::string& rootName, InstanceMap& instances, std::vector<entt::entity>& hidden);
    // The same, placed directly: a root under a parent is named after the scene graph, one without
    // parent after the file configuration of the same import when the library has one.
    entt::entity place(Document& document, ArchetypeLevel level, const glm::vec3& position, entt::entity parent);

    std::vector<Group> groups;
    // By the address of the definition placed.
    std::unordered_map<Uri, std::vector<Node>> nodes;
    // By the address of the light definition placed.
    std::unordered_map<Uri, std::vector<TargetedNode>> targetedNodes;
};

} // namespace quorin::dawn
