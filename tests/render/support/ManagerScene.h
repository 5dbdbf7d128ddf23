#pragma once

// A document for the render managers' tests: it holds the mesh, texture and object-definition
// assets the test makes, and makes the entities that stand for them.

#include "assets/support/AssetDocument.h"

#include "asset/asset/MeshSection.h"
#include "document/AssetEnums.h"
#include "document/EntityEnums.h"

#include "entt/entt.hpp"

#include <glm/vec2.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quorin::test {

// A triangle section of a unit quad in the plane z = 0 (two triangles), with normals and
// texture coordinates when asked.
std::shared_ptr<dawn::SubMesh> quadSection(bool normals, bool uvs);
// A line section of two segments over three vertices.
std::shared_ptr<dawn::SubLine> lineSection();

class ManagerScene {
public:
    AssetDocument document;

    // A mesh entity whose asset holds the sections.
    entt::entity mesh(const std::vector<std::shared_ptr<dawn::MeshSection>>& sections);
    // Gives the mesh entity's address a new asset holding these sections.
    void replaceMeshAsset(entt::entity mesh, const std::vector<std::shared_ptr<dawn::MeshSection>>& sections);
    // A mesh entity whose address names no asset.
    entt::entity meshWithoutAsset();
    // A texture entity whose asset is width x height pixels of `format` (rows bottom first),
    // stored as a PNG file in memory.
    entt::entity texture(glm::uvec2 size, dawn::TextureFormat format, const std::vector<std::uint8_t>& rows);
    // A material of the model with that model's default channels.
    entt::entity material(dawn::MaterialModel model);
    // An object definition with an object-definition asset, linked to the mesh and materials.
    entt::entity definition(entt::entity mesh, const std::vector<entt::entity>& materials);
    // A light definition with the given cone angle (degrees) and fall-off.
    entt::entity light(float angle, float falloff);

    // Puts the entity in the bin (soft deletion).
    void softDelete(entt::entity entity);

private:
    dawn::Uri nextUri(const std::string& kind);

    int m_next = 0;
};

} // namespace quorin::test
