// The measuring half of NoonStyle: metrics, hints, sizes, sub-rectangles, hit tests and the
// generated standard icons, all from the current theme.
#include "noon/paint/GeneratedIcons.h"
#include "noon/paint/TextDrawing.h"
#include "noon/style/NoonStyle.h"
#include "noon/style/NoonStylePrivate.h"
#include "noon/style/StyleOptions.h"
#include "noon/style/WidgetKinds.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QDial>
#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QTabBar>
#include <QToolButton>

#include <algorithm>

namespace quorin::noon {

namespace {

// Caps a size at a widget's maximum. QWIDGETSIZE_MAX is Qt's value for "no maximum set", and a
// negative one is treated the same way. For example 120 with a maximum of 80 gives 80, and 120
// with QWIDGETSIZE_MAX stays 120.
int cappedTo(int value, int maximum) {
    return maximum >= 0 && maximum != QWIDGETSIZE_MAX ? std::min(value, maximum) : value;
}

// Only the vertical place is worked out; x and width are taken as they are. A height of 16 in a
// rectangle from y 10 with height 30 lands at y 17. Something taller than the rectangle sticks out
// above and below instead of being cut.
QRect centeredVertically(const QRect& within, int x, int width, int height) {
    return {x, within.y() + (within.height() - height) / 2, width, height};
}

// Whether a tab bar shows its scroll buttons: the tool buttons it makes for them are shown only
// while its tabs do not fit.
bool showsScrollButtons(const QTabBar* tabBar) {
    if (!tabBar->usesScrollButtons()) return false;
    // Only direct children count, so a tool button nested inside some widget on the bar is not
    // taken for a scroll button.
    const auto buttons = tabBar->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
    // isHidden() rather than !isVisible(): a button of a bar whose window is not on screen yet is
    // not visible, but it is not hidden either, and its room must be counted already.
    return std::any_of(buttons.begin(), buttons.end(), [](const QToolButton* button) { return !button->isHidden(); });
}

} // namespace

// The theme's answers to Qt's metrics. The size and rectangle methods below ask for many of their
// numbers here instead of reading the theme, so a metric changed here moves both the measured size
// and the painted place. Metrics that are not listed, or that lack the option they need, come from
// QCommonStyle.
int NoonStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    const Theme& t = d->theme;
    if (metric == PM_CommandLinkButtonIconSize) return t.iconSizeMedium.height();
    switch (metric) {
    case PM_ButtonMargin:
    case PM_ComboBoxFrameWidth:
    case PM_MenuHMargin:
    case PM_MenuVMargin:
    case PM_MenuPanelWidth:
    case PM_ToolBarItemMargin:
    case PM_CheckBoxLabelSpacing:
    case PM_RadioButtonLabelSpacing:
    case PM_LayoutHorizontalSpacing:
    case PM_LayoutVerticalSpacing: return t.spacing;
    case PM_ButtonDefaultIndicator:
    case PM_MenuButtonIndicator:
    case PM_SliderLength:
    case PM_IndicatorWidth:
    case PM_ExclusiveIndicatorWidth: return t.iconSize.width();
    case PM_SliderThickness:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorHeight:
    case PM_ListViewIconSize:
    case PM_SmallIconSize:
    case PM_TabBarIconSize:
    case PM_ButtonIconSize: return t.iconSize.height();
    case PM_ButtonShiftHorizontal:
    case PM_ButtonShiftVertical:
    case PM_DefaultFrameWidth:
    case PM_TabBarTabHSpace:
    case PM_TabBarTabVSpace:
    case PM_TabBarBaseOverlap:
    case PM_ProgressBarChunkWidth:
    case PM_MenuBarItemSpacing:
    case PM_MenuBarVMargin:
    case PM_MenuBarHMargin:
    case PM_TabBarTabShiftHorizontal:
    case PM_TabBarTabShiftVertical:
    case PM_TabBar_ScrollButtonOverlap:
    case PM_ScrollView_ScrollBarSpacing:
    case PM_SubMenuOverlap: return 0;
    case PM_SpinBoxFrameWidth:
    case PM_MenuBarPanelWidth:
    case PM_ToolBarFrameWidth: return t.borderWidth;
    // By Qt's convention -1 switches the limit off: the scroll bar's handle does not jump back
    // however far the pointer strays.
    case PM_MaximumDragDistance: return -1;
    // The padding is part of the extent, and subControlRect takes it off again for the handle and
    // groove. With a thickness of 10 and a padding of 2 the bar is 12 wide and its handle 10.
    case PM_ScrollBarExtent: return t.scrollBarThicknessFull + t.scrollBarPadding;
    case PM_ScrollBarSliderMin:
    case PM_DialogButtonsButtonHeight: return t.controlHeightLarge;
    case PM_SliderControlThickness:
    case PM_TabCloseIndicatorWidth:
    case PM_TabCloseIndicatorHeight:
    case PM_HeaderDefaultSectionSizeVertical: return t.controlHeightMedium;
    case PM_SliderTickmarkOffset: return t.sliderTickSpacing;
    case PM_SliderSpaceAvailable:
        if (optionOf<QStyleOptionSlider>(option, QStyleOption::SO_Slider) != nullptr) {
            // The handle's travel: a slider 200 wide with a handle of 16 leaves 184.
            // subControlRect spreads the values over the same distance.
            return option->rect.width() - pixelMetric(PM_SliderLength, option, widget);
        }
        break;
    case PM_TabBarTabOverlap: return static_cast<int>(t.borderRadius);
    case PM_TabBarBaseHeight: return t.spacing + t.controlHeightLarge;
    case PM_HeaderMargin:
    case PM_ToolBarHandleExtent:
    case PM_ToolBarItemSpacing:
    // Integer division, so an odd spacing rounds down: 9 gives 4. The header code uses this margin
    // twice on each side, which makes 16 there and not 18.
    case PM_ToolTipLabelFrameWidth: return t.spacing / 2;
    // The sum is made in floating point and cut only at the end: 32 and a spacing of 5 give 39.5
    // and so 39.
    case PM_TabBarScrollButtonWidth: return static_cast<int>(t.controlHeightLarge + 1.5 * t.spacing);
    case PM_ToolBarSeparatorExtent:
    case PM_LayoutLeftMargin:
    case PM_LayoutTopMargin:
    case PM_LayoutRightMargin:
    case PM_LayoutBottomMargin: return 2 * t.spacing;
    case PM_ToolBarExtensionExtent: return t.iconSize.height() + t.spacing;
    // Goes through the metric rather than the theme, so the icon view follows whatever
    // PM_LargeIconSize answers.
    case PM_IconViewIconSize: return pixelMetric(PM_LargeIconSize, option, widget);
    case PM_LargeIconSize:
    case PM_MessageBoxIconSize: return t.iconSizeLarge.height();
    case PM_FocusFrameVMargin:
    // Twice the border's width: one for the border and one for the gap between it and the widget.
    // The focus rectangles in subElementRect rely on this figure and have to change with it.
    case PM_FocusFrameHMargin: return 2 * t.focusBorderWidth;
    case PM_TextCursorWidth:
    case PM_ScrollView_ScrollBarOverlap: return 1;
    case PM_TreeViewIndentation: return static_cast<int>(2.5 * t.spacing);
    case PM_HeaderDefaultSectionSizeHorizontal: return static_cast<int>(1.5 * t.controlDefaultWidth);
    default: break;
    }
    return QCommonStyle::pixelMetric(metric, option, widget);
}

