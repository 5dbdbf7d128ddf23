#pragma once

#include "render/manager/BaseRenderManager.h"

namespace quorin::dawn {

class MeshAsset;

// Turns a mesh entity into one kit transform shape whose children are the kit meshes and kit
// lines of its mesh asset, one child per section, in section order. The definition managers
// copy these children (sharing their arrays) under their own shapes.
class RenderMeshManager : public BaseRenderManager<RED::ITransformShape, zavovi::REDFactory::DefaultDeleter> {
public:
    explicit RenderMeshManager(Document& document) : BaseRenderManager(document) {}

    void remove(entt::entity entity) override;
    Pointer create(entt::entity entity) override { return createTransformShape(entity); }
    // Rebuilds the children from the entity's mesh asset and texture coordinates; false (logged)
    // when the entity is not a live mesh, its asset is missing, or a section is of an unknown
    // kind (the sections before it are built).
    bool modify(Pointer& object, entt::entity entity) override;

private:
    [[nodiscard]] std::shared_ptr<MeshAsset> meshAsset(entt::entity entity) const;
};

// Deletes every child of a kit shape through the kit factory.
void deleteChildren(RED::Object* shape);

} // namespace quorin::dawn
