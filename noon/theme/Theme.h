/*
 * Declares a theme as a plain value with public fields and virtual getters on top. Code that wants
 * another look either changes the fields, through a document, a file or direct assignment, or
 * subclasses and overrides getters. The palette is a derived field: after a direct change to a
 * colour, updatePalette has to be called, or widgets that use the palette keep the old look. The
 * initialisers below are the built-in theme, so a value that nothing replaces stays usable.
 */
#pragma once

#include "noon/theme/ThemeTypes.h"

#include <QColor>
#include <QFont>
#include <QMetaType>
#include <QPalette>
#include <QSize>
#include <QString>

// A forward declaration is enough, because the class mentions the document only by reference;
// users of the header are spared the JSON include.
class QJsonDocument;

namespace quorin::noon {

// The whole look of the toolkit as a value: meta strings, keyed colours and their transparent
// copies, sizes, durations, radii, icon sizes, fonts and a palette. Painters read colours through
// the virtual getters, which choose by mouse state and colour role, and sizes from the fields.
// The default theme carries the built-in (light) values; a theme file is laid over them.
class Theme {
public:
    // Body is 0, so a zero-initialised role means body text. S1 lies below it at -1, which means
    // the values cannot serve directly as array indices.
    enum TextRole : int { S1 = -1, Body = 0, H1 = 1, H2 = 2, H3 = 3, H4 = 4, H5 = 5 };

    Theme();
    // Explicit, as is the path constructor, so that a document or a string is not silently turned
    // into a theme when passed to a function.
    explicit Theme(const QJsonDocument& document);
    explicit Theme(const QString& path);
    // The copy and move operations are spelled out because the declared destructor would otherwise
    // suppress the implicit moves. Copying a subclass object into a Theme keeps the fields but
    // loses its overridden getters.
    Theme(const Theme&) = default;
    Theme(Theme&&) = default;
    Theme& operator=(const Theme&) = default;
    Theme& operator=(Theme&&) = default;
    virtual ~Theme();

    // Reads a theme file like the path constructor, but tells a file that cannot be read or is
    // not a JSON object apart: it then answers false, leaves `theme` alone and describes the
    // fault in `error`.
    [[nodiscard]] static bool readFile(const QString& path, Theme& theme, QString* error = nullptr);

    // Not virtual: it compares fields of this class only, so two themes whose getters are
    // overridden differently can still be equal.
    bool operator==(const Theme& other) const;
    bool operator!=(const Theme& other) const { return !(*this == other); }