// Fixed answers to Qt's behaviour questions, grouped by the value returned; for yes-or-no hints 0
// is no and 1 is yes. Only a few depend on the theme, on a setting in d or on the widget. A hint
// that is not listed gets QCommonStyle's answer.
int NoonStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                         QStyleHintReturn* returnData) const {
    const Theme& t = d->theme;
    switch (hint) {
    case SH_EtchDisabledText:
    case SH_DitherDisabledText:
    case SH_ScrollBar_MiddleClickAbsolutePosition:
    case SH_Slider_SloppyKeyEvents:
    case SH_ProgressDialog_CenterCancelButton:
    case SH_MainWindow_SpaceBelowMenuBar:
    case SH_FontDialog_SelectAssociatedText:
    case SH_Menu_AllowActiveAndDisabled:
    case SH_ScrollView_FrameOnlyAroundContents:
    case SH_TabBar_PreferNoArrows:
    case SH_MessageBox_UseBorderForButtonSpacing:
    case SH_ToolButton_PopupDelay:
    case SH_ScrollBar_ContextMenu:
    case SH_ScrollBar_RollBetweenButtons:
    case SH_DialogButtonBox_ButtonsHaveIcons:
    case SH_MessageBox_CenterButtons:
    case SH_TabWidget_DefaultTabPosition:
    case SH_ToolBar_Movable:
    case SH_ItemView_DrawDelegateFrame:
    case SH_ToolButtonStyle:
    case SH_Menu_SupportsSections:
    case SH_LineEdit_PasswordMaskDelay:
    case SH_ComboBox_AllowWheelScrolling:
    case SH_SpinBox_ButtonsInsideFrame: return 0;
    case SH_ScrollBar_ScrollWhenPointerLeavesControl:
    case SH_Slider_SnapToValue:
    case SH_PrintDialog_RightAlignButtons:
    case SH_Menu_SpaceActivatesItem:
    case SH_MenuBar_AltKeyNavigation:
    case SH_ComboBox_ListMouseTracking:
    case SH_Menu_MouseTracking:
    case SH_MenuBar_MouseTracking:
    case SH_ItemView_ChangeHighlightOnFocus:
    case SH_Workspace_FillSpaceOnMaximize:
    case SH_Slider_StopMouseOverSlider:
    case SH_BlinkCursorWhenTextSelected:
    case SH_Menu_Scrollable:
    case SH_ToolBox_SelectedPageTitleBold:
    case SH_ScrollBar_LeftClickAbsolutePosition:
    case SH_SpinBox_AnimateButton:
    case SH_Menu_FillScreenWithScroll:
    case SH_DrawMenuBarSeparator:
    case SH_Button_FocusPolicy:
    case SH_SpinControls_DisableOnBounds:
    case SH_ItemView_ShowDecorationSelected:
    case SH_ItemView_ActivateItemOnSingleClick:
    case SH_Menu_KeyboardSearch:
    case SH_Menu_SelectionWrap:
    case SH_ItemView_MovementWithoutUpdatingSelection:
    case SH_FocusFrame_AboveWidget:
    case SH_ItemView_ArrowKeysNavigateIntoChildren:
    case SH_Menu_FlashTriggeredItem:
    case SH_Menu_FadeOutOnHide:
    case SH_ItemView_PaintAlternatingRowColorsForEmptyArea:
    case SH_ScrollBar_Transient:
    case SH_Splitter_OpaqueResize:
    case SH_ComboBox_UseNativePopup:
    case SH_TitleBar_ShowToolTipsOnButtons: return 1;
    case SH_TabBar_Alignment:
    case SH_ProgressDialog_TextLabelAlignment:
    case SH_FormLayoutFormAlignment:
    case SH_FormLayoutLabelAlignment: return Qt::AlignLeft;
    case SH_Slider_AbsoluteSetButtons:
    case SH_Slider_PageSetButtons: return Qt::LeftButton;
    case SH_FormLayoutWrapPolicy: return QFormLayout::WrapLongRows;
    case SH_FormLayoutFieldGrowthPolicy: return QFormLayout::ExpandingFieldsGrow;
    case SH_TabBar_CloseButtonPosition: return QTabBar::RightSide;
    case SH_RequestSoftwareInputPanel: return RSIP_OnMouseClick;
    case SH_ItemView_ScrollMode: return QAbstractItemView::ScrollPerPixel;
    // Tabs are switched when the button goes down, not when it is released.
    case SH_TabBar_SelectMouseType: return QEvent::MouseButtonPress;
    case SH_ItemView_EllipsisLocation: return Qt::AlignRight;
    case SH_TabBar_ElideMode: return Qt::ElideNone;
    case SH_MessageBox_TextInteractionFlags: return Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard;
    case SH_ComboBox_PopupFrameStyle: return static_cast<int>(QFrame::StyledPanel) | static_cast<int>(QFrame::Plain);
    case SH_SpinBox_KeyPressAutoRepeatRate:
    // Milliseconds between two repeats. The first repeat waits for the threshold of 500 below.
    case SH_SpinBox_ClickAutoRepeatRate: return 75;
    case SH_GroupBox_TextLabelVerticalAlignment: return Qt::AlignVCenter;
    case SH_Header_ArrowAlignment: return Qt::AlignRight | Qt::AlignVCenter;
    case SH_ToolTipLabel_Opacity: return 255;
    case SH_Menu_SubMenuPopupDelay: return 300;
    case SH_SpinBox_ClickAutoRepeatThreshold:
    case SH_TabBar_ChangeCurrentDelay: return 500;
    case SH_ToolTip_WakeUpDelay: return 700;
    case SH_ToolTip_FallAsleepDelay: return 2500;
    case SH_SpinBox_StepModifier: return Qt::ControlModifier;
    // With 1 the combo box opens its list like a menu over the field, with 0 as a list below it.
    case SH_ComboBox_Popup: return d->useMenuForComboBoxPopup ? 1 : 0;
    case SH_Widget_Animate:
    // One number answers both hints. Any duration other than 0 reads as "yes" for
    // SH_Widget_Animate, so a theme with a duration of 0 switches these animations off as well.
    case SH_Widget_Animation_Duration: return t.animationDuration;
    // The hint can carry only an int, so the colour travels as its 32-bit ARGB value. An opaque
    // colour comes out negative; read back as a QRgb it is the same colour.
    case SH_GroupBox_TextLabelColor: return static_cast<int>(t.neutralColor.rgba());
    case SH_Table_GridLineColor: return static_cast<int>(t.gridLineColor().rgba());
    case SH_FocusFrame_Mask:
        // The type and version must be checked before the cast below, since the caller passes only
        // the base class. 1 tells the caller that the region has been filled in, 0 that there is
        // no mask.
        if (widget != nullptr && returnData != nullptr && returnData->type == QStyleHintReturn::SH_Mask &&
            returnData->version <= 1) {
            // The mask is the widget's full rectangle in its own coordinates, so nothing of the
            // widget is cut away.
            static_cast<QStyleHintReturnMask*>(returnData)->region = widget->rect();
            return 1;
        }
        return 0;
    default: break;
    }
    return QCommonStyle::styleHint(hint, option, widget, returnData);
}

