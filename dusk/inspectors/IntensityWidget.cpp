/*
 * Bounds a preset number editor and hides its input part according to a visibility value.
 */
#include "dusk/inspectors/IntensityWidget.h"

namespace quorin::dusk {

IntensityWidget::IntensityWidget(QWidget* parent, dawn::Document*, double maximum, const Presets& presets)
    : DoublePresetsWidget(0.0, maximum, 2, presets, parent) {}

void IntensityWidget::setVisibility(dawn::MaterialVisibility visibility) {
    // Every bit of OnlyPresets must be set; a partial overlap keeps the editor shown.
    setEditorHidden((visibility & dawn::MaterialVisibility::OnlyPresets) ==
                    dawn::MaterialVisibility::OnlyPresets);
}

} // namespace quorin::dusk