    // The colour getters return references into this theme, not copies. They must not outlive the
    // theme, and a reference to a field shows the new colour once that field is assigned. Copy the
    // colour if it has to stay fixed, for example as the start of an animation.
    virtual const QColor& primaryOrNeutralColor(MouseState ms, ColorRole role) const;
    virtual const QColor& mainBackgroundColor(MouseState ms) const;
    virtual const QColor& buttonBackgroundColor(MouseState ms, ColorRole role) const;
    virtual const QColor& buttonForegroundColor(MouseState ms, ColorRole role) const;
    virtual const QColor& toolButtonBackgroundColor(MouseState ms, ColorRole role) const;
    virtual const QColor& toolButtonForegroundColor(MouseState ms, ColorRole role) const;
    virtual const QColor& toolButtonSeparatorColor(MouseState ms) const;
    virtual const QColor& commandLinkButtonBackgroundColor(MouseState ms, ColorRole role) const;
    virtual const QColor& commandLinkButtonTitleColor(MouseState ms, ColorRole role) const;
    virtual const QColor& commandLinkButtonDescriptionColor(MouseState ms, ColorRole role) const;
    virtual const QColor& commandLinkButtonIconColor(MouseState ms, ColorRole role) const;
    virtual const QColor& checkIndicatorBackgroundColor(MouseState ms, ColorRole role) const;
    virtual const QColor& checkIndicatorForegroundColor(MouseState ms) const;
    virtual const QColor& indicatorBackgroundColor(MouseState ms, ColorRole role) const;
    virtual const QColor& indicatorForegroundColor(MouseState ms) const;
    virtual const QColor& comboBoxBackgroundColor(MouseState ms) const;
    virtual const QColor& comboBoxForegroundColor(MouseState ms) const;
    virtual const QColor& inputBackgroundColor(MouseState ms) const;
    virtual const QColor& inputBorderColor(MouseState ms, bool focused) const;
    virtual const QColor& spinBoxButtonBackgroundColor(MouseState ms) const;
    virtual const QColor& spinBoxButtonForegroundColor(MouseState ms) const;
    virtual const QColor& itemViewRowBackgroundColor(MouseState ms, bool alternate) const;
    // The focus flag is passed so that an override can use it; the implementation in this class
    // does not let it affect the colour.
    virtual const QColor& itemViewItemBackgroundColor(MouseState ms, bool selected, bool hasFocus, bool active) const;
    virtual const QColor& itemViewItemForegroundColor(MouseState ms, bool selected, bool hasFocus, bool active) const;
    virtual const QColor& itemViewItemSecondaryForegroundColor(MouseState ms, bool selected, bool hasFocus,
                                                               bool active) const;
    virtual const QColor& itemCheckBackgroundColor(MouseState ms, bool checked, bool selected, bool active) const;
    virtual const QColor& itemCheckForegroundColor(MouseState ms) const;
    virtual const QColor& inverseAccentColor(MouseState ms, ColorRole role) const;
    virtual const QColor& menuBackgroundColor() const;
    virtual const QColor& menuBorderColor() const;
    virtual const QColor& menuSeparatorColor() const;
    virtual const QColor& menuItemBackgroundColor(MouseState ms) const;
    virtual const QColor& menuItemForegroundColor(MouseState ms) const;
    virtual const QColor& menuItemShortcutColor(MouseState ms) const;
    virtual const QColor& menuBarBackgroundColor() const;
    virtual const QColor& menuBarBorderColor() const;
    virtual const QColor& menuBarItemBackgroundColor(MouseState ms) const;
    virtual const QColor& menuBarItemForegroundColor(MouseState ms) const;
    virtual const QColor& tabBarBackgroundColor() const;
    virtual const QColor& tabTearShadowColor() const;
    virtual const QColor& tabBarShadowColor() const;
    virtual const QColor& tabBackgroundColor(MouseState ms, bool selected) const;
    virtual const QColor& tabForegroundColor(MouseState ms) const;
    virtual const QColor& tabCloseButtonBackgroundColor(MouseState ms) const;
    virtual const QColor& tabCloseButtonForegroundColor(MouseState ms, ColorRole role) const;
    virtual const QColor& progressBarGrooveColor(MouseState ms) const;
    virtual const QColor& progressBarContentsColor(MouseState ms) const;
    virtual const QColor& lineEditBackgroundColor(MouseState ms) const;
    // The status is a plain number: 2, 3 and 4 select the success, warning and error colours, and
    // other values mean no status.
    virtual const QColor& lineEditBorderColor(MouseState ms, bool focused, int status) const;
    virtual const QColor& neutralTextColor(MouseState ms) const;
    virtual const QColor& sliderGrooveColor(MouseState ms) const;
    virtual const QColor& sliderFilledGrooveColor(MouseState ms) const;
    virtual const QColor& sliderHandleColor(MouseState ms) const;
    virtual const QColor& sliderTickColor(MouseState ms) const;
    virtual const QColor& dialBackgroundColor(MouseState ms) const;
    virtual const QColor& dialGrooveColor(MouseState ms) const;
    virtual const QColor& dialValueColor(MouseState ms) const;
    virtual const QColor& dialHandleColor(MouseState ms) const;
    virtual const QColor& dialHandleForegroundColor(MouseState ms) const;
    virtual const QColor& dialTickColor(MouseState ms) const;
    virtual const QColor& labelForegroundColor(MouseState ms) const;
    virtual const QColor& secondaryLabelForegroundColor(MouseState ms) const;
    virtual const QColor& toolBarBackgroundColor() const;
    virtual const QColor& toolBarBorderColor() const;
    virtual const QColor& toolBarSeparatorColor() const;
    virtual const QColor& toolTipBackgroundColor() const;
    virtual const QColor& toolTipBorderColor() const;
    virtual const QColor& toolTipForegroundColor() const;
    virtual const QColor& scrollBarGrooveColor(MouseState ms) const;
    virtual const QColor& scrollBarHandleColor(MouseState ms) const;
    virtual int scrollBarThickness(MouseState ms) const;
    virtual const QColor& groupBoxBorderColor(MouseState ms) const;
    virtual const QColor& groupBoxTitleColor(MouseState ms) const;
    virtual const QColor& focusFrameColor() const;
    virtual const QColor& borderColor() const;
    virtual const QColor& textColor(TextRole role, MouseState ms) const;
    virtual int fontSize(TextRole role) const;
    virtual const QFont& font(TextRole role) const;
    // Returned by value, unlike the other getters for colours and fonts, because the palette is
    // put together anew on each call.
    virtual QPalette textPalette(TextRole role) const;
    virtual const QColor& switchGrooveColor(MouseState ms, ColorRole role) const;
    virtual const QColor& switchHandleColor(MouseState ms, ColorRole role) const;
    virtual const QColor& headerBackgroundColor(MouseState ms) const;
    virtual const QColor& headerForegroundColor(MouseState ms) const;
    virtual const QColor& gridLineColor() const;
    // An override should call this version first and then replace single roles, since this one
    // writes them afresh and would undo earlier changes.
    virtual void updatePalette();