// Adds the theme's paddings to the size Qt measured, or measures the text anew where Qt's figure
// does not suit. The paddings have to agree with the insets in subElementRect and subControlRect,
// otherwise text is elided in a widget that has exactly its preferred size. An option of the wrong
// type or too old a version ends at QCommonStyle.
QSize NoonStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                                  const QWidget* widget) const {
    const Theme& t = d->theme;
    if (type == CT_CommandLinkButton) {
        const auto* button = optionOf<QStyleOptionButton>(option, QStyleOption::SO_Button);
        if (button == nullptr) return QCommonStyle::sizeFromContents(type, option, contents, widget);
        // A plain button option has no description (its memory ends with the button's fields).
        const auto* commandLink = extendedOptionOf<StyleOptionCommandLinkButton>(option);
        const QString description = commandLink != nullptr ? commandLink->description : QString();
        // The title has its own font when d holds metrics for one; the description is measured in
        // the option's font in either case.
        const QFontMetrics& titleMetrics = d->fontMetrics ? *d->fontMetrics : option->fontMetrics;
        const int iconWidth = button->icon.isNull() ? 0 : t.iconSizeMedium.width() + 2 * t.spacing;
        // Title and description stand one above the other, so the wider of the two sets the width.
        const int textWidth = std::max(titleMetrics.boundingRect(option->rect, Qt::AlignLeft, button->text).width(),
                                       option->fontMetrics.boundingRect(option->rect, Qt::AlignLeft,
                                                                        description).width());
        // Both lines count in the height even when the description is empty, so buttons with and
        // without one are equally tall. With a spacing of 8 and lines of 22 and 16 the height is 2
        // + 22 + 16 + 16 = 56.
        return {iconWidth + textWidth + 4 * t.spacing,
                t.spacing / 4 + titleMetrics.height() + option->fontMetrics.height() + 2 * t.spacing};
    }
    switch (type) {
    case CT_PushButton:
        if (const auto* button = optionOf<QStyleOptionButton>(option, QStyleOption::SO_Button)) {
            const bool hasText = !button->text.isEmpty();
            const bool hasIcon = !button->icon.isNull();
            const bool hasMenu = button->features.testFlag(QStyleOptionButton::HasMenu);
            // The width is built up from the text instead of being taken from contents; only the
            // height below uses contents.
            int width = hasText ? textWidth(button->fontMetrics, button->text) + 4 : 4;
            if (hasIcon) width += t.iconSize.width() + (hasText ? t.spacing : 0);
            if (hasMenu) width += t.iconSize.width() + t.spacing;
            const int margin = pixelMetric(PM_ButtonMargin, option, widget);
            // SE_PushButtonContents takes off these same margins, from the same four inputs, so
            // what is added here is what the label gets back.
            const auto [left, right] = focusFrameMargins(hasIcon, hasText, hasMenu, margin);
            // Never narrower than the least height, so a button with a single short character does
            // not become a narrow upright strip.
            width = std::max(t.controlHeightLarge, width + left + right);
            int height = std::max(t.controlHeightLarge, contents.height() + margin);
            if (widget != nullptr) {
                // The cap comes after the minimum: a maximum set on the widget wins over the
                // theme's least size.
                width = cappedTo(width, widget->maximumWidth());
                height = cappedTo(height, widget->maximumHeight());
            }
            return {width, height};
        }
        break;
    case CT_CheckBox:
    case CT_RadioButton:
        if (const auto* button = optionOf<QStyleOptionButton>(option, QStyleOption::SO_Button)) {
            QSize size = contents;
            if (!button->icon.isNull()) {
                size.rwidth() -= 4;
                // For a box with text and icon the width changes by the spacing less 4: with a
                // spacing of 8, a width of 100 becomes 104.
                size.setWidth(button->text.isEmpty() ? 0 : size.width() + t.spacing);
            }
            const int indicator = pixelMetric(PM_IndicatorWidth, option, widget);
            // The same two metrics shift SE_CheckBoxContents to the right, so the label has its
            // full width there.
            size.rwidth() += indicator + pixelMetric(PM_CheckBoxLabelSpacing, option, widget);
            size.setHeight(std::max(size.height(), indicator));
            // Half the button margin is added to the taller of label and indicator. With a label
            // of 18, an indicator of 16 and a margin of 8 that is 22, and a medium control height
            // of 28 then raises it to 28.
            size.setHeight(std::max(t.controlHeightMedium,
                                    size.height() + pixelMetric(PM_ButtonMargin, option, widget) / 2));
            return size;
        }
        break;
    case CT_ToolButton:
        if (const auto* button = optionOf<QStyleOptionToolButton>(option, QStyleOption::SO_ToolButton)) {
            // These two button classes are private to Qt, so they can be told only by their class
            // name. The one inside a line edit keeps the size its owner worked out.
            if (widget != nullptr && widget->inherits("QLineEditIconButton")) return contents;
            if (widget != nullptr && widget->inherits("QMenuBarExtension")) {
                const int extent = pixelMetric(PM_ToolBarExtensionExtent, option, widget);
                return {extent, extent};
            }
            if (widget != nullptr && qobject_cast<const QTabBar*>(widget->parentWidget()) != nullptr) {
                // A tool button on a tab bar is one of its scroll buttons. The size must equal the
                // rectangles that SE_TabBarScrollLeftButton and SE_TabBarScrollRightButton hand
                // out, and the room kept free for them under CT_TabBarTab.
                return {static_cast<int>(t.controlHeightMedium + 1.5 * t.spacing), t.controlHeightLarge + t.spacing};
            }
            const bool hasMenu = button->features.testFlag(QStyleOptionToolButton::HasMenu);
            // The same three terms make up the menu part in subControlRect: half a spacing, the
            // dividing line and the arrow. Changed in one place only, the label would lose or gain
            // room.
            const int menuWidth = hasMenu ? t.iconSize.width() + t.borderWidth + t.spacing / 2 : 0;
            const int textWidth = button->fontMetrics.boundingRect(option->rect, Qt::AlignCenter, button->text).width();
            // Buttons in a tool bar sit side by side: their text takes half the padding, so that a
            // bar keeps as many in view as a user expects.
            const int paddings = (hasMenu ? 3 : 4) * t.spacing / (isToolBarButton(widget) ? 2 : 1);
            switch (button->toolButtonStyle) {
            case Qt::ToolButtonIconOnly:
                return {t.iconSize.width() + 2 * t.spacing + menuWidth, t.controlHeightLarge};
            case Qt::ToolButtonTextOnly: return {textWidth + paddings + menuWidth, t.controlHeightLarge};
            case Qt::ToolButtonTextBesideIcon:
            // Measured like text beside the icon, because drawToolButtonLabel puts both on one
            // line in this style too.
            case Qt::ToolButtonTextUnderIcon:
                return {textWidth + t.iconSize.width() + paddings + menuWidth, t.controlHeightLarge};
            default: return {};
            }
        }
        break;
    case CT_ComboBox:
        if (const auto* combo = optionOf<QStyleOptionComboBox>(option, QStyleOption::SO_ComboBox)) {
            QSize size = contents;
            if (!combo->currentIcon.isNull()) {
                size.rwidth() -= 4;
                size.setWidth(combo->currentText.isEmpty() ? 0 : size.width() + t.spacing);
            }
            // With a spacing of 8 and 16 pixel icons this adds 16 + 16 + 8 + 16 = 56 to the
            // contents, for the frame, the arrow with its gap and the margins.
            size.rwidth() += 2 * pixelMetric(PM_ComboBoxFrameWidth, option, widget) + t.iconSize.width() + t.spacing +
                             2 * pixelMetric(PM_ButtonMargin, option, widget);
            // The height is fixed whatever the contents, and SC_ComboBoxFrame is drawn with the
            // same height.
            size.setHeight(t.controlHeightLarge);
            return size;
        }
        break;
    case CT_ProgressBar:
        if (const auto* bar = optionOf<QStyleOptionProgressBar>(option, QStyleOption::SO_ProgressBar, 2)) {
            const int textWidth =
                bar->textVisible
                    ? bar->fontMetrics.boundingRect(option->rect, Qt::AlignRight, QStringLiteral("100%")).width()
                    : 0;
            const int textHeight = bar->textVisible ? bar->fontMetrics.height() : 0;
            return {t.controlDefaultWidth + (bar->textVisible ? t.spacing + textWidth : 0),
                    std::min(std::max(textHeight, t.progressBarGrooveHeight), t.controlHeightMedium)};
        }
        break;
    case CT_MenuItem:
        if (const auto* item = optionOf<QStyleOptionMenuItem>(option, QStyleOption::SO_MenuItem)) {
            if (item->menuItemType == QStyleOptionMenuItem::Separator) {
                // drawMenuItem paints only a thin line here; the rest of the height is the air
                // above and below it.
                return {t.spacing + t.borderWidth, t.spacing + t.borderWidth};
            }
            if (item->menuItemType != QStyleOptionMenuItem::Normal &&
                item->menuItemType != QStyleOptionMenuItem::SubMenu) {
                return {};
            }
            // The text carries its shortcut after a tab character. The two are handled apart, as
            // they stand in separate columns of the menu.
            const int tab = item->text.indexOf(QLatin1Char('\t'));
            const QString label = tab >= 0 ? item->text.left(tab) : item->text;
            const QString shortcut = tab >= 0 ? item->text.mid(tab + 1) : QString();
            const bool submenu = item->menuItemType == QStyleOptionMenuItem::SubMenu;
            // One checkable item widens every item of the menu, just as drawMenuItem moves every
            // label past the check column.
            const bool checkable = item->menuHasCheckableItems || item->checkType != QStyleOptionMenuItem::NotCheckable;
            int width = 2 * t.spacing + item->fontMetrics.boundingRect(option->rect, Qt::AlignLeft, label).width();
            // Only the gap in front of the shortcut is added, less the tab width the option
            // reports. The shortcut's own text is not measured into this width.
            if (!shortcut.isEmpty()) width += 3 * t.spacing - item->tabWidth;
            if (!item->icon.isNull()) width += t.iconSize.width() + t.spacing;
            if (checkable) width += t.iconSize.width() + t.spacing;
            width += submenu ? t.iconSize.width() + t.spacing : t.spacing;
            // Taking off the tab width can push the sum below zero: a label of 20 with a spacing
            // of 8 and a tab width of 80 gives 16 + 20 + 24 - 80 + 8 = -12, which becomes 0.
            return {std::max(0, width), std::max(t.iconSize.height() + t.spacing / 2, t.controlHeightMedium)};
        }
        break;
    case CT_MenuBarItem:
        return {contents.width() + 2 * t.spacing, std::max(t.iconSize.height() + t.spacing, contents.height())};
    case CT_MenuBar:
    case CT_Menu: return contents;
    case CT_TabBarTab:
        if (const auto* tab = optionOf<QStyleOptionTab>(option, QStyleOption::SO_Tab, 3)) {
            int width = contents.width();
            if (!tab->leftButtonSize.isEmpty()) width += t.spacing - 4;
            if (!tab->rightButtonSize.isEmpty()) width += t.spacing - 4;
            if (!tab->icon.isNull()) width += t.spacing - 4;
            // The width the tab's contents really need, before the designed limits. It is kept
            // apart because the narrowing further down must not go below it.
            const int natural = t.controlHeightMedium + t.borderWidth + width + 2 * t.spacing;
            // With a large control height of 32, tabs are between 192 and 288 wide: short titles
            // get room to spare and long ones are elided.
            width = std::clamp(natural, 6 * t.controlHeightLarge, 9 * t.controlHeightLarge);
            if (const auto* tabBar = qobject_cast<const QTabBar*>(widget)) {
                // The option names no index, so the tab is looked up by its position. A point on
                // no tab gives -1, which neither of the end tests below accepts.
                const int index = tabBar->tabAt(option->rect.topLeft());
                int ends = 0;
                if (index == 0) ends += t.spacing;
                // The first and last tab are each one spacing wider, and a single tab is both at
                // once and gets two.
                if (index >= 0 && index == tabBar->count() - 1) ends += t.spacing;
                width += ends;
                // While the bar scrolls, a tab is no wider than the room in front of the scroll
                // buttons (though never narrower than its contents), so that the tab shown there
                // keeps its text and close button clear of them. A bar whose tabs fit keeps their
                // designed widths, and so does one whose narrowed tabs would fit: narrowing them
                // would hide the buttons and undo itself.
                const int buttons = 2 * static_cast<int>(t.controlHeightMedium + 1.5 * t.spacing);
                const int room = tabBar->width() - buttons;
                // With a bar of 400 and buttons of 40 each, the room is 320. Two tabs would need
                // 640 at that width, more than the bar has, so they may be narrowed. A single tab
                // never passes the test, since the room is always less than the bar. The product
                // is 64 bits wide so that many tabs cannot overflow it.
                if (showsScrollButtons(tabBar) && static_cast<long long>(tabBar->count()) * room > tabBar->width()) {
                    // The outer minimum means this only ever narrows. With a room of 70 and
                    // contents that need 120, the tab stays at 120 and does not shrink to 70.
                    width = std::min(width, std::max(room, natural));
                }
            }
            return {width, t.controlHeightLarge + t.spacing};
        }
        break;
    case CT_Slider:
        if (const auto* slider = optionOf<QStyleOptionSlider>(option, QStyleOption::SO_Slider)) {
            // The length is the one the slider has already; the theme sets only the thickness
            // across it.
            return slider->orientation == Qt::Horizontal ? QSize(option->rect.width(), t.controlHeightMedium)
                                                         : QSize(t.controlHeightMedium, option->rect.height());
        }
        break;
    case CT_LineEdit:
        if (optionOf<QStyleOptionFrame>(option, QStyleOption::SO_Frame, 3) != nullptr) {
            return {option->rect.width() - 4, t.controlHeightLarge};
        }
        break;
    case CT_SpinBox:
        if (const auto* spin = optionOf<QStyleOptionSpinBox>(option, QStyleOption::SO_SpinBox)) {
            const bool buttons = spin->buttonSymbols != QAbstractSpinBox::NoButtons;
            // With contents of 60, a large control height of 32 and a border of 1 the width is 60
            // + 32 + 2 = 94; without buttons and frame it is the bare 60.
            return {contents.width() + (buttons ? t.controlHeightLarge : 0) +
                        2 * (spin->frame ? pixelMetric(PM_SpinBoxFrameWidth, option, widget) : 0),
                    t.controlHeightLarge};
        }
        break;
    case CT_HeaderSection:
        if (const auto* header = optionOf<QStyleOptionHeader>(option, QStyleOption::SO_Header)) {
            // Measured in bold even for a section drawn in the normal weight: drawHeaderLabel
            // turns bold when the section is on, and its title should then still fit without the
            // column being resized.
            QFont bold = widget != nullptr ? widget->font() : QApplication::font();
            bold.setBold(true);
            const QFontMetrics metrics(bold);
            const int m = pixelMetric(PM_HeaderMargin, option, widget);
            const int s = pixelMetric(PM_SmallIconSize, option, widget);
            const bool sort = header->sortIndicator != QStyleOptionHeader::None;
            // With a spacing of 8 the margin is 4. A title of 50 with a sort arrow of 16 and a
            // border of 1 needs 50 + 24 + 2 * (8 + 1) = 92. SE_HeaderLabel takes off the same two
            // margins on each side.
            const int width = textWidth(metrics, header->text) + (header->icon.isNull() ? 0 : t.spacing + s) +
                              (sort ? t.spacing + s : 0) + 2 * (2 * m + t.borderWidth);
            return {width, std::max(s, metrics.height()) + 2 * (m + t.borderWidth)};
        }
        break;
    case CT_GroupBox:
        if (const auto* box = optionOf<QStyleOptionGroupBox>(option, QStyleOption::SO_GroupBox)) {
            const QFontMetrics& metrics = d->fontMetrics ? *d->fontMetrics : option->fontMetrics;
            // Icon width and spacing are the indent at which SC_GroupBoxLabel starts, so the title
            // has its full width behind it.
            return {metrics.boundingRect(option->rect, Qt::AlignLeft, box->text).width() + t.iconSize.width() +
                        t.spacing,
                    t.controlHeightLarge};
        }
        break;
    case CT_ItemViewItem:
        if (const auto* item = optionOf<QStyleOptionViewItem>(option, QStyleOption::SO_ViewItem, 4)) {
            // The flag alone is not enough for a decoration to count here; an item with a null
            // icon adds no width for it.
            const QSize deco = item->features.testFlag(QStyleOptionViewItem::HasDecoration) && !item->icon.isNull()
                                   ? t.iconSize
                                   : QSize(0, 0);
            const QSize check =
                item->features.testFlag(QStyleOptionViewItem::HasCheckIndicator) ? t.iconSize : QSize(0, 0);
            const int textHeight = item->features.testFlag(QStyleOptionViewItem::HasDisplay) && !item->text.isEmpty()
                                       ? item->fontMetrics.height()
                                       : 0;
            // The text's own width too, so that a column sized to its contents shows it whole.
            const int text = item->features.testFlag(QStyleOptionViewItem::HasDisplay)
                                 ? textWidth(item->fontMetrics, item->text)
                                 : 0;
            // Each part that is present brings one spacing of its own, on top of the two for the
            // outer edges. With a spacing of 8, a check box, an icon of 16 and a text of 50 this
            // is 16 + 24 + 24 + 50 = 114.
            const int width = 2 * t.spacing + (deco.width() > 0 ? t.spacing + deco.width() : 0) +
                              (check.width() > 0 ? t.spacing + check.width() : 0) + text;
            return {width, std::max({deco.height() + t.spacing, textHeight + t.spacing, t.controlHeightLarge})};
        }
        break;
    default: break;
    }
    return QCommonStyle::sizeFromContents(type, option, contents, widget);
}

