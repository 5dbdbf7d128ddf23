/*
 * Keeps an RGB page and an HSV page on the same colour. A colour set from outside goes to both
 * pages with their signals blocked; a colour edited on one page is stored, copied silently to the
 * other and then announced through valueChanged.
 */
#include "dusk/inspectors/ColorSegmentedWidget.h"

#include "dusk/inspectors/HsvEditWidget.h"
#include "dusk/inspectors/RgbEditWidget.h"

#include <glm/common.hpp>

#include <QSignalBlocker>

namespace quorin::dusk {

ColorSegmentedWidget::ColorSegmentedWidget(QWidget* parent, dawn::Document*)
    : SegmentedWidget(parent), m_rgbEditor(new RgbEditWidget(this)), m_hsvEditor(new HsvEditWidget(this)) {
    registerValueMetaTypes();
    addItem(m_rgbEditor, QStringLiteral("RGB"));
    addItem(m_hsvEditor, QStringLiteral("HSV"));
    connect(m_rgbEditor, &BaseColorEditWidget::colorChanged, this,
            [this](const QColor& color) { onEdited(color, m_hsvEditor); });
    connect(m_hsvEditor, &BaseColorEditWidget::colorChanged, this,
            [this](const QColor& color) { onEdited(color, m_rgbEditor); });
}

void ColorSegmentedWidget::setValue(const glm::vec3& color) {
    m_color = color;
    // The editors show components between 0 and 1; a colour beyond them is shown bounded (Qt makes
    // no colour at all of components out of range) and kept as given.
    const glm::vec3 bounded = glm::clamp(color, 0.0f, 1.0f);
    // With (2, 0.5, 0) given, the pages show (1, 0.5, 0) while value() still returns (2, 0.5, 0).
    // The next edit on either page replaces all three stored components with those of the edited
    // colour.
    const QColor shown = QColor::fromRgbF(double(bounded.r), double(bounded.g), double(bounded.b), 1.0);
    for (BaseColorEditWidget* editor :
         {static_cast<BaseColorEditWidget*>(m_rgbEditor), static_cast<BaseColorEditWidget*>(m_hsvEditor)}) {
        const QSignalBlocker blocker(editor);
        editor->setColor(shown);
    }
}

void ColorSegmentedWidget::setVisibility(dawn::MaterialVisibility) {}

void ColorSegmentedWidget::onEdited(const QColor& color, BaseColorEditWidget* other) {
    m_color = glm::vec3(float(color.redF()), float(color.greenF()), float(color.blueF()));
    {
        // Without the blocker, a colorChanged from the other page would come back into onEdited
        // and announce the edit again.
        const QSignalBlocker blocker(other);
        other->setColor(color);
    }
    // Announced last, so that a listener finds value() and both pages already in agreement.
    emit valueChanged(m_color);
}

} // namespace quorin::dusk
