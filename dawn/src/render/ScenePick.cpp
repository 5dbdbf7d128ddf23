/*
 * Finds what a ray meets by testing it on the CPU against the triangles of the shown instances.
 * pickScene carries the ray into an instance's local space, nearestTriangle gives the closest hit
 * of one mesh section, and the smallest distance over all of them wins. Distances count steps of
 * the ray's direction, which is never normalised, so results from differently scaled instances
 * compare directly. A triangle hit wins even where the ground plane is nearer, since groundPick
 * runs only when no triangle was hit. Positions and normals are returned in document space.
 */
#include "render/ScenePick.h"

#include "render/RenderTargets.h"
#include "render/ZavoviManager.h"
#include "render/manager/LiveEntity.h"

#include "asset/AssetLibrary.h"
#include "asset/asset/MeshAsset.h"
#include "asset/asset/ObjectDefinitionAsset.h"
#include "document/Archetypes.h"
#include "document/Document.h"
#include "document/ObjectDefinition.h"
#include "document/Registry.h"
#include "document/SceneGraph.h"
#include "document/components/KindMarkers.h"
#include "document/components/SharedComponents.h"
#include "document/components/StateMarkers.h"

#include "RED/Matrix.h"

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quorin::dawn {

namespace {

// The nearest triangle of a section along the ray (the section's space; `direction` need not be
// of unit length: the distance is counted in its steps), as the world's pick tests it.
struct TriangleHit {
    double distance;
    glm::dvec3 normal; // the section's space, not normalised
};

// Solves for the crossing point's barycentric u and v and its distance. Both faces count, since
// det is tested only by its size. Example: triangle (0,0,0), (1,0,0), (0,1,0) with origin
// (0.25,0.25,2) and direction (0,0,-2) gives det 2, u = v = 0.25 and distance 1, which is one step
// of length 2.
std::optional<TriangleHit> nearestTriangle(const SubMesh& mesh, const glm::dvec3& origin,
                                           const glm::dvec3& direction) {
    std::optional<TriangleHit> best;
    const std::size_t count = mesh.vertices.size();
    for (const glm::uvec3& triangle : mesh.triangles) {
        // A triangle that names a missing vertex is skipped, not read past the end of the array.
        if (triangle.x >= count || triangle.y >= count || triangle.z >= count) {
            continue;
        }
        const glm::dvec3 p0(mesh.vertices[triangle.x]);
        const glm::dvec3 e1 = glm::dvec3(mesh.vertices[triangle.y]) - p0;
        const glm::dvec3 e2 = glm::dvec3(mesh.vertices[triangle.z]) - p0;
        const glm::dvec3 pv = glm::cross(direction, e2);
        const double det = glm::dot(e1, pv);
        // det is near zero when the ray runs parallel to the triangle or the triangle has no area;
        // dividing by it would make u and v meaningless.
        if (std::abs(det) < 1e-18) {
            continue;
        }
        const double inverse = 1.0 / det;
        const glm::dvec3 tv = origin - p0;
        const double u = glm::dot(tv, pv) * inverse;
        if (u < 0.0 || u > 1.0) {
            continue;
        }
        const glm::dvec3 qv = glm::cross(tv, e1);
        const double v = glm::dot(direction, qv) * inverse;
        if (v < 0.0 || u + v > 1.0) {
            continue;
        }
        const double distance = glm::dot(e2, qv) * inverse;
        // Hits at or behind the origin do not count, and of two equal distances the first triangle
        // stays.
        if (distance > 0.0 && (!best || distance < best->distance)) {
            best = TriangleHit{distance, glm::cross(e1, e2)};
        }
    }
    return best;
}

// The asset behind an archetype entity, of the kind asked.
template <class Asset> std::shared_ptr<Asset> assetOf(Document& document, entt::entity entity) {
    // The result is null for an invalid URI, for an asset the library does not find, and for an
    // asset of another kind.
    const Uri& uri = archetypeUri(document, entity);
    if (!uri.isValid()) {
        return nullptr;
    }
    return std::dynamic_pointer_cast<Asset>(document.assetLibrary().findAsset(uri));
}

// The world's ground: the planet's plane z = 0, met in front of the ray's origin.
std::optional<PickResult> groundPick(const RED::Matrix& origin, const ViewRay& ray) {
    const RED::Vector3 from = origin.TransformPoint(RED::Vector3(ray.origin.x, ray.origin.y, ray.origin.z));
    const RED::Vector3 along =
        origin.TransformDirection(RED::Vector3(ray.direction.x, ray.direction.y, ray.direction.z));
    if (along._z == 0.0) {
        return std::nullopt;
    }
    // From height 50 with a z step of -0.5 the plane is 100 steps away. The step count is the same
    // in both spaces, so it is applied to the document ray below.
    const double distance = -from._z / along._z;
    // Written as a negation so that a NaN distance is rejected along with planes at or behind the
    // origin.
    if (!(distance > 0.0)) {
        return std::nullopt;
    }
    PickResult result;
    result.position = glm::vec3(glm::dvec3(ray.origin) + glm::dvec3(ray.direction) * distance);
    result.normal = glm::vec3(0.0f, 1.0f, 0.0f);
    return result;
}

} // namespace

std::shared_ptr<MeshAsset> definitionMeshAsset(Document& document, entt::entity definition) {
    // The definition is checked before its mesh is asked for, so objectDefinitionMesh is called
    // only for a live definition that has its asset.
    if (!isLiveEntity<ObjectDefinitionComponent>(document, definition) ||
        !assetOf<ObjectDefinitionAsset>(document, definition)) {
        return nullptr;
    }
    const entt::entity mesh = objectDefinitionMesh(document, definition);
    if (!isLiveEntity<MeshComponent>(document, mesh)) {
        return nullptr;
    }
    return assetOf<MeshAsset>(document, mesh);
}

std::optional<PickResult> pickScene(Document& document, const ZavoviManager& zavovi,
                                    const RED::Matrix& origin, const ViewRay& ray, entt::entity ignored) {
    const Registry& registry = document.registry();
    std::unordered_set<entt::entity> left;
    if (ignored != entt::null) {
        const std::vector<entt::entity> subtree = subtreeOf(document, ignored);
        left.insert(subtree.begin(), subtree.end());
    }
    const glm::dvec3 rayOrigin(ray.origin);
    const glm::dvec3 rayDirection(ray.direction);

    std::unordered_map<entt::entity, std::shared_ptr<MeshAsset>> meshes;
    double nearest = std::numeric_limits<double>::infinity();
    std::optional<PickResult> best;
    const auto instances =
        registry.view<const InstanceComponent, const LinkComponent<ObjectDefinitionComponent>>(
            entt::exclude<UndeadComponent>);
    for (const entt::entity instance : instances) {
        // What the world was given: grounds and object instances shown, with their definition's
        // geometry.
        if (!registry.any_of<GroundComponent, ObjectInstanceComponent>(instance) ||
            !registry.all_of<Transform>(instance) || left.contains(instance) ||
            zavovi.instanceGeometry(instance) == nullptr || !zavovi.isInstanceShown(instance)) {
            continue;
        }
        const entt::entity definition =
            registry.get<LinkComponent<ObjectDefinitionComponent>>(instance).target;
        // Many instances share a definition: its triangles are looked up once.
        auto known = meshes.find(definition);
        if (known == meshes.end()) {
            // A null asset is stored too, so a definition without a mesh is not looked up again.
            // The map lasts for one call, so later edits cannot leave it stale.
            known = meshes.emplace(definition, definitionMeshAsset(document, definition)).first;
        }
        const std::shared_ptr<MeshAsset>& asset = known->second;
        if (!asset) {
            continue;
        }
        const glm::dmat4 toWorld(transformOf(document, instance).matrix());
        const glm::dmat4 toLocal = glm::inverse(toWorld);
        const glm::dvec3 localOrigin(toLocal * glm::dvec4(rayOrigin, 1.0));
        // The 0 keeps the translation out of the direction. Its length is left as transformed: at
        // scale 2 a unit direction becomes 0.5, so a triangle 5 local units away is 10 steps off,
        // its true document distance.
        const glm::dvec3 localDirection(toLocal * glm::dvec4(rayDirection, 0.0));
        const std::vector<std::shared_ptr<MeshSection>>& sections = asset->sections();
        for (std::size_t part = 0; part < sections.size(); ++part) {
            // Sections that are not a SubMesh still advance `part`, which keeps it in step with
            // the definition's material list.
            const auto* triangles = dynamic_cast<const SubMesh*>(sections[part].get());
            if (triangles == nullptr) {
                continue;
            }
            const std::optional<TriangleHit> hit = nearestTriangle(*triangles, localOrigin, localDirection);
            if (!hit || !(hit->distance < nearest)) {
                continue;
            }
            nearest = hit->distance;
            PickResult result;
            result.position = glm::vec3(rayOrigin + rayDirection * hit->distance);
            // Normals need the inverse transpose to stay perpendicular under uneven scale. With
            // scale (2,1,1), normal (1,1,0) becomes (0.5,1,0), still at right angles to the edge
            // (1,-1,0), which becomes (2,-1,0).
            glm::dvec3 normal = glm::transpose(glm::dmat3(toLocal)) * hit->normal;
            const double length = glm::length(normal);
            // A zero-length normal is left as it is, since dividing by its length would give NaN.
            normal = length > 0.0 ? normal / length : normal;
            if (glm::dot(normal, rayDirection) > 0.0) {
                normal = -normal;
            }
            result.normal = glm::vec3(normal);
            result.instance = instance;
            result.definition = definition;
            // The world dresses part k with the definition's material k, past the list with its
            // default material (no entity), and a material gone with none.
            const std::vector<entt::entity> materials = objectDefinitionMaterials(document, definition);
            if (part < materials.size()) {
                const entt::entity material = materials[part];
                if (isLiveEntity<MaterialComponent>(document, material)) {
                    result.material = material;
                }
            } else {
                result.material = entt::entity(entt::null);
            }
            if (result.material) {
                // The slot is the first place the material has in the list, not the part number:
                // with materials A, B, A, a hit on part 2 reports slot 0.
                const auto found = std::find(materials.begin(), materials.end(), *result.material);
                if (found != materials.end()) {
                    result.materialSlot = std::uint64_t(found - materials.begin());
                }
            }
            best = result;
        }
    }
    if (best) {
        return best;
    }
    return groundPick(origin, ray);
}

} // namespace quorin::dawn
