#pragma once

#include "render/manager/BaseRenderDefinitionManager.h"

#include <cstddef>
#include <memory>

namespace quorin::dawn {

// The definition manager of the wireframe views: each triangle part becomes a kit line shape of
// its outline edges. Corners closer than a ten-thousandth on every axis are one vertex, and an
// edge between two faces whose normals agree to a hundredth is left out, so flat regions show
// only their border. Line parts get no wireframe.
//
// Outlines are built on the GUI thread up to `kTrianglesAtOnce` triangles a tick; the parts
// beyond that budget (a mesh of millions of triangles, a model of thousands of definitions) get
// an empty line shape at once, and their outline is built on the manager's worker thread and
// handed to the line shape by `finishOutlines` at a later tick. Rebuilding or dropping a
// definition forgets the outlines still under way for it.
class RenderWireframeDefinitionManager : public BaseRenderDefinitionManager {
public:
    RenderWireframeDefinitionManager(Document& document, RenderMeshManager& meshes,
                                     BaseRenderMaterialManager& materials);
    ~RenderWireframeDefinitionManager() override;

    static constexpr std::size_t kTrianglesAtOnce = 200'000;

    zavovi::KitPtr<RED::IShape> copyShape(RED::Object* reference) override;
    bool modify(Pointer& object, entt::entity entity) override;
    void remove(entt::entity entity) override;
    void clear() override;

    // Gives the line shapes whose outlines the worker has built their vertices and segments, and
    // starts the next tick's budget; true when a line shape changed.
    bool finishOutlines();
    // Whether an outline is still being built.
    [[nodiscard]] bool buildingOutlines() const;

private:
    struct Outlines;
    std::unique_ptr<Outlines> m_outlines;
};

} // namespace quorin::dawn
