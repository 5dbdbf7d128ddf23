/*
 * Creates groups, revives them and measures them. The box of a group comes from two functions that
 * call each other: groupBox merges the children in the group's own coordinates, and placedGroupBox
 * carries that result through the group's transform into its parent's. They share one path of the
 * groups being walked, which each public box function starts empty.
 */
#include "document/Group.h"

#include "document/ArchetypeNames.h"
#include "document/Document.h"
#include "document/ObjectInstance.h"
#include "document/ReviveArchetype.h"
#include "document/SceneGraph.h"
#include "document/components/Components.h"

#include <glm/mat4x4.hpp>

#include <algorithm>
#include <vector>

namespace quorin::dawn {
namespace {

// A child that counts for the box: valid, of the kind, not soft-deleted.
template <typename Kind> bool isLiveChild(const Registry& registry, entt::entity child) {
    // Validity is tested first because EnTT does not allow component queries on an entity that is
    // no longer valid, and a children list may still name one.
    return registry.valid(child) && registry.all_of<Kind>(child) && !registry.all_of<UndeadComponent>(child);
}

// The groups being walked, outermost first.
using GroupPath = std::vector<entt::entity>;

// Declared ahead because groupBox calls it for nested groups while it calls groupBox itself.
BoundingBox3 placedGroupBox(const Document& document, entt::entity group, GroupPath& path);

// A group that is already being walked (a loop in the children lists of a damaged project) adds
// nothing, so the walk ends and each group counts once per path.
BoundingBox3 groupBox(const Document& document, entt::entity group, GroupPath& path) {
    const Registry& registry = registryOf(document);
    BoundingBox3 box;
    const auto* relation = registry.try_get<RelationshipComponent>(group);
    if (relation == nullptr) {
        return box;
    }
    // The push here and the pop after the loop must stay paired. With the groups A and B, where B
    // lists A as a child, the path is A, B when A comes up again, so A is skipped. Popping lets a
    // sibling branch walk the same group, which a set of visited groups would prevent.
    path.push_back(group);
    // Child boxes are merged unmoved: a nested group's box has already been through that group's
    // transform when it arrives here.
    const glm::mat4 identity{1.0f};
    for (const entt::entity child : relation->children) {
        if (isLiveChild<ObjectInstanceComponent>(registry, child)) {
            box.extend(objectInstanceBoundingBox(document, child), identity);
        } else if (isLiveChild<GroupInstanceComponent>(registry, child) &&
                   std::find(path.begin(), path.end(), child) == path.end()) {
            box.extend(placedGroupBox(document, child, path), identity);
        }
    }
    path.pop_back();
    return box;
}

BoundingBox3 placedGroupBox(const Document& document, entt::entity group, GroupPath& path) {
    // Works on a copy, so the matrix can be rebuilt while the document stays const. The null
    // argument leaves the parent out, which keeps the result in the parent's coordinates. A
    // content box from 0 to 1 in a group moved by 5 along x comes out as 5 to 6. The entity must
    // carry a Transform.
    Transform local = registryOf(document).get<Transform>(group);
    local.updateMatrix(nullptr);
    BoundingBox3 box;
    box.extend(groupBox(document, group, path), local.matrix());
    return box;
}

} // namespace

entt::entity createGroup(Document& document, ArchetypeLevel level) {
    Registry& registry = registryOf(document);
    const entt::entity entity = registry.create();
    // The marker has to be there before makeSceneGraphItem completes the entity, since the
    // activation that follows fails for an entity without it.
    registry.emplace<GroupInstanceComponent>(entity);
    makeSceneGraphItem(document, entity, makeArchetypeName("Group-"), level);
    return entity;
}

BoundingBox3 groupBoundingBox(const Document& document, entt::entity entity) {
    GroupPath path;
    return groupBox(document, entity, path);
}

BoundingBox3 accumulateBoundingBox(const Document& document, entt::entity entity) {
    GroupPath path;
    return placedGroupBox(document, entity, path);
}

bool reviveGroup(Registry& registry, entt::entity entity) {
    return reviveArchetype<GroupInstanceComponent>(registry, entity);
}

bool onGroupConstructed(Document& document, entt::entity entity) {
    Registry& registry = registryOf(document);
    if (!reviveGroup(registry, entity)) {
        return false;
    }
    refreshSceneGraphItem(registry, entity);
    return true;
}

} // namespace quorin::dawn
