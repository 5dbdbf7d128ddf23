/*
 * Reads a scene node's hierarchy and local transform, and sends changes on as edits. Each setter
 * first asks isEditable, which also ensures that the transform compared is the stored one and not
 * the default, then skips equal values.
 */
#include "api/SceneGraphItem.h"

#include "api/ArchetypeAccess.h"
#include "api/Transform.h"
#include "document/Edits.h"
#include "document/SceneGraph.h"
#include "document/components/Components.h"

namespace quorin::dawn {
namespace {

// Static so that the position, rotation and scale references stay valid after the call.
const Transform& defaultTransform() {
    static const Transform transform;
    return transform;
}

} // namespace

entt::entity SceneGraphItem::parent() const {
    const auto* relation = component<RelationshipComponent>();
    return relation != nullptr ? relation->parent : entt::entity{entt::null};
}

std::vector<entt::entity> SceneGraphItem::children() const {
    const auto* relation = component<RelationshipComponent>();
    // Returns a copy, so re-parenting children while walking the list does not alter it.
    return relation != nullptr ? relation->children : std::vector<entt::entity>{};
}

const glm::vec3& SceneGraphItem::position() const {
    return transform().position();
}

const glm::vec3& SceneGraphItem::rotation() const {
    return transform().rotation();
}

const glm::vec3& SceneGraphItem::scale() const {
    return transform().scale();
}

const Transform& SceneGraphItem::transform() const {
    const auto* stored = component<Transform>();
    return stored != nullptr ? *stored : defaultTransform();
}

bool SceneGraphItem::isEditable() const {
    return holds<SceneGraphComponent>() && holds<RelationshipComponent>() && holds<Transform>() &&
           !holds<LockStateComponent>() && !holds<UndeadComponent>();
}

bool SceneGraphItem::setParent(entt::entity parent) {
    if (!isEditable() || this->parent() == parent) {
        return false;
    }
    // Null skips the liveness test because it means the top level. The item itself or a descendant
    // can pass here; refusing those is left to the edit.
    if (parent != entt::null && !isLiveSceneGraphItem(*document(), parent)) {
        return false;
    }
    return editParent(*document(), entity(), parent);
}

bool SceneGraphItem::setPosition(const glm::vec3& position) {
    if (!isEditable() || this->position() == position) {
        return false;
    }
    return editPosition(*document(), entity(), position);
}

bool SceneGraphItem::setRotation(const glm::vec3& degrees) {
    // Compares the raw angles, so 0 and 360 degrees count as different.
    if (!isEditable() || rotation() == degrees) {
        return false;
    }
    return editRotation(*document(), entity(), degrees);
}

bool SceneGraphItem::setScale(const glm::vec3& scale) {
    if (!isEditable() || this->scale() == scale) {
        return false;
    }
    return editScale(*document(), entity(), scale);
}

} // namespace quorin::dawn
