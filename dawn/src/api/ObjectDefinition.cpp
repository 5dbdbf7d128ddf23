/*
 * Reads a definition's mesh, materials and slot names from its data component, and leaves the box
 * and the renaming to document functions. A null component reads as empty. The mesh is handed out
 * only after its archetype has been checked.
 */
#include "api/ObjectDefinition.h"

#include "api/ArchetypeAccess.h"
#include "document/ArchetypeType.h"
#include "document/Edits.h"
#include "document/ObjectDefinition.h"
#include "document/components/Components.h"

namespace quorin::dawn {
namespace {

// materialSlots() returns a reference, so its empty answer needs an object that outlives the call.
const std::vector<std::string>& noSlots() {
    static const std::vector<std::string> slots;
    return slots;
}

} // namespace

std::optional<Mesh> ObjectDefinition::mesh() const {
    const auto* data = component<ObjectDefinitionDataComponent>();
    if (data == nullptr || archetypeType(*liveRegistry(), data->mesh) != Type::Mesh) {
        return std::nullopt;
    }
    return Mesh{data->mesh, document()};
}

std::vector<entt::entity> ObjectDefinition::materials() const {
    const auto* data = component<ObjectDefinitionDataComponent>();
    return data != nullptr ? data->materials : std::vector<entt::entity>{};
}

// The reference points into the component itself, so copy the names before keeping them across
// edits.
const std::vector<std::string>& ObjectDefinition::materialSlots() const {
    const auto* data = component<ObjectDefinitionDataComponent>();
    return data != nullptr ? data->slotNames : noSlots();
}

// The lists compare by length, order and text, so swapping two different names counts as a change.
bool ObjectDefinition::setMaterialSlots(const std::vector<std::string>& names) {
    if (!holds<ObjectDefinitionDataComponent>() || materialSlots() == names) {
        return false;
    }
    return editObjectDefinitionMaterialSlots(*document(), entity(), names);
}

std::optional<BoundingBox3> ObjectDefinition::boundingBox() const {
    if (!holds<ObjectDefinitionDataComponent>()) {
        return std::nullopt;
    }
    const BoundingBox3 box = objectDefinitionBoundingBox(*document(), entity());
    if (!box.isValid()) {
        return std::nullopt;
    }
    return box;
}

} // namespace quorin::dawn
