#pragma once

#include "render/manager/BaseRenderGeometryManager.h"
#include "render/manager/RenderDefinitionManager.h"
#include "render/manager/RenderLightManager.h"

namespace quorin::dawn {

// The two managers whose objects also appear in the real-time world, with the world geometries
// made from them.
using RenderGeometryDefinitionManager = BaseRenderGeometryManager<RenderDefinitionManager>;
using RenderGeometryLightManager = BaseRenderGeometryManager<RenderLightManager>;

} // namespace quorin::dawn
