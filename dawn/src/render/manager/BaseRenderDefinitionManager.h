#pragma once

#include "render/manager/BaseRenderManager.h"
#include "render/manager/LiveEntity.h"

#include "RED/IMaterial.h"
#include "RED/IShape.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace quorin::dawn {

class BaseRenderMaterialManager;
class RenderMeshManager;

// What an object definition's kit shape draws on: the mesh manager's shape of its mesh and one
// material per part. Holding them keeps those managers' entries alive while the definition
// uses them.
struct DefinitionData {
    std::shared_ptr<RED::ITransformShape> mesh;
    std::vector<std::shared_ptr<RED::IMaterial>> _materials;
};

// Turns an object definition into one kit transform shape that all its instances show: for
// each part of its mesh, a copy of the mesh manager's child (made by `copyShape`) carrying the
// part's material, or the material manager's fallback when the definition names fewer
// materials than the mesh has parts.
class BaseRenderDefinitionManager
    : public BaseRenderManager<RED::ITransformShape, zavovi::REDFactory::DefaultDeleter> {
public:
    BaseRenderDefinitionManager(Document& document, RenderMeshManager& meshes, BaseRenderMaterialManager& materials);
    ~BaseRenderDefinitionManager() override;

    void remove(entt::entity entity) override;
    void clear() override;
    Pointer create(entt::entity entity) override { return createTransformShape(entity); }
    // Rebuilds the parts from the definition's mesh and materials; false when the entity is not
    // a live object definition with an object-definition asset.
    bool modify(Pointer& object, entt::entity entity) override;

    // A new shape drawing one part of a mesh (the child `reference` of the mesh manager's
    // shape), or null for a shape this manager does not copy.
    virtual zavovi::KitPtr<RED::IShape> copyShape(RED::Object* reference) = 0;

    // The shape of one part of a definition with one material, cached under the entity in
    // place of its full shape (the part highlight). Without that part the shape stays empty.
    Pointer buildPartShape(entt::entity entity, entt::entity mesh, entt::entity material, int part);

    // Brings the world materials of the definition's geometry up to date with the document's
    // materials, clears their change markers, then refreshes every material of the geometry.
    void refreshArtMaterials(entt::entity entity, RED::ObjectRef geometry);

    // The record of a definition, or null.
    [[nodiscard]] const DefinitionData* definitionData(entt::entity entity) const;

protected:
    [[nodiscard]] RenderMeshManager& meshes() const { return *m_meshes; }
    [[nodiscard]] BaseRenderMaterialManager& materials() const { return *m_materials; }

private:
    RenderMeshManager* m_meshes;
    BaseRenderMaterialManager* m_materials;
    std::unordered_map<entt::entity, DefinitionData, EntityKeyHash> m_definitions;
};

} // namespace quorin::dawn
