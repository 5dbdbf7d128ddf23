/*
 * Draws catalogue tiles straight from the model's roles and sizes them from the style's small icon
 * size and border width. The mode decides which roles are read, what the header shows and whether
 * a name is drawn and edited in place. In store mode the controller's download signals drive a
 * counter, the counter runs one shared spinner, and the spinner's ticks repaint the viewport,
 * where each downloading row draws it. Under a style other than NoonStyle, the measures fall back
 * to fixed numbers and most colours to the palette.
 */
#include "dusk/widgets/CatalogItemDelegate.h"

#include "dusk/core/AssetHelper.h"
#include "dusk/core/AssetManagerModel.h"
#include "dusk/core/ItemRoles.h"
#include "dusk/core/MediaController.h"
#include "dusk/core/MediaStoreModel.h"
#include "dusk/core/MessageStatus.h"
#include "dusk/widgets/ActivityIndicator.h"

#include "noon/paint/PaintingPrimitives.h"
#include "noon/paint/PixmapHelpers.h"
#include "noon/paint/TextDrawing.h"
#include "noon/style/NoonStyle.h"
#include "noon/style/StyleState.h"
#include "noon/theme/Theme.h"
#include "noon/widgets/LineEdit.h"
#include "noon/widgets/StatusBadge.h"

#include <QApplication>
#include <QFontMetrics>
#include <QListView>
#include <QPainter>

#include <algorithm>
#include <map>