// The inverse of sizeFromContents: cuts the given rectangle into the places of a widget's parts.
// Some elements are placed after others by calling this method again, so moving an indicator or a
// decoration also moves what stands behind it. An empty rectangle means the part is not shown.
QRect NoonStyle::subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const {
    const Theme& t = d->theme;
    // Without an option the work goes on with an empty rectangle at the origin.
    const QRect r = option != nullptr ? option->rect : QRect();
    switch (element) {
    case SE_PushButtonContents: {
        const auto* button = optionOf<QStyleOptionButton>(option, QStyleOption::SO_Button);
        if (button == nullptr) return r;
        const auto [left, right] =
            focusFrameMargins(!button->icon.isNull(), !button->text.isEmpty(),
                              button->features.testFlag(QStyleOptionButton::HasMenu),
                              pixelMetric(PM_ButtonMargin, option, widget));
        return r.adjusted(left, 0, -right, 0);
    }
    case SE_PushButtonFocusRect:
    case SE_ComboBoxFocusRect: {
        const int f = t.focusBorderWidth;
        // The result is in the coordinates of the focus frame, a widget that lies
        // PM_FocusFrameHMargin and PM_FocusFrameVMargin, here 2 * f, outside its target. With f 2,
        // a button of 100 by 30 gives a rectangle at 2, 2 of 104 by 34, inside a frame of 108 by
        // 38.
        return r.translated(2 * f, 2 * f).adjusted(-f, -f, f, f);
    }
    case SE_CheckBoxIndicator:
    case SE_RadioButtonIndicator: {
        // One metric serves for both sides, so the indicator is square.
        const int size = pixelMetric(PM_IndicatorWidth, option, widget);
        return centeredVertically(r, r.x(), size, size);
    }
    case SE_CheckBoxContents:
    case SE_RadioButtonContents:
        return r.adjusted(pixelMetric(PM_IndicatorWidth, option, widget) +
                              pixelMetric(PM_CheckBoxLabelSpacing, option, widget),
                          0, 0, 0);
    case SE_CheckBoxFocusRect:
    case SE_RadioButtonFocusRect: {
        const int f = t.focusBorderWidth;
        // Radio buttons share the check box's indicator rectangle, so asking for that one is right
        // for both. The shift into the focus frame's coordinates is the same as for buttons, only
        // taken from the metrics.
        return subElementRect(SE_CheckBoxIndicator, option, widget)
            .adjusted(-f, -f, f, f)
            .translated(pixelMetric(PM_FocusFrameHMargin, option, widget),
                        pixelMetric(PM_FocusFrameVMargin, option, widget));
    }
    case SE_CheckBoxClickRect:
    case SE_RadioButtonClickRect:
    case SE_ItemViewItemFocusRect:
    case SE_PushButtonBevel: return r;
    case SE_SliderFocusRect: {
        const auto* slider = optionOf<QStyleOptionSlider>(option, QStyleOption::SO_Slider);
        if (slider == nullptr) return r;
        const bool dial = qobject_cast<const QDial*>(widget) != nullptr;
        // QDial and QSlider hand over the same option type, so only the widget's class tells which
        // handle is meant.
        const QRect handle =
            dial ? subControlRect(CC_Dial, slider, SC_DialHandle, widget) : subControlRect(CC_Slider, slider, SC_SliderHandle, widget);
        const int h = pixelMetric(PM_FocusFrameHMargin, option, widget);
        const int v = pixelMetric(PM_FocusFrameVMargin, option, widget);
        // Half of each margin is the focus border's width, so the handle is grown by the same
        // amount as buttons and check boxes are.
        return handle.translated(h, v).adjusted(-h / 2, -v / 2, h / 2, v / 2);
    }
    case SE_ProgressBarGroove:
    case SE_ProgressBarContents:
        if (const auto* bar = optionOf<QStyleOptionProgressBar>(option, QStyleOption::SO_ProgressBar, 2)) {
            // The groove stops short of the label by the width of "100%" and one spacing, whatever
            // the bar shows at the moment. Its right end therefore stays still while the bar runs.
            const int text = bar->textVisible ? bar->fontMetrics.horizontalAdvance(QStringLiteral("100%")) + t.spacing : 0;
            return centeredVertically(r, r.x(), r.width() - text, t.progressBarGrooveHeight);
        }
        return {};
    case SE_ProgressBarLabel:
        if (const auto* bar = optionOf<QStyleOptionProgressBar>(option, QStyleOption::SO_ProgressBar, 2)) {
            const int width = bar->textVisible ? bar->fontMetrics.horizontalAdvance(QStringLiteral("100%")) : 0;
            const int height = bar->textVisible ? bar->fontMetrics.height() : 0;
            // right() is the last pixel inside, not the edge after it: with a bar of 200 and a
            // text of 30 the label runs from 169 and ends one pixel before the edge.
            return centeredVertically(r, r.right() - width, width, height);
        }
        return {};
    case SE_HeaderLabel:
        if (const auto* header = optionOf<QStyleOptionHeader>(option, QStyleOption::SO_Header)) {
            const int m = pixelMetric(PM_HeaderMargin, option, widget);
            // Two margins on the left and two on the right, as sizeFromContents adds them.
            int width = r.width() - 4 * m;
            if (header->sortIndicator != QStyleOptionHeader::None) {
                // The title is measured in bold for the same reason as in sizeFromContents: the
                // layout must not change when the section turns bold.
                QFont bold = widget != nullptr ? widget->font() : QApplication::font();
                bold.setBold(true);
                const int title = textWidth(QFontMetrics(bold), header->text);
                const int arrow = t.spacing + pixelMetric(PM_SmallIconSize, option, widget);
                // Only a centred title that would reach the sort arrow gives up the arrow's width.
                if (r.x() + r.width() - arrow - 2 * m < r.x() + title + 2 * m + (r.width() - title) / 2) width -= arrow;
            }
            return centeredVertically(r, r.x() + 2 * m, width, r.height() - 2 * m);
        }
        return {};
    case SE_HeaderArrow:
        if (const auto* header = optionOf<QStyleOptionHeader>(option, QStyleOption::SO_Header);
            header != nullptr && header->sortIndicator != QStyleOptionHeader::None) {
            const int size = pixelMetric(PM_SmallIconSize, option, widget);
            // Stands at the right with the same two margins as the label has, so it fits in the
            // width the label may have given up.
            return centeredVertically(r, r.x() + r.width() - size - 2 * pixelMetric(PM_HeaderMargin, option, widget),
                                      size, size);
        }
        break;
    case SE_ItemViewItemCheckIndicator:
        if (const auto* item = optionOf<QStyleOptionViewItem>(option, QStyleOption::SO_ViewItem, 4);
            item != nullptr && item->features.testFlag(QStyleOptionViewItem::HasCheckIndicator)) {
            return centeredVertically(r, r.x() + t.spacing, t.iconSize.width(), t.iconSize.height());
        }
        return {};
    case SE_ItemViewItemDecoration:
        if (const auto* item = optionOf<QStyleOptionViewItem>(option, QStyleOption::SO_ViewItem, 4);
            item != nullptr && item->features.testFlag(QStyleOptionViewItem::HasDecoration)) {
            // Measured from the item's own left edge, so that later columns and indented rows
            // keep their decoration inside the item.
            const QRect check = subElementRect(SE_ItemViewItemCheckIndicator, option, widget);
            // right() is one less than the edge, hence the + 1. With a spacing of 8 and icons of
            // 16 the check box covers 8 to 24 and the decoration starts at 32; with no check box
            // it starts at 16.
            const int left = check.isValid() ? check.right() + 1 + t.spacing : r.x() + 2 * t.spacing;
            return centeredVertically(r, left, t.iconSize.width(), t.iconSize.height());
        }
        return {};
    case SE_ItemViewItemText:
        if (optionOf<QStyleOptionViewItem>(option, QStyleOption::SO_ViewItem, 4) != nullptr) {
            const QRect decoration = subElementRect(SE_ItemViewItemDecoration, option, widget);
            const int left = decoration.isValid() ? decoration.right() + 1 + t.spacing : r.x() + 2 * t.spacing;
            // The text runs to one spacing before the item's right edge. In an item 200 wide with
            // a decoration that ends at 48, it starts at 56 and is 136 wide.
            return {left, r.y(), r.x() + r.width() - left - t.spacing, r.height()};
        }
        return {};
    case SE_TabBarTearIndicator: return {r.x(), r.y(), 3 * t.spacing, r.height()};
    case SE_TabBarTearIndicatorRight: {
        // Covers both scroll buttons and one more tear indicator of 3 * spacing in front of them.
        // With a medium control height of 28 and a spacing of 8 that is 80 + 24 = 104.
        const int width = 6 * t.spacing + 2 * t.controlHeightMedium;
        return {r.x() + r.width() - width, r.y(), width, r.height()};
    }
    case SE_LineEditContents:
        if (const auto* frame = optionOf<QStyleOptionFrame>(option, QStyleOption::SO_Frame, 3)) {
            // The side inset has half a spacing more than the top and bottom, which lose only the
            // frame's line: with a spacing of 8 and a line of 1 it is 5 at the sides and 1 above
            // and below.
            const int h = t.spacing / 2 + frame->lineWidth;
            return r.adjusted(h, frame->lineWidth, -h, -frame->lineWidth);
        }
        return {};
    case SE_TabBarTabLeftButton:
    case SE_TabBarTabRightButton:
        if (optionOf<QStyleOptionTab>(option, QStyleOption::SO_Tab, 3) != nullptr) {
            const int width = pixelMetric(PM_TabCloseIndicatorWidth, option, widget);
            const int height = pixelMetric(PM_TabCloseIndicatorHeight, option, widget);
            // The strip above the tab is left out before centring, so the button is centred on the
            // tab itself and sits a little lower than the middle of the rectangle.
            const QRect below = r.adjusted(0, t.tabBarPaddingTop, 0, 0);
            const int x = element == SE_TabBarTabLeftButton ? r.x() + t.spacing
                                                            : r.x() + r.width() - t.borderWidth - t.spacing - width;
            return centeredVertically(below, x, width, height);
        }
        return {};
    case SE_TabBarTabText: return {};
    case SE_TabBarScrollLeftButton:
    case SE_TabBarScrollRightButton: {
        // The width that CT_ToolButton gives to a tab bar's buttons, cut to whole pixels in the
        // same way; the two have to stay equal.
        const int bw = static_cast<int>(t.controlHeightMedium + 1.5 * t.spacing);
        const int x = element == SE_TabBarScrollLeftButton ? r.x() + r.width() - 2 * bw
                                                           : r.x() + r.width() + t.spacing / 2 - bw;
        return {x, r.y(), bw, t.controlHeightLarge + t.spacing};
    }
    default: break;
    }
    return QCommonStyle::subElementRect(element, option, widget);
}

