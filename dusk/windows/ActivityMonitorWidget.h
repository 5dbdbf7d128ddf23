#pragma once

#include <QPushButton>
#include <QWidget>

#include <map>

class QLabel;
class QStackedWidget;

namespace quorin::dusk {

class ListItemWidget;
class ListWidget;
class ProgressItemWidget;

// The header's "Delete all" button, painted by the program: a rounded background that lights up
// under the pointer, the delete icon and the text.
class DeleteButton : public QPushButton {
    Q_OBJECT

public:
    enum Hover : int { Outside = 1, Over = 2 };

    explicit DeleteButton(const QString& text, QWidget* parent = nullptr);
    [[nodiscard]] int hoverState() const { return m_hover; }
    // The background colour the button paints now.
    [[nodiscard]] QColor backgroundColour() const;

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int m_hover = Outside;
};

// A panel of activities: rows of a ListWidget under a header that counts them ("3 task(s)",
// "2 running") with a "Delete all" button. It keeps the number of rows per row status.
class ActivityMonitorWidget : public QWidget {
    Q_OBJECT

public:
    explicit ActivityMonitorWidget(QWidget* parent = nullptr);
    ~ActivityMonitorWidget() override;

    // Wraps the content in a running row and puts it at the top.
    ListItemWidget* addRow(ProgressItemWidget* content);
    void removeRow(ListItemWidget* row);
    void replaceRow(ListItemWidget* old, ListItemWidget* replacement);
    [[nodiscard]] int statusCount(int status) const;

    [[nodiscard]] ListWidget* list() const { return m_list; }
    [[nodiscard]] DeleteButton* deleteAllButton() const { return m_deleteAll; }
    [[nodiscard]] QLabel* taskCountLabel() const { return m_taskCount; }
    [[nodiscard]] QLabel* runningLabel() const { return m_running; }
    [[nodiscard]] QStackedWidget* pages() const { return m_pages; }

signals:
    void listCleared();
    void itemAdded(int index);
    void itemDeleted();

private:
    void onItemAdded(int index);
    void onAboutToBeDeleted(int index);
    void onItemDeleted();
    void refreshLabels();

    ListWidget* m_list;
    DeleteButton* m_deleteAll;
    QStackedWidget* m_pages;
    QLabel* m_taskCount;
    QLabel* m_running;
    std::map<int, int> m_statusCounts;
};

} // namespace quorin::dusk
