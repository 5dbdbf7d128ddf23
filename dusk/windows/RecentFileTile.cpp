/*
 * Paints one recent-project tile from a plain options struct, so a delegate and a live widget can
 * share the same look. Colours and widths are first settled in a TileLook, taken from the theme
 * or, under another style, from defaults and the palette. The painting then goes from back to
 * front: card and border, picture or placeholder, pin, the two text lines and last the ring. All
 * positions derive from the option rectangle, the item height and two style metrics.
 */
#include "dusk/windows/RecentFileTile.h"

#include "noon/paint/PaintingPrimitives.h"
#include "noon/paint/PixmapHelpers.h"
#include "noon/style/NoonStyle.h"
#include "noon/style/StyleState.h"
#include "noon/theme/Theme.h"

#include <QFileInfo>
#include <QPainter>

namespace quorin::dusk {

namespace {

const QString imageIconPath = QStringLiteral(":/dusk/resources/icons/16/Type/Image.svg");

// The initial values serve a style without a theme; name and date have none and must be set on
// both paths of tileLook().
struct TileLook {
    int borderWidth = 1;
    double radius = 0.0;
    QColor card = Qt::white;
    QColor border = Qt::lightGray;
    int ringWidth = 4;
    QColor ring = Qt::lightGray;
    QColor placeholder = Qt::lightGray;
    QColor name;
    QColor date;
};

TileLook tileLook(const RecentFileTileOptions& options) {
    TileLook look;
    const auto* style = qobject_cast<const noon::NoonStyle*>(options.style);
    if (style == nullptr) {
        // Outside NoonStyle the state affects just the text colour, through the palette's active
        // or disabled group.
        const QPalette::ColorGroup group =
            options.state.testFlag(QStyle::State_Enabled) ? QPalette::Active : QPalette::Disabled;
        look.name = options.palette.color(group, QPalette::Text);
        look.date = look.name;
        return look;
    }
    const noon::Theme& theme = style->theme();
    const bool disabled = noon::getMouseState(options.state) == noon::MouseState::Disabled;
    look.borderWidth = theme.borderWidth;
    look.radius = theme.borderRadius;
    look.card = theme.backgroundColorMain1;
    look.border = theme.borderColor2;
    look.ringWidth = 2 * theme.focusBorderWidth;
    look.ring = theme.primaryColor;
    look.placeholder = theme.borderColor2;
    look.name = disabled ? theme.neutralColorDisabled : theme.neutralColor;
    look.date = disabled ? theme.neutralAlternativeColorDisabled : theme.neutralAlternativeColor;
    return look;
}

// A null style gives 0, so the spacing around and inside the tile vanishes.
int styleMetric(const QStyle* style, QStyle::PixelMetric metric) {
    return style != nullptr ? style->pixelMetric(metric) : 0;
}

} // namespace

// The extern declaration in the header gives this constant external linkage; a namespace-scope
// const would otherwise be local to this source.
const QString pinnedIconPath = QStringLiteral(":/dusk/resources/icons/16/Status/Pinned.svg");

QString recentFileTileName(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // "house.v2.abc" becomes "house.v2", while ".abc" (dot at 0) and "abc" (no dot, -1) stay
    // whole. ".." needs its own test, because its last dot is at 1 and would leave ".".
    if (dot <= 0 || name == QLatin1String("..")) {
        return name;
    }
    return name.left(dot);
}

void paintRecentFileTile(QPainter* painter, const RecentFileTileOptions& options) {
    const int spacing = styleMetric(options.style, QStyle::PM_LayoutHorizontalSpacing);
    const int icon = styleMetric(options.style, QStyle::PM_SmallIconSize);
    const TileLook look = tileLook(options);
    // An invalid date gives an empty string, so its line stays blank.
    const QString date = options.lastEditDate.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    const QString name = recentFileTileName(options.title);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    // With spacing 6, a 177 x 144 cell gives a card of 165 x 132; an item height of 100 then
    // leaves a band 32 high for the text. The item's width plays no part.
    const QRect r = options.rect.adjusted(spacing, spacing, -spacing, -spacing);
    const QRect picture(r.left(), r.top(), r.width(), options.itemSize.height());
    const QRect text =
        QRect(r.left(), picture.top() + picture.height(), r.width(), r.height() - options.itemSize.height())
            .adjusted(2 * spacing, spacing, -2 * spacing, -spacing);

    // The card and its border are drawn around r, not inside it: at a border width of 1 the fill
    // reaches 0.5 beyond r, under the border, and the border rectangle 1. The picture can then
    // fill r up to its edges.
    const double halfBorder = look.borderWidth / 2.0;
    noon::drawRoundedRect(painter, QRectF(r).adjusted(-halfBorder, -halfBorder, halfBorder, halfBorder),
                          look.card, look.radius);
    noon::drawRoundedRectBorder(
        painter, r.adjusted(-look.borderWidth, -look.borderWidth, look.borderWidth, look.borderWidth),
        look.border, look.borderWidth, look.radius);

    // The picture's lower edge meets the text band in a straight line, so just its upper corners
    // follow the card.
    const noon::RadiusesF topCorners(look.radius, look.radius, 0.0, 0.0);
    if (options.picture.isNull()) {
        noon::drawRoundedRect(painter, picture, look.placeholder, topCorners);
        const QPixmap image = noon::getColorizedPixmap(
            noon::getPixmapFromSvg(imageIconPath, QSize(4 * icon, 4 * icon)), look.date);
        // Dividing by the pixel ratio gives the size in painter units. A 128 pixel image at ratio
        // 2 counts as 64 and is centred as such; the raw size would shift it to the upper left.
        const QSize size = image.size() / image.devicePixelRatio();
        painter->drawPixmap(picture.left() + (picture.width() - size.width()) / 2,
                            picture.top() + (picture.height() - size.height()) / 2, image);
    } else {
        // The corners are cut after the preview has been brought to the area's size, so the radius
        // matches the card's at any preview size.
        const QPixmap covered = noon::getExtendedPixmap(options.picture, picture.size());
        painter->drawPixmap(picture.topLeft(), noon::getRoundedPixmap(covered, topCorners));
    }

    // With a 16 pixel icon and spacing 6, both text lines lose 22 pixels at the right.
    const int reserve = options.pinned || options.reservePinSpace ? icon + spacing : 0;
    if (options.pinned) {
        const QPixmap pin = noon::getCachedColorizedPixmap(
            noon::getPixmapFromSvg(pinnedIconPath, QSize(icon, icon)), look.date);
        // QRect::right() is left + width - 1, so the added 1 makes the pin end flush with the text
        // area.
        painter->drawPixmap(text.right() + 1 - icon, text.top() + (text.height() - icon) / 2, icon, icon,
                            pin);
    }

    QFont bold(options.font.family(), options.font.pointSize(), 75);
    const QFontMetrics boldMetrics(bold);
    // Measured with the bold font, since the normal font's metrics would be too narrow for eliding
    // this text. Eliding in the middle keeps both the start and the end of a long name.
    const QRect nameRect(text.left(), text.top(), text.width() - reserve, boldMetrics.height());
    painter->setFont(bold);
    painter->setPen(look.name);
    painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      boldMetrics.elidedText(name, Qt::ElideMiddle, nameRect.width()));
    const QRect dateRect(text.left(), nameRect.bottom() + 1, text.width() - reserve,
                         options.fontMetrics.height());
    painter->setFont(options.font);
    painter->setPen(look.date);
    painter->drawText(dateRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      options.fontMetrics.elidedText(date, Qt::ElideRight, dateRect.width()));

    const noon::MouseState mouse = noon::getMouseState(options.state);
    if (mouse == noon::MouseState::Hovered || options.state.testFlag(QStyle::State_HasFocus)) {
        // The ring lies outside the card, and its radius grows by the ring's width to stay
        // parallel to the card's corners: a radius of 4 and a ring of 4 give 8.
        const double ring = look.ringWidth;
        noon::drawRoundedRectBorder(painter, QRectF(r).adjusted(-ring, -ring, ring, ring), look.ring, ring,
                                    ring + look.radius);
    }
    painter->restore();
}

} // namespace quorin::dusk