    QString name;
    QString version;
    QString author;

    // The transparent copies have the same red, green and blue as their colour with alpha 0, so a
    // fade between the two changes only the opacity. They are separate fields: code that assigns
    // the solid colour directly has to assign the copy too.
    QColor backgroundColorMain1Transparent{255, 255, 255, 0};
    QColor backgroundColorMain1{0xff, 0xff, 0xff};
    QColor backgroundColorMain2{0xf6, 0xf7, 0xf8};
    QColor backgroundColorMain3{0xee, 0xf0, 0xf2};
    QColor adaptativeColor1Transparent{0, 0, 0, 0};
    // Five strengths of one tint, black at alpha 10, 18, 26, 33 and 41, or about 4, 7, 10, 13 and
    // 16 percent. Being translucent, they darken whatever they are painted on, and the getters
    // rely on the strength rising with the number.
    QColor adaptativeColor1{0, 0, 0, 10};
    QColor adaptativeColor2{0, 0, 0, 18};
    QColor adaptativeColor3{0, 0, 0, 26};
    QColor adaptativeColor4{0, 0, 0, 33};
    QColor adaptativeColor5{0, 0, 0, 41};
    // Alpha 102 of 255 is 40 percent, so the focus frame lets the background show through.
    QColor focusColor{0x00, 0xc4, 0xa1, 102};
    QColor primaryColor{0x0c, 0xa2, 0x77};
    QColor primaryColorHovered{0x3d, 0xb5, 0x92};
    QColor primaryColorPressed{0x6d, 0xc7, 0xad};
    // The disabled variant is the same hue at alpha 54, about 21 percent, instead of a separate
    // grey.
    QColor primaryColorDisabled{0x0c, 0xa2, 0x77, 54};
    QColor primaryColorTransparent{0x0c, 0xa2, 0x77, 0};
    QColor primaryColorForeground{0xff, 0xff, 0xff};
    QColor primaryColorForegroundHovered{0xff, 0xff, 0xff};
    QColor primaryColorForegroundPressed{0xff, 0xff, 0xff};
    QColor primaryColorForegroundDisabled{0xff, 0xff, 0xff, 127};
    QColor primaryColorForegroundTransparent{0xff, 0xff, 0xff, 0};
    QColor neutralColor{0x41, 0x41, 0x41};
    QColor neutralColorHovered{0x54, 0x54, 0x54};
    QColor neutralColorPressed{0x67, 0x67, 0x67};
    // Alpha 51 is 20 percent. This colour also serves as the placeholder text and the tool bar
    // separator, so a change here reaches further than disabled text.
    QColor neutralColorDisabled{0x41, 0x41, 0x41, 51};
    QColor neutralColorTransparent{0x41, 0x41, 0x41, 0};
    QColor neutralAlternativeColor{0x91, 0x91, 0x91};
    QColor neutralAlternativeColorHovered{0x9b, 0x9b, 0x9b};
    QColor neutralAlternativeColorPressed{0x6a, 0x6a, 0x6c};
    QColor neutralAlternativeColorDisabled{0x90, 0x90, 0x90, 64};
    QColor neutralAlternativeColorTransparent{0x91, 0x91, 0x91, 0};
    QColor neutralColorForeground{0xff, 0xff, 0xff};
    QColor neutralColorForegroundHovered{0xff, 0xff, 0xff};
    QColor neutralColorForegroundPressed{0xff, 0xff, 0xff};
    QColor neutralColorForegroundDisabled{0xf6, 0xf6, 0xf6};
    QColor neutralColorForegroundTransparent{0xf6, 0xf6, 0xf6, 0};
    QColor statusColorSuccess{0x2b, 0xa7, 0x64};
    QColor statusColorSuccessHovered{0x40, 0xb0, 0x73};
    QColor statusColorSuccessPressed{0x55, 0xb9, 0x83};
    // The disabled status colours all use alpha 25, roughly 10 percent, on top of the normal hue.
    QColor statusColorSuccessDisabled{0x2b, 0xa7, 0x64, 25};
    QColor statusColorInfo{0x17, 0x90, 0xc4};
    QColor statusColorInfoHovered{0x2e, 0x9b, 0xca};
    QColor statusColorInfoPressed{0x45, 0xa6, 0xd0};
    QColor statusColorInfoDisabled{0x17, 0x90, 0xc4, 25};
    QColor statusColorWarning{0xf3, 0xbf, 0x07};
    QColor statusColorWarningHovered{0xf7, 0xdd, 0x92};
    QColor statusColorWarningPressed{0xf8, 0xe2, 0xa1};
    QColor statusColorWarningDisabled{0xf3, 0xbf, 0x07, 25};
    QColor statusColorError{0xe2, 0x3d, 0x3d};
    QColor statusColorErrorHovered{0xe5, 0x50, 0x50};
    QColor statusColorErrorPressed{0xe8, 0x64, 0x64};
    QColor statusColorErrorDisabled{0xe2, 0x3d, 0x3d, 25};
    QColor statusColorForeground{0xff, 0xff, 0xff};
    QColor statusColorForegroundHovered{0xff, 0xff, 0xff};
    QColor statusColorForegroundPressed{0xff, 0xff, 0xff};
    QColor statusColorForegroundDisabled{0xff, 0xff, 0xff, 25};
    // The numbers do not rank the shadows by strength: the alphas are 14, 12 and 33. The first is
    // used for the tab bar and the second for the tab tear.
    QColor shadowColor1{0, 0, 0, 14};
    QColor shadowColor2{0, 0, 0, 12};
    QColor shadowColor3{0, 0, 0, 33};
    QColor shadowColor1Transparent{0, 0, 0, 0};
    // Here the strength does rise with the number, with alphas 8, 15 and 31. The third is the
    // usual border, and the first replaces it on disabled line edits, group boxes and slider
    // ticks.
    QColor borderColor1{0, 0, 0, 8};
    QColor borderColor2{0, 0, 0, 15};
    QColor borderColor3{0, 0, 0, 31};
    QColor borderColor1Transparent{0, 0, 0, 0};

