#pragma once

#include "dusk/core/ItemRoles.h"
#include "dusk/widgets/DoublePresetsWidget.h"
#include "dusk/widgets/SegmentedWidget.h"

#include "document/EntityEnums.h"

namespace quorin::dawn {
class Document;
}

namespace quorin::dusk {

class ColorPreviewWidget;

// A number of a material channel or a light on a "Value" page: an optional grey swatch of the
// value beside a numeric editor with named presets.
class DoubleSegmentedWidget : public SegmentedWidget {
    Q_OBJECT

public:
    // The document is for the subclasses that offer a texture page; this editor does not use it.
    DoubleSegmentedWidget(QWidget* parent, dawn::Document* document, double minimum, double maximum,
                          bool showPreview, const DoublePresetsWidget::Presets& presets);

    [[nodiscard]] double value() const;
    // Shows the value (the swatch bounded to 0..1); emits nothing.
    void setValue(double value);
    // "OnlyPresets" hides the slider and spin box, leaving the presets.
    virtual void setVisibility(dawn::MaterialVisibility visibility);

    [[nodiscard]] DoublePresetsWidget* presetsEditor() const { return m_presetsEditor; }
    [[nodiscard]] ColorPreviewWidget* preview() const { return m_preview; }

signals:
    void valueChanged(double value);
    void textureChanged(quorin::dawn::Id texture);

private:
    void showGrey(double value);

    DoublePresetsWidget* m_presetsEditor;
    ColorPreviewWidget* m_preview;
};

// A number between 0 and 1, such as a reflectance.
class NormalizedDoubleWidget : public DoubleSegmentedWidget {
public:
    NormalizedDoubleWidget(QWidget* parent, dawn::Document* document, bool showPreview,
                           const DoublePresetsWidget::Presets& presets);
};

// The index of refraction, 0 to 10, with the presets of common materials and no swatch.
class IorWidget : public DoubleSegmentedWidget {
public:
    IorWidget(QWidget* parent, dawn::Document* document);
};

// The indices of refraction of common materials, in the order the combo lists them.
[[nodiscard]] DoublePresetsWidget::Presets iorPresets();

} // namespace quorin::dusk
