/*
 * Keeps the parent links, children lists and transforms of scene items in step with one another. A
 * move takes a copy of the child's Transform, turns it into world values when it leaves a live
 * parent and into the new parent's space when it enters one, then writes it back and recomputes
 * the matrices down the subtree. The setters for single local values also edit a copy and end in
 * the same transform write. The subtree refresh and the ancestor search both follow children lists
 * downwards, with a depth budget taken from the number of relationships.
 */
#include "document/SceneGraph.h"

#include "document/Archetypes.h"
#include "document/Document.h"
#include "document/Registry.h"
#include "document/observers/EntityObservers.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace quorin::dawn {
namespace {

// glm::eulerAngles yields radians while transform rotations are set in degrees: a half turn of
// 3.14159 becomes 180.
constexpr float kSceneDegreesPerRadian = 57.29578f;

// No path down a sound hierarchy is longer than the number of scene items. Walks stop there, so
// that children lists that loop (a damaged project) cannot recurse without end.
std::size_t depthLimit(const entt::registry& registry) {
    return registry.storage<RelationshipComponent>().size();
}

// Attaches the item first, then computes its matrix, then descends, because each child's matrix is
// built from the one its parent has just been given.
void refreshSubtree(entt::registry& registry, entt::entity entity, std::size_t depthLeft) {
    entt::entity parent = entt::null;
    if (const auto* relation = registry.try_get<RelationshipComponent>(entity)) {
        parent = relation->parent;
    }
    if (parent != entt::null) {
        if (auto* parentRelation = registry.try_get<RelationshipComponent>(parent)) {
            // Only a missing entry is added, at the end of the list, so an item already listed
            // keeps its place among its siblings.
            std::vector<entt::entity>& siblings = parentRelation->children;
            if (std::find(siblings.begin(), siblings.end(), entity) == siblings.end()) {
                siblings.push_back(entity);
            }
        }
    }
    if (auto* transform = registry.try_get<Transform>(entity)) {
        const glm::mat4 before = transform->matrix();
        transform->updateMatrix(registry.try_get<Transform>(parent));
        // An item whose matrix comes out the same gets no mark, but the walk still goes on to its
        // children, whose own local values may have changed.
        if (transform->matrix() != before) {
            registry.emplace_or_replace<Changed<Transform>>(entity);
        }
    }
    // Tested after the item's own refresh. With two items that list each other the budget starts
    // at 2: the first is refreshed at 2, the second at 1, the first again at 0, and the walk ends.
    if (depthLeft == 0) {
        return;
    }
    // The list is read again on every step: refreshing a child may add to another list.
    for (std::size_t i = 0;; ++i) {
        const auto* relation = registry.try_get<RelationshipComponent>(entity);
        if (relation == nullptr || i >= relation->children.size()) {
            return;
        }
        refreshSubtree(registry, relation->children[i], depthLeft - 1);
    }
}

// Depth-first search that reads children lists only, never parent links, so an item missing from
// its parent's list is not found here until a refresh has re-attached it.
bool isBelow(entt::entity ancestor, entt::entity entity, const entt::registry& registry,
             std::size_t depthLeft) {
    const auto* relation = registry.try_get<RelationshipComponent>(ancestor);
    if (relation == nullptr || depthLeft == 0) {
        return false;
    }
    for (const entt::entity child : relation->children) {
        if (child == entity || isBelow(child, entity, registry, depthLeft - 1)) {
            return true;
        }
    }
    return false;
}

glm::vec3 eulerDegrees(const glm::quat& rotation) {
    return glm::eulerAngles(rotation) * kSceneDegreesPerRadian;
}

// `child` is the item being moved; `children` is the list it has just left or joined, as it stands
// after the change.
void tellChildren(const Document& document, entt::entity child, const std::vector<entt::entity>& children) {
    document.notify<SceneGraphItemObserver>(&BaseSceneGraphObserver::childrenChanged, child, children);
}

// Replaces the local values of `placement` by its world values: its world position (the
// translation of its world matrix), rotation and scale.
void toWorld(Transform& placement) {
    const glm::vec3 position = placement.worldPosition();
    placement.setRotation(eulerDegrees(placement.worldRotation()));
    placement.setScale(placement.worldScale());
    placement.setPosition(position);
    // The local values are world values now, so the matrix is rebuilt without a parent.
    // toParentSpace reads the world rotation of this placement afterwards and needs it to agree
    // with them.
    placement.updateMatrix(nullptr);
}

// Turns `placement`, given in world values, into the space of `parent`. The position goes
// through the parent's inverse world matrix, so that it stays where it was even below a parent
// that is rotated and scaled differently along its axes; rotation and scale can only be kept
// exactly below a uniformly scaled parent.
void toParentSpace(Transform& placement, const Transform& parent) {
    // The w of 1 lets the translation of the inverse take effect: below an unrotated, unscaled
    // parent at (10, 0, 0), the world position (12, 0, 0) becomes (2, 0, 0).
    const glm::vec4 local = parent.inverse() * glm::vec4(placement.position(), 1.0f);
    // The parent's inverse must stand on the left, since quaternion products do not commute. With
    // both turned about the same axis, 120 degrees in the world below a parent at 90 leaves 30.
    const glm::quat rotation = glm::inverse(parent.worldRotation()) * placement.worldRotation();
    placement.setPosition(glm::vec3(local));
    placement.setRotation(eulerDegrees(rotation));
    // Divided axis by axis: a world scale of 6 below a parent scale of 2 is stored as 3.
    placement.setScale(placement.scale() / parent.worldScale());
}

} // namespace

