/*
 * Shows a list of activity rows under a header with two count labels and a button that empties the
 * list. Adding, removing and replacing rows goes to the ListWidget, and its signals drive the
 * bookkeeping: an added row raises the count for its status, a row about to go lowers it, and a
 * finished deletion resets the panel if nothing is left. The labels are then rebuilt from those
 * counts, so the counts must be up to date before refreshLabels runs. The button at the top paints
 * itself from the theme and its hover state.
 */
#include "dusk/windows/ActivityMonitorWidget.h"

#include "dusk/core/Translate.h"
#include "dusk/widgets/ThemeLookup.h"
#include "dusk/windows/ListItemWidget.h"
#include "dusk/windows/ListWidget.h"

#include "noon/paint/PixmapHelpers.h"
#include "noon/theme/Theme.h"
#include "noon/widgets/Label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace quorin::dusk {

namespace {

const char* const kDeleteIcon = ":/dusk/resources/icons/16/Action/Delete.svg";

// Used both for the button's own text and by paintEvent, so the size the button asks for matches
// the words it draws.
QString deleteAllText() {
    return translate("TaskManager", "TXT_DeleteAll", "Delete all");
}

QString noTaskText() {
    return translate("TaskManager", "TXT_NoTask", "No task");
}

} // namespace

DeleteButton::DeleteButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

// A disabled button keeps the plain background even with the pointer over it. The hover state is
// still recorded then, so enabling the button under the pointer gives it the highlight without a
// new enter event.
QColor DeleteButton::backgroundColour() const {
    const noon::Theme& theme = themeFor(this);
    return m_hover == Over && isEnabled() ? theme.adaptativeColor2 : theme.backgroundColorMain2;
}

void DeleteButton::enterEvent(QEvent* event) {
    QPushButton::enterEvent(event);
    m_hover = Over;
    // The background depends on m_hover, so a change of state has to ask for a repaint.
    update();
}

void DeleteButton::leaveEvent(QEvent* event) {
    QPushButton::leaveEvent(event);
    m_hover = Outside;
    update();
}

// Paints the whole button without calling the base class, so the style draws no frame, icon or
// text of its own. Positions are fixed offsets from the edges: with a small icon size of 16, the
// icon starts at x 9 and the text at 18 + 16 = 34, which leaves 9 pixels between them.
void DeleteButton::paintEvent(QPaintEvent* /*event*/) {
    const noon::Theme& theme = themeFor(this);
    const int extent = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(backgroundColour());
    painter.drawRoundedRect(QRectF(rect()), theme.borderRadius, theme.borderRadius);

    // The icon is fetched at twice the drawn size and scaled down into iconBox, which keeps detail
    // on screens with a high pixel density.
    const QPixmap icon = QIcon(QString::fromLatin1(kDeleteIcon)).pixmap(QSize(2 * extent, 2 * extent));
    const QColor iconColour = isEnabled() ? theme.neutralColor : theme.neutralColorDisabled;
    const QRect iconBox(rect().x() + 9, rect().y() + 6, extent, extent);
    painter.drawPixmap(iconBox, noon::getColorizedPixmap(icon, iconColour));

    // A temporary label supplies the text colour, so the words match ordinary labels and not the
    // palette of push buttons.
    const QColor textColour =
        isEnabled() ? QLabel().palette().color(QPalette::Text) : theme.neutralColorDisabled;
    painter.setPen(textColour);
    painter.setFont(font());
    // The point is the left end of the text's baseline, not a top corner, hence the offset
    // measured up from the bottom edge.
    painter.drawText(QPoint(rect().x() + 18 + extent, rect().y() + height() - 9), deleteAllText());
}