namespace quorin::dusk {

namespace {

// In pixels, the same under every style, unlike the icon sizes taken from the style.
constexpr int kBadgeSide = 14;
const char* const kCloudIcon = ":/dusk/resources/icons/16/Type/Cloud.svg";

// Tries the given style, then the application's, then a default theme. A theme therefore comes
// back even for a foreign style, so callers that need to know whether the style itself is a
// NoonStyle test that separately.
const noon::Theme& themeOf(const QStyle* style) {
    if (const auto* noonStyle = qobject_cast<const noon::NoonStyle*>(style)) {
        return noonStyle->theme();
    }
    if (const auto* noonStyle = qobject_cast<const noon::NoonStyle*>(QApplication::style())) {
        return noonStyle->theme();
    }
    static const noon::Theme fallback;
    return fallback;
}

// A foreign style gets 1 even when the application's style could supply a theme, which matches the
// fallback in paint.
int borderWidthOf(const QStyle* style) {
    return qobject_cast<const noon::NoonStyle*>(style) != nullptr ? themeOf(style).borderWidth : 1;
}

noon::StatusBadge badgeOf(std::int32_t kind) {
    switch (kind) {
    case MessageStatus::Success: return noon::StatusBadge::Success;
    case MessageStatus::Warning: return noon::StatusBadge::Warning;
    case MessageStatus::Error: return noon::StatusBadge::Error;
    default: return noon::StatusBadge::Info;
    }
}

QPixmap tinted(const QIcon& icon, int side, const QColor& colour) {
    return noon::getColorizedPixmap(icon.pixmap(side, side), colour);
}

} // namespace

// The unlimited flag is tested first and wins over any price. Otherwise 0 gives Free, 250 gives
// Priced and -1 gives None.
MediaOffer mediaOfferOf(std::int32_t price, bool unlimited) {
    if (unlimited || price == 0) {
        return MediaOffer::Free;
    }
    return price > 0 ? MediaOffer::Priced : MediaOffer::None;
}

// The view is dereferenced here and kept as a plain pointer, so it must not be null; as the parent
// it also owns the delegate.
CatalogItemDelegate::CatalogItemDelegate(QListView* view)
    : QStyledItemDelegate(view), m_indicator(std::make_unique<ActivityIndicator>(ActivityIndicator::Spinner, view->style())),
      m_style(view->style()), m_creditIcon(QStringLiteral(":/dusk/resources/icons/16/Store/credit-compact.svg")),
      m_giftIcon(QStringLiteral(":/dusk/resources/icons/16/Store/Gift.svg")),
      m_placeholderIcon(QStringLiteral(":/dusk/resources/icons/24/Type/Image.svg")), m_view(view) {
    // The spinner is shared and does not know which rows show it, so each tick repaints the whole
    // viewport.
    connect(m_indicator.get(), &ActivityIndicator::update, this, [this] { m_view->viewport()->update(); });
}

CatalogItemDelegate::~CatalogItemDelegate() = default;

// Call it once per controller in store mode: each such call adds connections, and a second set
// would count every download twice.
void CatalogItemDelegate::setMode(MediaController* controller, int mode) {
    m_mode = mode;
    if (mode != MediaStore || controller == nullptr) {
        return;
    }
    // A count rather than a flag, because downloads overlap: after two starts and one end it is 1
    // and the spinner keeps running.
    connect(controller, &MediaController::mediaDownloading, this, [this](const std::string&) {
        ++m_downloads;
        m_indicator->setRunning(true);
    });
    // Success and failure both end a download, so both lower the count; otherwise a failed
    // download would leave the spinner running.
    connect(controller, qOverload<std::string>(&MediaController::mediaDownloaded), this,
            [this](const std::string&) { downloadEnded(); });
    connect(controller, &MediaController::mediaDownloadFailed, this,
            [this](foundation::HttpError, const std::string&) { downloadEnded(); });
}

void CatalogItemDelegate::downloadEnded() {
    // An end without a start (a download begun before the list existed) never drives the count
    // below zero.
    m_downloads = std::max(0, m_downloads - 1);
    m_indicator->setRunning(m_downloads >= 1);
}

// With 16-pixel icons and a border of 1 the cell is 108 by 140, which leaves 6 pixels more each
// way than the 102 by 134 tile.
QSize CatalogItemDelegate::itemSize(const QStyle* style) {
    const int bw = borderWidthOf(style);
    const int i = style->pixelMetric(QStyle::PM_SmallIconSize);
    return {6 * i + 12 * bw, 8 * i + 12 * bw};
}

QSize CatalogItemDelegate::tileSize(const QStyle* style) {
    const int bw = borderWidthOf(style);
    const int i = style->pixelMetric(QStyle::PM_SmallIconSize);
    return {6 * i + 6 * bw, 8 * i + 6 * bw};
}

// The icons are stored uncoloured and tinted while painting, so a theme change does not make the
// maps stale. They are static, hence shared by all delegates, and unguarded, so they belong to the
// GUI thread. A mode other than the two known ones gives a null icon, which paint skips.
QIcon CatalogItemDelegate::typeIcon(const QModelIndex& index) const {
    // Built once per kind and served from these maps ever after.
    static std::map<int, QIcon> mediaIcons;
    static std::map<std::uint64_t, QIcon> kindIcons;
    if (m_mode == MediaStore) {
        const int type = index.data(TypeRole).toInt();
        auto found = mediaIcons.find(type);
        if (found == mediaIcons.end()) {
            found = mediaIcons.emplace(type, QIcon(AssetHelper::mediaTypeIconPath(type))).first;
        }
        return found->second;
    }
    if (m_mode == AssetList) {
        const std::uint64_t kind = index.data(TypeRole).toULongLong();
        auto found = kindIcons.find(kind);
        if (found == kindIcons.end()) {
            found = kindIcons
                        .emplace(kind, QIcon(AssetHelper::archetypeTypeIconPath(static_cast<dawn::Archetype::Type>(kind))))
                        .first;
        }
        return found->second;
    }
    return {};
}

// The size depends on the style alone, not on the row's content, so all tiles under one style are
// equally large.
QSize CatalogItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem copy(option);
    initStyleOption(&copy, index);
    return tileSize(copy.widget != nullptr ? copy.widget->style() : m_style);
}