void makeSceneGraphItem(Document& document, entt::entity entity, const std::string& name,
                        ArchetypeLevel level) {
    Registry& registry = registryOf(document);
    // emplace requires that the entity does not have the component yet, so an entity goes through
    // here only once.
    registry.emplace<RelationshipComponent>(entity);
    registry.emplace<Transform>(entity);
    registry.emplace<SceneGraphComponent>(entity);
    registry.emplace<ScriptComponent>(entity);
    // Comes last because finishing announces the entity, and whoever is told may look for the
    // components added above.
    finishArchetype(document, entity, name, level);
}

// Returns a copy, so a caller can walk the children while reparent edits the stored list.
RelationshipComponent relationship(const Document& document, entt::entity entity) {
    return registryOf(document).get<RelationshipComponent>(entity);
}

entt::entity parentOf(const Document& document, entt::entity entity) {
    return registryOf(document).get<RelationshipComponent>(entity).parent;
}

// A null `entity` is below nothing, which lets reparent move an item to the root without being
// refused here.
bool isAncestorOf(entt::entity ancestor, entt::entity entity, const entt::registry& registry) {
    if (!registry.valid(ancestor) || entity == entt::null) {
        return false;
    }
    return isBelow(ancestor, entity, registry, depthLimit(registry));
}

bool isLiveSceneGraphItem(const Document& document, entt::entity entity) {
    const Registry& registry = registryOf(document);
    return registry.valid(entity) && registry.all_of<SceneGraphComponent>(entity) &&
           !registry.all_of<UndeadComponent>(entity);
}

void refreshSceneGraphItem(entt::registry& registry, entt::entity entity) {
    refreshSubtree(registry, entity, depthLimit(registry));
}

bool reparent(Document& document, entt::entity child, entt::entity parent) {
    Registry& registry = registryOf(document);
    // Moving a group below its own grandchild would close a loop in the hierarchy, so the ancestor
    // test has to come before any change.
    if (child == parent || isAncestorOf(child, parent, registry) || parentOf(document, child) == parent) {
        return false;
    }
    const bool childIsLive = isLiveSceneGraphItem(document, child);
    Transform placement;
    if (childIsLive) {
        placement = registry.get<Transform>(child);
    }

    const entt::entity previous = parentOf(document, child);
    // A root child skips this block: its local values already are world values.
    if (isLiveSceneGraphItem(document, previous)) {
        toWorld(placement);
        std::vector<entt::entity>& siblings = registry.get<RelationshipComponent>(previous).children;
        const auto found = std::find(siblings.begin(), siblings.end(), child);
        if (found != siblings.end()) {
            siblings.erase(found);
        }
        tellChildren(document, child, siblings);
    }

    registry.get<RelationshipComponent>(child).parent = parent;
    // At this moment the link is new and a live former parent's list no longer holds the child,
    // but the new parent's list has not been touched yet.
    document.notify<SceneGraphItemObserver>(&BaseSceneGraphObserver::parentChanged, child, parent);
    registry.emplace_or_replace<Changed<RelationshipComponent>>(child);

    if (isLiveSceneGraphItem(document, parent)) {
        toParentSpace(placement, registry.get<Transform>(parent));
        std::vector<entt::entity>& siblings = registry.get<RelationshipComponent>(parent).children;
        if (std::find(siblings.begin(), siblings.end(), child) == siblings.end()) {
            siblings.push_back(child);
        }
        tellChildren(document, child, siblings);
    }

    // For a child that is not live the placement is only a default Transform, so it must not be
    // written; its stored local values stay.
    if (childIsLive) {
        setTransformDirect(document, child, placement);
    }
    // Has to follow the write, so that the matrices of the child and everything below it come from
    // the new local values.
    refreshSceneGraphItem(registry, child);
    return true;
}

// A plain reference: a change made through it sets no Changed<Transform> mark, unlike
// setTransformDirect.
Transform& transformOf(Document& document, entt::entity entity) {
    return registryOf(document).get<Transform>(entity);
}

const Transform& transformOf(const Document& document, entt::entity entity) {
    return registryOf(document).get<Transform>(entity);
}

const glm::vec3& transformPosition(const Document& document, entt::entity entity) {
    return transformOf(document, entity).position();
}

const glm::vec3& transformRotation(const Document& document, entt::entity entity) {
    return transformOf(document, entity).rotation();
}

const glm::vec3& transformScale(const Document& document, entt::entity entity) {
    return transformOf(document, entity).scale();
}

bool setTransformDirect(Document& document, entt::entity entity, const Transform& transform) {
    Registry& registry = registryOf(document);
    // A refused write returns before the mark is set, so Changed<Transform> stands only for a
    // write that was accepted.
    if (!registry.setTransform(entity, transform, transform, transform, false, false)) {
        return false;
    }
    registry.emplace_or_replace<Changed<Transform>>(entity);
    return true;
}

namespace {

// Edits a copy, so the two local values that `change` leaves alone are carried over, and the
// stored component stays as it is until setTransformDirect writes it. An entity without a
// Transform gives false.
template <typename Change> bool changeTransform(Document& document, entt::entity entity, Change&& change) {
    const auto* current = registryOf(document).try_get<Transform>(entity);
    if (current == nullptr) {
        return false;
    }
    Transform edited = *current;
    change(edited);
    return setTransformDirect(document, entity, edited);
}

} // namespace

bool setInstancePositionDirect(Document& document, entt::entity entity, const glm::vec3& position) {
    return changeTransform(document, entity, [&](Transform& t) { t.setPosition(position); });
}

bool setInstanceRotationDirect(Document& document, entt::entity entity, const glm::vec3& degrees) {
    return changeTransform(document, entity, [&](Transform& t) { t.setRotation(degrees); });
}

bool setInstanceScaleDirect(Document& document, entt::entity entity, const glm::vec3& scale) {
    return changeTransform(document, entity, [&](Transform& t) { t.setScale(scale); });
}

} // namespace quorin::dawn
