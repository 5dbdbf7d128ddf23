/*
 * Follows an object instance's link to its definition and builds the instance's box from the
 * definition's box and the instance's transform.
 */
#include "api/ObjectInstance.h"

#include "api/ArchetypeAccess.h"
#include "api/Transform.h"
#include "document/ArchetypeType.h"
#include "document/components/Components.h"

namespace quorin::dawn {

std::optional<ObjectDefinition> ObjectInstance::definition() const {
    const auto* link = component<LinkComponent<ObjectDefinitionComponent>>();
    // The null test comes first, so neither the link nor the registry is dereferenced for an
    // instance without a link component.
    if (link == nullptr || archetypeType(*liveRegistry(), link->target) != Type::ObjectDefinition) {
        return std::nullopt;
    }
    return ObjectDefinition{link->target, document()};
}

std::optional<BoundingBox3> ObjectInstance::boundingBox() const {
    const std::optional<ObjectDefinition> placed = definition();
    const auto* transform = component<Transform>();
    if (!placed || transform == nullptr) {
        return std::nullopt;
    }
    const std::optional<BoundingBox3> local = placed->boundingBox();
    if (!local) {
        return std::nullopt;
    }
    // The result starts as a new box, leaving the definition's box in its own coordinates.
    BoundingBox3 box;
    box.extend(*local, transform->matrix());
    return box;
}

} // namespace quorin::dawn
