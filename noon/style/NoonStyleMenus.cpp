// The control elements of menus, the menu bar, tool-button labels and item-view headers.
#include "noon/paint/Indicators.h"
#include "noon/paint/PaintingPrimitives.h"
#include "noon/paint/PixmapHelpers.h"
#include "noon/paint/TextDrawing.h"
#include "noon/style/NoonStyle.h"
#include "noon/style/StyleOptions.h"
#include "noon/style/StylePainting.h"
#include "noon/style/StyleState.h"
#include "noon/style/WidgetKinds.h"
#include "noon/theme/Theme.h"

#include <QHeaderView>
#include <QPainter>
#include <QTableView>
#include <QWindow>

namespace quorin::noon {

namespace {

// Mnemonics show only while the menu, or the widget it belongs to, has keyboard focus.
bool showsMnemonics(const QWidget* widget) {
    // Without a widget there is no focus to ask about, so the mnemonics stay hidden.
    if (widget == nullptr) return false;
    return widget->hasFocus() || (widget->parentWidget() != nullptr && widget->parentWidget()->hasFocus());
}

// Lays the item out from left to right: check column, icon, label. x is the left edge of what is
// still free and w its width, and each part that is placed moves both, so the order of the blocks
// is the order on screen. The shortcut and the sub-menu arrow are placed from the right edge
// instead and only take from w.
void drawMenuItem(const NoonStyle& style, const QStyleOptionMenuItem* option, QPainter* painter,
                  const QWidget* widget) {
    const Theme& t = style.theme();
    const QRect& rect = option->rect;
    if (option->menuItemType == QStyleOptionMenuItem::Separator) {
        drawSeparator(painter, rect, t.menuSeparatorColor(), t.borderWidth);
        return;
    }
    const bool subMenu = option->menuItemType == QStyleOptionMenuItem::SubMenu;
    // The remaining item types paint nothing; sizeFromContents gives them an empty size to match.
    if (option->menuItemType != QStyleOptionMenuItem::Normal && !subMenu) return;

    const MouseState m = getItemMouseState(option->state);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(t.menuItemBackgroundColor(m));
    painter->drawRoundedRect(rect, t.menuItemBorderRadius, t.menuItemBorderRadius);

    const QColor& c = t.menuItemForegroundColor(m);
    const QRect content = rect.adjusted(t.spacing, 0, -t.spacing, 0);
    int x = content.x();
    int w = content.width();
    // Room for the arrow is taken off before anything else is measured, so neither label nor
    // shortcut is fitted into it. With a spacing of 8 and 16 pixel icons, w loses 24: the arrow
    // and a gap in front of it.
    if (subMenu) w -= t.spacing + t.iconSize.width();
    const auto [label, shortcut] = splitMenuItemText(option->text);
    int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
    // TextHideMnemonic still swallows the ampersand and only leaves out the underline, so the flag
    // can be added on top of TextShowMnemonic.
    if (!showsMnemonics(widget)) flags |= Qt::TextHideMnemonic;

    const bool checkable = option->checkType != QStyleOptionMenuItem::NotCheckable;
    // One checkable item is enough to give the whole menu a check column. Items that cannot be
    // checked skip the drawing but still move x along, which keeps the labels of the menu in line.
    if (option->menuHasCheckableItems || checkable) {
        if (checkable) {
            const QRect square(x, content.y() + (content.height() - t.iconSize.height()) / 2, t.iconSize.width(),
                               t.iconSize.height());
            const QColor background =
                t.itemCheckBackgroundColor(m, option->checked, isSelected(option->state), isActive(option->state));
            // The mark is drawn either fully or not at all, as the progress is 0 or 1 with nothing
            // in between.
            const double progress = option->checked ? 1.0 : 0.0;
            if (option->checkType == QStyleOptionMenuItem::Exclusive) {
                drawRadioButton(painter, square, background, Qt::transparent, t.itemCheckForegroundColor(m), 0.0,
                                progress);
            } else {
                drawCheckBox(painter, square, t.checkBoxBorderRadius, background, Qt::transparent,
                             t.itemCheckForegroundColor(m), 0.0, progress);
            }
        }
        x += t.iconSize.width() + t.spacing;
        w -= t.iconSize.width() + t.spacing;
    }
    const QPixmap pixmap = styleIconPixmap(option->icon, t.iconSize, widget, m, option->checked, c);
    // A null pixmap takes no room, so an item without an icon starts its label where the icon
    // would have been.
    if (!pixmap.isNull()) {
        const QSize size = logicalSize(pixmap);
        painter->drawPixmap(QRect(x, content.y() + (content.height() - size.height()) / 2, size.width(),
                                  size.height()),
                            pixmap);
        x += size.width() + t.spacing;
        w -= size.width() + t.spacing;
    }
    painter->setBrush(Qt::NoBrush);
    if (!shortcut.isEmpty()) {
        const int sw = option->fontMetrics.boundingRect(rect, Qt::AlignRight, shortcut).width();
        // A shortcut that does not fit is dropped whole rather than elided, and the label then
        // keeps all of w. Otherwise the label gives up the shortcut's width and two spacings: with
        // w 200, a shortcut of 50 and a spacing of 8, it has 134 left.
        if (sw < w) {
            painter->setPen(t.menuItemShortcutColor(m));
            painter->drawText(QRect(content.x() + content.width() - sw, content.y(), sw, content.height()),
                              Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextHideMnemonic, shortcut);
            w -= sw + 2 * t.spacing;
        }
    }
    if (!label.isEmpty()) {
        painter->setPen(c);
        painter->drawText(QRect(x, content.y(), w, content.height()), flags,
                          option->fontMetrics.elidedText(label, Qt::ElideRight, w, Qt::TextSingleLine));
    }
    if (subMenu) {
        // This is the place kept free at the top of the method: the arrow ends one spacing before
        // the item's right edge.
        const QRect arrow(rect.x() + rect.width() - t.spacing - t.iconSize.width(),
                          rect.y() + (rect.height() - t.iconSize.height()) / 2, t.iconSize.width(),
                          t.iconSize.height());
        painter->setBrush(Qt::NoBrush);
        painter->setPen(chevronPen(c));
        drawSubMenuArrow(arrow, painter);
    }
}

// Paints one entry of the bar in two layers, the bar's own ground and then the rounded item for
// its mouse state, and centres the text over both.
void drawMenuBarItem(const NoonStyle& style, const QStyleOptionMenuItem* option, QPainter* painter,
                     const QWidget* widget) {
    const Theme& t = style.theme();
    // The rounded rectangle below does not reach the corners of the item, so the bar's colour has
    // to be there first.
    painter->fillRect(option->rect, t.menuBarBackgroundColor());
    const MouseState m = getItemMouseState(option->state);
    int flags = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine;
    if (style.styleHint(QStyle::SH_UnderlineShortcut, option, widget) != 0) flags |= Qt::TextShowMnemonic;
    // Unlike in a menu item, a missing widget does not hide the mnemonics here; the style hint
    // alone decides then.
    if (widget != nullptr && !widget->hasFocus()) flags |= Qt::TextHideMnemonic;
    painter->setPen(Qt::NoPen);
    painter->setBrush(t.menuBarItemBackgroundColor(m));
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->drawRoundedRect(option->rect, t.menuBarItemBorderRadius, t.menuBarItemBorderRadius);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(t.menuBarItemForegroundColor(m));
    painter->drawText(option->rect, flags, option->text);
}

// The least contrast at which a tool button's icon and text read on its panel.
constexpr double kToolButtonLabelContrast = 3.0;

// A tool button's label colour for its state, unless that does not read on the panel as it is
// painted now: the panel fades between its unchecked and checked colours while the state's label
// colour changes at once, so for a moment a checked button's white icon would stand on the
// unchecked white ground (and an unchecked one's dark icon on the checked ground). Then the
// other state's label colour, which reads better there, is taken. A disabled button keeps its
// faint label.
QColor readableToolButtonLabelColor(const Theme& t, MouseState m, ColorRole role, const QColor& panel,
                                    const QColor& ground) {
    const QColor& own = t.toolButtonForegroundColor(m, role);
    // This has to come before the contrast test, which a faint disabled label could fail and so be
    // given another colour.
    if (m == MouseState::Disabled) return own;
    // Contrast is measured against what the eye sees, the panel blended with the ground, since the
    // panel's colour may let the ground through.
    const QColor painted = blendColors(ground, panel);
    const double ownContrast = contrastRatio(own, painted);
    if (ownContrast >= kToolButtonLabelContrast) return own;
    const QColor& other =
        t.toolButtonForegroundColor(m, role == ColorRole::Primary ? ColorRole::Neutral : ColorRole::Primary);
    // The other colour must be strictly better. An own contrast of 1.2 against 14 switches, while
    // 2.5 against 2.0 stays, although both own values are under the limit.
    return contrastRatio(other, painted) > ownContrast ? other : own;
}

// Works out the colour first, from the button's state and the panel as it looks at this moment,
// then the block of icon and text, which is centred when there is no menu and starts at the left
// margin when there is one. The icon is placed first and moves x and width on, and the text is
// elided into what is left.
void drawToolButtonLabel(const NoonStyle& style, const QStyleOptionToolButton* option, QPainter* painter,
                         const QWidget* widget) {
    const Theme& t = style.theme();
    painter->setRenderHint(QPainter::Antialiasing, true);
    QStyle::State s = option->state;
    // The tool bar's extension button is on while its pop-up is open. Clearing the flag in the
    // local copy gives its label and icon the unchecked look; the option itself is not changed.
    if (widget != nullptr && widget->objectName() == QLatin1String("qt_toolbar_ext_button")) s &= ~QStyle::State_On;
    // An empty size stands for "no icon" from here on: it switches the icon off and adds nothing
    // to the block's width.
    const QSize z = option->icon.isNull() ? QSize(0, 0) : option->iconSize;
    const Qt::ToolButtonStyle y = option->toolButtonStyle;
    const MouseState m = getCheckableItemMouseState(s);
    // The panel stands on the window's ground (a bar's), which shows through an unchecked one.
    const QColor c = readableToolButtonLabelColor(t, m, getColorRole(isChecked(s, false)),
                                                  toolButtonPanelColor(style, option, widget),
                                                  option->palette.color(QPalette::Window));
    const bool hasMenu = option->features.testFlag(QStyleOptionToolButton::HasMenu);
    // A tool bar's buttons have half the text padding (see sizeFromContents).
    const int textMargin = isToolBarButton(widget) ? t.spacing : 2 * t.spacing;
    const int leftMargin = y == Qt::ToolButtonTextOnly ? textMargin : t.spacing;
    const int rightMargin =
        hasMenu || (y != Qt::ToolButtonTextOnly && y != Qt::ToolButtonTextBesideIcon) ? t.spacing : textMargin;
    const QRect& rect = option->rect;
    const QRect r = rect.adjusted(leftMargin, 0, -rightMargin, 0);
    const bool showIcon = y != Qt::ToolButtonTextOnly && !z.isEmpty();
    const bool showText = y != Qt::ToolButtonIconOnly && !option->text.isEmpty();
    const int tw = option->fontMetrics.boundingRect(rect, Qt::AlignHCenter | Qt::AlignVCenter, option->text).width();
    int width = r.width();
    int x = r.x();
    if (!hasMenu) {
        // Example with a spacing of 8: a free width of 100, a text of 40 and an icon of 16 give a
        // block of 64 that starts 18 in. The icon takes 24 of it with its gap, which leaves
        // exactly 40 for the text.
        width = std::min(tw + z.width() + t.spacing, r.width());
        x = r.x() + (r.width() - width) / 2;
    }
    if (showIcon) {
        const QPixmap pixmap = styleIconPixmap(option->icon, z, widget, m, isOn(s), c);
        const QSize size = logicalSize(pixmap);
        // Only an icon-only button centres the icon in the block. In every other style the icon
        // leads and the text follows on the same line, TextUnderIcon included, which is how
        // sizeFromContents measures that style too.
        const int left = y == Qt::ToolButtonIconOnly ? x + (width - size.width()) / 2 : x;
        painter->drawPixmap(QRect(left, rect.y() + (rect.height() - size.height()) / 2, size.width(), size.height()),
                            pixmap);
        width -= size.width() + t.spacing;
        x += size.width() + t.spacing;
    }
    if (showText && width > 0) {
        const QString text = option->fontMetrics.elidedText(option->text, Qt::ElideRight, width, Qt::TextSingleLine);
        // Measured again, because eliding may have made the text shorter than the width it was
        // given.
        const int w2 = option->fontMetrics.boundingRect(rect, Qt::AlignHCenter | Qt::AlignVCenter, text).width();
        painter->setBrush(Qt::NoBrush);
        painter->setPen(c);
        painter->drawText(QRect(x, r.y(), w2, r.height()),
                          z.isEmpty() || y == Qt::ToolButtonTextOnly ? kCentredFlags : kLabelFlags, text);
    }
}

// Neighbouring sections share their grid lines: each one draws its right and bottom edge, and a
// top or left edge is added only where no neighbour supplies it. Drawing all four everywhere would
// double the lines between sections.
void drawHeaderSection(const NoonStyle& style, const QStyleOptionHeader* option, QPainter* painter,
                       const QWidget* widget) {
    const Theme& t = style.theme();
    // Null for a header whose parent is not a table view, such as a tree's; the tests below then
    // treat the other header as absent.
    const auto* table =
        widget != nullptr ? qobject_cast<const QTableView*>(widget->parentWidget()) : nullptr;
    const QRect& r = option->rect;
    painter->fillRect(r, t.headerBackgroundColor(getMouseState(option->state)));
    // The painter may come with antialiasing on, which would smear these straight lines over two
    // pixel rows.
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(QBrush(t.gridLineColor()), t.borderWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(Qt::NoBrush);
    // A line is centred on its coordinates, so it is moved inwards by half its width. With a
    // border of 1 and a right edge at 100 it runs at 99.5 and covers the pixel from 99 to 100.
    const double d = t.borderWidth / 2.0;
    const double right = r.x() + r.width() - d;
    const double bottom = r.y() + r.height() - d;
    painter->drawLine(QLineF(right, r.y(), right, r.y() + r.height()));
    painter->drawLine(QLineF(r.x(), bottom, r.x() + r.width(), bottom));
    const bool beginning = option->position == QStyleOptionHeader::Beginning;
    const bool horizontal = option->orientation == Qt::Horizontal;
    // A vertical header's first section needs a top line only when no horizontal header is shown
    // above it to supply one.
    if (horizontal || (beginning && (table == nullptr || table->horizontalHeader()->isHidden()))) {
        painter->drawLine(QLineF(r.x(), r.y() + d, r.x() + r.width(), r.y() + d));
    }
    if (!horizontal || option->position == QStyleOptionHeader::OnlyOneSection ||
        (beginning && (table == nullptr || table->verticalHeader()->isHidden()))) {
        painter->drawLine(QLineF(r.x() + d, r.y(), r.x() + d, r.y() + r.height()));
    }
}

// Places icon and text as one block by the section's alignment, centred unless it asks for left or
// right. The text is cut to the room beside the icon before the block is placed, so the block does
// not outgrow the rectangle through a long title.
void drawHeaderLabel(const NoonStyle& style, const QStyleOptionHeader* option, QPainter* painter,
                     const QWidget* widget) {
    const Theme& t = style.theme();
    QFont font = painter->font();
    if (option->state.testFlag(QStyle::State_On)) {
        // The bold font is set on the painter and is not put back here. The metrics below are
        // taken from the same font, so measuring and drawing agree.
        font.setBold(true);
        painter->setFont(font);
    }
    const QFontMetrics metrics(font);
    const QRect& rect = option->rect;
    int available = rect.width();
    const bool showIcon = !option->icon.isNull();
    const int e = style.pixelMetric(QStyle::PM_SmallIconSize, option, widget);
    const int k = showIcon ? e + t.spacing : 0;
    available -= k;
    const int tw = std::min(textWidth(metrics, option->text), available);
    const int block = k + tw;
    int left = rect.x() + (rect.width() - block) / 2;
    if (option->textAlignment.testFlag(Qt::AlignLeft)) {
        left = rect.x();
    } else if (option->textAlignment.testFlag(Qt::AlignRight)) {
        left = rect.x() + rect.width() - block;
    }
    const MouseState m = getMouseState(option->state);
    const QColor& c = t.headerForegroundColor(m);
    if (showIcon) {
        const bool recolour = isAutoIconColorEnabled(widget);
        // A recoloured icon already gets its disabled look from the label colour, so the icon
        // engine's own greyed version is asked for only when the icon keeps its colours.
        const QIcon::Mode mode =
            !option->state.testFlag(QStyle::State_Enabled) && !recolour ? QIcon::Disabled : QIcon::Normal;
        // The window tells the icon which device pixel ratio to render for. It is null until the
        // widget's window has a native handle.
        QWindow* window = widget != nullptr ? widget->window()->windowHandle() : nullptr;
        QPixmap pixmap = option->icon.pixmap(window, QSize(e, e), mode, QIcon::Off);
        if (recolour) pixmap = getColorizedPixmap(pixmap, c);
        painter->drawPixmap(QRect(left, rect.y() + (rect.height() - e) / 2, e, e), pixmap);
    }
    if (tw > 0) {
        painter->setBrush(Qt::NoBrush);
        painter->setPen(c);
        painter->drawText(QRect(left + k, rect.y(), tw, rect.height()), kCentredFlags,
                          metrics.elidedText(option->text, Qt::ElideRight, tw, Qt::TextSingleLine));
    }
}

} // namespace

// Returns true for each element that belongs here, even when the option is missing or of another
// type and nothing gets painted; false means the element is not one of these and must be handled
// elsewhere.
bool drawMenuOrHeaderControl(const NoonStyle& style, QStyle::ControlElement element, const QStyleOption* option,
                             QPainter* painter, const QWidget* widget) {
    const Theme& t = style.theme();
    switch (element) {
    case QStyle::CE_MenuItem:
        if (const auto* item = optionOf<QStyleOptionMenuItem>(option, QStyleOption::SO_MenuItem)) {
            drawMenuItem(style, item, painter, widget);
        }
        return true;
    // Claimed without painting, so nothing is laid over the menu panel.
    case QStyle::CE_MenuEmptyArea: return true;
    case QStyle::CE_MenuBarItem:
        if (const auto* item = optionOf<QStyleOptionMenuItem>(option, QStyleOption::SO_MenuItem)) {
            drawMenuBarItem(style, item, painter, widget);
        }
        return true;
    case QStyle::CE_MenuBarEmptyArea:
        if (option != nullptr) painter->fillRect(option->rect, t.menuBarBackgroundColor());
        return true;
    case QStyle::CE_ToolButtonLabel:
        if (const auto* tool = optionOf<QStyleOptionToolButton>(option, QStyleOption::SO_ToolButton)) {
            drawToolButtonLabel(style, tool, painter, widget);
        }
        return true;
    case QStyle::CE_Header:
        if (const auto* header = optionOf<QStyleOptionHeader>(option, QStyleOption::SO_Header)) {
            // The parts go back through the style's public virtual calls instead of the helpers
            // above, so a subclass that overrides one part is still asked. The section comes first
            // because it fills the whole rectangle.
            style.drawControl(QStyle::CE_HeaderSection, header, painter, widget);
            QStyleOptionHeader label(*header);
            label.rect = style.subElementRect(QStyle::SE_HeaderLabel, header, widget);
            // A section narrower than its margins yields an invalid label rectangle, and the label
            // is then left out.
            if (label.rect.isValid()) style.drawControl(QStyle::CE_HeaderLabel, &label, painter, widget);
            if (header->sortIndicator != QStyleOptionHeader::None) {
                QStyleOptionHeader arrow(*header);
                arrow.rect = style.subElementRect(QStyle::SE_HeaderArrow, header, widget);
                style.drawPrimitive(QStyle::PE_IndicatorHeaderArrow, &arrow, painter, widget);
            }
        }
        return true;
    case QStyle::CE_HeaderSection:
        if (const auto* header = optionOf<QStyleOptionHeader>(option, QStyleOption::SO_Header)) {
            drawHeaderSection(style, header, painter, widget);
        }
        return true;
    case QStyle::CE_HeaderLabel:
        if (const auto* header = optionOf<QStyleOptionHeader>(option, QStyleOption::SO_Header)) {
            drawHeaderLabel(style, header, painter, widget);
        }
        return true;
    case QStyle::CE_HeaderEmptyArea:
        if (option != nullptr) painter->fillRect(option->rect, t.headerBackgroundColor(MouseState::Normal));
        return true;
    default: return false;
    }
}

} // namespace quorin::noon
