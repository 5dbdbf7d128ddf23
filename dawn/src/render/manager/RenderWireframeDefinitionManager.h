#pragma once

#include "render/manager/BaseRenderDefinitionManager.h"

namespace quorin::dawn {

// The definition manager of the wireframe views: each triangle part becomes a kit line shape of
// its outline edges. Corners closer than a ten-thousandth on every axis are one vertex, and an
// edge between two faces whose normals agree to a hundredth is left out, so flat regions show
// only their border. Line parts get no wireframe.
class RenderWireframeDefinitionManager : public BaseRenderDefinitionManager {
public:
    using BaseRenderDefinitionManager::BaseRenderDefinitionManager;
    ~RenderWireframeDefinitionManager() override = default;

    zavovi::KitPtr<RED::IShape> copyShape(RED::Object* reference) override;
};

} // namespace quorin::dawn
