/*
 * Keeps a scrolling column of rows and separators in a single layout, whose positions are the
 * record of which row stands where. Insertion and replacement meet in putRow, which connects the
 * row's deleteButtonPressed to removeRow, so a row is taken out by its own signal. Widgets taken
 * out are hidden at once and destroyed later, since the removal may run inside their own signal.
 */
#include "dusk/windows/ListWidget.h"

#include "dusk/widgets/ThemeLookup.h"
#include "dusk/windows/ListItemWidget.h"

#include "noon/theme/Theme.h"
#include "noon/widgets/Label.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace quorin::dusk {

void ScrollAreaContent::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.fillRect(rect(), themeFor(this).backgroundColorMain2);
}

ListWidget::ListWidget(QWidget* parent) : QWidget(parent), m_items(new QVBoxLayout) {
    setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->horizontalScrollBar()->setEnabled(false);
    scroll->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    scroll->setWidgetResizable(true);
    auto* content = new ScrollAreaContent(scroll);
    content->setMinimumWidth(100);
    m_items->setSpacing(0);
    m_items->setContentsMargins(0, 0, 0, 0);
    // Added while the list is empty, so that rows inserted later land before it and stay at the
    // top.
    m_items->addStretch();
    content->setLayout(m_items);
    scroll->setWidget(content);
    layout->addWidget(scroll);
}

ListWidget::~ListWidget() = default;

// `index` must lie between 0 and count(). Inserting at 1 puts the separator at position 2, then
// the row at 2, which pushes the separator to 3.
void ListWidget::insertItem(ListItemWidget* row, int index) {
    ++m_count;
    // The separator goes in first: when itemAdded is emitted every row already stands at twice
    // its index, so a listener reading the rows meets each of them.
    m_items->insertWidget(2 * index, noon::createHorizontalSeparator(nullptr));
    putRow(row, 2 * index);
}

ListItemWidget* ListWidget::itemAt(int index) const {
    if (index < 0) {
        return nullptr;
    }
    QLayoutItem* item = m_items->itemAt(2 * index);
    return item ? qobject_cast<ListItemWidget*>(item->widget()) : nullptr;
}

// Emits the signal directly, without the row's delete function, so a running task's row leaves
// without its task being asked to cancel.
void ListWidget::removeItem(ListItemWidget* row) {
    if (row) {
        emit row->deleteButtonPressed();
    }
}

void ListWidget::replaceItem(ListItemWidget* old, ListItemWidget* replacement) {
    const int position = old ? m_items->indexOf(old) : -1;
    if (position < 0) {
        insertItem(replacement, 0);
        return;
    }
    emit aboutToBeDeleted(position / 2);
    delete m_items->takeAt(position);
    old->hide();
    old->removeLater();
    emit itemDeleted();
    putRow(replacement, position);
}

void ListWidget::clear() {
    int position = 0;
    while (position < m_items->count()) {
        QLayoutItem* item = m_items->itemAt(position);
        auto* row = item ? qobject_cast<ListItemWidget*>(item->widget()) : nullptr;
        // requestDelete marks the row before acting, so a running row that stays is passed over on
        // the second look and the loop ends.
        if (row && !row->isDeleting()) {
            // The row may leave the layout at once: the same position is examined again.
            row->requestDelete();
            continue;
        }
        ++position;
    }
}

void ListWidget::putRow(ListItemWidget* row, int position) {
    m_items->insertWidget(position, row);
    connect(row, &ListItemWidget::deleteButtonPressed, this, [this, row] { removeRow(row); });
    emit itemAdded(position / 2);
}

void ListWidget::removeRow(ListItemWidget* row) {
    const int position = m_items->indexOf(row);
    // A row already taken out may still emit before it is destroyed; it is ignored here.
    if (position < 0) {
        return;
    }
    emit aboutToBeDeleted(position / 2);
    // Taking the row moves its separator into the same position, so the second pass takes that.
    for (int i = 0; i < 2; ++i) {
        QLayoutItem* item = m_items->takeAt(position);
        if (QWidget* widget = item->widget()) {
            widget->hide();
            if (auto* taken = qobject_cast<ListItemWidget*>(widget)) {
                taken->removeLater();
            } else {
                widget->deleteLater();
            }
        }
        delete item;
    }
    --m_count;
    emit itemDeleted();
}

} // namespace quorin::dusk