QWidget* CatalogItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) const {
    if (m_mode != AssetList) {
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    auto* editor = new noon::LineEdit(parent);
    // The editor lies over the painted tile, which would otherwise show through behind the text
    // being typed.
    editor->setAutoFillBackground(true);
    return editor;
}

void CatalogItemDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                               const QModelIndex& index) const {
    if (m_mode != AssetList) {
        QStyledItemDelegate::updateEditorGeometry(editor, option, index);
        return;
    }
    // The band at the foot of the cell, where paint draws the name, is one control height tall, or
    // 24 pixels under a foreign style.
    const int band = qobject_cast<const noon::NoonStyle*>(m_style) != nullptr ? themeOf(m_style).controlHeightMedium : 24;
    QRect rect = m_view->visualRect(index);
    // QRect's bottom is the last row inside it, hence the + 1: with bottom 139 and band 24 the top
    // becomes 116, and rows 116 to 139 are 24 pixels.
    rect.setTop(rect.bottom() - band + 1);
    editor->setGeometry(rect);
}

// Paints from back to front: body and ring, kind icon, header mark, picture, then the name over
// the picture. Opacity is always set from the value the painter arrived with, so dimming one part
// does not carry over to the next.
void CatalogItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (!index.isValid()) {
        return;
    }
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QStyle* style = opt.widget != nullptr ? opt.widget->style() : m_style;
    const noon::Theme& theme = themeOf(style);
    // Tested on the style itself, because themeOf may have returned the application's theme for a
    // foreign one.
    const bool noonStyled = qobject_cast<const noon::NoonStyle*>(style) != nullptr;
    const int bw = noonStyled ? theme.borderWidth : 1;
    const int s = noonStyled ? theme.spacing : 16;
    const int c = noonStyled ? theme.controlHeightMedium : 24;
    const double r = noonStyled ? theme.borderRadius : 4.0;
    const int i = style->pixelMetric(QStyle::PM_SmallIconSize);
    const noon::MouseState mouse = noon::getMouseState(opt.state);
    const bool disabled = mouse == noon::MouseState::Disabled;
    const bool selected = opt.state.testFlag(QStyle::State_Selected);
    const QPalette::ColorGroup group = disabled ? QPalette::Disabled : QPalette::Active;
    // Keeps a foreign style's tiles in its own palette, with the disabled colours where the item
    // is disabled.
    const auto pick = [&](const QColor& themed, QPalette::ColorRole role) {
        return noonStyled ? themed : opt.palette.color(group, role);
    };

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // With a border of 1, a 102 by 134 rectangle gives a 96 by 128 tile and 94 by 126 of content.
    // At the fallback measures the header is max(24 + 16, 16 + 32) = 48 high, which leaves 78 for
    // the image.
    const QRect tile = opt.rect.marginsRemoved(QMargins(3 * bw, 3 * bw, 3 * bw, 3 * bw));
    const QRect content = tile.marginsRemoved(QMargins(bw, bw, bw, bw));
    const int h = std::max(c + s, i + 2 * s);
    const QRect header(content.x(), content.y(), content.width(), h);
    const QRect image(content.x(), header.y() + h, content.width(), content.height() - h);
    const double opacity = painter->opacity();

    // Body and ring.
    painter->setOpacity(disabled ? opacity * 0.25 : opacity);
    noon::drawRoundedRect(painter, tile, pick(theme.backgroundColorMain1, QPalette::Light), r);
    noon::drawRoundedRectBorder(painter, tile, pick(theme.borderColor3, QPalette::Midlight), bw, r);
    // Fully transparent unless the tile is selected or hovered. Selection is tested first, so a
    // selected tile keeps its ring under the pointer; the hover ring appears only with NoonStyle.
    QColor ring = theme.borderColor1;
    ring.setAlpha(0);
    if (selected) {
        ring = pick(theme.primaryColor, QPalette::Highlight);
    } else if (mouse == noon::MouseState::Hovered && noonStyled) {
        ring = theme.borderColor2;
    }
    noon::drawRoundedRectBorder(painter, opt.rect, ring, 4 * bw, r + 4 * bw);
    painter->setOpacity(opacity);

    // Kind icon.
    const double iconOpacity = disabled ? opacity * 0.35 : opacity;
    // The icon's size is the one used for the header height, so it is centred with at least one
    // spacing above and below.
    if (const QIcon kind = typeIcon(index); !kind.isNull()) {
        painter->setOpacity(iconOpacity);
        painter->drawPixmap(header.x() + s, header.y() + (h - i) / 2,
                            noon::getCachedColorizedPixmap(kind.pixmap(i, i), pick(theme.neutralColor, QPalette::ButtonText)));
        painter->setOpacity(opacity);
    }

    // The mark on the right of the header.
    const QRect slot(header.right() + 1 - s / 2 - c, header.y() + (h - c) / 2, c, c);
    const QRect slotIcon(slot.x() + (c - i) / 2, slot.y() + (c - i) / 2, i, i);
    // The argument is the badge's last pixel column: 100 puts it on columns 87 to 100.
    const auto badgeAt = [&](int right, noon::StatusBadge badge) {
        const QRect rect(right - kBadgeSide + 1, header.y() + (h - kBadgeSide) / 2, kBadgeSide, kBadgeSide);
        noon::drawStatusBadge(painter, rect, badge, noon::StatusBadgeSize::Small, theme);
    };
    const QColor neutral = pick(disabled ? theme.neutralColorDisabled : theme.neutralColor, QPalette::Text);
    // One mark at most comes from this chain, apart from the cloud's extra badge, so the order is
    // the priority. A status message hides everything else, and an item neither owned nor on offer
    // gets no mark.
    if (m_mode == MediaStore) {
        const MessageStatus status = index.data(MediaStoreModel::MessageStatusRole).value<MessageStatus>();
        const bool owned = index.data(MediaStoreModel::OwnedRole).toBool();
        const int price = index.data(MediaStoreModel::PriceRole).toInt();
        const bool unlimited = index.data(MediaStoreModel::UnlimitedRole).toBool();
        const int mediaStatus = index.data(MediaStoreModel::MediaStatusRole).toInt();
        const auto state = index.data(MediaStoreModel::StateRole).value<MediaStoreModel::State>();
        const MediaOffer offer = mediaOfferOf(price, unlimited);
        if (status.kind != MessageStatus::None) {
            badgeAt(header.right() + 1 - s, badgeOf(status.kind));
        } else if (!owned && offer == MediaOffer::Free) {
            painter->drawPixmap(slotIcon, tinted(m_giftIcon, i, neutral));
        } else if (!owned && offer == MediaOffer::Priced) {
            const QFont font = noonStyled ? theme.fontBold : opt.font;
            const QFontMetrics metrics(font);
            // Ends the price at the same column as the gift and cloud icons, 12 pixels from the
            // edge at the fallback measures.
            const int right = header.x() + header.width() - s / 2 - (c - i) / 2;
            // The credit icon and the price keep clear of the type icon: a price too long for the
            // room left is elided.
            const int room = std::max(0, right - (header.x() + s + i + s / 2) - i);
            // In a 94-pixel header starting at 0, with the fallback measures and 16-pixel icons,
            // right is 82 and room is 82 - 40 - 16 = 26. The credit icon then sits directly left
            // of whatever text remains.
            const QString text = metrics.elidedText(QString::number(price), Qt::ElideRight, room);
            const int width = std::min(room, noon::textWidth(metrics, text));
            const QRect box(right - width, header.y() + (h - c) / 2, width, c);
            painter->setFont(font);
            painter->setPen(neutral);
            painter->drawText(box, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextHideMnemonic, text);
            painter->drawPixmap(QRect(box.x() - i, box.y() + (c - i) / 2, i, i), tinted(m_creditIcon, i, neutral));
        } else if (owned && state == MediaStoreModel::State::Downloading) {
            // Downloading is tested before the media status, so the spinner replaces the cloud
            // while the item is being fetched.
            m_indicator->paint(painter, QRect(header.x() + header.width() - s - i, header.y() + (h - i) / 2, i, i),
                               const_cast<QStyle*>(style));
        } else if (owned && (mediaStatus == 1 || mediaStatus == 3)) {
            painter->drawPixmap(slotIcon, tinted(QIcon(kCloudIcon), i, pick(theme.neutralColor, QPalette::ButtonText)));
            // Status 3 adds an info badge to the left of the cloud; status 1 shows the cloud
            // alone.
            if (mediaStatus == 3) {
                badgeAt(slotIcon.x() - s, noon::StatusBadge::Info);
            }
        } else if (owned) {
            badgeAt(header.right() + 1 - s, noon::StatusBadge::Success);
        }
    } else if (m_mode == AssetList) {
        // A row without this role reads as 0 and, like an unused asset, gets no pill.
        const int uses = index.data(AssetManagerModel::UseCountRole).toInt();
        if (uses > 0) {
            QFont font = noonStyled ? theme.fontS1 : opt.font;
            // Set before measuring, since bold text is usually wider and the pill is sized from
            // these metrics.
            font.setBold(true);
            const QFontMetrics metrics(font);
            const QString text = QStringLiteral("x%1").arg(uses);
            // The padding is shared by both sides: a spacing of 16 adds 8 to the width, 4 left and
            // 4 right, and 4 to the height.
            const int width = metrics.horizontalAdvance(text) + s / 2;
            const int height = metrics.height() + s / 4;
            const QRect pill(header.right() + 1 - s - width, header.y() + (h - height) / 2, width, height);
            noon::drawRoundedRect(painter, pill, pick(theme.adaptativeColor1, QPalette::Button), r);
            painter->setFont(font);
            painter->setPen(pick(theme.neutralAlternativeColor, QPalette::Text));
            painter->drawText(pill, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextHideMnemonic, text);
        }
    }

    // The image area.
    painter->setOpacity(iconOpacity);
    // The image lies one border width inside the tile, so its rounded corners use the radius less
    // that width, 4 - 1 = 3 at the fallback. The other two stay square.
    const noon::RadiusesF corners(0.0, 0.0, r - bw, r - bw);
    const int pictureRole = m_mode == MediaStore ? static_cast<int>(MediaStoreModel::CoverRole)
                                                 : static_cast<int>(AssetManagerModel::ThumbnailRole);
    // An unknown mode reads no picture and falls through to the placeholder.
    const QPixmap picture = m_mode == MediaStore || m_mode == AssetList ? index.data(pictureRole).value<QPixmap>() : QPixmap();
    // A cell lower than the header leaves a negative image height; isEmpty catches that, and
    // neither picture nor placeholder is drawn.
    if (!picture.isNull() && !image.isEmpty()) {
        painter->drawPixmap(image.topLeft(), noon::getRoundedPixmap(noon::getExtendedPixmap(picture, image.size()), corners));
    } else if (!image.isEmpty()) {
        noon::drawRoundedRect(painter, image, pick(theme.adaptativeColor5, QPalette::AlternateBase), corners);
        // One and a half times the theme's icon width, so 16 gives the same 24 as the fallback.
        const int side = noonStyled ? theme.iconSize.width() * 3 / 2 : 24;
        QRect placeholder(0, 0, side, side);
        placeholder.moveCenter(image.center());
        painter->drawPixmap(placeholder, tinted(m_placeholderIcon, side, pick(theme.neutralAlternativeColor, QPalette::Text)));
    }
    painter->setOpacity(opacity);

    // The name of an asset.
    if (m_mode == AssetList) {
        const QFont font = noonStyled ? theme.fontS1 : opt.font;
        const QFontMetrics metrics(font);
        // Half a spacing is kept free at the sides and below: a 96-pixel tile with spacing 16
        // leaves 80 pixels for the name before it is elided.
        const QRect box(tile.x() + s / 2, tile.y() + tile.height() - metrics.height() - s / 2, tile.width() - s,
                        metrics.height());
        painter->setFont(font);
        painter->setPen(pick(theme.neutralColor, QPalette::ButtonText));
        // The name is the asset's own: an "&" in it is drawn, not taken for a mnemonic.
        painter->drawText(box, Qt::AlignCenter | Qt::TextSingleLine,
                          metrics.elidedText(opt.text, Qt::ElideRight, box.width()));
    }
    // Gives back the pen, font, opacity and render hint, which the view's painter would otherwise
    // carry into the next item.
    painter->restore();
}

} // namespace quorin::dusk
