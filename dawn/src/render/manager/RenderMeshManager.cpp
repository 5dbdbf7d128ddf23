/*
 * Builds the kit shapes of a mesh entity from its asset. `modify` empties the transform, finds the
 * asset through the entity's URI and walks the sections in order, giving each mesh or line section
 * a leaf shape filled with that section's arrays. A leaf belongs to its owning pointer until the
 * transform accepts it. A leaf that cannot be made or attached does not change the answer of
 * `modify`, which reports only on the asset and the section kinds.
 */
#include "render/manager/RenderMeshManager.h"

#include "asset/AssetLibrary.h"
#include "asset/asset/MeshAsset.h"
#include "document/Archetypes.h"
#include "document/Mesh.h"
#include "document/components/KindMarkers.h"
#include "render/manager/LiveEntity.h"
#include "render/zavovi/REDhelpers.h"

#include "foundation/diagnostics/Log.h"

#include "RED/ILineShape.h"
#include "RED/IMeshShape.h"

#include <glm/gtc/type_ptr.hpp>

namespace quorin::dawn {

namespace {

// Hands a new leaf shape to the transform; a shape the transform refuses is deleted with its
// owning pointer.
template <class Shape>
void adopt(RED::ITransformShape& transform, zavovi::KitPtr<Shape> leaf, const RED::State& state) {
    // Ownership passes only on success: after the release the parent answers for the leaf, while
    // releasing a refused leaf would leak it.
    if (ZAVOVI_VERIFY(transform.AddChild(leaf.get(), RED_SHP_DAG_UPDATE, state))) {
        static_cast<void>(leaf.release());
    }
}

// Fills one kit mesh from the section and attaches it last, when its arrays are in place. `uvs`
// comes separately because the caller may have replaced the section's own.
void addMeshSection(RED::ITransformShape& ptr, const SubMesh& submesh, const std::vector<glm::vec2>& uvs,
                    const RED::State& state) {
    zavovi::KitPtr<RED::IMeshShape> redmesh = zavovi::REDFactory::create<RED::IMeshShape>(RED::CID_MeshShape);
    if (!redmesh) {
        return;
    }
    // An empty list has no first element to point at: such a channel is simply not given.
    if (!submesh.vertices.empty()) {
        const int verticesCount = static_cast<int>(submesh.vertices.size());
        ZAVOVI_VERIFY(redmesh->SetArray(RED::MCL_VERTEX, glm::value_ptr(submesh.vertices.front()),
                                        verticesCount, 3, RED::MFT_FLOAT, state));
    }
    if (!submesh.triangles.empty()) {
        const std::vector<glm::uvec3>& indices = submesh.triangles;
        // Counts triangles, not indices: each glm::uvec3 is read as three ints, so two triangles
        // give six ints and a count of 2.
        const int indicesCount = static_cast<int>(indices.size());
        ZAVOVI_VERIFY(redmesh->AddTriangles(reinterpret_cast<const int*>(indices.data()), indicesCount, state));
    }
    if (!uvs.empty()) {
        const int count = static_cast<int>(uvs.size());
        ZAVOVI_VERIFY(redmesh->SetArray(RED::MCL_TEX0, glm::value_ptr(uvs.front()), count, 2, RED::MFT_FLOAT,
                                        state));
    }
    if (!submesh.normals.empty()) {
        const int count = static_cast<int>(submesh.normals.size());
        ZAVOVI_VERIFY(redmesh->SetArray(RED::MCL_NORMAL, glm::value_ptr(submesh.normals.front()), count, 3,
                                        RED::MFT_FLOAT, state));
        // Names MCL_TEX0, so it has to follow the upload of the coordinates above.
        ZAVOVI_VERIFY(redmesh->BuildTangents(RED::MCL_USER0, RED::MCL_TEX0, state));
    }
    adopt(ptr, std::move(redmesh), state);
}

void addLineSection(RED::ITransformShape& ptr, const SubLine& subline, const RED::State& state) {
    zavovi::KitPtr<RED::ILineShape> redline = zavovi::REDFactory::create<RED::ILineShape>(RED::CID_LineShape);
    if (!redline) {
        return;
    }
    if (!subline.vertices.empty()) {
        const int verticesCount = static_cast<int>(subline.vertices.size());
        ZAVOVI_VERIFY(redline->SetArray(RED::MCL_VERTEX, glm::value_ptr(subline.vertices.front()),
                                        verticesCount, 3, RED::MFT_FLOAT, state));
    }
    if (!subline.segments.empty()) {
        const std::vector<glm::uvec2>& indices = subline.segments;
        // Counts segments, each a pair of vertex indices: three segments are six ints and a count
        // of 3.
        const int indicesCount = static_cast<int>(indices.size());
        ZAVOVI_VERIFY(redline->AddSegments(reinterpret_cast<const int*>(indices.data()), indicesCount, state));
    }
    adopt(ptr, std::move(redline), state);
}

} // namespace

void deleteChildren(RED::Object* shape) {
    // Child 0 is taken each time because the list shrinks with each deletion; a rising index would
    // skip every second child. The loop relies on a deleted child leaving its parent.
    while (zavovi::childrenCount(shape) > 0) {
        RED::Object* first = zavovi::child(shape, 0);
        if (first == nullptr) {
            return;
        }
        zavovi::REDFactory::DefaultDeleter{}(first);
    }
}

void RenderMeshManager::remove(entt::entity entity) {
    QUORIN_LOG("Prune unused mesh");
    BaseRenderManager::remove(entity);
}

// Null stands for an entity that is not a live mesh, an invalid URI, or an asset of another kind,
// which the dynamic cast turns into null.
std::shared_ptr<MeshAsset> RenderMeshManager::meshAsset(entt::entity entity) const {
    if (!isLiveEntity<MeshComponent>(document(), entity)) {
        return nullptr;
    }
    const Uri& uri = archetypeUri(document(), entity);
    if (!uri.isValid()) {
        return nullptr;
    }
    return std::dynamic_pointer_cast<MeshAsset>(document().assetLibrary().findAsset(uri));
}

bool RenderMeshManager::modify(Pointer& ptr, entt::entity entity) {
    // Runs before the asset is looked up, so an entity whose asset is gone ends with an empty
    // transform rather than its old shapes.
    deleteChildren(ptr.get());
    const std::shared_ptr<MeshAsset> asset = meshAsset(entity);
    if (!asset) {
        QUORIN_LOG("Mesh asset not found");
        return false;
    }
    const RED::State state = zavovi::ResourceManager::state();
    const auto& sections = asset->sections();
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const MeshSection* section = sections[i].get();
        // A null section counts as Unknown and so reaches the default case without being
        // dereferenced.
        const SubSectionType topology = section != nullptr ? section->topology() : SubSectionType::Unknown;
        switch (topology) {
        case SubSectionType::Mesh: {
            const auto& submesh = static_cast<const SubMesh&>(*section);
            // The part's own coordinates replace those of the asset.
            const auto part = static_cast<std::uint32_t>(i);
            // The section index doubles as the part number, so the third section looks up the
            // coordinates of part 2.
            const std::vector<glm::vec2> uvs =
                hasMeshUv(document(), entity, part) ? meshUv(document(), entity, part) : submesh.uvs;
            addMeshSection(*ptr, submesh, uvs, state);
            break;
        }
        case SubSectionType::Line:
            addLineSection(*ptr, static_cast<const SubLine&>(*section), state);
            break;
        default:
            QUORIN_LOG("Bad mesh asset");
            return false;
        }
    }
    return true;
}

} // namespace quorin::dawn
