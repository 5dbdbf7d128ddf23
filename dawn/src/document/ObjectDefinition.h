#pragma once

// Object definitions: a mesh and one material per slot (both counted links), with the slots'
// names. Instances and the ground show a definition through their definition link.
//
// The getters read an entity without definition data as a definition without mesh and slots.
// Each setter returns true when it changed the definition, and false, leaving the document,
// markers, use counts and modified flag untouched, when the entity is not valid, lacks the
// definition's data, is soft-deleted or locked, or the value is unchanged.

#include "api/BoundingBox3.h"
#include "document/ArchetypeLevel.h"

#include "entt/entt.hpp"

#include <cstddef>
#include <string>
#include <vector>

namespace quorin::dawn {

class Document;

// A new definition without mesh and slots, named "ObjectDefinition-" and three random
// characters, announced to the observers.
entt::entity createObjectDefinition(Document& document, ArchetypeLevel level);

[[nodiscard]] entt::entity objectDefinitionMesh(const Document& document, entt::entity entity);
[[nodiscard]] std::vector<entt::entity> objectDefinitionMaterials(const Document& document,
                                                                  entt::entity entity);
// The material of one slot; null when the slot is not below the number of slots.
[[nodiscard]] entt::entity objectDefinitionMaterial(const Document& document, entt::entity entity,
                                                    std::size_t slot);
[[nodiscard]] const std::vector<std::string>& objectDefinitionMaterialSlots(const Document& document,
                                                                            entt::entity entity);
// The assets the definition uses: its mesh when it has one, then every material in slot order.
[[nodiscard]] std::vector<entt::entity> objectDefinitionAssets(const Document& document, entt::entity entity);

// The mesh's box in the mesh's own coordinates; the empty box without a mesh.
[[nodiscard]] BoundingBox3 objectDefinitionBoundingBox(const Document& document, entt::entity entity);

// The setters below mark the definition Changed<ObjectDefinitionDataComponent> on success (with
// the slot for setObjectDefinitionMaterial, without one otherwise) and, except for the slot
// names, ask for its thumbnail to be made again.

// Links the mesh; a value that is neither null nor a valid entity is refused.
bool setObjectDefinitionMesh(Document& document, entt::entity entity, entt::entity mesh);
// Replaces the materials of every slot (and so the number of slots). A list of the same ids in
// the same order is unchanged; one holding an id that is neither null nor valid is refused.
bool setObjectDefinitionMaterials(Document& document, entt::entity entity,
                                  const std::vector<entt::entity>& materials);
// Links the material of one slot; a slot not below the number of slots is refused.
bool setObjectDefinitionMaterial(Document& document, entt::entity entity, entt::entity material,
                                 std::size_t slot);
// Replaces the slot names, even by equal ones.
bool setObjectDefinitionMaterialSlots(Document& document, entt::entity entity,
                                      const std::vector<std::string>& names);

// Asks the render engine to rebuild the definition as a whole; false when the entity carries no
// definition data.
bool markObjectDefinitionChanged(Document& document, entt::entity entity);

} // namespace quorin::dawn
