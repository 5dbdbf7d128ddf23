// The primitive elements of NoonStyle: frames, panels, indicators, the focus ring and the menu
// panel, plus the button background that buttons and bevels share.
#include "noon/paint/Indicators.h"
#include "noon/paint/PaintingPrimitives.h"
#include "noon/paint/PixmapHelpers.h"
#include "noon/style/NoonStyle.h"
#include "noon/style/StylePainting.h"
#include "noon/style/StyleOptions.h"
#include "noon/style/StyleState.h"
#include "noon/style/WidgetAnimation.h"
#include "noon/theme/Theme.h"
#include "noon/widgets/LineEdit.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCursor>
#include <QLinearGradient>
#include <QMenuBar>
#include <QPainter>
#include <QTabBar>
#include <QTableView>
#include <QHeaderView>

namespace quorin::noon {

namespace {

// The null check comes first because Qt may ask a style to paint without a widget; a widget of
// another class also yields null, so callers test a single result.
template <typename T>
const T* widgetAs(const QWidget* widget) {
    return widget != nullptr ? qobject_cast<const T*>(widget) : nullptr;
}

// Looks at the direct parent only: a widget nested one level deeper inside a T does not count. A
// widget without a parent gives null.
template <typename T>
const T* parentAs(const QWidget* widget) {
    return widget != nullptr ? qobject_cast<const T*>(widget->parentWidget()) : nullptr;
}

// Qt gives the overflow button of a QToolBar this object name, so the name identifies it without
// needing Qt's private class.
bool isToolBarExtensionButton(const QWidget* widget) {
    return widget != nullptr && widget->objectName() == QLatin1String("qt_toolbar_ext_button");
}

// A spin box's own line edit joins the buttons on its right: its right corners are square.
bool joinsSpinBoxButtons(const QWidget* widget) {
    // With NoButtons nothing sits to the right of the field, so it keeps four round corners like a
    // free-standing line edit.
    const auto* spinBox = parentAs<QAbstractSpinBox>(widget);
    return spinBox != nullptr && spinBox->buttonSymbols() != QAbstractSpinBox::NoButtons;
}

// Draws the ring at a growth factor v between no focus and full focus. The rectangle starts inset
// by the whole focus border width and reaches the option's rectangle at v = 1, while the line
// thickens with it. With a border width of 3 and v = 0.5, the inset is 1.5, the line is 1.5 wide
// and 1.5 is added to the radii.
void drawFocusRing(const NoonStyle& style, const QStyleOption* option, QPainter* painter, const QWidget* widget) {
    const Theme& t = style.theme();
    // Qt's own widgets hand a plain focus-rect option without radii: it gets the border radius.
    const auto* extended = extendedOptionOf<FocusFrameOption>(option);
    const RadiusesF radii = extended != nullptr ? extended->radiuses : RadiusesF(t.borderRadius);
    const double target = option->state.testFlag(QStyle::State_HasFocus) ? 1.0 : 0.0;
    // Starting from the target means that without animations, or without a widget to hold an
    // animator, the ring goes straight to its final state.
    double v = target;
    WidgetAnimationManager& animations = style.animations();
    if (animations.enabled() && widget != nullptr) {
        v = animations.animateValue(animations.animator(widget)->focusAnimation(), widget, target,
                                    t.focusAnimationDuration, animations.springCurve(), false);
    }
    const double fw = t.focusBorderWidth;
    const double inset = (1.0 - v) * fw;
    const QRectF ring = QRectF(option->rect).adjusted(inset, inset, -inset, -inset);
    // A ring thinner than 0.1 is skipped, which also covers the unfocused end state, where the
    // width is 0.
    if (v * fw >= 0.1) drawRoundedRectBorder(painter, ring, t.focusFrameColor(), v * fw, radii + v * fw);
}

} // namespace

// Declared outside the unnamed namespaces, unlike the helpers around it, so other translation
// units can link to it. The result is the animated colour for this moment, not necessarily the
// theme's final one, and asking for it also feeds the widget's background animation.
QColor toolButtonPanelColor(const NoonStyle& style, const QStyleOptionToolButton* option, const QWidget* widget) {
    const Theme& t = style.theme();
    QStyle::State state = option->state;
    // The on flag is cleared in a local copy before the state and role are worked out, so the
    // extension button never takes its colour role from being on. The caller's option stays
    // untouched.
    if (isToolBarExtensionButton(widget)) state &= ~QStyle::State_On;
    return style.animations().animateBackgroundColor(
        widget, t.toolButtonBackgroundColor(getMouseState(state), getColorRole(isChecked(state, false))),
        t.animationDuration);
}

namespace {

void drawToolButtonPanel(const NoonStyle& style, const QStyleOptionToolButton* option, QPainter* painter,
                         const QWidget* widget) {
    const Theme& t = style.theme();
    // A tool button placed directly in a menu bar takes the radius of the menu bar items, so that
    // it matches them.
    const double r = parentAs<QMenuBar>(widget) != nullptr ? t.menuBarItemBorderRadius : t.borderRadius;
    RadiusesF radii(r);
    // Arrow buttons directly inside a tab bar are tested first, so this shape wins even if the
    // option also has a menu. The radius is the full height, for example 24 for a button 24 high.
    if (parentAs<QTabBar>(widget) != nullptr && option->arrowType != Qt::NoArrow) {
        radii = RadiusesF(static_cast<double>(option->rect.height()));
    } else if (option->features.testFlag(QStyleOptionToolButton::HasMenu)) {
        // The second and third radii are the right corners: they are square where the menu part of
        // the button adjoins.
        radii = RadiusesF(r, 0.0, 0.0, r);
    }
    drawRoundedRect(painter, option->rect, toolButtonPanelColor(style, option, widget), radii);
}

void drawLineEditPanel(const NoonStyle& style, const QStyleOption* option, QPainter* painter, const QWidget* widget) {
    const Theme& t = style.theme();
    const RadiusesF radii =
        joinsSpinBoxButtons(widget) ? RadiusesF(t.borderRadius, 0.0, 0.0, t.borderRadius) : RadiusesF(t.borderRadius);
    // QLineEdit sets State_Sunken on its frame option as a frame look, not as a press. Left in, it
    // could make getMouseState report a pressed field.
    const QStyle::State state = option->state & ~QStyle::State_Sunken;
    // A read-only field takes no typing: it is drawn as a disabled one, with no hover or focus
    // ring that would invite it, while its text stays readable.
    const bool readOnly = state.testFlag(QStyle::State_ReadOnly);
    const MouseState m = readOnly ? MouseState::Disabled : getMouseState(state);
    // The toolkit's line edit carries a validation status that colours the border.
    const auto* lineEdit = qobject_cast<const LineEdit*>(widget);
    // A plain Qt line edit has no status of this kind and passes 0 to the theme.
    const int status = lineEdit != nullptr ? static_cast<int>(lineEdit->status()) : 0;
    QColor border = t.lineEditBorderColor(m, hasFocus(state) && !readOnly, status);
    WidgetAnimationManager& animations = style.animations();
    // Only the border fades between colours; the background below takes its new colour at once.
    // Without a widget there is no animator to keep the running colour, so the border uses the
    // theme's value directly.
    if (animations.enabled() && widget != nullptr) {
        border = animations.animateColor(animations.animator(widget)->borderColorAnimation(), widget, border,
                                         t.animationDuration, animations.smoothCurve(), false);
    }
    // The fill goes first and the border second over the same rectangle, since the reverse order
    // would paint the fill over the border.
    drawRoundedRect(painter, option->rect, t.lineEditBackgroundColor(m), radii);
    drawRoundedRectBorder(painter, option->rect, border, t.borderWidth, radii);
}

// Runs two animations for the widget: the background colour, and a progress that heads for 1 when
// on and for 0 when off. The painting helper receives the progress so that the mark can be drawn
// part-way; the mark's own colour is not animated.
void drawCheckIndicator(const NoonStyle& style, QStyle::PrimitiveElement element, const QStyleOption* option,
                        QPainter* painter, const QWidget* widget) {
    const Theme& t = style.theme();
    WidgetAnimationManager& animations = style.animations();
    const bool on = isOn(option->state);
    const MouseState m = getMouseState(option->state);
    const QColor background = animations.animateBackgroundColor(
        widget, t.checkIndicatorBackgroundColor(m, getColorRole(on)), t.animationDuration);
    const QColor check = t.checkIndicatorForegroundColor(m);
    const double progress = animations.animateProgress(widget, on ? 1.0 : 0.0, t.animationDuration);
    const QRect& r = option->rect;
    // The square takes the longer side and is anchored at the bottom right corner; the + 1 is
    // needed because QRect::right() is x + width - 1. A 16 by 20 rectangle at (0, 0) gives side 20
    // and x = 15 + 1 - 20 = -4, so the square reaches 4 to the left of the rectangle.
    const int side = std::max(r.width(), r.height());
    const QRect square(r.right() + 1 - side, r.bottom() + 1 - side, side, side);
    if (element == QStyle::PE_IndicatorCheckBox) {
        drawCheckBox(painter, square, t.checkBoxBorderRadius, background, Qt::transparent, check, 0.0, progress);
    } else {
        drawRadioButton(painter, square, background, Qt::transparent, check, 0.0, progress);
    }
}

// Fills the item's background and, for tables with a grid, completes the outer grid lines. It
// serves both the item panel and the row panel of drawPrimitive, so a change here shows in both.
void drawItemPanel(const NoonStyle& style, const QStyleOptionViewItem* option, QPainter* painter,
                   const QWidget* widget) {
    const Theme& t = style.theme();
    const QStyle::State state = option->state;
    const QRect& r = option->rect;
    painter->fillRect(r, t.itemViewItemBackgroundColor(getMouseState(state), isSelected(state), hasFocus(state),
                                                       isActive(state)));
    const auto* table = widgetAs<QTableView>(widget);
    if (table == nullptr || !table->showGrid()) return;
    // The table leaves out its outer grid lines where a header is hidden: they are drawn here.
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(QBrush(t.gridLineColor()), t.borderWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(Qt::NoBrush);
    // Half the pen width moves the line's centre inside the cell: a pen 1 wide is centred on x +
    // 0.5 and so spans x to x + 1.
    const double d = t.borderWidth / 2.0;
    // Only cells of column 0 draw the left line, and below only those of row 0 the top line. Each
    // cell adds its own stretch, so together they form the full edge.
    if (option->index.column() == 0 && table->verticalHeader()->isHidden()) {
        painter->drawLine(QLineF(r.x() + d, r.y(), r.x() + d, r.y() + r.height()));
    }
    if (option->index.row() == 0 && table->horizontalHeader()->isHidden()) {
        painter->drawLine(QLineF(r.x(), r.y() + d, r.x() + r.width(), r.y() + d));
    }
}

// Paints the close button from the state of the whole tab: hovering anywhere over the tab counts,
// not just over the button. That is why it needs a real button whose direct parent is the tab bar,
// and draws nothing otherwise.
void drawTabCloseButton(const NoonStyle& style, const QStyleOption* option, QPainter* painter, const QWidget* widget) {
    const auto* button = widgetAs<QAbstractButton>(widget);
    const auto* tabBar = parentAs<QTabBar>(widget);
    if (button == nullptr || tabBar == nullptr) return;
    const Theme& t = style.theme();
    // The option does not say which tab the button belongs to, so the button's centre is mapped
    // into the bar's coordinates and looked up there.
    const int index = tabBar->tabAt(button->mapTo(tabBar, button->rect().center()));
    const bool selected = option->state.testFlag(QStyle::State_Selected);

    // The right tear rectangle begins with a fading shadow 3 * spacing wide, as painted for
    // PE_IndicatorTabTearRight. Moving the left edge past it leaves the part that holds the scroll
    // buttons; with a spacing of 8 the first 24 are cut off.
    QStyleOption barOption;
    barOption.rect = tabBar->rect();
    const QRect scrollArea =
        style.subElementRect(QStyle::SE_TabBarTearIndicatorRight, &barOption, tabBar).adjusted(3 * t.spacing, 0, 0, 0);
    const QRect inBar(button->mapTo(tabBar, QPoint(0, 0)), button->size());
    // contains() asks for the button to lie entirely inside the area, so one that is only partly
    // covered is still painted.
    if (scrollArea.contains(inBar)) return; // under the scroll buttons

    const bool hovered = tabBar->underMouse() && tabBar->tabAt(tabBar->mapFromGlobal(QCursor::pos())) == index;
    // The selected tab always animates. Another tab does so only under the cursor, and only while
    // no mouse button is held or this very button is pressed, so dragging across the bar does not
    // start fades on the tabs passed. In other cases the duration is 0.
    const bool animate = ((QApplication::mouseButtons() == Qt::NoButton || button->isDown()) && hovered) || selected;
    const int duration = animate ? t.animationDuration : 0;
    const MouseState m = getSelectionMouseState(option->state, hovered);
    WidgetAnimationManager& animations = style.animations();
    const QColor background = animations.animateBackgroundColor(widget, t.tabCloseButtonBackgroundColor(m), duration);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(background);
    // Half the height rounds the ends completely, making a circle when the rectangle is square.
    const double radius = option->rect.height() / 2.0;
    painter->drawRoundedRect(option->rect, radius, radius);
    const QColor foreground = animations.animateForegroundColor(
        widget, t.tabCloseButtonForegroundColor(m, getColorRole(selected)), duration);
    painter->setPen(QPen(QBrush(foreground), 1.01, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    const QRect& r = option->rect;
    // Centres the cross with integer division: a 16 wide icon in a 21 wide button starts 2 from
    // the left, and the odd unit falls on the right.
    drawCross(QRect(r.x() + (r.width() - t.iconSize.width()) / 2, r.y() + (r.height() - t.iconSize.height()) / 2,
                    t.iconSize.width(), t.iconSize.height()),
              painter);
}

// The panel is smaller than the widget's rectangle by PM_MenuPanelWidth on each side, and the
// shadow is painted into that margin. With a metric of 12, the panel is inset by 12, the shadow
// helper gets 12 / 3.0 = 4, and the shadow sits 12 / 4.0 = 3 lower than centred. Changing the
// metric therefore changes the shadow too.
void drawMenuPanel(const NoonStyle& style, const QStyleOption* option, QPainter* painter, const QWidget* widget) {
    const Theme& t = style.theme();
    const double r = t.borderRadius;
    const int m = style.pixelMetric(QStyle::PM_MenuPanelWidth, option, widget);
    const QRect panel = option->rect.adjusted(m, m, -m, -m);
    painter->setRenderHint(QPainter::Antialiasing, true);
    const QPixmap shadow = getRoundedRectShadowPixmap(panel.size(), 2.0 * r, m / 3.0, t.shadowColor1);
    if (!shadow.isNull()) {
        const QSize size = logicalSize(shadow);
        const QPointF at(panel.x() + (panel.width() - size.width()) / 2.0,
                         panel.y() + (panel.height() - size.height()) / 2.0 + m / 4.0);
        // Multiply darkens whatever is already beneath instead of covering it. The old mode must
        // be back before the panel is filled, or the menu background would be multiplied with the
        // shadow.
        const QPainter::CompositionMode mode = painter->compositionMode();
        painter->setCompositionMode(QPainter::CompositionMode_Multiply);
        painter->drawPixmap(at, shadow);
        painter->setCompositionMode(mode);
    }
    // The opaque parts of the panel hide the middle of the shadow, so this has to follow it; the
    // border comes last to stay on top of the fill.
    drawRoundedRect(painter, panel, t.menuBackgroundColor(), r);
    drawRoundedRectBorder(painter, panel, t.menuBorderColor(), t.borderWidth, r);
}

// Lays out an optional icon on the left and, to its right, the title above the description, with
// the two lines centred vertically as one block. Either line may be empty and then takes no
// height.
void drawCommandLinkLabel(const NoonStyle& style, const QStyleOptionButton* option, QPainter* painter,
                          const QWidget* widget) {
    const Theme& t = style.theme();
    // Only the toolkit's own option carries a description.
    const auto* commandLink = extendedOptionOf<StyleOptionCommandLinkButton>(option);
    // With a plain button option the description is empty, so the title is centred alone.
    const QString description = commandLink != nullptr ? commandLink->description : QString();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setBrush(Qt::NoBrush);
    const MouseState m = getMouseState(option->state);
    const bool on = isOn(option->state);
    const ColorRole role = getColorRole(on);
    const QRect& r = option->rect;
    int left = r.x();
    int width = r.width();
    if (!option->icon.isNull()) {
        const QSize& z = option->iconSize;
        const QRect iconRect(left, r.y() + (r.height() - z.height()) / 2, z.width(), z.height());
        QPixmap pixmap = getIconPixmap(option->icon, z, getDevicePixelRatio(widget), m, on);
        if (!pixmap.isNull() && !iconRect.isEmpty()) {
            // Icons are recoloured to the theme only where the widget has this enabled; otherwise
            // they keep their own colours.
            if (isAutoIconColorEnabled(widget)) {
                pixmap = getCachedColorizedPixmap(pixmap, t.commandLinkButtonIconColor(m, role));
            }
            painter->drawPixmap(iconRect, pixmap);
        }
        // The icon's space is taken even if no pixmap came back, so the text does not move. An
        // icon 20 wide with a spacing of 8 shifts the text by 36.
        left += z.width() + 2 * t.spacing;
        width -= z.width() + 2 * t.spacing;
    }
    if (width < 0) return;
    // The title is painted in the bold font, so it is measured with the style's own metrics when
    // they are set. The option's metrics are the fallback for the title and are used directly for
    // the description.
    const QFontMetrics titleMetrics = style.fontMetrics() != nullptr ? *style.fontMetrics() : option->fontMetrics;
    const QFontMetrics& descriptionMetrics = option->fontMetrics;
    const int th = option->text.isEmpty() ? 0 : titleMetrics.height();
    const int dh = description.isEmpty() ? 0 : descriptionMetrics.height();
    // The gap counts only when both lines exist. With heights 18 and 16 and a spacing of 8 it is
    // 2, so the block is 36 high: in a rectangle 50 high the title starts 7 down and the
    // description 18 + 2 = 20 below that.
    const int gap = th > 0 && dh > 0 ? t.spacing / 4 : 0;
    const int top = r.y() + (r.height() - (th + dh + gap)) / 2;
    // The font is changed for each line and put back at the end, so that later text drawn with the
    // same painter is not affected.
    const QFont font = painter->font();
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextHideMnemonic;
    if (th > 0) {
        painter->setFont(t.fontBold);
        painter->setPen(t.commandLinkButtonTitleColor(m, role));
        painter->drawText(QRect(left, top, width, th), flags,
                          titleMetrics.elidedText(option->text, Qt::ElideRight, width, Qt::TextSingleLine));
    }
    if (dh > 0) {
        painter->setFont(t.fontRegular);
        painter->setPen(t.commandLinkButtonDescriptionColor(m, role));
        painter->drawText(QRect(left, top + th + gap, width, dh), flags,
                          descriptionMetrics.elidedText(description, Qt::ElideRight, width, Qt::TextSingleLine));
    }
    painter->setFont(font);
}

} // namespace

// The caller chooses the radii, which lets the ordinary bevel and the one with individual corners
// share a single set of colours and one animation. Flat buttons derive their mouse state by the
// rule for checkable items, and the default-button flag takes part in choosing the colour role.
void NoonStyle::drawButtonBackground(const QStyleOptionButton* option, const RadiusesF& radii, QPainter* painter,
                                     const QWidget* widget) const {
    const Theme& t = theme();
    const QStyle::State state = option->state;
    const MouseState m = option->features.testFlag(QStyleOptionButton::Flat) ? getCheckableItemMouseState(state)
                                                                              : getMouseState(state);
    const ColorRole role =
        getColorRole(isChecked(state, option->features.testFlag(QStyleOptionButton::DefaultButton)));
    const QColor color = animations().animateBackgroundColor(widget, t.buttonBackgroundColor(m, role),
                                                             t.animationDuration);
    drawRoundedRect(painter, option->rect, color, radii);
}

// Entry point that understands RoundedButtonOption: for a bevel it honours the four radii, and
// other elements go on to drawPrimitive. Calling drawPrimitive directly with such an option paints
// the theme's radius instead.
void NoonStyle::drawPrimitiveExtended(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                      const QWidget* widget) const {
    if (element == PE_FrameButtonBevel) {
        const auto* button = optionOf<QStyleOptionButton>(option, QStyleOption::SO_Button);
        if (button == nullptr) return;
        RadiusesF radii(theme().borderRadius);
        // Both the option's version and the marker must match. A RoundedButtonOption whose marker
        // is still 0 has radii that nobody set, so the theme's radius stays in force.
        if (const auto* rounded = extendedOptionOf<RoundedButtonOption>(option);
            rounded != nullptr && rounded->radiusesMarker == kOptionExtrasSet) {
            radii = rounded->radiuses;
        }
        drawButtonBackground(button, radii, painter, widget);
        return;
    }
    // An option whose version is below 1 is passed on as null, which the branches for this style's
    // elements take as nothing to paint.
    drawPrimitive(element, option != nullptr && option->version < 1 ? nullptr : option, painter, widget);
}

// Dispatches by element. The option's type and version are checked before a cast or the use of
// specific fields, and a mismatch paints nothing instead of falling back to the base class.
// Handled elements return on their own; only the others reach QCommonStyle at the end.
void NoonStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const {
    const Theme& t = theme();
    switch (element) {
    // Returning here, rather than leaving the switch, keeps QCommonStyle from painting its own
    // frames for these elements.
    case PE_Frame:
    case PE_FrameMenu:
    case PE_FrameButtonTool: return;
    case PE_FrameFocusRect:
        // A FocusFrameOption passes this test as well: it keeps the base's type and has a higher
        // version. drawFocusRing then tells the two apart.
        if (optionOf<QStyleOptionFocusRect>(option, QStyleOption::SO_FocusRect) != nullptr) {
            drawFocusRing(*this, option, painter, widget);
        }
        return;
    case PE_FrameGroupBox:
        if (optionOf<QStyleOptionFrame>(option, QStyleOption::SO_Frame, 3) != nullptr) {
            const QRect& r = option->rect;
            painter->setPen(QPen(QBrush(t.groupBoxBorderColor(getMouseState(option->state))), 1.0, Qt::SolidLine,
                                 Qt::FlatCap, Qt::BevelJoin));
            painter->setBrush(Qt::NoBrush);
            // The group box has just one line down its left edge; the 0.5 centres the pen of width
            // 1 on the first pixel column.
            painter->drawLine(QLineF(r.x() + 0.5, r.y(), r.x() + 0.5, r.y() + r.height()));
        }
        return;
    case PE_FrameButtonBevel:
        if (const auto* button = optionOf<QStyleOptionButton>(option, QStyleOption::SO_Button)) {
            drawButtonBackground(button, RadiusesF(t.borderRadius), painter, widget);
        }
        return;
    case PE_FrameTabBarBase: {
        if (option == nullptr) return;
        const QRect& r = option->rect;
        painter->fillRect(r, t.tabBarBackgroundColor());
        // The shadow strip overlays the bottom of the background just filled: with a height of 40
        // and a border width of 1 it starts 39 down.
        painter->fillRect(QRect(r.x(), r.y() + r.height() - t.borderWidth, r.width(), t.borderWidth),
                          t.tabBarShadowColor());
        return;
    }
    case PE_PanelButtonTool:
        if (const auto* tool = optionOf<QStyleOptionToolButton>(option, QStyleOption::SO_ToolButton)) {
            drawToolButtonPanel(*this, tool, painter, widget);
        }
        return;
    case PE_PanelMenuBar: {
        if (option == nullptr) return;
        const QRect& r = option->rect;
        painter->fillRect(r, t.menuBarBackgroundColor());
        painter->setPen(QPen(QBrush(t.menuBarBorderColor()), t.borderWidth, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
        const double half = t.borderWidth / 2.0;
        painter->drawLine(QLineF(r.x(), half, r.x() + r.width(), half));
        painter->drawLine(QLineF(r.x(), r.y() + r.height() - half, r.x() + r.width(), r.y() + r.height() - half));
        return;
    }
    case PE_PanelToolBar:
        if (optionOf<QStyleOptionToolBar>(option, QStyleOption::SO_ToolBar) != nullptr) {
            const QRect& r = option->rect;
            painter->fillRect(r, t.toolBarBackgroundColor());
            painter->setPen(
                QPen(QBrush(t.toolBarBorderColor()), t.borderWidth, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
            // Half the pen width above the lower edge keeps the line inside the bar: a height of
            // 40 and a width of 1 give 39.5.
            const double y = r.y() + r.height() - t.borderWidth / 2.0;
            painter->drawLine(QLineF(r.x(), y, r.x() + r.width(), y));
        }
        return;
    case PE_PanelLineEdit:
        if (optionOf<QStyleOptionFrame>(option, QStyleOption::SO_Frame, 3) != nullptr) {
            drawLineEditPanel(*this, option, painter, widget);
        }
        return;
    case PE_IndicatorBranch: {
        const auto* item = optionOf<QStyleOptionViewItem>(option, QStyleOption::SO_ViewItem, 4);
        // Items without children get nothing, so no connecting branch lines appear in the tree.
        if (item == nullptr || !item->state.testFlag(State_Children)) return;
        const QRect& r = item->rect;
        const QSize& z = t.iconSize;
        // The arrow is centred and then pushed right by a quarter of the spacing, 2 for a spacing
        // of 8.
        const QRect arrow(r.x() + (r.width() - z.width()) / 2 + t.spacing / 4, r.y() + (r.height() - z.height()) / 2,
                          z.width(), z.height());
        // The foreground counts as focused only if the item is selected and the view itself has
        // the keyboard focus.
        const bool focusSelected = widget != nullptr && widget->hasFocus() && isSelected(item->state);
        const QColor color = t.itemViewItemForegroundColor(getMouseState(item->state), isSelected(item->state),
                                                           focusSelected, isActive(item->state));
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(QBrush(color), 1.01, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
        drawBranchArrow(arrow, painter, item->state.testFlag(State_Open));
        return;
    }
    // Unlike the check box widget, this one jumps between 0 and 1: animators are kept per widget,
    // and a single view paints many items.
    case PE_IndicatorItemViewItemCheck: {
        const auto* item = optionOf<QStyleOptionViewItem>(option, QStyleOption::SO_ViewItem, 4);
        if (item == nullptr) return;
        const bool checked = item->checkState == Qt::Checked;
        const MouseState m = getMouseState(item->state);
        const QRect& r = item->rect;
        const int side = std::max(r.width(), r.height());
        const QRect square(r.right() + 1 - side, r.bottom() + 1 - side, side, side);
        drawCheckBox(painter, square, t.checkBoxBorderRadius,
                     t.itemCheckBackgroundColor(m, checked, isSelected(item->state), isActive(item->state)), QColor(),
                     t.itemCheckForegroundColor(m), 0.0, checked ? 1.0 : 0.0);
        return;
    }
    case PE_IndicatorCheckBox:
    case PE_IndicatorRadioButton:
        if (optionOf<QStyleOptionButton>(option, QStyleOption::SO_Button) != nullptr) {
            drawCheckIndicator(*this, element, option, painter, widget);
        }
        return;
    case PE_IndicatorHeaderArrow: {
        const auto* header = optionOf<QStyleOptionHeader>(option, QStyleOption::SO_Header);
        if (header == nullptr) return;
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(QBrush(t.headerForegroundColor(getMouseState(header->state))), 1.001, Qt::SolidLine,
                             Qt::RoundCap, Qt::RoundJoin));
        if (header->sortIndicator == QStyleOptionHeader::SortUp) drawArrowUp(header->rect, painter);
        if (header->sortIndicator == QStyleOptionHeader::SortDown) drawArrowDown(header->rect, painter);
        return;
    }
    case PE_IndicatorToolBarSeparator: {
        if (option == nullptr) return;
        const QRect& r = option->rect;
        painter->setPen(
            QPen(QBrush(t.toolBarSeparatorColor()), t.borderWidth, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
        // State_Horizontal describes the tool bar, so the separator itself is a vertical line in
        // that case.
        if (option->state.testFlag(State_Horizontal)) {
            const double x = r.x() + (r.width() - t.borderWidth) / 2.0;
            painter->drawLine(QLineF(x, r.y(), x, r.y() + r.height()));
        } else {
            const double y = r.y() + (r.height() - t.borderWidth) / 2.0;
            painter->drawLine(QLineF(r.x(), y, r.x() + r.width(), y));
        }
        return;
    }
    case PE_PanelTipLabel:
        if (option == nullptr) return;
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(Qt::NoPen);
        painter->fillRect(option->rect, t.toolTipBackgroundColor());
        drawRoundedRectBorder(painter, option->rect, t.toolTipBorderColor(), t.borderWidth, 0.0);
        return;
    case PE_IndicatorTabTear:
    case PE_IndicatorTabTearRight: {
        if (option == nullptr) return;
        const QRect& r = option->rect;
        const bool right = element == PE_IndicatorTabTearRight;
        // The gradient is 3 * spacing long from the left edge, and QGradient's default pad spread
        // continues the end colour beyond it. On the left tear that is the transparent colour; on
        // the right tear it is the full shadow, which the fill below covers at the right end.
        QLinearGradient gradient(r.topLeft(), r.topLeft() + QPoint(3 * t.spacing, 0));
        gradient.setColorAt(0.0, right ? t.shadowColor1Transparent : t.tabTearShadowColor());
        gradient.setColorAt(1.0, right ? t.tabTearShadowColor() : t.shadowColor1Transparent);
        const QPainter::CompositionMode mode = painter->compositionMode();
        painter->setCompositionMode(QPainter::CompositionMode_Multiply);
        painter->fillRect(r, gradient);
        painter->setCompositionMode(mode);
        if (right) {
            // The covered width is the fade plus two medium controls: a spacing of 8 and a control
            // height of 24 give 24 + 48 = 72. The fill follows the restored composition mode so
            // that it replaces the tabs beneath instead of multiplying with them.
            const int w = 3 * t.spacing + 2 * t.controlHeightMedium;
            painter->fillRect(QRect(r.x() + r.width() - w, r.y(), w, r.height()), t.tabBarBackgroundColor());
        }
        return;
    }
    case PE_PanelItemViewItem:
        if (const auto* item = optionOf<QStyleOptionViewItem>(option, QStyleOption::SO_ViewItem, 4)) {
            drawItemPanel(*this, item, painter, widget);
        }
        return;
    case PE_PanelItemViewRow: {
        const auto* item = optionOf<QStyleOptionViewItem>(option, QStyleOption::SO_ViewItem, 4);
        if (item == nullptr) return;
        // The row colour depends only on enabled and alternate; hover and selection come from the
        // item panel.
        painter->fillRect(item->rect,
                          t.itemViewRowBackgroundColor(
                              item->state.testFlag(State_Enabled) ? MouseState::Normal : MouseState::Disabled,
                              item->features.testFlag(QStyleOptionViewItem::Alternate)));
        // For a row rectangle starting at the left edge, the item background goes over the row
        // colour, carrying hover and selection to that edge.
        if (item->rect.x() == 0) drawItemPanel(*this, item, painter, widget);
        return;
    }
    case PE_IndicatorTabClose:
        if (option != nullptr) drawTabCloseButton(*this, option, painter, widget);
        return;
    case PE_PanelMenu:
        if (option != nullptr) drawMenuPanel(*this, option, painter, widget);
        return;
    default: break;
    }
    // The style's own elements are values past PE_CustomBase, not enumerators of Qt's enum, and
    // are compared after the switch. The default case must therefore break, not return.
    if (element == PE_CommandLinkButtonPanel) {
        if (optionOf<QStyleOptionButton>(option, QStyleOption::SO_Button) == nullptr) return;
        const QColor color = animations().animateBackgroundColor(
            widget,
            t.commandLinkButtonBackgroundColor(getMouseState(option->state),
                                               getColorRole(isChecked(option->state, false))),
            t.animationDuration);
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(Qt::NoPen);
        painter->setBrush(color);
        painter->drawRoundedRect(option->rect, t.borderRadius, t.borderRadius, Qt::AbsoluteSize);
        return;
    }
    if (element == PE_CommandLinkButtonLabel) {
        if (const auto* button = optionOf<QStyleOptionButton>(option, QStyleOption::SO_Button)) {
            drawCommandLinkLabel(*this, button, painter, widget);
        }
        return;
    }
    QCommonStyle::drawPrimitive(element, option, painter, widget);
}

} // namespace quorin::noon
