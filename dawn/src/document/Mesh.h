#pragma once

// Mesh entities: the geometry that object definitions use, with the bounds of the mesh in its
// own coordinates and the texture coordinates that replace those of its asset, part by part.
//
// The getters expect a mesh; the entity handles make sure of that before calling.

#include "api/BoundingBox3.h"
#include "document/ArchetypeLevel.h"

#include "entt/entt.hpp"

#include <glm/vec2.hpp>

#include <cstdint>
#include <vector>

namespace quorin::dawn {

class Document;

// A new mesh named "Mesh-" and three random characters, with no replaced coordinates and the
// empty box. No command is pushed.
entt::entity createMesh(Document& document, ArchetypeLevel level);

[[nodiscard]] const BoundingBox3& meshBoundingBox(const Document& document, entt::entity entity);
// A guarded write; marks Changed<MeshComponent> when it took effect.
bool setMeshBoundingBox(Document& document, entt::entity entity, const BoundingBox3& box);

// The coordinates shown for the part: its own when it has them, otherwise those of the part's
// triangle section in the mesh asset that the entity's address names in the document's asset
// library. Empty when there are neither (no asset, no such section, or a line section).
[[nodiscard]] std::vector<glm::vec2> meshUv(Document& document, entt::entity entity, std::uint32_t part);
// True when the part has coordinates of its own.
[[nodiscard]] bool hasMeshUv(const Document& document, entt::entity entity, std::uint32_t part);
// Stores the set as the part's own (a guarded write: false when it is already the part's own
// set) and marks Changed<MeshComponent>.
bool setMeshUv(Document& document, entt::entity entity, std::uint32_t part, const std::vector<glm::vec2>& uv);
// Removes the part's own set, so that it falls back to its asset's; false when it had none.
bool removeMeshUv(Document& document, entt::entity entity, std::uint32_t part);

} // namespace quorin::dawn
