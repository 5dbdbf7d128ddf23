#pragma once

#include <QStyledItemDelegate>

#include <memory>

namespace quorin::dusk {

// Sizes and paints the tiles of the recent-projects grid; the tile under the pointer is a live
// RecentFileEditor with a pin button that opens the project on a double-click.
class RecentFileDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit RecentFileDelegate(QObject* parent = nullptr);
    ~RecentFileDelegate() override;

    void setItemSize(const QSize& size);
    [[nodiscard]] QSize itemSize() const;
    void setMargin(int margin);
    [[nodiscard]] int margin() const;
    // The cell size for the view: the item plus the margin and two text lines.
    [[nodiscard]] QSize gridSize(const QWidget* view) const;

    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

signals:
    // The tile editor of that index was double-clicked.
    void clicked(const QModelIndex& index);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace quorin::dusk
