#pragma once

#include "api/Asset.h"
#include "api/BoundingBox3.h"
#include "api/Mesh.h"

#include "entt/entt.hpp"

#include <optional>
#include <string>
#include <vector>

namespace quorin::dawn {

// The handle of an object definition, the reusable part of a placed object: a mesh, the
// material of each slot and the slots' names. A handle whose entity is gone or is not a
// definition reads a definition without mesh and slots, and changes nothing.
class ObjectDefinition : public Asset {
public:
    using Asset::Asset;

    // The definition's mesh; empty when it has none or the entity it names is not a mesh.
    [[nodiscard]] std::optional<Mesh> mesh() const;
    // The material of each slot, in slot order.
    [[nodiscard]] std::vector<entt::entity> materials() const;
    [[nodiscard]] const std::vector<std::string>& materialSlots() const;
    // Renames the slots as one undoable edit (a direct write for a system-level definition);
    // false when every name is already so, or the definition may not be changed.
    bool setMaterialSlots(const std::vector<std::string>& names);

    // The box of the definition's mesh in the definition's own coordinates; empty without a
    // mesh or when the mesh has no bounds yet.
    [[nodiscard]] std::optional<BoundingBox3> boundingBox() const;
};

} // namespace quorin::dawn
