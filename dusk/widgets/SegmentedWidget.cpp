/*
 * Joins a segment row to a stack of pages, where segment and page share one index. Every switch
 * goes through a button click: the control then emits currentIndexChanged, and
 * onCurrentIndexChanged() turns the page and reports it.
 */
#include "dusk/widgets/SegmentedWidget.h"

#include "dusk/widgets/SegmentedControl.h"

#include <QAbstractButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quorin::dusk {

SegmentedWidget::SegmentedWidget(QWidget* parent)
    : QWidget(parent), m_control(new SegmentedControl(this)), m_pages(new QStackedWidget(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(m_control, 0, Qt::AlignCenter);
    layout->addWidget(m_pages);
    m_control->hide();
    connect(m_control, &SegmentedControl::currentIndexChanged, this, &SegmentedWidget::onCurrentIndexChanged);
}

void SegmentedWidget::addItem(QWidget* page, const QString& title) {
    m_pages->addWidget(page);
    // Page and button are appended together to keep their indices equal. The first of each becomes
    // current by itself, without currentItemChanged.
    m_control->addButton(title);
    updateControlVisibility();
}

QWidget* SegmentedWidget::widget(int index) const {
    return m_pages->widget(index);
}

int SegmentedWidget::count() const {
    return m_pages->count();
}

int SegmentedWidget::currentIndex() const {
    return m_pages->currentIndex();
}

void SegmentedWidget::setCurrentIndex(int index) {
    QAbstractButton* button = m_control->button(index);
    if (!button->isChecked()) {
        // click() does nothing on a disabled button, so a disabled segment cannot be chosen this
        // way.
        button->click();
    }
}

void SegmentedWidget::setItemEnabled(int index, bool enabled) {
    m_control->button(index)->setEnabled(enabled);
}

void SegmentedWidget::setItemVisible(int index, bool visible) {
    m_control->setSegmentVisible(index, visible);
    updateControlVisibility();
    // Showing a segment, or hiding one that is not checked, leaves the current page alone.
    if (visible || !m_control->button(index)->isChecked()) {
        return;
    }
    // The page of a hidden segment must not stay current: take the first visible other segment.
    for (int other = 0; other < m_control->count(); ++other) {
        if (other != index && m_control->isSegmentVisible(other)) {
            m_control->button(other)->click();
            return;
        }
    }
}

void SegmentedWidget::onCurrentIndexChanged(int index) {
    m_pages->setCurrentIndex(index);
    emit currentItemChanged(index);
}

void SegmentedWidget::updateControlVisibility() {
    // Counts the segments' own visible flags, which stay valid while the row itself is hidden.
    m_control->setVisible(m_control->visibleCount() >= 2);
}

} // namespace quorin::dusk