// Places the parts of the complex controls inside the option's rectangle. hitTestComplexControl
// asks this method for its rectangles, so a change here moves where a click lands as well as what
// is painted. An empty rectangle stands for a part that is absent, and hit testing passes over it.
QRect NoonStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                                const QWidget* widget) const {
    const Theme& t = d->theme;
    const QRect r = option != nullptr ? option->rect : QRect();
    switch (control) {
    case CC_SpinBox: {
        const auto* spin = optionOf<QStyleOptionSpinBox>(option, QStyleOption::SO_SpinBox);
        if (spin == nullptr) return {};
        const bool buttons = spin->buttonSymbols != QAbstractSpinBox::NoButtons;
        const int iconSize = pixelMetric(PM_ButtonIconSize, option, widget);
        const int w = iconSize + 2 * t.borderWidth;
        switch (subControl) {
        case SC_SpinBoxUp: return buttons ? QRect(r.right() - w, r.top(), w, r.height() / 2) : QRect();
        case SC_SpinBoxDown:
            // Counted up from the bottom, so an odd height leaves its spare row between the
            // buttons: at a height of 31 the upper one has rows 0 to 14, the lower one 16 to 30,
            // and row 15 belongs to neither.
            return buttons ? QRect(r.right() - w, r.bottom() + 1 - r.height() / 2, w, r.height() / 2) : QRect();
        case SC_SpinBoxEditField:
            // Ends exactly where the buttons begin. For a box 100 wide with a border of 1 and
            // icons of 16 the field is 100 - 19 = 81 wide, and the buttons start at 99 - 18 = 81.
            return buttons ? QRect(r.x(), r.y(), r.width() - (2 * t.borderWidth + 1 + iconSize), r.height()) : r;
        case SC_SpinBoxFrame: return r;
        default: return {};
        }
    }
    case CC_ComboBox: {
        if (optionOf<QStyleOptionComboBox>(option, QStyleOption::SO_ComboBox) == nullptr) return {};
        // The arrow has two spacings to its right, and the edit field ends at this same x, so the
        // two touch but do not overlap.
        const int arrowLeft = r.x() + r.width() - 2 * t.spacing - t.iconSize.width();
        switch (subControl) {
        case SC_ComboBoxFrame: return centeredVertically(r, r.x(), r.width(), t.controlHeightLarge);
        case SC_ComboBoxArrow: return centeredVertically(r, arrowLeft, t.iconSize.width(), t.iconSize.height());
        case SC_ComboBoxEditField: return {r.x(), r.y(), r.width() - 2 * t.spacing - t.iconSize.width(), r.height()};
        case SC_ComboBoxListBoxPopup: return r;
        default: return {};
        }
    }
    case CC_ScrollBar: {
        const auto* bar = optionOf<QStyleOptionSlider>(option, QStyleOption::SO_Slider);
        if (bar == nullptr) return {};
        const int pad = t.scrollBarPadding;
        const bool horizontal = bar->orientation == Qt::Horizontal;
        const int length = horizontal ? r.width() : r.height();
        switch (subControl) {
        case SC_ScrollBarSlider: {
            // With nothing to scroll the handle fills the bar. It also keeps the computation below
            // to bars that have a range.
            if (bar->maximum == bar->minimum) return r;
            const int available = length - 2 * pad;
            // Page and range are added in 64 bits, as is the product in the next line: extreme
            // values of either would overflow an int.
            const long long range = static_cast<long long>(bar->pageStep) + bar->maximum - bar->minimum;
            // The handle's share of the track is the page's share of the whole. With a track of
            // 196, a page of 10 and values from 0 to 90 that is 196 * 10 / 100 = 19, which the
            // smallest handle length then raises.
            int handle = range > 0 ? static_cast<int>(static_cast<long long>(available) * bar->pageStep / range) : 0;
            handle = std::max(handle, 0);
            const int minimum = pixelMetric(PM_ScrollBarSliderMin, option, widget);
            // std::clamp needs its lower bound first. On a bar so short that the track is under
            // the minimum the two change places, and a handle of at most the track's length comes
            // out as exactly the track: 20 with a track of 20 and a minimum of 32.
            handle = std::clamp(handle, std::min(minimum, available), std::max(minimum, available));
            const int pos = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition,
                                                    available - handle, bar->upsideDown);
            // The padding lies at both ends along the bar, but across it only on the bottom or
            // right side.
            return horizontal ? QRect(r.x() + pos + pad, r.y(), handle, r.height() - pad)
                              : QRect(r.x(), r.y() + pos + pad, r.width() - pad, handle);
        }
        case SC_ScrollBarGroove:
            return horizontal ? QRect(r.x() + pad, r.y(), r.width() - 2 * pad, r.height() - pad)
                              : QRect(r.x(), r.y() + pad, r.width() - pad, r.height() - 2 * pad);
        case SC_ScrollBarAddPage:
        case SC_ScrollBarSubPage: {
            const int p = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition, length,
                                                  bar->upsideDown);
            const bool before = subControl == SC_ScrollBarAddPage;
            if (horizontal) {
                return before ? QRect(r.x(), r.y(), p, r.height()) : QRect(r.x() + p, r.y(), r.width() - p, r.height());
            }
            return before ? QRect(r.x(), r.y(), r.width(), p) : QRect(r.x(), r.y() + p, r.width(), r.height() - p);
        }
        default: return {};
        }
    }
    case CC_Slider: {
        const auto* slider = optionOf<QStyleOptionSlider>(option, QStyleOption::SO_Slider);
        if (slider == nullptr) return {};
        const QRect groove = centeredVertically(r, r.x(), r.width(), t.sliderGrooveHeight);
        const int len = pixelMetric(PM_SliderLength, option, widget);
        switch (subControl) {
        case SC_SliderGroove: return groove;
        case SC_SliderHandle: {
            const int thick = pixelMetric(PM_SliderThickness, option, widget);
            // A double and not an int, so an animated handle can stand between two values.
            double position = slider->sliderPosition;
            if (const auto* animated = extendedOptionOf<AnimatedSliderOption>(option)) {
                // The marker tells whether the animated position was filled in. Without it the
                // slider's own position is used.
                if (animated->animatedPositionMarker == kOptionExtrasSet) position = animated->animatedPosition;
            }
            // A slider without a range keeps its handle at the groove's start.
            const double range = static_cast<double>(slider->maximum) - slider->minimum;
            const double fraction = range != 0.0 ? (position - slider->minimum) / range : 0.0;
            // With a width of 200, a handle of 16 and a value of 25 from 0 to 100 the handle
            // starts at 184 * 0.25 = 46. At the maximum it starts at 184 and so ends at the
            // slider's edge.
            return {r.x() + static_cast<int>((r.width() - len) * fraction), r.y() + (r.height() - thick) / 2, len,
                    thick};
        }
        case SC_SliderTickmarks:
            if (slider->tickPosition != QSlider::TicksAbove) return {};
            // Starts half a handle in and is one handle shorter than the groove, so the first and
            // last tick line up with the handle's centre at either end: 8 and 192 for a width of
            // 200 and a handle of 16.
            return {r.x() + len / 2, groove.top() - t.sliderTickSize - pixelMetric(PM_SliderTickmarkOffset, option, widget),
                    groove.width() - len, t.sliderTickSize};
        default: return {};
        }
    }
    case CC_ToolButton: {
        const auto* button = optionOf<QStyleOptionToolButton>(option, QStyleOption::SO_ToolButton);
        if (button == nullptr) return {};
        const bool hasMenu = button->features.testFlag(QStyleOptionToolButton::HasMenu);
        const int menuWidth = hasMenu ? t.spacing / 2 + t.borderWidth + t.iconSize.width() : 0;
        switch (subControl) {
        // Button and menu part divide the rectangle without overlap; with no menu the width taken
        // off is 0 and the button has it all.
        case SC_ToolButton: return r.adjusted(0, 0, -menuWidth, 0);
        case SC_ToolButtonMenu: return hasMenu ? QRect(r.x() + r.width() - menuWidth, r.y(), menuWidth, r.height()) : QRect();
        default: return {};
        }
    }
    case CC_TitleBar: return {};
    case CC_Dial: {
        const auto* dial = optionOf<QStyleOptionSlider>(option, QStyleOption::SO_Slider);
        if (dial == nullptr) return {};
        const bool ticks = dial->subControls.testFlag(SC_DialTickmarks);
        // Room for the ticks on each side of the dial, kept only when the option asks for tick
        // marks.
        const int m = ticks ? t.dialTickLength + t.dialTickSpacing : 0;
        const int side = std::min(r.width(), r.height());
        const auto centered = [&r](int s) {
            return QRect(r.x() + (r.width() - s) / 2, r.y() + (r.height() - s) / 2, s, s);
        };
        switch (subControl) {
        case SC_DialGroove:
        // Groove and handle share one square. With a side of 100, ticks of 6 and a gap of 2 it is
        // 84; a dial too small for its ticks gets 0 rather than a negative size.
        case SC_DialHandle: return centered(std::max(0, side - 2 * m));
        case SC_DialTickmarks: return ticks ? centered(side) : QRect();
        default: return {};
        }
    }
    case CC_GroupBox: {
        const auto* box = optionOf<QStyleOptionGroupBox>(option, QStyleOption::SO_GroupBox);
        if (box == nullptr) return {};
        const int indent = t.spacing + t.iconSize.width();
        switch (subControl) {
        case SC_GroupBoxCheckBox:
            // A part the group box does not list among its sub-controls has no place, so a box
            // that cannot be checked has no check box to hit.
            if (!box->subControls.testFlag(SC_GroupBoxCheckBox)) return {};
            return {r.x(), r.y() + (t.controlHeightLarge - t.iconSize.height()) / 2, t.iconSize.width(),
                    t.iconSize.height()};
        case SC_GroupBoxLabel:
            if (!box->subControls.testFlag(SC_GroupBoxLabel)) return {};
            // The indent stays the same with or without a check box, which keeps the titles of
            // neighbouring boxes in line with each other and with their contents.
            return {r.x() + indent, r.y(), r.width() - indent, t.controlHeightLarge};
        case SC_GroupBoxContents:
            return {r.x() + indent, r.y() + t.controlHeightLarge, r.width() - indent, r.height() - t.controlHeightLarge};
        case SC_GroupBoxFrame:
            return {r.x() + t.spacing, r.y() + t.controlHeightLarge, r.width() - t.spacing,
                    r.height() - t.controlHeightLarge};
        default: return {};
        }
    }
    case CC_MdiControls:
        if (subControl == SC_MdiMinButton || subControl == SC_MdiNormalButton || subControl == SC_MdiCloseButton) {
            return {};
        }
        break;
    default: break;
    }
    return QCommonStyle::subControlRect(control, option, subControl, widget);
}