// The child widgets are created without a parent; the layouts and the stacked widget they are
// added to take them over, and Qt deletes them with the panel.
ActivityMonitorWidget::ActivityMonitorWidget(QWidget* parent)
    : QWidget(parent), m_list(new ListWidget), m_deleteAll(new DeleteButton(deleteAllText())),
      m_pages(new QStackedWidget), m_taskCount(new QLabel(noTaskText())), m_running(new QLabel) {
    setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* header = new QFrame;
    header->setFrameShape(QFrame::Box);
    header->setFrameShadow(QFrame::Raised);
    header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setSpacing(0);
    headerLayout->setContentsMargins(18, 10, 16, 10);
    auto* counts = new QVBoxLayout;
    counts->setSpacing(0);
    counts->setContentsMargins(0, 0, 0, 0);
    QFont bold = m_taskCount->font();
    bold.setBold(true);
    m_taskCount->setFont(bold);
    counts->addWidget(m_taskCount);
    counts->addWidget(m_running);
    // An explicit hide survives the showing of the parent, so the second label stays away until
    // refreshLabels has a state to show.
    m_running->hide();
    headerLayout->addLayout(counts);
    headerLayout->addStretch();
    auto* buttonColumn = new QVBoxLayout;
    buttonColumn->setContentsMargins(0, 0, 0, 0);
    buttonColumn->addWidget(m_deleteAll);
    headerLayout->addLayout(buttonColumn);
    m_deleteAll->setFocusPolicy(Qt::NoFocus);
    // paintEvent draws its own coloured icon; this one still counts in the size that QPushButton
    // works out for itself.
    m_deleteAll->setIcon(QIcon(QIcon(QString::fromLatin1(kDeleteIcon)).pixmap(16, 16)));
    m_deleteAll->setEnabled(false);

    auto* body = new QWidget;
    body->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    body->setContentsMargins(0, 0, 0, 0);
    auto* bodyLayout = new QHBoxLayout(body);
    bodyLayout->setSpacing(0);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->addWidget(m_pages);
    auto* empty = new QLabel(noTaskText());
    empty->setAlignment(Qt::AlignCenter);
    m_pages->addWidget(empty);
    m_pages->addWidget(m_list);
    // Page 0 is the "No task" label and page 1 the list; onItemAdded and onItemDeleted switch by
    // these numbers, so the order of the two addWidget calls matters.
    m_pages->setCurrentIndex(0);

    layout->addWidget(header);
    layout->addWidget(noon::createHorizontalSeparator(this));
    layout->addWidget(body, 1);

    // Slots run in the order they are connected, so a listener to this panel's itemAdded or
    // itemDeleted is called before the counts, labels and page have been brought up to date.
    connect(m_list, &ListWidget::itemAdded, this, &ActivityMonitorWidget::itemAdded);
    connect(m_list, &ListWidget::itemDeleted, this, &ActivityMonitorWidget::itemDeleted);
    connect(m_list, &ListWidget::itemAdded, this, &ActivityMonitorWidget::onItemAdded);
    connect(m_list, &ListWidget::aboutToBeDeleted, this, &ActivityMonitorWidget::onAboutToBeDeleted);
    connect(m_list, &ListWidget::itemDeleted, this, &ActivityMonitorWidget::onItemDeleted);
    connect(m_deleteAll, &QPushButton::clicked, m_list, &ListWidget::clear);
}

ActivityMonitorWidget::~ActivityMonitorWidget() = default;

// Does no counting itself: onItemAdded does that when the list signals the new row. The returned
// row is the handle to pass to removeRow or replaceRow later.
ListItemWidget* ActivityMonitorWidget::addRow(ProgressItemWidget* content) {
    auto* row = new ListItemWidget(content);
    m_list->insertItem(row, 0);
    return row;
}

void ActivityMonitorWidget::removeRow(ListItemWidget* row) {
    m_list->removeItem(row);
}

void ActivityMonitorWidget::replaceRow(ListItemWidget* old, ListItemWidget* replacement) {
    m_list->replaceItem(old, replacement);
}

// Looks the status up with find, because operator[] would insert an empty entry and could not be
// used in a const method.
int ActivityMonitorWidget::statusCount(int status) const {
    const auto found = m_statusCounts.find(status);
    return found == m_statusCounts.end() ? 0 : found->second;
}

void ActivityMonitorWidget::onItemAdded(int index) {
    if (const ListItemWidget* row = m_list->itemAt(index)) {
        ++m_statusCounts[row->status()];
    }
    m_pages->setCurrentIndex(1);
    m_deleteAll->setEnabled(true);
    refreshLabels();
}

// Runs while the row is still in the list, since its status can no longer be read once it is gone.
// The labels wait for onItemDeleted, when the list's count has dropped too.
void ActivityMonitorWidget::onAboutToBeDeleted(int index) {
    const ListItemWidget* row = m_list->itemAt(index);
    if (!row) {
        return;
    }
    const auto found = m_statusCounts.find(row->status());
    if (found != m_statusCounts.end()) {
        // Clamped so that a count cannot fall below zero, which would distort the sums in
        // refreshLabels.
        found->second = std::max(0, found->second - 1);
    }
}

void ActivityMonitorWidget::onItemDeleted() {
    if (m_list->count() == 0) {
        // An empty list has no rows of any status, so clearing the map also drops whatever the
        // single decrements left behind.
        m_statusCounts.clear();
        m_pages->setCurrentIndex(0);
        m_deleteAll->setEnabled(false);
        emit listCleared();
    }
    refreshLabels();
}

// Statuses fall into two groups, running and everything else. With 2 running and 1 other row the
// labels read "3 task(s)" and "2 running"; with 1 running row alone, "1 task(s)" and "Running";
// with 3 others alone, "3 task(s)" and "Finished"; with none, "No task" and no second label.
void ActivityMonitorWidget::refreshLabels() {
    const int running = statusCount(ListItemWidget::kRunning);
    int others = 0;
    for (const auto& [status, count] : m_statusCounts) {
        if (status != ListItemWidget::kRunning) {
            others += count;
        }
    }
    const QString tasks = translate("TaskManager", "TXT_NbTasks-%1", "%1 task(s)");
    if (running >= 1) {
        m_taskCount->setText(tasks.arg(m_list->count()));
    } else if (others >= 1) {
        m_taskCount->setText(tasks.arg(others));
    } else {
        m_taskCount->setText(noTaskText());
    }
    QString state;
    if (running >= 1 && others >= 1) {
        state = translate("TaskManager", "TXT_NbRunning-%1", "%1 running").arg(running);
    } else if (running >= 1) {
        state = translate("TaskManager", "TXT_Running", "Running");
    } else if (others >= 1) {
        state = translate("TaskManager", "TXT_Finished", "Finished");
    }
    if (state.isEmpty()) {
        m_running->hide();
        return;
    }
    m_running->setText(state);
    m_running->show();
}

} // namespace quorin::dusk
