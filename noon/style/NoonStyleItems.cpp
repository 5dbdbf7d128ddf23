// The control elements of item-view items, the combo-box label, the focus frame, tool bars and
// shaped frames.
#include "noon/style/ItemViewText.h"

#include "noon/paint/Indicators.h"
#include "noon/paint/PaintingPrimitives.h"
#include "noon/paint/PixmapHelpers.h"
#include "noon/style/NoonStyle.h"
#include "noon/style/StylePainting.h"
#include "noon/style/StyleOptions.h"
#include "noon/style/StyleState.h"
#include "noon/style/WidgetAnimation.h"
#include "noon/theme/Theme.h"
#include "noon/widgets/AbstractItemListWidget.h"
#include "noon/widgets/RoundedFocusFrame.h"
#include "noon/widgets/Switch.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDial>
#include <QFocusFrame>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>

namespace quorin::noon {

namespace {

// The side margin of an item: wider in a list than in a tree or a table.
int itemSideMargin(const Theme& t, const QWidget* widget) {
    // Subclasses of QListView count as lists too. With a spacing of 8 the margin is 8 in a list
    // and 4 elsewhere, also when there is no widget; an odd spacing is halved downwards.
    return widget != nullptr && qobject_cast<const QListView*>(widget) != nullptr ? t.spacing : t.spacing / 2;
}

// The feature flag alone is not enough, as the icon may still be null. The painter and the text
// rectangle both ask here, so they agree on whether an icon slot exists.
bool showsItemIcon(const QStyleOptionViewItem& option) {
    return option.features.testFlag(QStyleOptionViewItem::HasDecoration) && !option.icon.isNull();
}

} // namespace

// Must reserve the same slots as drawViewItem, or an editor would stand beside the text it edits.
// In a list with spacing 8 and icon width 16, an item 200 wide at x 0 with check box and icon has
// its text at 8 + 24 + 24 = 56, with a width of 136.
QRect itemViewItemTextRect(const Theme& t, const QStyleOptionViewItem& option, const QWidget* widget) {
    const int q = itemSideMargin(t, widget);
    const QRect content = option.rect.adjusted(q, 0, -q, 0);
    int start = content.x();
    if (option.features.testFlag(QStyleOptionViewItem::HasCheckIndicator)) {
        start += t.iconSize.width() + t.spacing;
    }
    // The slot has the theme's icon width whatever the pixmap measures, so texts line up from row
    // to row.
    if (showsItemIcon(option) && t.iconSize.width() > 0) {
        start += t.iconSize.width() + t.spacing;
    }
    // The width is not clamped: in a very narrow item it can be zero or negative, which callers
    // have to expect.
    return {start, content.y(), content.x() + content.width() - start, content.height()};
}

namespace {

// Works from left to right over the item's panel: check box, icon, text. Each part moves the start
// onward and shortens the width by the same amount, and painting stops once no width is left.
void drawViewItem(const NoonStyle& style, const QStyleOptionViewItem* option, QPainter* painter,
                  const QWidget* widget) {
    const Theme& t = style.theme();
    style.drawPrimitive(QStyle::PE_PanelItemViewItem, option, painter, widget);
    const int q = itemSideMargin(t, widget);
    const QRect content = option->rect.adjusted(q, 0, -q, 0);
    const bool showIcon = showsItemIcon(*option);
    const QSize z = showIcon ? t.iconSize : QSize(0, 0);
    const QStyle::State state = option->state;
    const bool selected = isSelected(state);
    const bool hasCheck = option->features.testFlag(QStyleOptionViewItem::HasCheckIndicator);
    // A partially checked item counts as unchecked here, so its icon uses the off variant.
    const bool checked = hasCheck && option->checkState == Qt::Checked;
    const bool active = isActive(state);
    // Selected items change colour with the focus of the view itself, not with the focus flag in
    // the item's state.
    const bool focusSel = widget != nullptr && widget->hasFocus() && selected;

    int start = content.x();
    int width = content.width();
    if (hasCheck) {
        QStyleOptionViewItem check(*option);
        // The box is centred vertically: in a row 30 high, a box 16 high starts 7 below the top.
        check.rect = QRect(content.x(), content.y() + (content.height() - t.iconSize.height()) / 2,
                           t.iconSize.width(), t.iconSize.height());
        // Hover, press, selection and focus describe the whole row and would otherwise show on the
        // box as well. Selection and focus are put back together, and only for a selected item in
        // a focused view.
        QStyle::State checkState = state & ~(QStyle::State_MouseOver | QStyle::State_Sunken | QStyle::State_Selected |
                                             QStyle::State_HasFocus);
        if (focusSel) checkState |= QStyle::State_Selected | QStyle::State_HasFocus;
        check.state = checkState;
        style.drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, widget);
        start += t.iconSize.width() + t.spacing;
        width -= t.iconSize.width() + t.spacing;
    }
    const MouseState m = getMouseState(state);
    const QColor& c = t.itemViewItemForegroundColor(m, selected, focusSel, active);
    // The check box may have used up the whole width; icon and text are then left out.
    if (width < 1) return;

