/*
 * Turns the colour fields of a theme into answers for painters: given a mouse state, and sometimes
 * a role or flags, a getter returns a reference to the matching field. Each constructor finishes
 * by having a palette built from the fields, and updatePalette has to run again after a later
 * colour change, since the palette holds copies. Many getters forward to a more general one, for
 * instance from indicator to check indicator to button, so changing or overriding the general one
 * changes those that lean on it. The helpers at the top hold the shared choices: what counts as
 * primary, how an unknown state is read, and which colour belongs to which state.
 */
#include "noon/theme/Theme.h"

#include "noon/style/StyleState.h"

namespace quorin::noon {

namespace {

// A mouse state outside the enumeration answers as Normal.
MouseState normalized(MouseState ms) {
    // The bounds 0 and 4 are written as numbers, so an enumerator added with the value 5 would be
    // read as Normal until the range is widened.
    const int value = static_cast<int>(ms);
    return value >= 0 && value <= 4 ? ms : MouseState::Normal;
}

// Compares with the number 1 alone. Any other role, including a value outside the enumeration,
// takes the neutral branch in the getters.
bool isPrimary(ColorRole role) { return static_cast<int>(role) == 1; }

// A short-lived table of one colour per mouse state. The members are references, so nothing is
// copied, and what pick returns refers to the theme's own field and outlives the table. Fill it
// with fields only: a temporary colour would be gone by the time the caller reads it. The order is
// transparent, normal, hovered, pressed, disabled; as all five have the same type, the compiler
// does not notice a swap.
struct StateColors {
    const QColor& transparent;
    const QColor& normal;
    const QColor& hovered;
    const QColor& pressed;
    const QColor& disabled;

