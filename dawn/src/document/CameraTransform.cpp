/*
 * Stores and edits the TargetedTransform of an entity, which holds a place and a point it looks
 * at. Moves, aims and whole replacements all end in Registry::setTargetedTransform, which guards,
 * compares, stores, fires the update signal, tells the observers and then marks the document
 * modified. Moving and aiming hand it an edited copy and afterwards announce their own point once
 * more. An edit that returns false has stored nothing and told nobody.
 */
#include "document/CameraTransform.h"

#include "document/Document.h"
#include "document/Registry.h"
#include "document/observers/EntityObservers.h"

namespace quorin::dawn {
namespace {

// Where a new camera stands and what it looks at.
constexpr glm::vec3 kInitialPosition{5.0f, 5.0f, 5.0f};
constexpr glm::vec3 kInitialTarget{0.0f, 5.0f, 1.0f};

} // namespace

void emplaceTargetedTransform(Document& document, entt::entity entity) {
    TargetedTransform& transform = registryOf(document).emplace<TargetedTransform>(entity);
    transform.setPosition(kInitialPosition);
    transform.setTarget(kInitialTarget);
    // Comes last, since the matrix follows from the position and target just set; the target lies
    // (-5, 0, -4) from the position.
    transform.updateMatrix();
}

const TargetedTransform& targetedTransformOf(const Document& document, entt::entity entity) {
    return registryOf(document).get<TargetedTransform>(entity);
}

glm::vec3 targetedTransformPosition(const Document& document, entt::entity entity) {
    return targetedTransformOf(document, entity).position();
}

glm::vec3 targetedTransformTarget(const Document& document, entt::entity entity) {
    return targetedTransformOf(document, entity).target();
}

// The observers hear `announce` with its matrix brought up to date, since callers pass copies
// whose derived values predate their edit.
bool Registry::setTargetedTransform(entt::entity entity, const TargetedTransform& compare,
                                    const TargetedTransform& store, const TargetedTransform& announce,
                                    bool force, bool silent) {
    if (!isWritable<TargetedTransform>(entity, force)) {
        return false;
    }
    TargetedTransform& current = get<TargetedTransform>(entity);
    // An equal value ends here, with no signal, no observer call and no modified flag.
    if (current == compare) {
        return false;
    }
    current = store;
    // Writing through the reference fires nothing; patch without a function sends the update
    // signal to the registry's listeners.
    patch<TargetedTransform>(entity);

    TargetedTransform told;
    told = announce;
    const Document& owner = document();
    owner.notify<TargetedTransformObserver>(&BaseTargetedTransformObserver::targetedTransformChanged, entity,
                                            told);
    owner.notify<TargetedTransformObserver>(&BaseTargetedTransformObserver::targetedPositionChanged, entity,
                                            told.position());
    owner.notify<TargetedTransformObserver>(&BaseTargetedTransformObserver::targetChanged, entity,
                                            told.target());
    // Silent or not, the observers have been told by now; `silent` counts only for the modified
    // flag.
    if (isSaved(entity, silent)) {
        setModified(true);
    }
    return true;
}

bool setTargetedTransform(Document& document, entt::entity entity, const TargetedTransform& transform) {
    return registryOf(document).setTargetedTransform(entity, transform, transform, transform, false, false);
}

namespace {

bool moveTargetedTransformMarking(Document& document, entt::entity entity, const glm::vec3& position, bool silent) {
    Registry& registry = registryOf(document);
    if (!registry.isWritable<TargetedTransform>(entity, false)) {
        return false;
    }
    // A copy, so that the stored value stays the old one for the comparison; edited in place,
    // every move would look unchanged.
    TargetedTransform moved = registry.get<TargetedTransform>(entity);
    moved.setPosition(position);
    // Called on the registry, since the free setTargetedTransform passes `silent` as false.
    if (!registry.setTargetedTransform(entity, moved, moved, moved, false, silent)) {
        return false;
    }
    document.notify<TargetedTransformObserver>(&BaseTargetedTransformObserver::targetedPositionChanged,
                                               entity, position);
    return true;
}

} // namespace

bool moveTargetedTransform(Document& document, entt::entity entity, const glm::vec3& position) {
    return moveTargetedTransformMarking(document, entity, position, false);
}

bool moveTargetedTransformSilently(Document& document, entt::entity entity, const glm::vec3& position) {
    return moveTargetedTransformMarking(document, entity, position, true);
}

bool aimTargetedTransform(Document& document, entt::entity entity, const glm::vec3& point) {
    Registry& registry = registryOf(document);
    if (!registry.isWritable<TargetedTransform>(entity, false)) {
        return false;
    }
    TargetedTransform aimed = registry.get<TargetedTransform>(entity);
    aimed.setTarget(point);
    if (!setTargetedTransform(document, entity, aimed)) {
        return false;
    }
    // The setter told the target that follows from rotation and distance; this second call passes
    // the requested point itself.
    document.notify<TargetedTransformObserver>(&BaseTargetedTransformObserver::targetChanged, entity, point);
    return true;
}

} // namespace quorin::dawn