    if (showIcon) {
        // Taken without styleIconPixmap, because the disabled icon that keeps its colours needs a
        // treatment of its own below, and the on or off variant follows the check box.
        QPixmap pixmap = getIconPixmap(option->icon, z, getDevicePixelRatio(widget), m, checked ? 1 : 0);
        const bool recolour = isAutoIconColorEnabled(widget);
        const QSize size = logicalSize(pixmap);
        const QRect iconRect(start, content.y() + (content.height() - size.height()) / 2, size.width(), size.height());
        // An enabled icon, or one recoloured to the text colour, is drawn directly, since the
        // foreground colour was already chosen for the state.
        if (m != MouseState::Disabled || recolour) {
            if (recolour && !pixmap.isNull()) pixmap = getCachedColorizedPixmap(pixmap, c);
            painter->drawPixmap(iconRect, pixmap);
        } else if (!pixmap.isNull()) {
            // A view that keeps its icons' colours shows a disabled icon faded towards the text.
            const QColor tint = blendColors(t.itemViewItemBackgroundColor(MouseState::Normal, selected, focusSel, active), c);
            const double opacity = painter->opacity();
            // Multiplied into the painter's present opacity instead of replacing it: at 0.5, an
            // unselected item's icon is drawn at 0.125. The old value is put back afterwards so
            // that the text is not faded too.
            painter->setOpacity(opacity * (selected ? 0.3 : 0.25));
            painter->drawPixmap(iconRect, getCachedTintedPixmap(pixmap, tint));
            painter->setOpacity(opacity);
        }
        if (z.width() > 0) {
            // Moves on by the slot's width, not the pixmap's, as itemViewItemTextRect does. A
            // smaller pixmap therefore does not shift the text.
            start += z.width() + t.spacing;
            width -= z.width() + t.spacing;
        }
        if (width < 1) return;
    }
    if (!option->text.isEmpty()) {
        // The box an editor of the text is given: the text and its editor stand in one place.
        const QRect text = itemViewItemTextRect(t, *option, widget);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(c);
        // The width tracked above only decided whether there was room. The rectangle computed here
        // has the same width, because both subtract the same slots.
        painter->drawText(
            text, kItemTextFlags,
            option->fontMetrics.elidedText(option->text, Qt::ElideRight, text.width(), Qt::TextSingleLine));
    }
}

// Icon and text take the theme's colour at once; only the arrows use the animated one.
void drawComboBoxLabel(const NoonStyle& style, const QStyleOptionComboBox* option, QPainter* painter,
                       const QWidget* widget) {
    const Theme& t = style.theme();
    const MouseState m = getMouseState(option->state);
    const QColor& c = t.comboBoxForegroundColor(m);
    const QColor a = style.animations().animateForegroundColor(widget, c, t.animationDuration);
    const QSize& z = t.iconSize;
    const int s = t.spacing;
    const QRect& rect = option->rect;
    // With spacing 8 and icon width 16, a box 160 wide leaves 8 at the left and 32 at the right,
    // so the content is 120 wide. The arrows then run from 136 to 152, with a spacing on either
    // side.
    const QRect r = rect.adjusted(s, 0, -(z.width() + 2 * s), 0);
    // The current item's icon has the size set in the option, while the arrows' box uses the
    // theme's icon size.
    const QPixmap pixmap = styleIconPixmap(option->currentIcon, option->iconSize, widget, m, false, c);
    const QSize size = logicalSize(pixmap);
    painter->setRenderHint(QPainter::Antialiasing, true);
    int start = r.x();
    int width = r.width();
    if (size.width() > 0) {
        painter->drawPixmap(QRect(r.x(), r.y() + (r.height() - size.height()) / 2, size.width(), size.height()), pixmap);
        // Skipped without a pixmap, so the text then starts at the content's left edge with no
        // gap.
        start += size.width() + s;
        width -= size.width() + s;
    }
    if (width > 0 && !option->currentText.isEmpty()) {
        painter->setBrush(Qt::NoBrush);
        painter->setPen(c);
        painter->drawText(QRect(start, r.y(), width, r.height()), kItemTextFlags,
                          option->fontMetrics.elidedText(option->currentText, Qt::ElideRight, width, Qt::TextSingleLine));
    }
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(QBrush(a), 1.01, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
    // Placed from the content rectangle, not from the end of the text, so the arrows keep their
    // place whatever the text's length.
    drawUpDownArrows(QRect(r.x() + r.width() + s, rect.y() + (rect.height() - z.height()) / 2, z.width(), z.height()),
                     painter);
}

// A fresh option of the given type for the focus frame's target: the given option's common part,
// then re-initialised from the target.
template <typename Option>
Option optionFromTarget(const QStyleOption* given, const QWidget* target) {
    Option option;
    // Only the common part is copied; the fields that Option adds keep their defaults.
    if (given != nullptr) option.QStyleOption::operator=(*given);
    // Has to follow the copy: it overwrites state, rectangle, palette and font metrics with the
    // target's, so rectangles computed from this option are in the target's coordinates rather
    // than the frame's.
    option.initFrom(target);
    return option;
}

// Fills the common part in the same order as optionFromTarget, then adds the range and positions
// from which the focus rectangle is worked out.
AnimatedSliderOption sliderFocusOption(const NoonStyle& style, const QStyleOption* given,
                                       const QAbstractSlider* slider) {
    AnimatedSliderOption option;
    if (given != nullptr) option.QStyleOption::operator=(*given);
    option.initFrom(slider);
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.animatedPosition = slider->sliderPosition();
    if (WidgetAnimator* animator = style.animations().findAnimator(slider)) {
        // Lets the ring follow the moving handle: if the handle is on its way from 20 to 80 and
        // the animation stands at 50, the option carries 50. Without an animator the slider's own
        // position set above stays.
        option.animatedPosition = animator->progressAnimation().currentValue();
    }
    option.animatedPositionMarker = kOptionExtrasSet;
    return option;
}

// Chooses a rectangle and corner radii by the target's class and leaves the painting to
// PE_FrameFocusRect. A widget that is not a QFocusFrame, or a frame without a target, paints
// nothing.
void drawFocusFrame(const NoonStyle& style, const QStyleOption* option, QPainter* painter, const QWidget* widget) {
    const auto* frame = widget != nullptr ? qobject_cast<const QFocusFrame*>(widget) : nullptr;
    if (frame == nullptr || frame->widget() == nullptr) return;
    const Theme& t = style.theme();
    const QWidget* target = frame->widget();
    const bool focused = target->hasFocus();
    const int k = t.focusBorderWidth;
    // Starts from the frame's own option, so a branch that sets no rectangle keeps the one given.
    FocusFrameOption o = option != nullptr ? FocusFrameOption(*option) : FocusFrameOption();
    // The focus flag is taken from the target, because the ring stands for the target's focus and
    // not the frame's.
    o.state.setFlag(QStyle::State_HasFocus, focused);

    // The first matching class wins. A test for a new subclass must therefore stand before the
    // test for its base class, or it is not reached.
    if (const auto* list = qobject_cast<const AbstractItemListWidget*>(target)) {
        // The item list and the switch shape their own rings.
        list->initFocusFrameOption(o);
    } else if (const auto* toggle = qobject_cast<const Switch*>(target)) {
        toggle->initFocusFrameOption(o);
    } else if (qobject_cast<const QPushButton*>(target) != nullptr) {
        const auto button = optionFromTarget<QStyleOptionButton>(option, target);
        o.rect = style.subElementRect(QStyle::SE_PushButtonFocusRect, &button, target);
        o.radiuses = RadiusesF(t.borderRadius);
    } else if (qobject_cast<const QToolButton*>(target) != nullptr) {
        const auto button = optionFromTarget<QStyleOptionToolButton>(option, target);
        // Tool buttons share the push button's focus element, though the option passed is of the
        // tool-button type.
        o.rect = style.subElementRect(QStyle::SE_PushButtonFocusRect, &button, target);
        o.radiuses = RadiusesF(t.borderRadius);
    } else if (qobject_cast<const QCheckBox*>(target) != nullptr) {
        const auto button = optionFromTarget<QStyleOptionButton>(option, target);
        o.rect = style.subElementRect(QStyle::SE_CheckBoxFocusRect, &button, target);
        o.radiuses = RadiusesF(t.checkBoxBorderRadius);
    } else if (qobject_cast<const QRadioButton*>(target) != nullptr) {
        const auto button = optionFromTarget<QStyleOptionButton>(option, target);
        // Radio buttons share the check box's focus element and differ only in the radius below.
        o.rect = style.subElementRect(QStyle::SE_CheckBoxFocusRect, &button, target);
        // Half the shorter side makes a square rectangle a circle: 20 by 20 gives a radius of 10,
        // and 20 by 18 gives 9.
        o.radiuses = RadiusesF(std::min(o.rect.width(), o.rect.height()) / 2.0);
    } else if (const auto* slider = qobject_cast<const QSlider*>(target)) {
        const AnimatedSliderOption sliderOption = sliderFocusOption(style, option, slider);
        o.rect = style.subElementRect(QStyle::SE_SliderFocusRect, &sliderOption, target);
        o.radiuses = RadiusesF(o.rect.height() / 2.0);
    } else if (const auto* dial = qobject_cast<const QDial*>(target)) {
        // Unlike the slider, the dial does not take over the frame's option; its common part comes
        // from the dial alone.
        AnimatedSliderOption dialOption = sliderFocusOption(style, nullptr, dial);
        // The notches are a subcontrol of the option, so the dial's setting has to be carried over
        // before the rectangle is asked for.
        dialOption.subControls.setFlag(QStyle::SC_DialTickmarks, dial->notchesVisible());
        o.rect = style.subElementRect(QStyle::SE_SliderFocusRect, &dialOption, target);
        o.radiuses = RadiusesF(o.rect.height() / 2.0);
    } else if (qobject_cast<const QLineEdit*>(target) != nullptr) {
        // Works on the frame's rectangle, not the target's, and draws it in by one border width on
        // each side.
        o.rect = o.rect.adjusted(k, k, -k, -k);
        o.radiuses = RadiusesF(t.borderRadius);
        const auto* spinBox = qobject_cast<const QAbstractSpinBox*>(target->parentWidget());
        // The editor inside a spin box meets the buttons at its right, so the ring is square at
        // those two corners. Without buttons, or outside a spin box, all four stay rounded.
        if (spinBox != nullptr && spinBox->buttonSymbols() != QAbstractSpinBox::NoButtons) {
            o.radiuses.topRight = 0.0;
            o.radiuses.bottomRight = 0.0;
        }
    } else if (const auto* group = qobject_cast<const QGroupBox*>(target)) {
        // A group box that is not checkable sets neither rectangle nor radii, and the primitive
        // below gets the option as it was.
        if (group->isCheckable()) {
            auto box = optionFromTarget<QStyleOptionGroupBox>(option, target);
            box.subControls |= QStyle::SC_GroupBoxCheckBox;
            // The check box's rectangle is in the group box's coordinates. It is widened by the
            // border on every side, then moved by the frame's margins into the frame's
            // coordinates.
            o.rect = style.subControlRect(QStyle::CC_GroupBox, &box, QStyle::SC_GroupBoxCheckBox, target)
                         .adjusted(-k, -k, k, k)
                         .translated(style.pixelMetric(QStyle::PM_FocusFrameHMargin, option, target),
                                     style.pixelMetric(QStyle::PM_FocusFrameVMargin, option, target));
            o.radiuses = RadiusesF(t.checkBoxBorderRadius);
        }
    } else if (qobject_cast<const QComboBox*>(target) != nullptr) {
        const auto combo = optionFromTarget<QStyleOptionComboBox>(option, target);
        o.rect = style.subElementRect(QStyle::SE_ComboBoxFocusRect, &combo, target);
        o.radiuses = RadiusesF(t.borderRadius);
    } else {
        // With a border width of 2, a target of 100 by 30 is moved to 4, 4 and then widened to 104
        // by 34 at 2, 2, so the ring surrounds the target.
        o.rect = target->rect().translated(2 * k, 2 * k).adjusted(-k, -k, k, k);
        o.radiuses = RadiusesF(t.borderRadius);
        // A rounded focus frame states its own corner radii (all 0 or all above 0).
        if (const auto* rounded = qobject_cast<const RoundedFocusFrame*>(frame)) {
            // If the frame's radii do not pass this test, the theme's radius set above remains.
            if (rounded->radiuses() >= 0.0) o.radiuses = rounded->radiuses();
        }
    }
    // The widget passed on is the frame, while the rectangle and radii describe its target.
    style.drawPrimitive(QStyle::PE_FrameFocusRect, &o, painter, widget);
}

// Lines are drawn in the theme's border colour. Other shapes get no border here, only a background
// where the widget asks for one.
void drawShapedFrame(const NoonStyle& style, const QStyleOptionFrame* option, QPainter* painter,
                     const QWidget* widget) {
    const Theme& t = style.theme();
    const QRect& r = option->rect;
    if (option->frameShape == QFrame::HLine || option->frameShape == QFrame::VLine) {
        painter->setPen(QPen(QBrush(t.borderColor()), t.borderWidth, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
        painter->setBrush(Qt::NoBrush);
        if (option->frameShape == QFrame::HLine) {
            // The line runs through the middle of the rectangle, rounded down: a height of 9 puts
            // it 4 below the top.
            painter->drawLine(QLine(r.x(), r.y() + r.height() / 2, r.x() + r.width(), r.y() + r.height() / 2));
        } else {
            painter->drawLine(QLine(r.x() + r.width() / 2, r.y(), r.x() + r.width() / 2, r.y() + r.height()));
        }
        return;
    }
    // Fills only for a widget that has a background role and fills its own background; otherwise
    // whatever lies behind stays visible.
    if (widget != nullptr && widget->backgroundRole() != QPalette::NoRole && widget->autoFillBackground()) {
        painter->setPen(Qt::NoPen);
        // The colour is read from the active group whatever the widget's state, so the fill does
        // not change when the window loses focus or the widget is disabled.
        painter->setBrush(t.palette.color(QPalette::Active, widget->backgroundRole()));
        painter->drawRects(&r, 1);
    }
}

} // namespace

// Returns true when the element is settled here, even if an option of the wrong kind meant that
// nothing was painted. With false, NoonStyle::drawControl goes on to the base style, so a case
// must not return false after painting.
bool drawItemOrFrameControl(const NoonStyle& style, QStyle::ControlElement element, const QStyleOption* option,
                            QPainter* painter, const QWidget* widget) {
    switch (element) {
    case QStyle::CE_ItemViewItem:
        if (const auto* item = optionOf<QStyleOptionViewItem>(option, QStyleOption::SO_ViewItem, 4)) {
            drawViewItem(style, item, painter, widget);
        }
        return true;
    case QStyle::CE_ComboBoxLabel:
        if (const auto* combo = optionOf<QStyleOptionComboBox>(option, QStyleOption::SO_ComboBox)) {
            drawComboBoxLabel(style, combo, painter, widget);
        }
        return true;
    // Takes the option unchecked, since drawFocusFrame copes with a null one by starting from a
    // default.
    case QStyle::CE_FocusFrame: drawFocusFrame(style, option, painter, widget); return true;
    case QStyle::CE_ToolBar: {
        // An option of another kind ends the call with nothing painted, before the parent is
        // looked at.
        if (optionOf<QStyleOptionToolBar>(option, QStyleOption::SO_ToolBar) == nullptr) return true;
        // A tool bar outside a main window keeps the base style's look.
        if (widget != nullptr && qobject_cast<const QMainWindow*>(widget->parentWidget()) == nullptr) return false;
        // Reached for a tool bar whose parent is a main window, and also when no widget was given.
        style.drawPrimitive(QStyle::PE_PanelToolBar, option, painter, widget);
        return true;
    }
    case QStyle::CE_ShapedFrame:
        if (const auto* frame = optionOf<QStyleOptionFrame>(option, QStyleOption::SO_Frame, 3)) {
            drawShapedFrame(style, frame, painter, widget);
        }
        return true;
    default: return false;
    }
}

} // namespace quorin::noon