// Turns a point into a sub-control by testing the rectangles of subControlRect one after the
// other. Some of them overlap, so the order decides, and the narrower part has to be asked before
// the one around it.
QStyle::SubControl NoonStyle::hitTestComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                                    const QPoint& pos, const QWidget* widget) const {
    const auto firstHit = [&](std::initializer_list<SubControl> order) {
        for (const SubControl sub : order) {
            const QRect rect = subControlRect(control, option, sub, widget);
            // Absent parts come back as empty rectangles and are skipped, so a list may name
            // sub-controls that a control does not have.
            if (rect.isValid() && rect.contains(pos)) return sub;
        }
        return SC_None;
    };
    switch (control) {
    case CC_SpinBox: {
        const auto* spin = optionOf<QStyleOptionSpinBox>(option, QStyleOption::SO_SpinBox);
        if (spin == nullptr) return SC_None;
        if (spin->buttonSymbols != QAbstractSpinBox::NoButtons) {
            for (const SubControl button : {SC_SpinBoxUp, SC_SpinBoxDown}) {
                // A button the option does not list is skipped, and a point on it then falls
                // through to the field or frame below.
                if (!spin->subControls.testFlag(button)) continue;
                const QRect rect = subControlRect(control, option, button, widget);
                if (rect.isValid() && rect.contains(pos)) return button;
            }
        }
        return firstHit({SC_SpinBoxEditField, SC_SpinBoxFrame});
    }
    case CC_ComboBox:
        if (optionOf<QStyleOptionComboBox>(option, QStyleOption::SO_ComboBox) == nullptr) return SC_None;
        return firstHit({SC_ComboBoxListBoxPopup, SC_ComboBoxEditField, SC_ComboBoxArrow, SC_ComboBoxFrame});
    case CC_ScrollBar:
        if (optionOf<QStyleOptionSlider>(option, QStyleOption::SO_Slider) == nullptr) return SC_None;
        // The two page areas together cover the whole bar and run beneath the handle, so the
        // handle must come first or it could not be grabbed.
        return firstHit({SC_ScrollBarSlider, SC_ScrollBarAddLine, SC_ScrollBarSubLine, SC_ScrollBarAddPage,
                         SC_ScrollBarSubPage, SC_ScrollBarFirst, SC_ScrollBarLast, SC_ScrollBarGroove});
    case CC_Slider: {
        if (optionOf<QStyleOptionSlider>(option, QStyleOption::SO_Slider) == nullptr) return SC_None;
        const QRect handle = subControlRect(control, option, SC_SliderHandle, widget);
        if (handle.isValid() && handle.contains(pos)) return SC_SliderHandle;
        QRect groove = subControlRect(control, option, SC_SliderGroove, widget);
        // The groove is thin, so for clicks it is made as tall as the handle. With a groove of 4
        // and a handle of 16 a click 6 pixels off the middle still counts.
        if (handle.isValid()) groove = QRect(groove.x(), handle.y(), groove.width(), handle.height());
        return groove.isValid() && groove.contains(pos) ? SC_SliderGroove : SC_None;
    }
    case CC_ToolButton:
        if (optionOf<QStyleOptionToolButton>(option, QStyleOption::SO_ToolButton) == nullptr) return SC_None;
        return firstHit({SC_ToolButton, SC_ToolButtonMenu});
    case CC_Dial:
        if (optionOf<QStyleOptionSlider>(option, QStyleOption::SO_Slider) == nullptr) return SC_None;
        // Groove and handle have the same rectangle, so a point on the dial's face is reported as
        // the handle; outside it only the ticks' square is left.
        return firstHit({SC_DialHandle, SC_DialGroove, SC_DialTickmarks});
    case CC_GroupBox: {
        if (optionOf<QStyleOptionGroupBox>(option, QStyleOption::SO_GroupBox) == nullptr) return SC_None;
        // Check box and title act as one target, the gap between them included, so a click on the
        // title works like one on the box. Uniting with an empty rectangle leaves the other as it
        // is.
        const QRect title = subControlRect(control, option, SC_GroupBoxCheckBox, widget) |
                            subControlRect(control, option, SC_GroupBoxLabel, widget);
        if (title.isValid() && title.contains(pos)) return SC_GroupBoxCheckBox;
        // The frame encloses the contents, so it answers only for the strip at their left.
        return firstHit({SC_GroupBoxContents, SC_GroupBoxFrame});
    }
    default: break;
    }
    return QCommonStyle::hitTestComplexControl(control, option, pos, widget);
}

