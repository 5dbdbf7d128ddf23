#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QMenu;

namespace quorin::dusk {

class ProgressItemWidget;

// One row of a ListWidget: wraps a content widget, carries a row status (a MessageStatus kind
// for a finished task, kRunning for a running one), offers "Delete" in its context menu and knows
// what deleting it does: by default it asks its list to remove it; a running task's row asks
// the task to cancel instead and stays until its owner removes or replaces it.
class ListItemWidget : public QWidget {
    Q_OBJECT

public:
    static constexpr int kRunning = 5;

    ListItemWidget(QWidget* content, int status, QWidget* parent = nullptr);
    // A running task's row (status 5); the item's cancel function, when it has one, becomes the
    // row's delete function.
    explicit ListItemWidget(ProgressItemWidget* content, QWidget* parent = nullptr);
    ~ListItemWidget() override;

    // Marks the row as deleting, then calls its delete function.
    void requestDelete();
    // What the context menu's Delete does: the delete function, unless the row is deleting.
    // It does not mark the row.
    void deleteFromMenu();
    // Deletes the row later, once it has left its list. While its context menu is open the menu
    // is closed first and the row goes once the menu has returned: the menu's own event loop
    // must not delete the row under it.
    void removeLater();

    [[nodiscard]] int status() const { return m_status; }
    [[nodiscard]] bool isDeleting() const { return m_deleting; }
    [[nodiscard]] QWidget* content() const { return m_content; }

signals:
    void deleteButtonPressed();

private:
    void showContextMenu(const QPoint& position);

    QWidget* m_content;
    int m_status;
    std::function<void()> m_deleteFunction;
    bool m_deleting = false;
    QPointer<QMenu> m_menu;
    bool m_removeAfterMenu = false;
};

} // namespace quorin::dusk
