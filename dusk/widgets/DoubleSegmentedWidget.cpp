/*
 * Builds the "Value" page of a segmented widget: a grey swatch beside a DoublePresetsWidget, which
 * holds the number. User changes arrive through that editor's valueChanged, repaint the swatch and
 * are passed on; setValue() writes to both parts itself because the editor emits nothing for it.
 * The two subclasses only fix the range, the swatch and the presets.
 */
#include "dusk/widgets/DoubleSegmentedWidget.h"

#include "dusk/core/Translate.h"
#include "dusk/widgets/ColorPreviewWidget.h"

#include "noon/style/NoonStyle.h"

#include <QHBoxLayout>

#include <algorithm>

namespace quorin::dusk {

DoubleSegmentedWidget::DoubleSegmentedWidget(QWidget* parent, dawn::Document*, double minimum, double maximum,
                                             bool showPreview, const DoublePresetsWidget::Presets& presets)
    : SegmentedWidget(parent) {
    auto* page = new QWidget(this);
    m_preview = new ColorPreviewWidget(page);
    // Two decimals give the preset editor a matching tolerance of 0.005.
    m_presetsEditor = new DoublePresetsWidget(minimum, maximum, 2, presets, page);
    m_presetsEditor->setContentsMargins(0, 0, 0, 0);

    // The swatch has a fixed width of two swatch extents and at least that height; it may grow
    // taller with the page but not wider.
    const int extent = 2 * swatchExtent(qobject_cast<noon::NoonStyle*>(style()));
    m_preview->setFixedWidth(extent);
    m_preview->setMinimumHeight(extent);
    m_preview->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::MinimumExpanding);
    m_preview->setVisible(showPreview);

    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(m_preview);
    layout->addWidget(m_presetsEditor);
    // With this page alone the segment row stays hidden; a second visible page would bring it up.
    addItem(page, translate("Material", "TXT_Value", "Value"));

    // Nothing is connected yet, so the swatch takes the editor's starting value by hand.
    showGrey(m_presetsEditor->value());
    connect(m_presetsEditor, &DoublePresetsWidget::valueChanged, this, [this](double value) {
        showGrey(value);
        emit valueChanged(value);
    });
}

double DoubleSegmentedWidget::value() const {
    return m_presetsEditor->value();
}

void DoubleSegmentedWidget::setValue(double value) {
    showGrey(value);
    m_presetsEditor->setValue(value);
}

void DoubleSegmentedWidget::setVisibility(dawn::MaterialVisibility visibility) {
    // Compares the masked bits with the whole OnlyPresets value, so other flags set beside it do
    // not matter, and the editor is shown again when OnlyPresets is absent.
    m_presetsEditor->setEditorHidden((visibility & dawn::MaterialVisibility::OnlyPresets) ==
                                     dawn::MaterialVisibility::OnlyPresets);
}

void DoubleSegmentedWidget::showGrey(double value) {
    // The colour takes components from 0 to 1 while the number may go beyond: 1.5 is drawn as 1.0,
    // white, and the number itself is left as it is.
    const double grey = std::clamp(value, 0.0, 1.0);
    m_preview->setColor(QColor::fromRgbF(grey, grey, grey, 1.0));
}

NormalizedDoubleWidget::NormalizedDoubleWidget(QWidget* parent, dawn::Document* document, bool showPreview,
                                               const DoublePresetsWidget::Presets& presets)
    : DoubleSegmentedWidget(parent, document, 0.0, 1.0, showPreview, presets) {}

IorWidget::IorWidget(QWidget* parent, dawn::Document* document)
    : DoubleSegmentedWidget(parent, document, 0.0, 10.0, false, iorPresets()) {}

// Built anew on each call, so the names are translated when a widget asks for them. The order
// matters where values repeat: Glass and Ivory are both 1.5, and a value of 1.5 selects Glass, the
// earlier row.
DoublePresetsWidget::Presets iorPresets() {
    return {
        {translate("Ior", "TXT_Vacuum", "Vacuum"), 1.0},
        {translate("Ior", "TXT_Aluminium", "Aluminium"), 1.39},
        {translate("Ior", "TXT_Plastic", "Plastic"), 1.46},
        {translate("Ior", "TXT_Gold", "Gold"), 1.47},
        {translate("Ior", "TXT_AcrylicGlass", "Acrylic Glass"), 1.49},
        {translate("Ior", "TXT_Glass", "Glass"), 1.5},
        {translate("Ior", "TXT_Nylon", "Nylon"), 1.53},
        {translate("Ior", "TXT_Ivory", "Ivory"), 1.5},
        {translate("Ior", "TXT_Emerald", "Emerald"), 1.61},
        {translate("Ior", "TXT_Mercury", "Mercury"), 1.62},
        {translate("Ior", "TXT_Asphalt", "Asphalt"), 1.64},
        {translate("Ior", "TXT_Pearl", "Pearl"), 1.69},
        {translate("Ior", "TXT_Crystal", "Crystal"), 2.0},
        {translate("Ior", "TXT_Lead", "Lead"), 2.01},
        {translate("Ior", "TXT_Titanium", "Titanium"), 2.1},
        {translate("Ior", "TXT_Diamond", "Diamond"), 2.42},
        {translate("Ior", "TXT_Copper", "Copper"), 2.43},
        {translate("Ior", "TXT_Iron", "Iron"), 2.95},
    };
}

} // namespace quorin::dusk