// First chooses the function that draws the icon, then the size, and draws only if the cached icon
// does not hold that size yet. Icons without a generator come from QCommonStyle and do not enter
// the cache.
QIcon NoonStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option, const QWidget* widget) const {
    using Generator = void (*)(QIcon&, const QSize&, const Theme&);
    Generator generator = nullptr;
    QSize size = d->theme.iconSize;
    switch (standardIcon) {
    case SP_MessageBoxInformation: generator = makeMessageBoxInformationIcon; break;
    case SP_MessageBoxWarning: generator = makeMessageBoxWarningIcon; break;
    case SP_MessageBoxCritical: generator = makeMessageBoxCriticalIcon; break;
    case SP_MessageBoxQuestion: generator = makeMessageBoxQuestionIcon; break;
    case SP_ToolBarHorizontalExtensionButton:
    case SP_ToolBarVerticalExtensionButton: generator = makeExtensionIcon; break;
    case SP_ArrowLeft: generator = makeArrowLeftIcon; break;
    case SP_ArrowRight: generator = makeArrowRightIcon; break;
    case SP_LineEditClearButton: generator = makeClearIcon; break;
    // The file dialog's own pictures are drawn in colours that no theme recolours: outlines instead.
    case SP_ArrowBack: generator = makeArrowLeftIcon; break;
    case SP_ArrowForward: generator = makeArrowRightIcon; break;
    case SP_FileDialogToParent: generator = makeArrowUpIcon; break;
    case SP_FileDialogNewFolder: generator = makeNewFolderIcon; break;
    case SP_FileDialogListView: generator = makeListViewIcon; break;
    case SP_FileDialogDetailedView: generator = makeDetailViewIcon; break;
    case SP_DirIcon:
    case SP_DirOpenIcon:
    case SP_DirClosedIcon:
    case SP_DirLinkIcon:
    case SP_DirHomeIcon: generator = makeFolderIcon; break;
    case SP_FileIcon:
    case SP_FileLinkIcon: generator = makeFileIcon; break;
    case SP_DriveHDIcon:
    case SP_DriveFDIcon:
    case SP_DriveCDIcon:
    case SP_DriveDVDIcon:
    case SP_DriveNetIcon: generator = makeDriveIcon; break;
    case SP_ComputerIcon:
    case SP_DesktopIcon: generator = makeComputerIcon; break;
    default:
        if (standardIcon != SP_CheckIcon) return QCommonStyle::standardIcon(standardIcon, option, widget);
        generator = makeCheckIcon;
        break;
    }
    if (standardIcon == SP_MessageBoxInformation || standardIcon == SP_MessageBoxWarning ||
        standardIcon == SP_MessageBoxCritical || standardIcon == SP_MessageBoxQuestion) {
        // Message boxes show their symbol far larger than a button's icon: twice PM_LargeIconSize,
        // which is 64 for a large icon of 32.
        const int side = 2 * pixelMetric(PM_LargeIconSize, option, widget);
        size = QSize(side, side);
    }
    // A reference into the cache: the first request for an icon makes an empty entry, and what the
    // generator adds stays there for the next call.
    QIcon& icon = d->iconCache[static_cast<int>(standardIcon)];
    // Only the size is compared. The theme's colours are not part of the key, so an entry that
    // already has the size is handed out as it was drawn. Another size is added to the same icon
    // beside the earlier ones.
    if (!icon.availableSizes(QIcon::Normal, QIcon::Off).contains(size)) generator(icon, size, d->theme);
    return icon;
}

} // namespace quorin::noon
