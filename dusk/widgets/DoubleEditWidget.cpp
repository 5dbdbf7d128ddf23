#include "dusk/widgets/DoubleEditWidget.h"

#include "noon/style/NoonStyle.h"
#include "noon/widgets/Label.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cmath>
#include <optional>

namespace quorin::dusk {

DoubleEditWidget::DoubleEditWidget(double minimum, double maximum, unsigned decimals, QWidget* parent)
    : QWidget(parent), m_minimum(minimum), m_maximum(maximum), m_step(std::pow(10.0, -double(decimals))),
      m_scale(std::pow(10.0, double(decimals))), m_spinBox(new noon::DoubleSpinBox(this)),
      m_slider(new QSlider(Qt::Horizontal, this)) {
    m_slider->setRange(int(m_minimum * m_scale), int(m_maximum * m_scale));
    m_slider->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);

    m_spinBox->setAlignment(Qt::AlignCenter);
    m_spinBox->setRange(m_minimum, m_maximum);
    m_spinBox->setDecimals(int(decimals));
    m_spinBox->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_spinBox->setSingleStep(m_step);
    m_spinBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    fitSpinBox();

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(m_slider);
    layout->addWidget(m_spinBox);

    connect(m_slider, &QSlider::valueChanged, this, &DoubleEditWidget::onSliderMoved);
    connect(m_spinBox, &QDoubleSpinBox::editingFinished, this, &DoubleEditWidget::onEditingFinished);
}

DoubleEditWidget::~DoubleEditWidget() {
    // Hiding a focused spin box while the widget is destroyed finishes its edit: that must not
    // reach this half-destroyed widget.
    m_spinBox->disconnect(this);
}

double DoubleEditWidget::value() const {
    return m_spinBox->value();
}

void DoubleEditWidget::setValue(double value) {
    placeSlider(value);
    m_spinBox->setStoredValue(value);
}

void DoubleEditWidget::placeSlider(double value) {
    {
        const QSignalBlocker blocker(m_slider);
        m_slider->setValue(sliderPosition(value));
    }
    noon::showSliderAtItsValue(m_slider);
}

void DoubleEditWidget::setMinimum(double minimum) {
    m_slider->setMinimum(int(minimum * m_scale));
    m_spinBox->setMinimum(minimum);
    noon::showSliderAtItsValue(m_slider);
    fitSpinBox();
}

void DoubleEditWidget::setMaximum(double maximum) {
    m_slider->setMaximum(int(maximum * m_scale));
    m_spinBox->setMaximum(maximum);
    noon::showSliderAtItsValue(m_slider);
    fitSpinBox();
}

void DoubleEditWidget::setRange(double minimum, double maximum) {
    m_slider->setRange(int(minimum * m_scale), int(maximum * m_scale));
    m_spinBox->setRange(minimum, maximum);
    noon::showSliderAtItsValue(m_slider);
    fitSpinBox();
}

void DoubleEditWidget::setSingleStep(double step) {
    m_spinBox->setSingleStep(step);
}

void DoubleEditWidget::setSpinBoxWidth(int width) {
    m_spinBoxWidth = width;
    fitSpinBox();
}

void DoubleEditWidget::setSuffix(const QString& suffix) {
    m_spinBox->setSuffix(suffix);
    fitSpinBox();
}

void DoubleEditWidget::fitSpinBox() {
    // Wide enough for the longer of the range's ends as shown (decimals and suffix) inside the
    // style's edit field, which is narrower than the box by the style's frame and padding: the
    // spin box's own size hint assumes a thinner frame and cut the last digit.
    m_spinBox->ensurePolished();
    const auto shownWidth = [this](double value) {
        return m_spinBox->widthShowing(m_spinBox->prefix() + m_spinBox->textFromValue(value) +
                                       m_spinBox->suffix());
    };
    const int needed = std::max(shownWidth(m_spinBox->minimum()), shownWidth(m_spinBox->maximum()));
    m_spinBox->setFixedWidth(std::max({m_spinBoxWidth, m_spinBox->minimumSizeHint().width(), needed}));
}

int DoubleEditWidget::sliderPosition(double value) const {
    // The nearest step, not the ceiling: 0.55 × 100 is 55.000000000000007 in floating point, and
    // its ceiling would put the slider on 56 and write 0.56 back into the spin box.
    return int(std::lround(value * m_scale));
}

void DoubleEditWidget::onSliderMoved(int position) {
    const double value = position / m_scale;
    // Half a step, not a whole one: two neighbouring steps may lie a hair less than one step apart
    // in floating point (0.29 − 0.28), and a move of one step must never be lost.
    if (std::abs(value - m_spinBox->storedValue()) < m_step / 2) {
        return;
    }
    m_spinBox->setStoredValue(value);
    emit valueChanged(value);
}

void DoubleEditWidget::onEditingFinished() {
    // Compared with the value stored, not with the one shown: 40.71 typed over a stored 40.7128,
    // which shows as 40.71, is an edit.
    const std::optional<double> typed = m_spinBox->takeEdit();
    if (!typed) {
        return;
    }
    // The spin box already holds the value: the slider only follows it.
    placeSlider(*typed);
    emit valueChanged(*typed);
}

} // namespace quorin::dusk
