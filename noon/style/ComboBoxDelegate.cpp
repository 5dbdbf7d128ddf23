/*
 * Measures and paints combo box rows straight from the model's data, without the base delegate's
 * drawing. Both methods first fetch the theme and test for a separator, then read the icon and
 * text through the same helpers, so a row is measured for what it will show. The size hint
 * reserves the same margins and icon slot that painting later takes away, and the two must stay in
 * step or the text is elided at its own preferred size.
 */
#include "noon/style/ComboBoxDelegate.h"

#include "noon/paint/PaintingPrimitives.h"
#include "noon/paint/PixmapHelpers.h"
#include "noon/paint/TextDrawing.h"
#include "noon/style/NoonStyle.h"
#include "noon/style/StyleState.h"
#include "noon/theme/Theme.h"

#include <QIcon>
#include <QPainter>

#include <algorithm>

namespace quorin::noon {

namespace {

// The style's theme, or the built-in values under another style.
Theme themeOrBuiltIn(const QWidget* widget) {
    const Theme* theme = themeOf(widget);
    return theme != nullptr ? *theme : Theme();
}

// QComboBox::insertSeparator marks its rows with this same role and text, so they are recognised
// here as well.
bool isSeparator(const QModelIndex& index) {
    return index.data(Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator");
}

// Only a value stored as a string counts; a number, for example, gives an empty text and is
// neither measured nor drawn.
QString textOf(const QModelIndex& index) {
    const QVariant value = index.data(Qt::DisplayRole);
    return value.userType() == QMetaType::QString ? value.toString() : QString();
}

// Only a stored QIcon counts: a pixmap or a colour under the same role gives a null icon, and the
// row then reserves no icon slot.
QIcon iconOf(const QModelIndex& index) {
    const QVariant value = index.data(Qt::DecorationRole);
    return value.userType() == QMetaType::QIcon ? value.value<QIcon>() : QIcon();
}

} // namespace

ComboBoxDelegate::ComboBoxDelegate(QWidget* widget) : QItemDelegate(widget), m_widget(widget) {}

ComboBoxDelegate::~ComboBoxDelegate() = default;

QSize ComboBoxDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const Theme theme = themeOrBuiltIn(m_widget);
    if (isSeparator(index)) return {theme.spacing + theme.borderWidth, theme.spacing + theme.borderWidth};
    const int iconWidth = iconOf(index).isNull() ? 0 : theme.iconSize.width() + theme.spacing;
    // With a spacing of 8, an icon slot 16 wide and a text of 50 this gives 16 + 8 + 16 + 50 = 90.
    // In paint the margins leave 74 of that and the icon slot leaves 50, just what the text needs.
    const int width = std::max(0, iconWidth + 2 * theme.spacing + textWidth(option.fontMetrics, textOf(index)));
    const int height = std::max(theme.controlHeightMedium,
                                theme.spacing / 2 + std::max(theme.iconSize.height(), theme.spacing / 2));
    return {width, height};
}

void ComboBoxDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const Theme theme = themeOrBuiltIn(m_widget);
    const QRect row = option.rect;
    if (isSeparator(index)) {
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(QBrush(theme.toolBarSeparatorColor()), theme.borderWidth, Qt::SolidLine, Qt::FlatCap,
                             Qt::BevelJoin));
        // Centres the line in the row: a row 9 high with a border width of 1 puts it 4 below the
        // top.
        const double y = row.y() + (row.height() - theme.borderWidth) * 0.5;
        painter->drawLine(QPointF(row.x(), y), QPointF(row.x() + row.width(), y));
        return;
    }
    const MouseState state = getItemMouseState(option.state);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(theme.menuItemBackgroundColor(state));
    drawRoundedRect(painter, row, theme.menuItemBackgroundColor(state), 0.0);

    const QRect content = row.adjusted(theme.spacing, 0, -theme.spacing, 0);
    if (content.isEmpty()) return;
    const QColor foreground = theme.menuItemForegroundColor(state);
    int x = content.left();
    int freeWidth = content.width();

    const QIcon icon = iconOf(index);
    if (freeWidth >= 1 && !icon.isNull()) {
        const QWidget* window = m_widget != nullptr ? m_widget->window() : nullptr;
        const QPixmap pixmap = getIconPixmap(icon, theme.iconSize, getDevicePixelRatio(window), state, 0);
        const double ratio = pixmap.devicePixelRatio();
        // The pixmap's size is in device pixels, so it is divided by the ratio to get the size on
        // screen: 32 pixels at a ratio of 2 take 16. A ratio of zero gives an empty size instead
        // of a division by zero.
        const QSize logical = ratio > 0 ? (QSizeF(pixmap.size()) / ratio).toSize() : QSize(0, 0);
        const QRect iconRect(x, content.y() + (content.height() - logical.height()) / 2, logical.width(),
                             logical.height());
        // The whole slot is used up even when the pixmap is smaller, so the texts of rows with
        // icons start at the same position.
        freeWidth -= theme.iconSize.width() + theme.spacing;
        x += theme.iconSize.width() + theme.spacing;
        const bool autoColor = isAutoIconColorEnabled(m_widget);
        if (state != MouseState::Disabled || autoColor) {
            painter->drawPixmap(iconRect, autoColor ? getCachedColorizedPixmap(pixmap, foreground) : pixmap);
        } else {
            // A disabled icon that keeps its own colours is tinted towards a blend of the row's
            // background and foreground instead of being recoloured, and is faded unless the row
            // is selected.
            const bool selected = option.state.testFlag(QStyle::State_Selected);
            const QColor base = theme.itemViewItemBackgroundColor(MouseState::Normal, selected, false,
                                                                  option.state.testFlag(QStyle::State_Active));
            const double opacity = painter->opacity();
            // Multiplies the opacity already set, so a painter at 0.8 draws an unselected icon at
            // 0.2. The old value is put back below because the text must not fade with the icon.
            painter->setOpacity(opacity * (selected ? 1.0 : 0.25));
            painter->drawPixmap(iconRect, getCachedTintedPixmap(pixmap, blendColors(base, foreground)));
            painter->setOpacity(opacity);
        }
    }

    const QString text = textOf(index);
    // In a row too narrow for more than the icon slot, the remaining width is zero or negative and
    // no text is drawn.
    if (freeWidth > 0 && !text.isEmpty()) {
        const QString elided = option.fontMetrics.elidedText(text, Qt::ElideRight, freeWidth);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(foreground);
        painter->drawText(QRect(x, content.y(), freeWidth, content.height()),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, elided);
    }
}

} // namespace quorin::noon
