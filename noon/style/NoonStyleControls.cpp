// The control elements of NoonStyle: the dispatch of drawControl, and the painters of push
// buttons, command-link buttons, check boxes and radio buttons, tab-bar tabs and progress bars.
#include "noon/paint/Indicators.h"
#include "noon/paint/PaintingPrimitives.h"
#include "noon/paint/PixmapHelpers.h"
#include "noon/style/NoonStyle.h"
#include "noon/style/StylePainting.h"
#include "noon/style/StyleOptions.h"
#include "noon/style/StyleState.h"
#include "noon/style/WidgetAnimation.h"
#include "noon/theme/Theme.h"

#include <QCursor>
#include <QPainter>
#include <QTabBar>

#include <cmath>

namespace quorin::noon {

// Paints buttons, check boxes, tabs and progress bars in two stages. NoonStyle::drawControl splits
// a composite element into parts by copying the option with a new rectangle, taken from
// subElementRect for buttons and progress bars, and sends each part back through drawControl or
// drawPrimitive. The part painters above it then lay out icon and text within the rectangle they
// receive. Colours and spacing come from the style's theme, and running transitions from its
// animation manager, keyed by widget. Elements without a case here go to the menu and header
// helper, then the item and frame helper, then QCommonStyle. The painters change pen, brush and
// render hints without saving the painter's state.
QPen chevronPen(const QColor& color) { return {QBrush(color), 1.01, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin}; }

// The checked flag selects the icon's on or off variant before any recolouring. The result may be
// null; callers pass it to logicalSize, which turns that into a 0 by 0 size.
QPixmap styleIconPixmap(const QIcon& icon, const QSize& size, const QWidget* widget, MouseState state, bool checked,
                        const QColor& textColor) {
    QPixmap pixmap = getIconPixmap(icon, size, getDevicePixelRatio(widget), state, checked ? 1 : 0);
    // Recolouring depends on the widget's auto-colour setting. When that is off the icon keeps its
    // own colours, whatever text colour was passed.
    if (!pixmap.isNull() && isAutoIconColorEnabled(widget)) pixmap = getCachedColorizedPixmap(pixmap, textColor);
    return pixmap;
}

// Layout works in logical units while a pixmap counts device pixels: 32 by 32 pixels at ratio 2
// give 16 by 16. Fractions are cut off, so 33 pixels at ratio 2 also give 16.
QSize logicalSize(const QPixmap& pixmap) {
    const double ratio = pixmap.devicePixelRatio();
    // Returning here keeps a zero ratio out of the divisions below, and gives callers a width of 0
    // as their sign that there is no icon.
    if (pixmap.isNull() || ratio == 0.0) return {0, 0};
    return {static_cast<int>(pixmap.width() / ratio), static_cast<int>(pixmap.height() / ratio)};
}

namespace {

// The copy has the static type Option, so fields of a more derived option are sliced away. Cast to
// the derived type first when those fields must survive, as the command-link branch of drawControl
// does.
template <typename Option>
Option copyWithRect(const Option& option, const QRect& rect) {
    Option copy(option);
    copy.rect = rect;
    return copy;
}

// Icon, gap and text form one group. Without a menu the group is centred in the rectangle; with a
// menu it starts at the left edge and stops short of the arrow.
void drawPushButtonLabel(const NoonStyle& style, const QStyleOptionButton* option, QPainter* painter,
                         const QWidget* widget) {
    const Theme& t = style.theme();
    const QRect& rect = option->rect;
    const MouseState m = getMouseState(option->state);
    const ColorRole role =
        getColorRole(isChecked(option->state, option->features.testFlag(QStyleOptionButton::DefaultButton)));
    // This one animated colour goes to the icon, the text and the arrow, so they stay in step
    // while the state changes.
    const QColor c =
        style.animations().animateForegroundColor(widget, t.buttonForegroundColor(m, role), t.animationDuration);
    const int mi = style.pixelMetric(QStyle::PM_MenuButtonIndicator, option, widget);
    const bool hasMenu = option->features.testFlag(QStyleOptionButton::HasMenu);

    const QPixmap pixmap = styleIconPixmap(option->icon, option->iconSize, widget, m, isOn(option->state), c);
    const QSize iconSize = logicalSize(pixmap);
    const int iw = iconSize.width();
    // These flags serve only to measure the text; the painting below chooses its own.
    const int f = hasMenu ? int(Qt::AlignLeft) : int(Qt::AlignHCenter | Qt::AlignVCenter);
    const int tw = option->fontMetrics.boundingRect(rect, f, option->text).width();
    // The gap counts only when both icon and text take up room, otherwise a lone icon or text
    // would sit off centre.
    const int g = iw >= 1 && !option->text.isEmpty() && tw >= 1 ? t.spacing : 0;

    QRect content;
    if (hasMenu) {
        // Keeps the arrow's square plus one spacing free at the right, so elided text ends before
        // the arrow.
        content = rect.adjusted(0, 0, -(mi + t.spacing), 0);
    } else {
        // With an icon of 16, text of 40 and a gap of 8 the group is 64 wide, and in a rectangle
        // 100 wide it starts 18 from the left. The limit to the rectangle's width makes an
        // overlong text elide instead of spilling over both edges.
        const int w = std::min(iw + tw + g, rect.width());
        content = QRect(rect.x() + (rect.width() - w) / 2, rect.y(), w, rect.height());
    }
    painter->setRenderHint(QPainter::Antialiasing, true);
    int start = content.x();
    int remaining = content.width();
    if (iw > 0) {
        // The centring matters when a lone icon is wider than the button: an icon of 24 in a width
        // of 20 starts at -2 and overhangs both sides equally.
        const int left = tw == 0 && !hasMenu ? content.x() + (content.width() - iw) / 2 : content.x();
        painter->drawPixmap(QRect(left, content.y() + (content.height() - iconSize.height()) / 2, iw,
                                  iconSize.height()),
                            pixmap);
        remaining -= iw + g;
        start += iw + g;
    }
    // For an icon-only button without a menu the icon has used up the whole width by now, so no
    // text is drawn.
    if (remaining > 0 && tw > 0) {
        const QString text = option->fontMetrics.elidedText(option->text, Qt::ElideRight, remaining, Qt::TextSingleLine);
        // Measured again after eliding, so the rectangle is as wide as the text really drawn.
        // Centred flags therefore do not pull the text of a menu button without an icon away from
        // the left edge.
        const int width = option->fontMetrics.boundingRect(rect, f, text).width();
        painter->setBrush(Qt::NoBrush);
        painter->setPen(c);
        painter->drawText(QRect(start, content.y(), width, content.height()), iw != 0 ? kLabelFlags : kCentredFlags,
                          text);
    }
    if (hasMenu) {
        // The square sits flush with the right edge and is centred vertically, inside the strip
        // taken off the content above.
        const QRect indicator(rect.x() + rect.width() - mi, rect.y() + (rect.height() - mi) / 2, mi, mi);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(chevronPen(c));
        painter->drawPath(getArrowDownPath(indicator));
    }
}

// Serves check boxes and radio buttons alike. The content is left-aligned, and the colour comes
// straight from the theme, without the animation a push button's label has.
void drawCheckLabel(const NoonStyle& style, const QStyleOptionButton* option, QPainter* painter,
                    const QWidget* widget) {
    const Theme& t = style.theme();
    const QRect& rect = option->rect;
    const MouseState m = getMouseState(option->state);
    const QColor& c = t.labelForegroundColor(m);
    const QPixmap pixmap = styleIconPixmap(option->icon, option->iconSize, widget, m, isOn(option->state), c);
    const QSize iconSize = logicalSize(pixmap);
    const int iw = iconSize.width();
    // Without an icon there is no gap, so the text starts at the rectangle's left edge.
    const int g = iw > 0 ? t.spacing : 0;
    painter->setRenderHint(QPainter::Antialiasing, true);
    int start = rect.x();
    int remaining = rect.width();
    if (iw > 0) {
        painter->drawPixmap(QRect(rect.x(), rect.y() + (rect.height() - iconSize.height()) / 2, iw, iconSize.height()),
                            pixmap);
        start += iw + g;
        remaining -= iw + g;
    }
    // The text gets all the width the icon left, and is elided to that same width.
    if (remaining > 0 && !option->text.isEmpty()) {
        painter->setBrush(Qt::NoBrush);
        painter->setPen(c);
        painter->drawText(QRect(start, rect.y(), remaining, rect.height()), kLabelFlags,
                          option->fontMetrics.elidedText(option->text, Qt::ElideRight, remaining, Qt::TextSingleLine));
    }
}

// Only works out rectangles. Shape and label go back through drawControl, where their own cases
// paint them, the shape first so that the label lies on top.
void drawTab(const NoonStyle& style, const QStyleOptionTab* option, QPainter* painter, const QWidget* widget) {
    const Theme& t = style.theme();
    const auto* tabBar = widget != nullptr ? qobject_cast<const QTabBar*>(widget) : nullptr;
    const int h = t.spacing / 2;
    int a = 0;
    int b = 0;
    if (tabBar != nullptr) {
        // The tab's index is found from its position. With a spacing of 8 and three tabs, the
        // first is inset by 8 at the left and the last by 8 at the right; a single tab gets both
        // insets. Without a tab bar both stay 0.
        const int index = tabBar->tabAt(option->rect.topLeft());
        a = index == 0 ? t.spacing : 0;
        b = index == tabBar->count() - 1 ? t.spacing : 0;
    }
    const QRect& r = option->rect;
    QStyleOptionTab shape = copyWithRect(*option, r.adjusted(a, h, -b, 0));
    style.drawControl(QStyle::CE_TabBarTabShape, &shape, painter, widget);
    // A hovered or selected tab gives up an icon's width plus one spacing at the right of its
    // label. With spacing 8 and icon width 16, a middle tab 120 wide leaves its label 96 when idle
    // and 72 when hovered, so a long text may elide on hover.
    const int reserve = option->state.testFlag(QStyle::State_MouseOver) || option->state.testFlag(QStyle::State_Selected)
                            ? t.iconSize.width() + t.spacing
                            : 0;
    QStyleOptionTab label = copyWithRect(*option, r.adjusted(t.spacing + a, h, -(2 * t.spacing + reserve + b), 0));
    style.drawControl(QStyle::CE_TabBarTabLabel, &label, painter, widget);
}

void paintTabShape(const NoonStyle& style, const QStyleOptionTab* option, QPainter* painter, const QWidget* widget) {
    const Theme& t = style.theme();
    const MouseState m = getMouseState(option->state);
    const bool selected = isSelected(option->state);
    const bool hot = m == MouseState::Hovered || m == MouseState::Pressed;
    // A selected tab gets its background in every case. A hovered or pressed one gets it only if
    // the cursor test below passes, which needs a tab bar; without one nothing is drawn.
    bool draw = selected;
    if (!selected && hot) {
        // The strip at the bar's right end holds the scroll buttons: no hover shows under them.
        const auto* tabBar = widget != nullptr ? qobject_cast<const QTabBar*>(widget) : nullptr;
        if (tabBar != nullptr) {
            // With a bar 400 wide, spacing 8 and a medium control height of 32, the limit is 400 -
            // (24 + 64) = 312. The test uses the cursor's position at paint time, not the tab's
            // rectangle, so one tab can lie on both sides of the limit.
            const int limit = tabBar->width() - (3 * t.spacing + 2 * t.controlHeightMedium);
            draw = tabBar->mapFromGlobal(QCursor::pos()).x() <= limit;
        }
    }
    if (!draw) return;
    const double r = t.borderRadius;
    const RadiusesF radii = selected ? RadiusesF(r) : RadiusesF(r, r, 0.0, 0.0);
    noon::drawTabShape(painter, option->rect, radii, t.tabBackgroundColor(m, selected));
}

void drawTabLabel(const NoonStyle& style, const QStyleOptionTab* option, QPainter* painter, const QWidget* widget) {
    // Tabs on the left or right side of a widget get no label at all; the layout below is
    // horizontal only.
    switch (option->shape) {
    case QTabBar::RoundedWest:
    case QTabBar::RoundedEast:
    case QTabBar::TriangularWest:
    case QTabBar::TriangularEast: return;
    default: break;
    }
    const Theme& t = style.theme();
    const QRect& rect = option->rect;
    const MouseState m = getMouseState(option->state);
    const bool selected = isSelected(option->state);
    const QColor& c = t.tabForegroundColor(m);
    const int s = t.spacing;
    const QSize z = option->icon.isNull() ? QSize(0, 0) : option->iconSize;
    // One spacing and the requested icon size are taken off before eliding, matching what the
    // block below reserves.
    const QString elided =
        option->fontMetrics.elidedText(option->text, Qt::ElideMiddle, rect.width() - s - z.width(), Qt::TextSingleLine);
    // When there is room for nothing but the ellipsis, the text counts as absent and the icon is
    // centred alone in the tab.
    const bool hasText = elided != QString(QChar(0x2026)) && !elided.isEmpty();
    const int tw = hasText ? option->fontMetrics.boundingRect(rect, Qt::AlignLeft, elided).width() : 0;
    const auto* tabBar = widget != nullptr ? qobject_cast<const QTabBar*>(widget) : nullptr;
    // An expanding bar centres the block of icon, spacing and text. In a tab 200 wide with text
    // 60, icon 16 and spacing 8, the block is 84 wide and starts at 58. In other bars the block is
    // the whole rectangle and starts at its left.
    const bool centred = tabBar != nullptr && tabBar->expanding();
    int width = tw + z.width() + s;
    int x = rect.x();
    if (centred) {
        x = rect.x() + (rect.width() - width) / 2;
    } else {
        width = rect.width();
    }
    // The spacing is counted even without an icon, so the text then starts one spacing in from x.
    int used = s;
    if (!z.isEmpty()) {
        const QPixmap pixmap = styleIconPixmap(option->icon, z, widget, m, selected, c);
        const QSize iconSize = logicalSize(pixmap);
        const int left = hasText ? x : rect.x() + (rect.width() - iconSize.width()) / 2;
        painter->drawPixmap(QRect(left, rect.y() + (rect.height() - iconSize.height()) / 2, iconSize.width(),
                                  iconSize.height()),
                            pixmap);
        // Uses the size of the pixmap actually obtained, which may be smaller than the one
        // requested, so the gap before the text stays exactly one spacing.
        used = s + iconSize.width();
    }
    if (width - used > 0 && hasText) {
        painter->setBrush(Qt::NoBrush);
        painter->setPen(c);
        painter->drawText(QRect(x + used, rect.y(), width - used, rect.height()), centred ? kCentredFlags : kLabelFlags,
                          elided);
    }
}

void drawProgressContents(const NoonStyle& style, const QStyleOptionProgressBar* option, QPainter* painter,
                          const QWidget* widget) {
    const Theme& t = style.theme();
    WidgetAnimationManager& animations = style.animations();
    const QRect& r = option->rect;
    const QColor& c = t.progressBarContentsColor(getMouseState(option->state));
    // A range of 0 to 0 is Qt's convention for a busy bar: there is no value to show, so a moving
    // chunk is drawn instead.
    if (option->minimum == 0 && option->maximum == 0) {
        const double loop = animations.animateIndeterminateProgress(widget, 1.0, 8 * t.animationDuration, true);
        // The squared sine turns a loop running from 0 to 1 into a position that goes from 0 to 1
        // and back, slowing at each turn. It is 0 at both ends of the loop, so the restart does
        // not jump. At loop 0.25 it is 0.5: in a bar 200 wide the chunk, 50 wide, starts at 100.
        const double s = std::pow(std::sin(M_PI * loop), 2.0);
        const QRectF chunk(r.x() + r.width() * s, r.y(), std::trunc(r.width() * 0.25), r.height());
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(Qt::NoPen);
        painter->setBrush(c);
        painter->drawRoundedRect(chunk, 3.0, 3.0, Qt::AbsoluteSize);
        return;
    }
    // Called for its effect alone: a bar that was busy before and now has a range must not keep
    // its endless loop running.
    animations.animateIndeterminateProgress(widget, 0.0, 0, false);
    // The fill is drawn from the animated value, so a changed progress glides to its new length
    // instead of jumping.
    const double v = animations.animateProgress(widget, option->progress, t.animationDuration);
    drawProgressFill(painter, r, c, option->minimum, option->maximum, v, r.height() / 2.0, option->invertedAppearance);
}

} // namespace

// A case that handles an element returns even when optionOf yields null, so an option of the wrong
// kind paints nothing and does not fall through to the base style.
void NoonStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                            const QWidget* widget) const {
    const Theme& t = theme();
    switch (element) {
    case CE_PushButton:
        if (const auto* button = optionOf<QStyleOptionButton>(option, QStyleOption::SO_Button)) {
            // The bevel comes first because the label is painted over it. It gets the full button
            // option, since its own case works out the bevel rectangle.
            drawControl(CE_PushButtonBevel, button, painter, widget);
            const QStyleOptionButton label = copyWithRect(*button, subElementRect(SE_PushButtonContents, button, widget));
            drawControl(CE_PushButtonLabel, &label, painter, widget);
        }
        return;
    case CE_PushButtonBevel:
        if (const auto* button = optionOf<QStyleOptionButton>(option, QStyleOption::SO_Button)) {
            const QStyleOptionButton bevel = copyWithRect(*button, subElementRect(SE_PushButtonBevel, button, widget));
            drawPrimitive(PE_FrameButtonBevel, &bevel, painter, widget);
        }
        return;
    case CE_PushButtonLabel:
        if (const auto* button = optionOf<QStyleOptionButton>(option, QStyleOption::SO_Button)) {
            drawPushButtonLabel(*this, button, painter, widget);
        }
        return;
    case CE_CheckBox:
    case CE_RadioButton:
        if (const auto* button = optionOf<QStyleOptionButton>(option, QStyleOption::SO_Button)) {
            const bool check = element == CE_CheckBox;
            // Both rectangles are computed from the original button option, so the indicator's
            // copy has no effect on the label's place.
            const QStyleOptionButton indicator = copyWithRect(
                *button, subElementRect(check ? SE_CheckBoxIndicator : SE_RadioButtonIndicator, button, widget));
            drawPrimitive(check ? PE_IndicatorCheckBox : PE_IndicatorRadioButton, &indicator, painter, widget);
            const QStyleOptionButton label = copyWithRect(
                *button, subElementRect(check ? SE_CheckBoxContents : SE_RadioButtonContents, button, widget));
            drawControl(check ? CE_CheckBoxLabel : CE_RadioButtonLabel, &label, painter, widget);
        }
        return;
    case CE_CheckBoxLabel:
    case CE_RadioButtonLabel:
        if (const auto* button = optionOf<QStyleOptionButton>(option, QStyleOption::SO_Button)) {
            drawCheckLabel(*this, button, painter, widget);
        }
        return;
    case CE_TabBarTab:
    case CE_TabBarTabShape:
    case CE_TabBarTabLabel:
        if (const auto* tab = optionOf<QStyleOptionTab>(option, QStyleOption::SO_Tab, 3)) {
            // One of the three conditions holds for each call. The whole-tab element comes back
            // here through drawTab, once for the shape and once for the label.
            if (element == CE_TabBarTab) drawTab(*this, tab, painter, widget);
            if (element == CE_TabBarTabShape) paintTabShape(*this, tab, painter, widget);
            if (element == CE_TabBarTabLabel) drawTabLabel(*this, tab, painter, widget);
        }
        return;
    case CE_ProgressBar:
        if (const auto* bar = optionOf<QStyleOptionProgressBar>(option, QStyleOption::SO_ProgressBar, 2)) {
            // Groove, contents and label are painted in this order, each over the one before, and
            // each rectangle is derived from the whole bar rather than from the previous part.
            const QStyleOptionProgressBar groove = copyWithRect(*bar, subElementRect(SE_ProgressBarGroove, bar, widget));
            drawControl(CE_ProgressBarGroove, &groove, painter, widget);
            const QStyleOptionProgressBar contents =
                copyWithRect(*bar, subElementRect(SE_ProgressBarContents, bar, widget));
            drawControl(CE_ProgressBarContents, &contents, painter, widget);
            if (bar->textVisible) {
                const QStyleOptionProgressBar label = copyWithRect(*bar, subElementRect(SE_ProgressBarLabel, bar, widget));
                drawControl(CE_ProgressBarLabel, &label, painter, widget);
            }
        }
        return;
    case CE_ProgressBarGroove:
        if (const auto* bar = optionOf<QStyleOptionProgressBar>(option, QStyleOption::SO_ProgressBar, 2)) {
            // Half the height as radius gives fully rounded ends: a groove 8 high gets a radius of
            // 4.
            drawRoundedRect(painter, bar->rect, t.progressBarGrooveColor(getMouseState(bar->state)),
                            bar->rect.height() / 2.0);
        }
        return;
    case CE_ProgressBarContents:
        if (const auto* bar = optionOf<QStyleOptionProgressBar>(option, QStyleOption::SO_ProgressBar, 2)) {
            drawProgressContents(*this, bar, painter, widget);
        }
        return;
    case CE_ProgressBarLabel:
        if (const auto* bar = optionOf<QStyleOptionProgressBar>(option, QStyleOption::SO_ProgressBar, 2)) {
            painter->setBrush(Qt::NoBrush);
            painter->setPen(t.labelForegroundColor(getMouseState(bar->state)));
            painter->drawText(bar->rect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextHideMnemonic,
                              bar->text);
        }
        return;
    default: break;
    }
    if (element == CE_CommandLinkButton) {
        const auto* button = optionOf<QStyleOptionButton>(option, QStyleOption::SO_Button);
        if (button == nullptr) return;
        drawPrimitive(PE_CommandLinkButtonPanel, button, painter, widget);
        // The side margins are twice those at top and bottom: with spacing 8, a button of 200 by
        // 60 leaves 168 by 44 for the label.
        const QRect inner = button->rect.adjusted(2 * t.spacing, t.spacing, -2 * t.spacing, -t.spacing);
        // The label keeps the description when the option is the toolkit's own.
        if (const auto* commandLink = extendedOptionOf<StyleOptionCommandLinkButton>(option)) {
            const StyleOptionCommandLinkButton label = copyWithRect(*commandLink, inner);
            drawPrimitive(PE_CommandLinkButtonLabel, &label, painter, widget);
        } else {
            const QStyleOptionButton label = copyWithRect(*button, inner);
            drawPrimitive(PE_CommandLinkButtonLabel, &label, painter, widget);
        }
        return;
    }
    // The order matters: the first helper to return true ends the call, and the base style sees
    // only what both have declined.
    if (drawMenuOrHeaderControl(*this, element, option, painter, widget)) return;
    if (drawItemOrFrameControl(*this, element, option, painter, widget)) return;
    QCommonStyle::drawControl(element, option, painter, widget);
}

} // namespace quorin::noon
