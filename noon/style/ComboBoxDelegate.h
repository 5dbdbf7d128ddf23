#pragma once

#include <QItemDelegate>

namespace quorin::noon {

// Paints the rows of a combo box's popup in the toolkit's menu look: a full-width highlight under
// the hovered, pressed or selected row, an optional icon and the text elided to one line; rows
// marked "separator" become a thin line.
class ComboBoxDelegate : public QItemDelegate {
public:
    explicit ComboBoxDelegate(QWidget* widget);
    ~ComboBoxDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QWidget* m_widget;
};

} // namespace quorin::noon
