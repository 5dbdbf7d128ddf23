#include "dusk/widgets/SegmentedControl.h"

#include "dusk/widgets/WidgetHelpers.h"

#include "noon/style/NoonStyle.h"
#include "noon/style/WidgetAnimation.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>

#include <algorithm>

namespace quorin::dusk {

SegmentedControl::SegmentedControl(QWidget* parent) : QWidget(parent), m_layout(new QHBoxLayout(this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(2);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

int SegmentedControl::addButton(QAbstractButton* button) {
    noon::setAutoIconColorEnabled(button, false);
    button->setCheckable(true);
    button->setFocusPolicy(Qt::NoFocus);
    setFontBold(button, false);
    // The style gives push buttons its bold font when it polishes them, after this: the segments
    // keep their regular weight through every polish and theme change.
    button->installEventFilter(this);
    const int index = count();
    m_segments.push_back({button, true});
    m_layout->addWidget(button);
    button->setChecked(index == 0);
    connect(button, &QAbstractButton::clicked, this,
            [this, index](bool checked) { onClicked(index, checked); });
    return index;
}

int SegmentedControl::addButton(const QString& text) {
    return addButton(new QPushButton(text, this));
}

int SegmentedControl::visibleCount() const {
    return int(
        std::count_if(m_segments.begin(), m_segments.end(), [](const Segment& s) { return s.visible; }));
}

int SegmentedControl::currentIndex() const {
    for (int index = 0; index < count(); ++index) {
        if (button(index)->isChecked()) {
            return index;
        }
    }
    return -1;
}

void SegmentedControl::setSegmentVisible(int index, bool visible) {
    Segment& segment = m_segments.at(std::size_t(index));
    segment.button->setVisible(visible);
    segment.visible = visible;
}

bool SegmentedControl::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Polish || event->type() == QEvent::FontChange) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->font().bold()) {
            setFontBold(widget, false);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SegmentedControl::onClicked(int index, bool checked) {
    if (!checked) {
        // The checked segment was clicked again: a segment cannot be switched off.
        button(index)->setChecked(true);
        return;
    }
    for (int other = 0; other < count(); ++other) {
        button(other)->setChecked(other == index);
    }
    showStatesAtOnce();
    emit currentIndexChanged(index);
}

void SegmentedControl::showStatesAtOnce() {
    // The segments' colours stand at their new state at the next paint instead of fading from
    // the old one: the highlight moves together with what the control switches.
    auto* noonStyle = qobject_cast<noon::NoonStyle*>(style());
    if (noonStyle == nullptr) {
        return;
    }
    for (const Segment& segment : m_segments) {
        noonStyle->animations().removeAnimator(segment.button);
    }
}

} // namespace quorin::dusk
