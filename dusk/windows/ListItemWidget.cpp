#include "dusk/windows/ListItemWidget.h"

#include "dusk/core/Translate.h"
#include "dusk/windows/ProgressItemWidget.h"

#include <QHBoxLayout>
#include <QMenu>

namespace quorin::dusk {

ListItemWidget::ListItemWidget(QWidget* content, int status, QWidget* parent)
    : QWidget(parent), m_content(content), m_status(status),
      m_deleteFunction([this] { emit deleteButtonPressed(); }) {
    // As high as its content needs at the row's width (a finished task's reason wraps into more
    // lines in a narrow page); the list's closing stretch keeps it from growing any higher.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 16);
    layout->setSpacing(0);
    layout->addWidget(content, 1);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &ListItemWidget::showContextMenu);
}

ListItemWidget::ListItemWidget(ProgressItemWidget* content, QWidget* parent)
    : ListItemWidget(static_cast<QWidget*>(content), kRunning, parent) {
    if (auto cancel = content->cancelFunction()) {
        m_deleteFunction = std::move(cancel);
    }
}

ListItemWidget::~ListItemWidget() = default;

void ListItemWidget::requestDelete() {
    m_deleting = true;
    m_deleteFunction();
}

void ListItemWidget::deleteFromMenu() {
    if (!m_deleting) {
        m_deleteFunction();
    }
}

void ListItemWidget::removeLater() {
    if (m_menu) {
        m_removeAfterMenu = true;
        m_menu->close();
        return;
    }
    deleteLater();
}

void ListItemWidget::showContextMenu(const QPoint& position) {
    // The menu belongs to the row on the heap: should the row be destroyed while the menu runs,
    // it takes the menu with it and the menu's loop ends, with nothing left on this stack to free.
    const QPointer<ListItemWidget> alive(this);
    m_menu = new QMenu(this);
    QAction* destroy = m_menu->addAction(translate("ContextualMenu", "TXT_Destroy", "Delete"));
    QAction* chosen = m_menu->exec(mapToGlobal(position));
    if (alive.isNull()) {
        return;
    }
    delete m_menu;
    if (m_removeAfterMenu) {
        deleteLater();
        return;
    }
    if (chosen == destroy) {
        deleteFromMenu();
    }
}

} // namespace quorin::dusk
