#pragma once

#include <QWidget>

class QVBoxLayout;

namespace quorin::dusk {

class ListItemWidget;

// The painted inner area of a ListWidget.
class ScrollAreaContent : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A vertically scrolling list of rows, each followed by a separator line. Row i sits at layout
// position 2 i, its separator at 2 i + 1, and a stretch ends the layout. A row leaves the list
// when it emits deleteButtonPressed; the list tells its owner before and after.
class ListWidget : public QWidget {
    Q_OBJECT

public:
    explicit ListWidget(QWidget* parent = nullptr);
    ~ListWidget() override;

    void insertItem(ListItemWidget* row, int index);
    [[nodiscard]] int count() const { return m_count; }
    // The row at a position; null past the end or where no row stands.
    [[nodiscard]] ListItemWidget* itemAt(int index) const;
    // Asks the row to go (its deleteButtonPressed); nothing for null.
    void removeItem(ListItemWidget* row);
    // Puts `replacement` where `old` stands, keeping the separator and the count; at the top
    // (one row more) when `old` is not in the list.
    void replaceItem(ListItemWidget* old, ListItemWidget* replacement);
    // Asks every row that is not already deleting to delete itself.
    void clear();

    // The layout of rows and separators, for tests.
    [[nodiscard]] QVBoxLayout* itemLayout() const { return m_items; }

signals:
    void aboutToBeDeleted(int index);
    void itemDeleted();
    void itemAdded(int index);

private:
    void putRow(ListItemWidget* row, int position);
    void removeRow(ListItemWidget* row);

    QVBoxLayout* m_items;
    int m_count = 0;
};

} // namespace quorin::dusk
