// The complex controls of NoonStyle: spin-box buttons, combo boxes, thin scroll bars, sliders,
// tool buttons with their menu part, dials and group boxes.
#include "noon/paint/Indicators.h"
#include "noon/paint/PaintingPrimitives.h"
#include "noon/paint/PixmapHelpers.h"
#include "noon/style/NoonStyle.h"
#include "noon/style/StylePainting.h"
#include "noon/style/StyleOptions.h"
#include "noon/style/StyleState.h"
#include "noon/style/WidgetAnimation.h"
#include "noon/theme/Theme.h"

#include <QPainter>
#include <QTabBar>

#include <cmath>

namespace quorin::noon {

namespace {

// The shadow under slider handles: blurred once, at the first handle painted, and kept.
QPixmap& sliderShadow() {
    // Created on the first call and not at program start, since a QPixmap needs the application
    // object to exist. It is returned by reference so that drawSlider() can fill it while it is
    // null.
    static QPixmap shadow;
    return shadow;
}

// Paints only the two step buttons. Each has colours that fade on their own although both belong
// to one widget, so the up button uses the primary animation channels and the down button the
// secondary ones; sharing a channel would make each button pull the other's colour towards its
// own.
void drawSpinBox(const NoonStyle& style, const QStyleOptionSpinBox* option, QPainter* painter,
                 const QWidget* widget) {
    const Theme& t = style.theme();
    WidgetAnimationManager& animations = style.animations();
    painter->setRenderHint(QPainter::Antialiasing, true);
    const bool enabled = option->state.testFlag(QStyle::State_Enabled);
    // Without buttons there is nothing to paint, and no animation is started either.
    if (option->buttonSymbols == QAbstractSpinBox::NoButtons) return;
    for (const QStyle::SubControl button : {QStyle::SC_SpinBoxUp, QStyle::SC_SpinBoxDown}) {
        const QRect r = style.subControlRect(QStyle::CC_SpinBox, option, button, widget);
        if (!r.isValid()) continue;
        const bool up = button == QStyle::SC_SpinBoxUp;
        // Each button rounds a single corner, the second radius for up and the third for down; its
        // other three corners stay square.
        const RadiusesF radii = up ? RadiusesF(0.0, t.borderRadius, 0.0, 0.0) : RadiusesF(0.0, 0.0, t.borderRadius, 0.0);
        const bool active = option->activeSubControls.testFlag(button);
        const bool stepEnabled =
            option->stepEnabled.testFlag(up ? QAbstractSpinBox::StepUpEnabled : QAbstractSpinBox::StepDownEnabled);
        // A button that cannot step looks disabled even while the spin box is enabled: at the
        // maximum, without wrapping, StepUpEnabled is missing, so the up button greys out and the
        // down button stays live. Pressed counts only for the button under the pointer, since
        // State_Sunken belongs to the whole control.
        const MouseState b =
            getMouseState(active && option->state.testFlag(QStyle::State_Sunken), active, enabled && stepEnabled);
        const QColor background =
            up ? animations.animateBackgroundColor(widget, t.spinBoxButtonBackgroundColor(b), t.animationDuration)
               : animations.animateSecondaryBackgroundColor(widget, t.spinBoxButtonBackgroundColor(b),
                                                            t.animationDuration);
        painter->setPen(Qt::NoPen);
        painter->setBrush(background);
        painter->drawPath(getRoundedRectPath(QRectF(r), radii));
        const QColor symbol =
            up ? animations.animateForegroundColor(widget, t.spinBoxButtonForegroundColor(b), t.animationDuration)
               : animations.animateSecondaryForegroundColor(widget, t.spinBoxButtonForegroundColor(b),
                                                            t.animationDuration);
        painter->setPen(QPen(QBrush(symbol), 1.01, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
        painter->setBrush(Qt::NoBrush);
        // Half the icon size, rounded: an icon of 16 by 16 gives a symbol of 8 by 8, and a side of
        // 15 gives 7.5 and so 8.
        const QSize symbolSize(qRound(t.iconSize.width() / 2.0), qRound(t.iconSize.height() / 2.0));
        // Only the up symbol is moved down by the border width; the button's background stays on
        // r.
        drawSpinBoxButtonSymbol(up ? r.translated(0, t.borderWidth) : r, painter, option->buttonSymbols, button,
                                symbolSize);
    }
}

// The edge strip of a scroll bar of thickness t inside r: along the bottom or the right.
QRectF scrollBarStrip(const QRect& r, Qt::Orientation orientation, double thickness) {
    // A horizontal bar at (0, 0) of 200 by 12 with thickness 6 gives a strip at (0, 6) of 200 by
    // 6; a vertical one of 12 by 200 gives a strip at (6, 0) of 6 by 200. The far edge is computed
    // as position plus size, because QRect::right() and bottom() lie one pixel short of it.
    if (orientation == Qt::Horizontal) return {double(r.x()), r.y() + r.height() - thickness, double(r.width()), thickness};
    return {r.x() + r.width() - thickness, double(r.y()), thickness, double(r.height())};
}

void drawScrollBar(const NoonStyle& style, const QStyleOptionSlider* option, QPainter* painter,
                   const QWidget* widget) {
    const Theme& t = style.theme();
    WidgetAnimationManager& animations = style.animations();
    const MouseState m = getMouseState(option->state);
    // One animated thickness serves groove and handle, so both grow and shrink together and keep
    // the same outer edge.
    const double thickness = animations.animateProgress(widget, t.scrollBarThickness(m), 2 * t.animationDuration);
    const auto paintStrip = [&](const QRectF& strip, const QColor& color) {
        // Half of the strip's short side makes its ends full half circles: a strip 6 thick gets a
        // radius of 3, also while the thickness is still moving.
        const double radius = (option->orientation == Qt::Horizontal ? strip.height() : strip.width()) / 2.0;
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(Qt::NoPen);
        painter->setBrush(color);
        drawRoundedRect(painter, strip, color, radius);
    };
    const QRect groove = style.subControlRect(QStyle::CC_ScrollBar, option, QStyle::SC_ScrollBarGroove, widget);
    // The groove fades in the primary background channel and the handle below in the secondary
    // one, so their two colours do not disturb each other. The groove takes the same doubled
    // duration as the thickness, which makes both changes end together.
    paintStrip(scrollBarStrip(groove, option->orientation, thickness),
               animations.animateBackgroundColor(widget, t.scrollBarGrooveColor(m), 2 * t.animationDuration));
    const QRect slider = style.subControlRect(QStyle::CC_ScrollBar, option, QStyle::SC_ScrollBarSlider, widget);
    // Without a handle rectangle the groove alone is shown.
    if (slider.isEmpty()) return;
    // The handle's state also depends on which part is active, whereas the groove follows the
    // state of the whole bar.
    const QColor handle = animations.animateSecondaryBackgroundColor(
        widget, t.scrollBarHandleColor(getScrollBarSliderMouseState(option->state, option->activeSubControls)),
        t.animationDuration);
    paintStrip(scrollBarStrip(slider, option->orientation, thickness), handle);
}

// Paints from back to front: tick marks, groove with its filled part, shadow, handle. Handle and
// fill both use the animated position p, so they stay together while moving; the logical position
// in the option is only the target.
void drawSlider(const NoonStyle& style, const QStyleOptionSlider* option, QPainter* painter, const QWidget* widget) {
    const Theme& t = style.theme();
    WidgetAnimationManager& animations = style.animations();
    // A drag has its own duration, so that the handle's lag behind the pointer can be set apart
    // from the travel after a click in the groove or a key press.
    const bool dragged =
        option->state.testFlag(QStyle::State_Sunken) && option->activeSubControls == QStyle::SC_SliderHandle;
    const int duration = dragged ? t.sliderAnimationDuration : t.animationDuration;
    const double p = animations.animateProgress(widget, option->sliderPosition, duration);
    // The handle's rectangle is asked for with a copy of the option that carries the fractional
    // position. The marker tells the receiver that the extra field is filled in, since a plain
    // slider option has none.
    AnimatedSliderOption o(*option);
    o.animatedPosition = p;
    o.animatedPositionMarker = kOptionExtrasSet;
    const MouseState m = getMouseState(option->state);
    const bool disabled = m == MouseState::Disabled;
    // Groove and ticks know only normal and disabled, so hovering over the slider does not
    // recolour them.
    const MouseState gs = disabled ? MouseState::Disabled : MouseState::Normal;
    const QRect h = style.subControlRect(QStyle::CC_Slider, &o, QStyle::SC_SliderHandle, widget);

    // A disabled handle is translucent: ticks and groove are clipped away under it.
    const auto clipUnderHandle = [&](const QRect& area) {
        // Each call saves the painter, and the caller has to restore it after painting. The hole
        // is one pixel narrower than the handle on both sides: a handle at x 50 and 20 wide cuts
        // out 51 to 68, so groove and handle still overlap by a pixel and no gap shows between
        // them.
        painter->save();
        painter->setClipRegion(QRegion(area).subtracted(QRegion(h.adjusted(1, 0, -1, 0))));
    };
    if (option->subControls.testFlag(QStyle::SC_SliderTickmarks) && option->tickPosition != QSlider::NoTicks) {
        // Ticks and groove do not move with the handle, so they are measured with the original
        // option.
        const QRect k = style.subControlRect(QStyle::CC_Slider, option, QStyle::SC_SliderTickmarks, widget);
        if (disabled) clipUnderHandle(k);
        drawSliderTickmarks(painter, k, t.sliderTickColor(gs), option->minimum, option->maximum, option->tickInterval,
                            t.sliderTickThickness, option->singleStep, option->pageStep);
        if (disabled) painter->restore();
    }
    const QRect g = style.subControlRect(QStyle::CC_Slider, option, QStyle::SC_SliderGroove, widget);
    if (option->subControls.testFlag(QStyle::SC_SliderGroove) && g.isValid()) {
        // Half the height as radius gives the groove round ends.
        const double q = g.height() / 2.0;
        if (disabled) clipUnderHandle(g);
        drawRoundedRect(painter, g, t.sliderGrooveColor(gs), q);
        // The fill's area is shortened by the handle's width less one: a groove of 200 with a
        // handle of 20 leaves 181. At the maximum the fill therefore stops short of the groove's
        // end, where the handle covers the rest.
        drawProgressFill(painter, g.adjusted(0, 0, 1 - h.width(), 0), t.sliderFilledGrooveColor(gs), option->minimum,
                         option->maximum, p, q, false);
        if (disabled) painter->restore();
    }
    // The rectangle has to be valid from here on, as its size is also the size of the pixmap made
    // below.
    if (!option->subControls.testFlag(QStyle::SC_SliderHandle) || !h.isValid()) return;
    QPixmap& shadow = sliderShadow();
    if (shadow.isNull()) {
        // The shadow starts as a black disc of the handle's size on a transparent ground, which is
        // then blurred and coloured. The fill is needed because a new QPixmap has undefined
        // content.
        QPixmap shape(h.size());
        shape.fill(Qt::transparent);
        {
            // The inner block ends this painter before the pixmap is read; a pixmap must not be
            // used as a source while a painter is still active on it.
            QPainter shapePainter(&shape);
            shapePainter.setRenderHint(QPainter::Antialiasing, true);
            shapePainter.setPen(Qt::NoPen);
            shapePainter.setBrush(Qt::black);
            shapePainter.drawEllipse(QRect(QPoint(0, 0), h.size()));
        }
        shadow = getDropShadowPixmap(shape, 1.0, t.shadowColor2);
    }
    // Hover and press show on the handle only when the pointer is on the handle itself; elsewhere
    // on the slider it keeps its normal colour. A disabled slider gives Disabled either way.
    const MouseState handleState = option->activeSubControls == QStyle::SC_SliderHandle ? m : gs;
    const QColor handle =
        animations.animateForegroundColor(widget, t.sliderHandleColor(handleState), t.animationDuration);
    painter->setRenderHint(QPainter::Antialiasing, true);
    const QSize shadowSize = logicalSize(shadow);
    const QPainter::CompositionMode mode = painter->compositionMode();
    // Multiplying can only darken what lies underneath. The previous mode is put back before the
    // handle is drawn, which has to cover its shadow in its own colour.
    painter->setCompositionMode(QPainter::CompositionMode_Multiply);
    // Centres the shadow on the handle and lowers it by one pixel. With a handle at x 50 and 20
    // wide and a shadow 32 wide, x is 50 + (20 - 32) / 2 = 44. The logical size is used because a
    // pixmap for a high-density screen has more pixels than it takes up in the widget.
    painter->drawPixmap(h.x() + (h.width() - shadowSize.width()) / 2, h.y() + (h.height() - shadowSize.height()) / 2 + 1,
                        shadow);
    painter->setCompositionMode(mode);
    painter->setPen(Qt::NoPen);
    painter->setBrush(handle);
    painter->drawEllipse(h);
    if (gs != MouseState::Disabled) drawEllipseBorder(painter, QRectF(h), t.borderColor3, t.borderWidth);
}

// Paints the button part through the style's own panel and label drawing, on a copy of the option,
// and then the menu part directly. Both parts share one widget state, so each gets a version of it
// that says what the pointer does to that part.
void drawToolButton(const NoonStyle& style, const QStyleOptionToolButton* option, QPainter* painter,
                    const QWidget* widget) {
    const Theme& t = style.theme();
    WidgetAnimationManager& animations = style.animations();
    const QStyle::State state = option->state;
    const bool hovered = state.testFlag(QStyle::State_MouseOver);
    const bool sunken = state.testFlag(QStyle::State_Sunken);
    const bool onButton = option->activeSubControls.testFlag(QStyle::SC_ToolButton);
    const bool onMenu = option->activeSubControls.testFlag(QStyle::SC_ToolButtonMenu);
    const bool hasMenu = option->features.testFlag(QStyleOptionToolButton::HasMenu);
    // The scroll arrows of a tab bar are ordinary tool buttons; they are recognised by their
    // parent together with an arrow type.
    const bool tabScroll = widget != nullptr && qobject_cast<const QTabBar*>(widget->parentWidget()) != nullptr &&
                           option->arrowType != Qt::NoArrow;

    const QRect b = style.subControlRect(QStyle::CC_ToolButton, option, QStyle::SC_ToolButton, widget);
    QStyle::State s1 = state;
    // The part that is not under the pointer still reacts, one step weaker. Pressing the menu part
    // gives this part MouseOver but not Sunken, and merely hovering over the menu part gives it
    // Raised. The menu part's flags further down mirror this with the roles exchanged.
    s1.setFlag(QStyle::State_MouseOver, (hovered && onButton) || (sunken && onMenu));
    s1.setFlag(QStyle::State_Sunken, sunken && onButton);
    s1.setFlag(QStyle::State_Raised, hovered && onMenu);
    QStyleOptionToolButton c(*option);
    c.state = s1;
    c.rect = b;
    if (tabScroll) {
        c.state |= QStyle::State_Raised;
        // Covers the whole option rectangle first, since the square button placed below is smaller
        // than it.
        painter->fillRect(option->rect, t.tabBarBackgroundColor());
        const int side = t.controlHeightMedium;
        const int a = t.spacing / 2;
        // The left arrow sits at the right end of its area and the right arrow at the left end.
        // For an area at (0, 0) of 40 by 36 with spacing 8 and side 28, a is 4: the left arrow
        // starts at 40 - 4 - 28 = 8 and the right one at 4. Vertically the square is centred in
        // what remains below the top 4 pixels: 4 + (32 - 28) / 2 = 6.
        const int left = option->arrowType == Qt::LeftArrow ? b.x() + b.width() - a - side : b.x() + a;
        c.rect = QRect(left, b.y() + a + ((b.height() - a) - side) / 2, side, side);
        c.icon = style.standardIcon(option->arrowType == Qt::LeftArrow ? QStyle::SP_ArrowLeft : QStyle::SP_ArrowRight,
                                    &c, widget);
    }
    // Both calls take the copy, so they see only this part's rectangle and state, not those of the
    // whole button.
    style.drawPrimitive(QStyle::PE_PanelButtonTool, &c, painter, widget);
    style.drawControl(QStyle::CE_ToolButtonLabel, &c, painter, widget);
    if (!hasMenu) return;

    const QRect mp = style.subControlRect(QStyle::CC_ToolButton, option, QStyle::SC_ToolButtonMenu, widget);
    QStyle::State s2 = state;
    s2.setFlag(QStyle::State_MouseOver, (hovered && onMenu) || (sunken && onButton));
    s2.setFlag(QStyle::State_Sunken, sunken && onMenu);
    s2.setFlag(QStyle::State_Raised, hovered && onButton);
    const MouseState m2 = getCheckableItemMouseState(s2);
    const ColorRole role = getColorRole(isChecked(state, false));
    // The menu part has a state of its own and therefore fades in the secondary channels, here and
    // for the arrow's colour.
    const QColor background = animations.animateSecondaryBackgroundColor(
        widget, t.toolButtonBackgroundColor(m2, role), t.animationDuration);
    // Only the second and third corners are rounded; the side towards the button part stays square
    // so that the two parts join.
    drawRoundedRect(painter, mp, background, RadiusesF(0.0, t.borderRadius, t.borderRadius, 0.0));
    painter->setPen(QPen(QBrush(t.toolButtonSeparatorColor(getMouseState(state))), t.borderWidth, Qt::SolidLine,
                         Qt::FlatCap, Qt::BevelJoin));
    painter->setBrush(Qt::NoBrush);
    // Half the line's width inside the button part: with the part ending at 40 and a width of 1,
    // the line runs at 39.5 and covers exactly 39 to 40.
    const double x = b.x() + b.width() - t.borderWidth / 2.0;
    painter->drawLine(QLineF(x, b.y(), x, b.y() + b.height()));
    // Centres an icon-sized box in the menu part: a part at x 40 and 24 wide with an icon of 16
    // puts the arrow at 44.
    const QRect arrow(mp.x() + (mp.width() - t.iconSize.width()) / 2, mp.y() + (mp.height() - t.iconSize.height()) / 2,
                      t.iconSize.width(), t.iconSize.height());
    const QColor foreground = animations.animateSecondaryForegroundColor(
        widget, t.toolButtonForegroundColor(m2, role), t.animationDuration);
    painter->setPen(QPen(QBrush(foreground), 1.01, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
    painter->drawPath(getArrowDownPath(arrow));
}

// The knob is white under its translucent colour in every theme; the needle takes whichever of
// the theme's text colour and its foreground counterpart stands out more from it (a dark theme's
// white text would vanish on the white knob).
QColor dialNeedleColor(const Theme& t, MouseState m, const QColor& knobOverlay) {
    // The overlay is blended onto white first, because contrast has to be judged against the
    // colour that is seen, not against a translucent one.
    const QColor knob = blendColors(QColor(Qt::white), knobOverlay);
    const QColor& text = t.dialHandleForegroundColor(m);
    // The counterpart also has a disabled version, so a disabled dial does not end up with a
    // needle at full strength.
    const QColor& other = m == MouseState::Disabled ? t.neutralColorForegroundDisabled : t.neutralColorForeground;
    // Both candidates may be translucent too, so each is blended onto the knob before it is
    // compared with it. On a tie the text colour wins.
    const double textContrast = contrastRatio(blendColors(knob, text), knob);
    const double otherContrast = contrastRatio(blendColors(knob, other), knob);
    return otherContrast > textContrast ? other : text;
}

void drawDialControl(const NoonStyle& style, const QStyleOptionSlider* option, QPainter* painter,
                     const QWidget* widget) {
    const Theme& t = style.theme();
    WidgetAnimationManager& animations = style.animations();
    const MouseState m = getMouseState(option->state);
    if (option->subControls.testFlag(QStyle::SC_DialTickmarks)) {
        // The notch target is doubled before it is cut to an integer, which keeps the half steps:
        // 3.7 becomes 7, where cutting first would give 6.
        drawDialNotches(painter, style.subControlRect(QStyle::CC_Dial, option, QStyle::SC_DialTickmarks, widget),
                        t.dialHandleColor(m), option->minimum, option->maximum, t.dialMarkThickness, t.dialTickLength,
                        option->singleStep, option->pageStep, static_cast<int>(2 * option->notchTarget));
    }
    const bool dragged =
        option->state.testFlag(QStyle::State_Sunken) && option->activeSubControls == QStyle::SC_DialHandle;
    // The needle glides to the new position as the slider's handle does, with the separate
    // duration while it is dragged.
    const double p = animations.animateProgress(widget, option->sliderPosition,
                                                dragged ? t.sliderAnimationDuration : t.animationDuration);
    const QRect r = style.subControlRect(QStyle::CC_Dial, option, QStyle::SC_DialGroove, widget);
    const QColor knob = animations.animateBackgroundColor(widget, t.dialBackgroundColor(m), t.animationDuration);
    // The needle's colour is chosen against the knob's current animated colour, so it also stands
    // out from the shades in the middle of a fade.
    drawDial(painter, r, option->minimum, option->maximum, p, t.dialTickColor(m), knob, t.dialGrooveColor(m),
             t.dialValueColor(m), dialNeedleColor(t, m, knob), t.dialGrooveThickness, t.dialMarkLength,
             t.dialMarkThickness);
}

void drawGroupBox(const NoonStyle& style, const QStyleOptionGroupBox* option, QPainter* painter,
                  const QWidget* widget) {
    const Theme& t = style.theme();
    if (option->subControls.testFlag(QStyle::SC_GroupBoxCheckBox)) {
        QStyleOptionButton check;
        // Assigns only the base part, such as state, palette and direction. Type and version stay
        // those of a button option, so the check box drawing can still recognise it; the rectangle
        // copied along is replaced on the next line.
        check.QStyleOption::operator=(*option);
        check.rect = style.subControlRect(QStyle::CC_GroupBox, option, QStyle::SC_GroupBoxCheckBox, widget);
        style.drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, painter, widget);
    }
    if (option->subControls.testFlag(QStyle::SC_GroupBoxLabel)) {
        const QRect l = style.subControlRect(QStyle::CC_GroupBox, option, QStyle::SC_GroupBoxLabel, widget);
        // The title is drawn in the bold font, so it has to be shortened with that font's metrics.
        // Until the style has created them, the option's metrics stand in.
        const QFontMetrics metrics = style.fontMetrics() != nullptr ? *style.fontMetrics() : option->fontMetrics;
        painter->setFont(t.fontBold);
        painter->setPen(t.groupBoxTitleColor(getMouseState(option->state)));
        painter->setBrush(Qt::NoBrush);
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->drawText(l, kLabelFlags, metrics.elidedText(option->text, Qt::ElideRight, l.width(), Qt::TextSingleLine));
    }
    QStyleOptionFrame frame;
    // The same base-only assignment as for the check box; the frame's own fields keep their
    // defaults.
    frame.QStyleOption::operator=(*option);
    frame.rect = style.subControlRect(QStyle::CC_GroupBox, option, QStyle::SC_GroupBoxFrame, widget);
    style.drawPrimitive(QStyle::PE_FrameGroupBox, &frame, painter, widget);
}

} // namespace

// Checks the option's type and passes it to the matching painter. For the controls handled here
// the return stands outside that check, so an option of the wrong type paints nothing and does not
// fall back to QCommonStyle; only other controls reach the base class.
void NoonStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                   const QWidget* widget) const {
    switch (control) {
    case CC_SpinBox:
        if (const auto* spin = optionOf<QStyleOptionSpinBox>(option, QStyleOption::SO_SpinBox)) {
            drawSpinBox(*this, spin, painter, widget);
        }
        return;
    case CC_ComboBox:
        if (const auto* combo = optionOf<QStyleOptionComboBox>(option, QStyleOption::SO_ComboBox)) {
            // An editable combo box gets no button background from here.
            if (combo->editable) return;
            // A combo box that cannot be edited looks like a push button, so its bevel is drawn by
            // the same code and follows the same colours. Only the fields set here are passed on;
            // text and icon stay empty.
            QStyleOptionButton button;
            button.rect = combo->rect;
            button.fontMetrics = combo->fontMetrics;
            button.palette = combo->palette;
            // State_On would make the bevel look like a checked button, so it is taken out.
            button.state = combo->state & ~State_On;
            // A combo box without a frame is passed on as a flat button.
            button.features = combo->frame ? QStyleOptionButton::None : QStyleOptionButton::Flat;
            drawControl(CE_PushButtonBevel, &button, painter, widget);
        }
        return;
    case CC_ScrollBar:
        if (const auto* bar = optionOf<QStyleOptionSlider>(option, QStyleOption::SO_Slider)) {
            drawScrollBar(*this, bar, painter, widget);
        }
        return;
    case CC_Slider:
        if (const auto* slider = optionOf<QStyleOptionSlider>(option, QStyleOption::SO_Slider)) {
            drawSlider(*this, slider, painter, widget);
        }
        return;
    case CC_ToolButton:
        if (const auto* tool = optionOf<QStyleOptionToolButton>(option, QStyleOption::SO_ToolButton)) {
            drawToolButton(*this, tool, painter, widget);
        }
        return;
    case CC_Dial:
        if (const auto* dial = optionOf<QStyleOptionSlider>(option, QStyleOption::SO_Slider)) {
            drawDialControl(*this, dial, painter, widget);
        }
        return;
    case CC_GroupBox:
        if (const auto* box = optionOf<QStyleOptionGroupBox>(option, QStyleOption::SO_GroupBox)) {
            drawGroupBox(*this, box, painter, widget);
        }
        return;
    default: break;
    }
    QCommonStyle::drawComplexControl(control, option, painter, widget);
}

} // namespace quorin::noon
