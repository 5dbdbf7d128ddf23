/*
 * Applies and reverts edits to one part's texture coordinates through the mesh setters, with an
 * empty new set standing for removal. The edit function records the part's own set before it
 * pushes a command; system-level meshes are written directly, which leaves no command to undo.
 */
#include "document/MeshUvCommand.h"

#include "document/Archetypes.h"
#include "document/Document.h"
#include "document/Mesh.h"
#include "document/Registry.h"
#include "document/components/Components.h"
#include "foundation/command/CommandStack.h"

#include <memory>
#include <utility>

namespace quorin::dawn {
namespace {

bool applyUv(Document& document, entt::entity entity, std::uint32_t part, const std::vector<glm::vec2>& uv) {
    if (uv.empty()) {
        return removeMeshUv(document, entity, part);
    }
    return setMeshUv(document, entity, part, uv);
}

} // namespace

MeshUvCommand::MeshUvCommand(Document& document, entt::entity entity, std::uint32_t part,
                             std::optional<std::vector<glm::vec2>> oldUv, std::vector<glm::vec2> newUv)
    : m_entity(entity), m_document(&document), m_part(part), m_oldUv(std::move(oldUv)),
      m_newUv(std::move(newUv)) {}

bool MeshUvCommand::redo() {
    return applyUv(*m_document, m_entity, m_part, m_newUv);
}

void MeshUvCommand::undo() {
    // Unlike redo, this tells an empty own set from none: an old value that is present but empty
    // is stored again, not removed.
    if (m_oldUv.has_value()) {
        static_cast<void>(setMeshUv(*m_document, m_entity, m_part, *m_oldUv));
    } else {
        static_cast<void>(removeMeshUv(*m_document, m_entity, m_part));
    }
}

bool MeshUvCommand::merge(foundation::Command& newer) {
    // The cast is unchecked, so the caller must pass a MeshUvCommand.
    auto& other = static_cast<MeshUvCommand&>(newer);
    if (other.m_document != m_document || other.m_entity != m_entity || other.m_part != m_part) {
        return false;
    }
    // The older m_oldUv stays, so A to B merged with B to C undoes straight to A.
    m_newUv = other.m_newUv;
    return true;
}

bool editMeshUv(Document& document, entt::entity entity, std::uint32_t part,
                const std::vector<glm::vec2>& uv) {
    const Registry& registry = registryOf(document);
    if (!registry.valid(entity) || !registry.all_of<MeshDataComponent>(entity)) {
        return false;
    }
    if (archetypeLevel(document, entity) == ArchetypeLevel::System) {
        return applyUv(document, entity, part, uv);
    }
    std::optional<std::vector<glm::vec2>> current;
    // This test is needed because meshUv falls back to the asset and does not tell whose
    // coordinates it returns.
    if (hasMeshUv(document, entity, part)) {
        current = meshUv(document, entity, part);
    }
    return document.commandStack().push(
        std::make_unique<MeshUvCommand>(document, entity, part, std::move(current), uv));
}

} // namespace quorin::dawn
