/*
 * Keeps a mesh's bounds and the texture coordinates that override its asset's, by part, in one
 * component. Writers go through the registry's guarded write, whose comparison filters out values
 * already stored, and add the changed mark only when that write reports success. The coordinate
 * getter looks at the overrides first and then at the asset library, so removing an override
 * brings the asset's coordinates back without copying anything.
 */
#include "document/Mesh.h"

#include "asset/AssetLibrary.h"
#include "asset/asset/MeshAsset.h"
#include "document/ArchetypeNames.h"
#include "document/Archetypes.h"
#include "document/Document.h"
#include "document/Registry.h"
#include "document/components/Components.h"

namespace quorin::dawn {
namespace {

void markChanged(Registry& registry, entt::entity entity) {
    // An earlier edit may have left its mark, and plain emplace must not be used on an entity that
    // already has the component.
    registry.emplace_or_replace<Changed<MeshComponent>>(entity);
}

} // namespace

entt::entity createMesh(Document& document, ArchetypeLevel level) {
    Registry& registry = registryOf(document);
    const entt::entity entity = registry.create();
    registry.emplace<MeshDataComponent>(entity);
    registry.emplace<MeshComponent>(entity);
    emplaceArchetypeBase(document, entity, makeArchetypeName("Mesh-"), level);
    return entity;
}

// The reference points into the component's storage, so copy the box before creating or removing
// meshes.
const BoundingBox3& meshBoundingBox(const Document& document, entt::entity entity) {
    return registryOf(document).get<MeshDataComponent>(entity).boundingBox;
}

bool setMeshBoundingBox(Document& document, entt::entity entity, const BoundingBox3& box) {
    Registry& registry = registryOf(document);
    const bool written = registry.guardedWrite<MeshDataComponent>(
        entity, false, false, [&](const MeshDataComponent& mesh) { return mesh.boundingBox == box; },
        [&](MeshDataComponent& mesh) { mesh.boundingBox = box; }, [] {});
    if (written) {
        markChanged(registry, entity);
    }
    return written;
}

std::vector<glm::vec2> meshUv(Document& document, entt::entity entity, std::uint32_t part) {
    const auto& sets = registryOf(document).get<MeshDataComponent>(entity).uvSets;
    const auto found = sets.find(part);
    // An own set wins even when it is empty: presence decides, not size.
    if (found != sets.end()) {
        return found->second;
    }
    // The cast yields null both when no asset is found and when the asset is of another kind.
    // Parts index the sections from zero, so part 2 of a mesh with two sections gives an empty
    // result.
    const auto asset =
        std::dynamic_pointer_cast<MeshAsset>(document.assetLibrary().findAsset(registryOf(document).get<Uri>(entity)));
    if (!asset || part >= asset->sections().size()) {
        return {};
    }
    const auto* section = dynamic_cast<const SubMesh*>(asset->sections()[part].get());
    return section == nullptr ? std::vector<glm::vec2>{} : section->uvs;
}

bool hasMeshUv(const Document& document, entt::entity entity, std::uint32_t part) {
    return registryOf(document).get<MeshDataComponent>(entity).uvSets.contains(part);
}

bool setMeshUv(Document& document, entt::entity entity, std::uint32_t part,
               const std::vector<glm::vec2>& uv) {
    Registry& registry = registryOf(document);
    const bool written = registry.guardedWrite<MeshDataComponent>(
        entity, false, false,
        [&](const MeshDataComponent& mesh) {
            // A part without an entry differs from one with an empty set, so storing an empty set
            // for it is a real write.
            const auto found = mesh.uvSets.find(part);
            return found != mesh.uvSets.end() && found->second == uv;
        },
        [&](MeshDataComponent& mesh) { mesh.uvSets[part] = uv; }, [] {});
    if (written) {
        markChanged(registry, entity);
    }
    return written;
}

bool removeMeshUv(Document& document, entt::entity entity, std::uint32_t part) {
    Registry& registry = registryOf(document);
    const bool written = registry.guardedWrite<MeshDataComponent>(
        entity, false, false, [&](const MeshDataComponent& mesh) { return !mesh.uvSets.contains(part); },
        [&](MeshDataComponent& mesh) { mesh.uvSets.erase(part); }, [] {});
    if (written) {
        markChanged(registry, entity);
    }
    return written;
}

} // namespace quorin::dawn
