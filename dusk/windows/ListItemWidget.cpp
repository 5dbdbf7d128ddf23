#include "dusk/windows/ListItemWidget.h"

#include "dusk/app/Translate.h"
#include "dusk/windows/ProgressItemWidget.h"

#include <QHBoxLayout>
#include <QMenu>

namespace quorin::dusk {

ListItemWidget::ListItemWidget(QWidget* content, int status, QWidget* parent)
    : QWidget(parent), m_content(content), m_status(status),
      m_deleteFunction([this] { emit deleteButtonPressed(); }) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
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

void ListItemWidget::showContextMenu(const QPoint& position) {
    QMenu menu(this);
    QAction* destroy = menu.addAction(translate("ContextualMenu", "TXT_Destroy", "Delete"));
    if (menu.exec(mapToGlobal(position)) == destroy) {
        deleteFromMenu();
    }
}

} // namespace quorin::dusk
