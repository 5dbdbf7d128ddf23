/*
 * Opens and closes by animating the widget's fixed height. The content is shown before the motion
 * starts, so that there is something to uncover, and hidden only when a collapse has run to its
 * end.
 */
#include "noon/widgets/Expander.h"

#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace quorin::noon {

Expander::Expander(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(0);
    connect(&m_heightAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setFixedHeight(std::max(0, value.toInt())); });
    connect(&m_heightAnimation, &QVariantAnimation::finished, this, [this] {
        setFixedHeight(std::max(0, m_heightAnimation.endValue().toInt()));
        if (!m_expanded && m_content != nullptr) m_content->setVisible(false);
    });
}

Expander::~Expander() { m_heightAnimation.stop(); }

void Expander::setContent(QWidget* widget) {
    if (widget == m_content) return;
    if (m_content != nullptr) {
        layout()->removeWidget(m_content);
        // Unparenting also hides the old content.
        m_content->setParent(nullptr);
    }
    m_content = widget;
    if (widget != nullptr) {
        layout()->addWidget(widget);
        widget->setVisible(m_expanded);
    }
    // New content takes its height at once, without animation.
    setFixedHeight(m_expanded && widget != nullptr ? std::max(widget->sizeHint().height(), widget->minimumHeight()) : 0);
    emit contentChanged();
}

void Expander::setExpanded(bool expanded) {
    if (expanded == m_expanded) return;
    const bool alive = m_content != nullptr;
    if (alive) m_content->setVisible(true);
    m_expanded = expanded;
    // A toggle in mid-motion goes on from the current height: reopening at 40 of 100 runs from 40
    // to 100.
    const int start = height();
    // A content without a size hint of its own (no layout) still opens to its minimum height.
    const int target = alive && expanded ? std::max(m_content->sizeHint().height(), m_content->minimumHeight()) : 0;
    // Off screen the duration is 0, and the animation finishes within start().
    const int duration = isVisible() ? style()->styleHint(QStyle::SH_Widget_Animation_Duration) : 0;
    // Stopping midway emits no finished signal, so a collapse that is reversed does not hide the
    // content.
    m_heightAnimation.stop();
    m_heightAnimation.setDuration(duration);
    m_heightAnimation.setStartValue(start);
    m_heightAnimation.setEndValue(target);
    m_heightAnimation.start(QAbstractAnimation::KeepWhenStopped);
    emit expandedChanged();
}

} // namespace quorin::noon
