#pragma once

#include "render/manager/BaseRenderDefinitionManager.h"

namespace quorin::dawn {

// The definition manager of the main scene: each part is a kit mesh or line that shares the
// arrays of the mesh manager's child, so a mesh used by many definitions is stored once.
class RenderDefinitionManager : public BaseRenderDefinitionManager {
public:
    using BaseRenderDefinitionManager::BaseRenderDefinitionManager;
    ~RenderDefinitionManager() override = default;

    zavovi::KitPtr<RED::IShape> copyShape(RED::Object* reference) override;
};

} // namespace quorin::dawn