    // The state is normalized first, so the default branch serves Normal and values outside the
    // enumeration. With the state 7, for example, the answer is the normal colour.
    const QColor& pick(MouseState ms) const {
        switch (normalized(ms)) {
        case MouseState::Transparent: return transparent;
        case MouseState::Hovered: return hovered;
        case MouseState::Pressed: return pressed;
        case MouseState::Disabled: return disabled;
        default: return normal;
        }
    }
};

// Colours that change only when the control is disabled.
const QColor& enabledOr(MouseState ms, const QColor& enabled, const QColor& disabled) {
    // Transparent, Normal, Hovered and Pressed all give the enabled colour, and so does a value
    // outside the enumeration, because it is normalized to Normal.
    return normalized(ms) == MouseState::Disabled ? disabled : enabled;
}

} // namespace

// The field initialisers in the class have already set the built-in look when this body runs, so
// the palette can be built at once. Registering TextRole by name lets Qt carry it where it looks
// types up at run time, such as in queued connections.
Theme::Theme() {
    qRegisterMetaType<Theme::TextRole>("quorin::noon::Theme::TextRole");
    // A virtual call made in a constructor runs Theme's own version. A subclass that overrides
    // colour getters has to call updatePalette itself for its colours to reach the palette.
    updatePalette();
}

Theme::Theme(const QJsonDocument& document) {
    qRegisterMetaType<Theme::TextRole>("quorin::noon::Theme::TextRole");
    // The document has to be applied before updatePalette, which copies colours out of the fields;
    // in the reverse order the palette would still show the built-in look.
    applyDocument(document);
    updatePalette();
}

// Delegating to Theme() first means that a complete built-in theme, palette included, exists
// before the file is read. A failed read leaves that theme as it was.
Theme::Theme(const QString& path) : Theme() {
    // A file that cannot be used gives the built-in theme, as an empty document would; the
    // fault is logged so that a broken theme file does not pass unnoticed.
    QString error;
    if (!readFile(path, *this, &error)) {
        // The message goes through "%s" because it may contain a percent sign, for instance from
        // the path, which qWarning would otherwise take as a format directive.
        qWarning("%s", qPrintable(error));
    }
}

Theme::~Theme() = default;

// Compares field by field and stops at the first difference. A field added to the class has to be
// added here as well, or two themes that differ only in it count as equal. The palette is not
// compared, since updatePalette derives it from the colours. The radii are doubles and are
// compared exactly, without a tolerance.
bool Theme::operator==(const Theme& o) const {
    return name == o.name && version == o.version && author == o.author &&
           backgroundColorMain1 == o.backgroundColorMain1 && backgroundColorMain2 == o.backgroundColorMain2 &&
           backgroundColorMain3 == o.backgroundColorMain3 && adaptativeColor1 == o.adaptativeColor1 &&
           adaptativeColor2 == o.adaptativeColor2 && adaptativeColor3 == o.adaptativeColor3 &&
           adaptativeColor4 == o.adaptativeColor4 && adaptativeColor5 == o.adaptativeColor5 &&
           focusColor == o.focusColor && primaryColor == o.primaryColor &&
           primaryColorHovered == o.primaryColorHovered && primaryColorPressed == o.primaryColorPressed &&
           primaryColorDisabled == o.primaryColorDisabled && primaryColorForeground == o.primaryColorForeground &&
           primaryColorForegroundHovered == o.primaryColorForegroundHovered &&
           primaryColorForegroundPressed == o.primaryColorForegroundPressed &&
           primaryColorForegroundDisabled == o.primaryColorForegroundDisabled && neutralColor == o.neutralColor &&
           neutralColorHovered == o.neutralColorHovered && neutralColorPressed == o.neutralColorPressed &&
           neutralColorDisabled == o.neutralColorDisabled && neutralAlternativeColor == o.neutralAlternativeColor &&
           neutralAlternativeColorHovered == o.neutralAlternativeColorHovered &&
           neutralAlternativeColorPressed == o.neutralAlternativeColorPressed &&
           neutralAlternativeColorDisabled == o.neutralAlternativeColorDisabled &&
           neutralColorForeground == o.neutralColorForeground &&
           neutralColorForegroundHovered == o.neutralColorForegroundHovered &&
           neutralColorForegroundPressed == o.neutralColorForegroundPressed &&
           neutralColorForegroundDisabled == o.neutralColorForegroundDisabled &&
           statusColorSuccess == o.statusColorSuccess && statusColorSuccessHovered == o.statusColorSuccessHovered &&
           statusColorSuccessPressed == o.statusColorSuccessPressed &&
           statusColorSuccessDisabled == o.statusColorSuccessDisabled && statusColorInfo == o.statusColorInfo &&
           statusColorInfoHovered == o.statusColorInfoHovered && statusColorInfoPressed == o.statusColorInfoPressed &&
           statusColorInfoDisabled == o.statusColorInfoDisabled && statusColorWarning == o.statusColorWarning &&
           statusColorWarningHovered == o.statusColorWarningHovered &&
           statusColorWarningPressed == o.statusColorWarningPressed &&
           statusColorWarningDisabled == o.statusColorWarningDisabled && statusColorError == o.statusColorError &&
           statusColorErrorHovered == o.statusColorErrorHovered && statusColorErrorPressed == o.statusColorErrorPressed &&
           statusColorErrorDisabled == o.statusColorErrorDisabled && statusColorForeground == o.statusColorForeground &&
           statusColorForegroundHovered == o.statusColorForegroundHovered &&
           statusColorForegroundPressed == o.statusColorForegroundPressed &&
           statusColorForegroundDisabled == o.statusColorForegroundDisabled && shadowColor1 == o.shadowColor1 &&
           shadowColor2 == o.shadowColor2 && shadowColor3 == o.shadowColor3 && borderColor1 == o.borderColor1 &&
           borderColor2 == o.borderColor2 && borderColor3 == o.borderColor3 &&
           animationDuration == o.animationDuration && focusAnimationDuration == o.focusAnimationDuration &&
           sliderAnimationDuration == o.sliderAnimationDuration && borderRadius == o.borderRadius &&
           checkBoxBorderRadius == o.checkBoxBorderRadius && menuItemBorderRadius == o.menuItemBorderRadius &&
           menuBarItemBorderRadius == o.menuBarItemBorderRadius && borderWidth == o.borderWidth &&
           controlHeightLarge == o.controlHeightLarge && controlHeightMedium == o.controlHeightMedium &&
           controlHeightSmall == o.controlHeightSmall && controlDefaultWidth == o.controlDefaultWidth &&
           dialMarkLength == o.dialMarkLength && dialMarkThickness == o.dialMarkThickness &&
           dialTickLength == o.dialTickLength && dialTickSpacing == o.dialTickSpacing &&
           dialGrooveThickness == o.dialGrooveThickness && focusBorderWidth == o.focusBorderWidth &&
           iconSize == o.iconSize && iconSizeMedium == o.iconSizeMedium && iconSizeLarge == o.iconSizeLarge &&
           iconSizeSmall == o.iconSizeSmall && sliderTickSize == o.sliderTickSize &&
           sliderTickSpacing == o.sliderTickSpacing && sliderTickThickness == o.sliderTickThickness &&
           sliderGrooveHeight == o.sliderGrooveHeight && progressBarGrooveHeight == o.progressBarGrooveHeight &&
           spacing == o.spacing && scrollBarThicknessFull == o.scrollBarThicknessFull &&
           scrollBarThicknessSmall == o.scrollBarThicknessSmall && scrollBarPadding == o.scrollBarPadding &&
           tabBarPaddingTop == o.tabBarPaddingTop;
}

// Both roles have a full set of five colours here, so Transparent gives the invisible copy of the
// role's own colour. With the built-in values, primary and Hovered give 3db592 where Normal gives
// 0ca277.
const QColor& Theme::primaryOrNeutralColor(MouseState ms, ColorRole role) const {
    if (isPrimary(role)) {
        return StateColors{primaryColorTransparent, primaryColor, primaryColorHovered, primaryColorPressed,
                           primaryColorDisabled}.pick(ms);
    }
    return StateColors{neutralColorTransparent, neutralColor, neutralColorHovered, neutralColorPressed,
                       neutralColorDisabled}.pick(ms);
}

// A disabled background becomes fully transparent, so whatever lies behind the widget shows
// through.
const QColor& Theme::mainBackgroundColor(MouseState ms) const {
    return enabledOr(ms, backgroundColorMain1, backgroundColorMain1Transparent);
}

const QColor& Theme::buttonBackgroundColor(MouseState ms, ColorRole role) const {
    if (isPrimary(role)) {
        return StateColors{primaryColorTransparent, primaryColor, primaryColorHovered, primaryColorPressed,
                           primaryColorDisabled}.pick(ms);
    }
    // The neutral fill starts at the third tint and grows stronger with interaction. In the
    // built-in theme this is black with alpha 26 at rest, 33 hovered and 41 pressed, and it drops
    // to 10 when disabled.
    return StateColors{adaptativeColor1Transparent, adaptativeColor3, adaptativeColor4, adaptativeColor5,
                       adaptativeColor1}.pick(ms);
}

// The Transparent slot holds the normal foreground, so the text stays readable when only the fill
// is invisible. Neutral text does not react to hovering or pressing.
const QColor& Theme::buttonForegroundColor(MouseState ms, ColorRole role) const {
    if (isPrimary(role)) {
        return StateColors{primaryColorForeground, primaryColorForeground, primaryColorForegroundHovered,
                           primaryColorForegroundPressed, primaryColorForegroundDisabled}.pick(ms);
    }
    return enabledOr(ms, neutralColor, neutralColorDisabled);
}

// Differs from buttonBackgroundColor in two ways: a primary tool button stays filled in the
// Transparent state, and a neutral one has no visible fill unless it is hovered or pressed, so at
// rest it blends into its bar.
const QColor& Theme::toolButtonBackgroundColor(MouseState ms, ColorRole role) const {
    if (isPrimary(role)) {
        return StateColors{primaryColor, primaryColor, primaryColorHovered, primaryColorPressed, primaryColorDisabled}
            .pick(ms);
    }
    switch (normalized(ms)) {
    case MouseState::Hovered: return adaptativeColor2;
    case MouseState::Pressed: return adaptativeColor3;
    default: return adaptativeColor1Transparent;
    }
}

// The primary foreground does not follow the hovered and pressed variants here; only Disabled
// changes it.
const QColor& Theme::toolButtonForegroundColor(MouseState ms, ColorRole role) const {
    if (isPrimary(role)) return enabledOr(ms, primaryColorForeground, primaryColorForegroundDisabled);
    return enabledOr(ms, neutralColor, neutralColorDisabled);
}

// Switches on the state as given, without normalized. A value outside the enumeration therefore
// gets the same faint colour as Transparent and Disabled, not the one for Normal.
const QColor& Theme::toolButtonSeparatorColor(MouseState ms) const {
    switch (ms) {
    case MouseState::Normal: return adaptativeColor2;
    case MouseState::Hovered: return adaptativeColor3;
    case MouseState::Pressed: return adaptativeColor5;
    default: return adaptativeColor1;
    }
}

// The forward is a virtual call, so a subclass that overrides toolButtonBackgroundColor changes
// command link buttons too. The same holds for the other getters that call a getter.
const QColor& Theme::commandLinkButtonBackgroundColor(MouseState ms, ColorRole role) const {
    return toolButtonBackgroundColor(ms, role);
}

const QColor& Theme::commandLinkButtonTitleColor(MouseState ms, ColorRole role) const {
    return toolButtonForegroundColor(ms, role);
}

// In the primary role the description has the same colour as the title, while in the neutral role
// it uses the alternative grey and so steps back behind the title.
const QColor& Theme::commandLinkButtonDescriptionColor(MouseState ms, ColorRole role) const {
    if (isPrimary(role)) return enabledOr(ms, primaryColorForeground, primaryColorForegroundDisabled);
    return enabledOr(ms, neutralAlternativeColor, neutralAlternativeColorDisabled);
}

const QColor& Theme::commandLinkButtonIconColor(MouseState ms, ColorRole role) const {
    return commandLinkButtonDescriptionColor(ms, role);
}

// Reduces the role to Primary or Neutral before passing it on, so an override of
// buttonBackgroundColor is not handed any other role from here.
const QColor& Theme::checkIndicatorBackgroundColor(MouseState ms, ColorRole role) const {
    return buttonBackgroundColor(ms, isPrimary(role) ? ColorRole::Primary : ColorRole::Neutral);
}

// Takes no role: the mark is drawn in the primary foreground even when the box behind it has the
// neutral fill.
const QColor& Theme::checkIndicatorForegroundColor(MouseState ms) const {
    return buttonForegroundColor(ms, ColorRole::Primary);
}

const QColor& Theme::indicatorBackgroundColor(MouseState ms, ColorRole role) const {
    return checkIndicatorBackgroundColor(ms, role);
}

const QColor& Theme::indicatorForegroundColor(MouseState ms) const { return checkIndicatorForegroundColor(ms); }

const QColor& Theme::comboBoxBackgroundColor(MouseState ms) const {
    return buttonBackgroundColor(ms, ColorRole::Neutral);
}

const QColor& Theme::comboBoxForegroundColor(MouseState ms) const {
    return buttonForegroundColor(ms, ColorRole::Neutral);
}

const QColor& Theme::inputBackgroundColor(MouseState ms) const { return lineEditBackgroundColor(ms); }

// Status 0 matches none of the special cases in lineEditBorderColor, so this border is either the
// plain one or, when focused, hovered or pressed, the primary colour.
const QColor& Theme::inputBorderColor(MouseState ms, bool focused) const {
    return lineEditBorderColor(ms, focused, 0);
}

const QColor& Theme::spinBoxButtonBackgroundColor(MouseState ms) const {
    return buttonBackgroundColor(ms, ColorRole::Neutral);
}

const QColor& Theme::spinBoxButtonForegroundColor(MouseState ms) const {
    return buttonForegroundColor(ms, ColorRole::Neutral);
}

// Reads from the palette instead of a field, so a changed colour shows up only after
// updatePalette. The reference points into the palette's storage and should not be kept across a
// palette change. Every state but Disabled uses the Active group, and in the Disabled group
// updatePalette gives both kinds of row the same colour.
const QColor& Theme::itemViewRowBackgroundColor(MouseState ms, bool alternate) const {
    const QPalette::ColorGroup group = ms == MouseState::Disabled ? QPalette::Disabled : QPalette::Active;
    return palette.color(group, alternate ? QPalette::AlternateBase : QPalette::Base);
}

// Selection is tested before the mouse state, so hovering does not change a selected item. A
// selected item is primary while active and falls back to a grey tint otherwise: selected, not
// active and Hovered gives adaptativeColor3. The unnamed parameter is the focus flag, which has no
// influence here.
const QColor& Theme::itemViewItemBackgroundColor(MouseState ms, bool selected, bool, bool active) const {
    if (selected && active) return enabledOr(ms, primaryColor, primaryColorDisabled);
    if (selected) return enabledOr(ms, adaptativeColor3, adaptativeColor1);
    switch (normalized(ms)) {
    case MouseState::Hovered: return adaptativeColor1;
    case MouseState::Pressed: return adaptativeColor3;
    default: return adaptativeColor1Transparent;
    }
}

const QColor& Theme::itemViewItemForegroundColor(MouseState ms, bool selected, bool, bool active) const {
    // This condition has to match the one for the primary fill in itemViewItemBackgroundColor. A
    // selected but inactive item has a grey tint behind it, so it keeps the neutral text.
    if (selected && active) return enabledOr(ms, primaryColorForeground, primaryColorForegroundDisabled);
    return enabledOr(ms, neutralColor, neutralColorDisabled);
}

const QColor& Theme::itemViewItemSecondaryForegroundColor(MouseState ms, bool selected, bool, bool active) const {
    // On the primary fill the secondary text takes the same colour as the main text; elsewhere it
    // uses the alternative grey.
    if (selected && active) return enabledOr(ms, primaryColorForeground, primaryColorForegroundDisabled);
    return enabledOr(ms, neutralAlternativeColor, neutralAlternativeColorDisabled);
}

const QColor& Theme::itemCheckBackgroundColor(MouseState ms, bool checked, bool selected, bool) const {
    // Has to come before the plain checked case. A primary box would vanish on the primary fill of
    // a selected, active item, so the box turns to a tint there. The unnamed last parameter, the
    // active flag, is not used in the choice.
    if (selected && checked) return enabledOr(ms, adaptativeColor5, adaptativeColor2);
    if (checked) return enabledOr(ms, primaryColor, primaryColorDisabled);
    return enabledOr(ms, adaptativeColor4, adaptativeColor1);
}

const QColor& Theme::itemCheckForegroundColor(MouseState ms) const { return checkIndicatorForegroundColor(ms); }

// Gives the accent that contrasts with the role: a tint for primary, the primary colour for the
// rest. It is visible only in Normal, or in a value read as Normal; the other four states give a
// transparent colour.
const QColor& Theme::inverseAccentColor(MouseState ms, ColorRole role) const {
    const bool normal = normalized(ms) == MouseState::Normal;
    if (isPrimary(role)) return normal ? adaptativeColor5 : adaptativeColor1Transparent;
    return normal ? primaryColor : primaryColorTransparent;
}

const QColor& Theme::menuBackgroundColor() const { return backgroundColorMain1; }
const QColor& Theme::menuBorderColor() const { return borderColor3; }
const QColor& Theme::menuSeparatorColor() const { return borderColor3; }

// Pressed steps from primaryColor to primaryColorHovered, not to primaryColorPressed; with the
// built-in values that is from 0ca277 to 3db592. The remaining states leave the item without a
// visible fill.
const QColor& Theme::menuItemBackgroundColor(MouseState ms) const {
    switch (ms) {
    case MouseState::Hovered: return primaryColor;
    case MouseState::Pressed: return primaryColorHovered;
    default: return primaryColorTransparent;
    }
}

// Hovered and Pressed are the two states in which menuItemBackgroundColor fills the item with a
// primary shade, so only they switch to the primary foreground. Change the two getters together to
// keep the text readable.
const QColor& Theme::menuItemForegroundColor(MouseState ms) const {
    switch (ms) {
    case MouseState::Hovered: return primaryColorForegroundHovered;
    case MouseState::Pressed: return primaryColorForegroundPressed;
    case MouseState::Disabled: return neutralColorDisabled;
    default: return neutralColor;
    }
}

// Follows menuItemForegroundColor on a filled item, but uses the alternative grey at rest and when
// disabled, which sets the shortcut apart from the label.
const QColor& Theme::menuItemShortcutColor(MouseState ms) const {
    switch (ms) {
    case MouseState::Hovered: return primaryColorForegroundHovered;
    case MouseState::Pressed: return primaryColorForegroundPressed;
    case MouseState::Disabled: return neutralAlternativeColorDisabled;
    default: return neutralAlternativeColor;
    }
}

const QColor& Theme::menuBarBackgroundColor() const { return backgroundColorMain1; }
const QColor& Theme::menuBarBorderColor() const { return borderColor3; }

// Menu bar items use tints instead of the primary fill of menu items, which is why their text
// colour changes only when disabled.
const QColor& Theme::menuBarItemBackgroundColor(MouseState ms) const {
    switch (ms) {
    case MouseState::Hovered: return adaptativeColor1;
    case MouseState::Pressed: return adaptativeColor3;
    default: return adaptativeColor1Transparent;
    }
}

const QColor& Theme::menuBarItemForegroundColor(MouseState ms) const {
    return enabledOr(ms, neutralColor, neutralColorDisabled);
}

const QColor& Theme::tabBarBackgroundColor() const { return backgroundColorMain3; }
const QColor& Theme::tabTearShadowColor() const { return shadowColor2; }
const QColor& Theme::tabBarShadowColor() const { return shadowColor1; }

// A selected tab keeps backgroundColorMain1 through Normal, Hovered and Pressed, so the pointer
// alters only unselected tabs. In Disabled and Transparent the flag has no effect and both kinds
// of tab lose their fill.
const QColor& Theme::tabBackgroundColor(MouseState ms, bool selected) const {
    switch (ms) {
    case MouseState::Normal: return selected ? backgroundColorMain1 : adaptativeColor1Transparent;
    case MouseState::Hovered: return selected ? backgroundColorMain1 : adaptativeColor1;
    case MouseState::Pressed: return selected ? backgroundColorMain1 : adaptativeColor2;
    default: return adaptativeColor1Transparent;
    }
}

const QColor& Theme::tabForegroundColor(MouseState ms) const {
    return buttonForegroundColor(ms, ColorRole::Neutral);
}

const QColor& Theme::tabCloseButtonBackgroundColor(MouseState ms) const {
    switch (ms) {
    case MouseState::Hovered: return adaptativeColor3;
    case MouseState::Pressed: return adaptativeColor5;
    default: return adaptativeColor1Transparent;
    }
}

// The cross is hidden through a transparent colour in Transparent and Disabled and is plain
// neutral in Normal, Hovered and Pressed. The role is consulted only for a value outside those
// five.
const QColor& Theme::tabCloseButtonForegroundColor(MouseState ms, ColorRole role) const {
    switch (ms) {
    case MouseState::Normal:
    case MouseState::Hovered:
    case MouseState::Pressed: return neutralColor;
    case MouseState::Transparent:
    case MouseState::Disabled: return neutralColorTransparent;
    default: return isPrimary(role) ? neutralColor : neutralColorTransparent;
    }
}

// With the built-in values the groove is black with alpha 18 and fades to 10 when disabled, while
// the filled part keeps its hue and drops to alpha 54.
const QColor& Theme::progressBarGrooveColor(MouseState ms) const {
    return enabledOr(ms, adaptativeColor2, adaptativeColor1);
}

const QColor& Theme::progressBarContentsColor(MouseState ms) const {
    return enabledOr(ms, primaryColor, primaryColorDisabled);
}

const QColor& Theme::lineEditBackgroundColor(MouseState ms) const {
    return enabledOr(ms, adaptativeColor1, adaptativeColor1Transparent);
}

const QColor& Theme::lineEditBorderColor(MouseState ms, bool focused, int status) const {
    // Disabled is settled before the status, so a disabled field with an error shows the faint
    // plain border and no status colour.
    if (ms == MouseState::Disabled) return borderColor1;
    // Focus, hovering and pressing count alike, and a focused field stays lit when the pointer
    // leaves it.
    const bool lit = focused || ms == MouseState::Hovered || ms == MouseState::Pressed;
    // 2 stands for success, 3 for warning and 4 for error; any other number gives the plain
    // border. Status 4 with Hovered gives statusColorErrorHovered, and status 0 in Normal without
    // focus gives borderColor3.
    switch (status) {
    case 2: return lit ? statusColorSuccessHovered : statusColorSuccess;
    case 3: return lit ? statusColorWarningHovered : statusColorWarning;
    case 4: return lit ? statusColorErrorHovered : statusColorError;
    default: return lit ? primaryColor : borderColor3;
    }
}

const QColor& Theme::neutralTextColor(MouseState ms) const { return enabledOr(ms, neutralColor, neutralColorDisabled); }

const QColor& Theme::sliderGrooveColor(MouseState ms) const {
    return enabledOr(ms, adaptativeColor2, adaptativeColor1);
}

const QColor& Theme::sliderFilledGrooveColor(MouseState ms) const {
    return enabledOr(ms, primaryColor, primaryColorDisabled);
}

// The Transparent slot holds the solid primary colour, so the handle stays visible in that state.
const QColor& Theme::sliderHandleColor(MouseState ms) const {
    return StateColors{primaryColor, primaryColor, primaryColorHovered, primaryColorPressed, primaryColorDisabled}
        .pick(ms);
}

const QColor& Theme::sliderTickColor(MouseState ms) const { return enabledOr(ms, borderColor3, borderColor1); }
const QColor& Theme::dialBackgroundColor(MouseState ms) const { return enabledOr(ms, adaptativeColor2, adaptativeColor1); }
// The groove, the handle and the ticks of a dial share one pair of tints; the value arc stands out
// because dialValueColor uses the primary colour.
const QColor& Theme::dialGrooveColor(MouseState ms) const { return enabledOr(ms, adaptativeColor5, adaptativeColor1); }
const QColor& Theme::dialValueColor(MouseState ms) const { return enabledOr(ms, primaryColor, primaryColorDisabled); }
const QColor& Theme::dialHandleColor(MouseState ms) const { return enabledOr(ms, adaptativeColor5, adaptativeColor1); }

const QColor& Theme::dialHandleForegroundColor(MouseState ms) const {
    return enabledOr(ms, neutralColor, neutralColorDisabled);
}

const QColor& Theme::dialTickColor(MouseState ms) const { return enabledOr(ms, adaptativeColor5, adaptativeColor1); }

const QColor& Theme::labelForegroundColor(MouseState ms) const {
    return enabledOr(ms, neutralColor, neutralColorDisabled);
}

const QColor& Theme::secondaryLabelForegroundColor(MouseState ms) const {
    return enabledOr(ms, neutralAlternativeColor, neutralAlternativeColorDisabled);
}

const QColor& Theme::toolBarBackgroundColor() const { return backgroundColorMain1; }
const QColor& Theme::toolBarBorderColor() const { return borderColor3; }
const QColor& Theme::toolBarSeparatorColor() const { return neutralColorDisabled; }
// Tool tips invert the usual scheme: the text colour becomes the fill and its foreground partner
// becomes the text. updatePalette reads the fill and the text through these getters.
const QColor& Theme::toolTipBackgroundColor() const { return neutralColor; }
const QColor& Theme::toolTipBorderColor() const { return neutralColorPressed; }
const QColor& Theme::toolTipForegroundColor() const { return neutralColorForeground; }

// At rest the groove stays visible (a fainter track than the handle), so that the bar reads as a
// scroll bar rather than as a separator line.
const QColor& Theme::scrollBarGrooveColor(MouseState ms) const {
    // Hovered and Pressed share the strongest groove. In the built-in theme the alpha is 33 there,
    // 18 at rest and 10 when disabled, and Transparent removes the groove.
    switch (ms) {
    case MouseState::Hovered:
    case MouseState::Pressed: return adaptativeColor4;
    case MouseState::Normal: return adaptativeColor2;
    case MouseState::Disabled: return adaptativeColor1;
    default: return adaptativeColor1Transparent;
    }
}

// A disabled bar hides its handle and leaves just the groove. Transparent, which falls to the
// default branch, keeps a tinted handle although the groove is gone.
const QColor& Theme::scrollBarHandleColor(MouseState ms) const {
    switch (ms) {
    case MouseState::Normal: return adaptativeColor5;
    case MouseState::Hovered: return neutralColorHovered;
    case MouseState::Pressed: return neutralColorPressed;
    case MouseState::Disabled: return adaptativeColor1Transparent;
    default: return adaptativeColor4;
    }
}

// The bar is thick only while hovered or pressed: 10 against 4 with the built-in values. A layout
// that must not jump has to reserve the thicker size.
int Theme::scrollBarThickness(MouseState ms) const {
    return ms == MouseState::Hovered || ms == MouseState::Pressed ? scrollBarThicknessFull : scrollBarThicknessSmall;
}

const QColor& Theme::groupBoxBorderColor(MouseState ms) const { return enabledOr(ms, borderColor3, borderColor1); }
const QColor& Theme::groupBoxTitleColor(MouseState ms) const { return labelForegroundColor(ms); }
const QColor& Theme::focusFrameColor() const { return focusColor; }
const QColor& Theme::borderColor() const { return borderColor3; }

// S1 is the one role with the alternative grey; the body text and all headings share the neutral
// colour and differ by size and font.
const QColor& Theme::textColor(TextRole role, MouseState ms) const {
    if (role == S1) return enabledOr(ms, neutralAlternativeColor, neutralAlternativeColorDisabled);
    return enabledOr(ms, neutralColor, neutralColorDisabled);
}

// An unknown role is treated as body text, as it is in font, so the size and the font chosen for
// one role stay consistent.
int Theme::fontSize(TextRole role) const {
    switch (role) {
    case S1: return fontSizeS1;
    case H1: return fontSizeH1;
    case H2: return fontSizeH2;
    case H3: return fontSizeH3;
    case H4: return fontSizeH4;
    case H5: return fontSizeH5;
    default: return fontSizeBody;
    }
}

// Body has no case of its own and uses fontRegular. The medium, bold and fixed fonts have no role
// and are read from their fields.
const QFont& Theme::font(TextRole role) const {
    switch (role) {
    case S1: return fontS1;
    case H1: return fontH1;
    case H2: return fontH2;
    case H3: return fontH3;
    case H4: return fontH4;
    case H5: return fontH5;
    default: return fontRegular;
    }
}

// Works on a copy, so the theme's palette is untouched and the roles not listed here keep their
// values, such as the base and highlight colours.
QPalette Theme::textPalette(TextRole role) const {
    QPalette result = palette;
    const QColor& normal = textColor(role, MouseState::Normal);
    const QColor& disabled = textColor(role, MouseState::Disabled);
    for (const QPalette::ColorRole colorRole : {QPalette::Text, QPalette::WindowText, QPalette::BrightText}) {
        // All writes every colour group, Disabled included, so the disabled colour has to be set
        // after it.
        result.setColor(QPalette::All, colorRole, normal);
        result.setColor(QPalette::Disabled, colorRole, disabled);
    }
    return result;
}

// Transparent is treated like Normal for both roles, so the groove of a switch does not disappear.
const QColor& Theme::switchGrooveColor(MouseState ms, ColorRole role) const {
    if (isPrimary(role)) {
        return StateColors{primaryColor, primaryColor, primaryColorHovered, primaryColorPressed, primaryColorDisabled}
            .pick(ms);
    }
    return StateColors{adaptativeColor3, adaptativeColor3, adaptativeColor4, adaptativeColor5, adaptativeColor1}
        .pick(ms);
}

const QColor& Theme::switchHandleColor(MouseState ms, ColorRole role) const {
    if (isPrimary(role)) {
        return StateColors{primaryColorForeground, primaryColorForeground, primaryColorForegroundHovered,
                           primaryColorForegroundPressed, primaryColorForegroundDisabled}.pick(ms);
    }
    return StateColors{neutralAlternativeColor, neutralAlternativeColor, neutralAlternativeColorHovered,
                       neutralAlternativeColorPressed, neutralAlternativeColorDisabled}.pick(ms);
}

// Hovering makes a header section lighter, not darker: the built-in alpha goes from 26 at rest to
// 18, and then to 41 when pressed. A disabled header keeps the fill of the resting one and is told
// apart by its text.
const QColor& Theme::headerBackgroundColor(MouseState ms) const {
    switch (ms) {
    case MouseState::Hovered: return adaptativeColor2;
    case MouseState::Pressed: return adaptativeColor5;
    default: return adaptativeColor3;
    }
}

const QColor& Theme::headerForegroundColor(MouseState ms) const {
    return enabledOr(ms, neutralColor, neutralColorDisabled);
}

const QColor& Theme::gridLineColor() const { return neutralAlternativeColor; }

// Copies the colour fields into the Qt palette, for widgets and code that read QPalette instead of
// the getters. For a role with a separate disabled colour, All is written first and Disabled after
// it, because All overwrites every group.
void Theme::updatePalette() {
    palette.setBrush(QPalette::All, QPalette::Window, backgroundColorMain1);
    palette.setBrush(QPalette::All, QPalette::Dark, backgroundColorMain3);
    palette.setBrush(QPalette::All, QPalette::Mid, backgroundColorMain3);
    palette.setBrush(QPalette::All, QPalette::Midlight, backgroundColorMain2);
    palette.setBrush(QPalette::All, QPalette::Light, backgroundColorMain2);

    // The item view backgrounds are not fields of their own. They are mixed from
    // backgroundColorMain1 and the first two tints, so a theme changes them only through those
    // colours.
    const QColor base = blendColors(backgroundColorMain1, adaptativeColor2);
    // The alternate row starts from the finished base and adds adaptativeColor1 at half its alpha,
    // by whole-number division: the built-in 10 becomes 5. This keeps the striping faint.
    const QColor alternate = blendColors(base, withAlpha(adaptativeColor1, adaptativeColor1.alpha() / 2));
    const QColor disabledBase = blendColors(backgroundColorMain1, adaptativeColor1);
    palette.setBrush(QPalette::All, QPalette::Base, base);
    palette.setBrush(QPalette::Disabled, QPalette::Base, disabledBase);
    palette.setBrush(QPalette::All, QPalette::AlternateBase, alternate);
    // The same colour as the disabled Base, so the striping disappears in a disabled view.
    palette.setBrush(QPalette::Disabled, QPalette::AlternateBase, disabledBase);

    palette.setBrush(QPalette::All, QPalette::NoRole, backgroundColorMain1Transparent);
    palette.setBrush(QPalette::Disabled, QPalette::NoRole, backgroundColorMain1Transparent);

    // Goes through the virtual getters, so an override of the tool tip colours takes effect here,
    // whereas the window and text colours are read straight from the fields.
    palette.setBrush(QPalette::All, QPalette::ToolTipBase, toolTipBackgroundColor());
    palette.setBrush(QPalette::All, QPalette::ToolTipText, toolTipForegroundColor());

    palette.setBrush(QPalette::All, QPalette::Highlight, primaryColor);
    palette.setBrush(QPalette::Disabled, QPalette::Highlight, primaryColorDisabled);
    palette.setBrush(QPalette::All, QPalette::HighlightedText, primaryColorForeground);
    palette.setBrush(QPalette::Disabled, QPalette::HighlightedText, primaryColorDisabled);

    palette.setBrush(QPalette::All, QPalette::Text, neutralColor);
    palette.setBrush(QPalette::All, QPalette::WindowText, neutralColor);
    palette.setBrush(QPalette::Disabled, QPalette::Text, neutralColorDisabled);
    palette.setBrush(QPalette::Disabled, QPalette::WindowText, neutralColorDisabled);
    // Placeholder text uses the colour of disabled text so that it does not look like real input,
    // and needs the still fainter tint below to be told apart in a disabled field.
    palette.setBrush(QPalette::All, QPalette::PlaceholderText, neutralColorDisabled);
    palette.setBrush(QPalette::Disabled, QPalette::PlaceholderText, adaptativeColor1);

    palette.setBrush(QPalette::All, QPalette::Link, primaryColor);
    // Visited links look the same as unvisited ones.
    palette.setBrush(QPalette::All, QPalette::LinkVisited, primaryColor);
    palette.setBrush(QPalette::Disabled, QPalette::Link, neutralColorDisabled);
    palette.setBrush(QPalette::Disabled, QPalette::LinkVisited, neutralColorDisabled);

    palette.setBrush(QPalette::All, QPalette::BrightText, neutralAlternativeColor);
    palette.setBrush(QPalette::Disabled, QPalette::BrightText, neutralAlternativeColorDisabled);
    palette.setBrush(QPalette::All, QPalette::ButtonText, neutralColorForeground);
    palette.setBrush(QPalette::Disabled, QPalette::ButtonText, neutralColorForegroundDisabled);

    // The button brush keeps the order of the original sequence: the Active group ends with the
    // pressed colour and the Inactive group keeps the normal one.
    palette.setBrush(QPalette::All, QPalette::Button, buttonBackgroundColor(MouseState::Normal, ColorRole::Neutral));
    palette.setBrush(QPalette::Active, QPalette::Button, buttonBackgroundColor(MouseState::Normal, ColorRole::Neutral));
    palette.setBrush(palette.currentColorGroup(), QPalette::Button,
                     buttonBackgroundColor(MouseState::Hovered, ColorRole::Neutral));
    // A QPalette's current group is Active unless it was changed, so the hovered colour just
    // written normally lands in Active and is replaced here. The built-in alpha ends as 41 for
    // Active and 26 for Inactive.
    palette.setBrush(QPalette::Active, QPalette::Button, buttonBackgroundColor(MouseState::Pressed, ColorRole::Neutral));
    // Stays last, so that the disabled colour holds even if the palette's current group was
    // Disabled when the hovered colour was written.
    palette.setBrush(QPalette::Disabled, QPalette::Button,
                     buttonBackgroundColor(MouseState::Disabled, ColorRole::Neutral));
}

} // namespace quorin::noon
