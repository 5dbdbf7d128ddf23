/*
 * Makes kit viewpoints with their shadow-map depth option set to 0, and turns document matrices
 * into the kit's axes.
 */
#include "render/TargetViewpoint.h"

#include "RED/IOptions.h"
#include "RED/IViewpoint.h"
#include "RED/Types.h"

namespace quorin::dawn {

namespace {

// GLM reads these values column by column: y goes to z and z to -y, so (1, 2, 3) becomes (1, -3,
// 2).
const glm::mat4 kToKitAxes(1.0f, 0.0f, 0.0f, 0.0f,  //
                           0.0f, 0.0f, 1.0f, 0.0f,  //
                           0.0f, -1.0f, 0.0f, 0.0f, //
                           0.0f, 0.0f, 0.0f, 1.0f);

} // namespace

zavovi::KitPtr<RED::IViewpoint> createTargetViewpoint() {
    zavovi::KitPtr<RED::IViewpoint> viewpoint =
        zavovi::REDFactory::create<RED::IViewpoint>(RED::CID_Viewpoint);
    auto* options = viewpoint ? viewpoint->As<RED::IOptions>() : nullptr;
    if (options != nullptr) {
        ZAVOVI_VERIFY(
            options->SetOptionValue(RED::OPTIONS_SHADOW_MAP_DEPTH, 0, zavovi::ResourceManager::state()));
    }
    return viewpoint;
}

glm::mat4 kitViewingMatrix(const glm::mat4& world) {
    return kToKitAxes * world;
}

} // namespace quorin::dawn
