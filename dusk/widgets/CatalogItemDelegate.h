#pragma once

#include <QIcon>
#include <QStyledItemDelegate>

#include <cstdint>
#include <memory>

class QListView;
class QStyle;

namespace quorin::dusk {

class ActivityIndicator;
class MediaController;

// What a store item not yet owned may be had for: a price in credits, free (a price of 0 or an
// unlimited offer), or nothing when the record carries no price at all.
enum class MediaOffer { None, Priced, Free };
[[nodiscard]] MediaOffer mediaOfferOf(std::int32_t price, bool unlimited);

// Paints the tiles of the media store's result list (mode 0) and of the project's asset list
// (mode 1): a header with the kind icon and a price, gift, cloud, spinner, status badge or use
// count, above the cover or thumbnail, and in mode 1 the name.
class CatalogItemDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    enum Mode : int { MediaStore = 0, AssetList = 1 };

    explicit CatalogItemDelegate(QListView* view);
    ~CatalogItemDelegate() override;

    void setMode(MediaController* controller, int mode);
    [[nodiscard]] int mode() const { return m_mode; }
    [[nodiscard]] int downloadsInProgress() const { return m_downloads; }
    [[nodiscard]] ActivityIndicator& indicator() const { return *m_indicator; }

    // The grid cell and the tile of the lists for a style.
    [[nodiscard]] static QSize itemSize(const QStyle* style);
    [[nodiscard]] static QSize tileSize(const QStyle* style);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

private:
    void downloadEnded();
    [[nodiscard]] QIcon typeIcon(const QModelIndex& index) const;

    int m_mode = MediaStore;
    std::unique_ptr<ActivityIndicator> m_indicator;
    QStyle* m_style;
    int m_downloads = 0;
    QIcon m_creditIcon;
    QIcon m_giftIcon;
    QIcon m_placeholderIcon;
    QListView* m_view;
};

} // namespace quorin::dusk
