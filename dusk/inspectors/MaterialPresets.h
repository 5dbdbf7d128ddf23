#pragma once

#include "dusk/widgets/DoublePresetsWidget.h"

namespace quorin::dusk {

// The presets of the material amounts (transmission, reflectance, roughness, metalness): "None"
// 0, "Low" 0.25, "Medium" 0.55, "High" 0.9. Each section takes its own copy.
[[nodiscard]] DoublePresetsWidget::Presets amountPresets();

} // namespace quorin::dusk