    int fontSizeBody{12}; // the body text size ("fontSize" in theme files; the getter fontSize(role) has the name)
    // No TextRole leads to this size, so fontSize(role) does not return it; read the field
    // directly.
    int fontSizeFixed{13};
    int fontSizeH1{34};
    int fontSizeH2{26};
    int fontSizeH3{22};
    int fontSizeH4{18};
    int fontSizeH5{14};
    int fontSizeS1{10};
    // The three durations are independent values. The built-in focus animation takes twice as long
    // as the general one and the slider animation half as long, but changing one does not scale
    // the others.
    int animationDuration{192};
    int focusAnimationDuration{384};
    int sliderAnimationDuration{96};

    double borderRadius{6.0};
    double checkBoxBorderRadius{4.0};
    double menuItemBorderRadius{4.0};
    double menuBarItemBorderRadius{2.0};

    int borderWidth{1};
    int controlHeightLarge{28};
    int controlHeightMedium{24};
    int controlHeightSmall{16};
    int controlDefaultWidth{96};
    int dialMarkLength{8};
    int dialMarkThickness{2};
    int dialTickLength{4};
    int dialTickSpacing{4};
    int dialGrooveThickness{4};
    int focusBorderWidth{2};

    QSize iconSize{16, 16};
    // The medium and large sizes are equal in the built-in theme, so code must not expect large to
    // be strictly bigger.
    QSize iconSizeMedium{24, 24};
    QSize iconSizeLarge{24, 24};
    QSize iconSizeSmall{12, 12};

    int sliderTickSize{3};
    int sliderTickSpacing{2};
    int sliderTickThickness{1};
    int sliderGrooveHeight{4};
    int progressBarGrooveHeight{6};
    int spacing{8};
    // scrollBarThickness switches between this value and the small one, so it should not be the
    // smaller of the two.
    int scrollBarThicknessFull{10};
    int scrollBarThicknessSmall{4};
    int scrollBarPadding{2};
    int tabBarPaddingTop{4};

    // A default-constructed QFont stands for the application's default font. The sizes are kept in
    // the separate fontSize fields, and Theme() does not write them into these fonts.
    QFont fontRegular;
    QFont fontMedium;
    QFont fontBold;
    QFont fontH1;
    QFont fontH2;
    QFont fontH3;
    QFont fontH4;
    QFont fontH5;
    QFont fontS1;
    QFont fontFixed;

    // Filled by updatePalette from the colours above. Entries set here by hand are lost for the
    // roles it writes the next time it runs.
    QPalette palette;

private:
    // Leaves the palette to the caller: the document constructor runs updatePalette right after
    // it.
    void applyDocument(const QJsonDocument& document);
};

} // namespace quorin::noon

// Has to stand outside the namespace and use the full name, because the macro specialises a Qt
// template. It lets a TextRole be stored in a QVariant and registered with qRegisterMetaType.
Q_DECLARE_METATYPE(quorin::noon::Theme::TextRole)
