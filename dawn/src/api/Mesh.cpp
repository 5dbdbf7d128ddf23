/*
 * Gives a mesh part texture coordinates by finding its triangle section in the asset library,
 * running a projection over it and storing the result through editMeshUv. The two generators
 * differ only in the projection they pass to generateUv. Clearing uses the same edit with an empty
 * list.
 */
#include "api/Mesh.h"

#include "api/ArchetypeAccess.h"
#include "asset/AssetLibrary.h"
#include "asset/asset/MeshAsset.h"
#include "asset/asset/MeshGeometry.h"
#include "document/Archetypes.h"
#include "document/Document.h"
#include "document/Mesh.h"
#include "document/MeshUvCommand.h"
#include "document/Uri.h"
#include "document/components/Components.h"

#include <memory>
#include <vector>

namespace quorin::dawn {
namespace {

using Projection = std::vector<glm::vec2> (*)(const SubMesh&);

// The triangle section `part` of the mesh entity's asset; null when the library holds no mesh
// asset at the entity's address or the part is no triangle section of it.
std::shared_ptr<const SubMesh> meshPart(Document& document, entt::entity entity, std::uint32_t part) {
    const Uri uri = archetypeUri(document, entity);
    if (!uri.isValid()) {
        return nullptr;
    }
    const auto mesh = std::dynamic_pointer_cast<const MeshAsset>(document.assetLibrary().findAsset(uri));
    // The cast yields null for a missing asset as well as for one of another kind, so one test
    // covers both. With three sections, parts 0 to 2 pass and 3 is refused.
    if (!mesh || part >= mesh->sections().size()) {
        return nullptr;
    }
    return std::dynamic_pointer_cast<const SubMesh>(mesh->sections()[part]);
}

// Needs a mesh with a document, so callers test for the mesh component first. When no section is
// found, the list passed on is empty.
bool generateUv(Mesh& mesh, std::uint32_t part, Projection project) {
    Document& document = *mesh.document();
    // Holding the shared pointer keeps the section alive while the projection reads it.
    const std::shared_ptr<const SubMesh> section = meshPart(document, mesh.entity(), part);
    const std::vector<glm::vec2> uv = section ? project(*section) : std::vector<glm::vec2>{};
    return editMeshUv(document, mesh.entity(), part, uv);
}

} // namespace

bool Mesh::generateOrthogonalUv(std::uint32_t part) {
    if (!holds<MeshDataComponent>()) {
        return false;
    }
    return generateUv(*this, part, &computeOrthogonalUv);
}

bool Mesh::generateSphericalUv(std::uint32_t part) {
    if (!holds<MeshDataComponent>()) {
        return false;
    }
    return generateUv(*this, part, &computeSphericalUv);
}

bool Mesh::clearUv(std::uint32_t part) {
    if (!holds<MeshDataComponent>()) {
        return false;
    }
    return editMeshUv(*document(), entity(), part, {});
}

bool Mesh::hasGeneratedUv(std::uint32_t part) const {
    return holds<MeshDataComponent>() && hasMeshUv(*document(), entity(), part);
}

} // namespace quorin::dawn
