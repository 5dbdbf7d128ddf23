#pragma once

#include "dusk/widgets/DoublePresetsWidget.h"

#include "document/EntityEnums.h"

namespace quorin::dawn {
class Document;
}

namespace quorin::dusk {

// An intensity from 0 to a maximum, with named presets and no segments.
class IntensityWidget : public DoublePresetsWidget {
public:
    IntensityWidget(QWidget* parent, dawn::Document* document, double maximum, const Presets& presets);

    // "OnlyPresets" hides the slider and spin box, leaving the presets.
    virtual void setVisibility(dawn::MaterialVisibility visibility);
};

} // namespace quorin::dusk
