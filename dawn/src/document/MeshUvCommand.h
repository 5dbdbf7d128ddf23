#pragma once

#include "foundation/command/Command.h"

#include "entt/entt.hpp"

#include <glm/vec2.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace quorin::dawn {

class Document;

// The undoable change of the texture coordinates of one part of a mesh. An empty new set
// removes the part's own coordinates, so that it falls back to those of its mesh asset. Undo
// brings back what the part had: its own set, or no set of its own when it fell back to its
// asset's (storing the asset's coordinates as its own would cut it off from its asset). Quick
// changes of the same part merge.
class MeshUvCommand final : public foundation::Command {
public:
    // `oldUv` is the part's own set, or nothing when it had none.
    MeshUvCommand(Document& document, entt::entity entity, std::uint32_t part,
                  std::optional<std::vector<glm::vec2>> oldUv, std::vector<glm::vec2> newUv);

    bool redo() override;
    void undo() override;
    bool merge(foundation::Command& newer) override;

private:
    entt::entity m_entity;
    Document* m_document;
    std::uint32_t m_part;
    std::optional<std::vector<glm::vec2>> m_oldUv;
    std::vector<glm::vec2> m_newUv;
};

// Gives one part of a mesh new coordinates (an empty set: back to its asset's): at the system
// level at once, otherwise through a MeshUvCommand holding the part's own set as it is now.
// Returns whether the change was applied.
bool editMeshUv(Document& document, entt::entity entity, std::uint32_t part,
                const std::vector<glm::vec2>& uv);

} // namespace quorin::dawn
