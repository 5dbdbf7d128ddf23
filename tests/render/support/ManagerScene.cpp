/*
 * Builds small document scenes for the manager tests. Most entities are tied to their asset by
 * Uri: the asset goes into the document's library under a fresh Uri, and the entity is then given
 * the same one. Sections from quadSection or lineSection go into a mesh, and a definition joins
 * that mesh entity to its materials.
 */
#include "ManagerScene.h"

#include "asset/ImageCodec.h"
#include "asset/asset/MeshAsset.h"
#include "asset/asset/ObjectDefinitionAsset.h"
#include "asset/asset/TextureAsset.h"
#include "document/Archetypes.h"
#include "document/LightDefinition.h"
#include "document/Material.h"
#include "document/Mesh.h"
#include "document/ObjectDefinition.h"
#include "document/Texture.h"
#include "document/components/StateMarkers.h"

namespace quorin::test {

using namespace dawn;

// A unit square at z = 0, split along the diagonal from corner 0 to corner 2. Both triangles run
// counter-clockwise seen from +z, in agreement with the normal (0, 0, 1).
std::shared_ptr<SubMesh> quadSection(bool normals, bool uvs) {
    auto section = std::make_shared<SubMesh>();
    section->vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    section->triangles = {{0, 1, 2}, {0, 2, 3}};
    if (normals) {
        // One normal per vertex, so the 4 must follow the vertex count.
        section->normals.assign(4, glm::vec3(0, 0, 1));
    }
    if (uvs) {
        section->uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    }
    return section;
}

// An open line with one corner: vertex 1 is shared by both segments.
std::shared_ptr<SubLine> lineSection() {
    auto section = std::make_shared<SubLine>();
    section->vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    section->segments = {{0, 1}, {1, 2}};
    return section;
}

// One counter serves every kind, so a first mesh and then a texture get mesh-1 and texture-2.
Uri ManagerScene::nextUri(const std::string& kind) {
    return Uri("importer", kind + "-" + std::to_string(++m_next), "1");
}

entt::entity ManagerScene::mesh(const std::vector<std::shared_ptr<MeshSection>>& sections) {
    const Uri uri = nextUri("mesh");
    auto asset = std::make_shared<MeshAsset>(AssetDescriptor(AssetType::Mesh, uri, "mesh", {}, false));
    for (const auto& section : sections) {
        asset->addSection(section);
    }
    document.library().add(asset);
    const entt::entity entity = createMesh(document, ArchetypeLevel::Public);
    setArchetypeUri(document, entity, uri);
    return entity;
}

void ManagerScene::replaceMeshAsset(entt::entity meshEntity, const std::vector<std::shared_ptr<MeshSection>>& sections) {
    // Reuses the Uri the entity already has; a fresh one would leave the entity tied to its
    // earlier asset. The entity itself is not touched.
    auto asset = std::make_shared<MeshAsset>(
        AssetDescriptor(AssetType::Mesh, archetypeUri(document, meshEntity), "mesh", {}, false));
    for (const auto& section : sections) {
        asset->addSection(section);
    }
    document.library().add(asset);
}

entt::entity ManagerScene::meshWithoutAsset() {
    const entt::entity entity = createMesh(document, ArchetypeLevel::Public);
    // This Uri is never added to the library, so the mesh entity names an asset that is not there.
    setArchetypeUri(document, entity, nextUri("missing"));
    return entity;
}

entt::entity ManagerScene::texture(glm::uvec2 size, TextureFormat format, const std::vector<std::uint8_t>& rows) {
    const Uri uri = nextUri("texture");
    auto asset = std::make_shared<TextureAsset>(AssetDescriptor(AssetType::Texture, uri, "texture", {}, false));
    // The rows are raw pixels and are encoded before the asset takes them; size and format must
    // describe those same rows.
    asset->setImage(size, utils::encodeImage(rows, size, format), format);
    document.library().add(asset);
    const entt::entity entity = createTexture(document, ArchetypeLevel::Public);
    setArchetypeUri(document, entity, uri);
    return entity;
}

entt::entity ManagerScene::material(MaterialModel model) {
    const entt::entity entity = createMaterial(document, ArchetypeLevel::Public);
    // Relies on a new material being Realistic already, so that model is never set explicitly.
    if (model != MaterialModel::Realistic) {
        setMaterialModel(document, entity, model);
    }
    return entity;
}

entt::entity ManagerScene::definition(entt::entity meshEntity, const std::vector<entt::entity>& materials) {
    const Uri uri = nextUri("definition");
    document.library().add(
        std::make_shared<ObjectDefinitionAsset>(AssetDescriptor(AssetType::ObjectDefinition, uri, "object", {}, false)));
    const entt::entity entity = createObjectDefinition(document, ArchetypeLevel::Public);
    setArchetypeUri(document, entity, uri);
    setObjectDefinitionMesh(document, entity, meshEntity);
    setObjectDefinitionMaterials(document, entity, materials);
    return entity;
}

// No asset or Uri is involved: both values are set directly on the entity.
entt::entity ManagerScene::light(float angle, float falloff) {
    const entt::entity entity = createLightDefinition(document, ArchetypeLevel::Public);
    setLightDefinitionAngle(document, entity, angle);
    setLightDefinitionFalloff(document, entity, falloff);
    return entity;
}

void ManagerScene::softDelete(entt::entity entity) {
    // The entity stays in the registry and only gains a marker, so its id remains usable.
    // Replacing allows a second call on the same entity, which a plain emplace would not.
    document.registry().emplace_or_replace<UndeadComponent>(entity);
}

} // namespace quorin::test
