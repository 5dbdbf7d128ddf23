/*
 * Builds a new list at each call, so the labels are translated when a section asks for them, not
 * at program start.
 */
#include "dusk/inspectors/MaterialPresets.h"

#include "dusk/core/Translate.h"

namespace quorin::dusk {

DoublePresetsWidget::Presets amountPresets() {
    return {{translate("Material", "TXT_None", "None"), 0.0},
            {translate("Material", "TXT_Low", "Low"), 0.25},
            {translate("Material", "TXT_Medium", "Medium"), 0.55},
            {translate("Material", "TXT_High", "High"), 0.9}};
}

} // namespace quorin::dusk
