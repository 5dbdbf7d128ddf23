// Themes: built-in values, colour getters by mouse state and role, the palette, theme files as
// outside input, the compiled-in light and dark themes, the state helpers and the theme manager.
#include "support/CpuTime.h"
#include "support/TempDir.h"
#include "ui/support/ThemeFiles.h"

#include "noon/style/NoonStyle.h"
#include "noon/style/StyleState.h"
#include "noon/theme/Theme.h"
#include "noon/theme/ThemeManager.h"
#include "noon/widgets/Popover.h"

#include <QFile>
#include <QFontInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmapCache>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

#include <fstream>
#include <limits>

using namespace quorin::noon;

namespace {

using quorin::test::kDark;
using quorin::test::kLight;

// A parse error is not checked here: fromJson then returns a null document, so a typo in a JSON
// literal shows up as a failed expectation about theme values, not as a syntax error.
Theme themeFromJson(const char* json) { return Theme(QJsonDocument::fromJson(QByteArray(json))); }

// Makes values that no enumerator has, such as 9 or -1, so that the fallback answers of the
// getters can be reached.
MouseState outOfRange(int value) { return static_cast<MouseState>(value); }

QString writeFile(const quorin::test::TempDir& dir, const char* name, const std::string& content) {
    const auto path = dir.path() / name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement. A named
    // stream would still be open, with data possibly unwritten, while the path is being returned.
    std::ofstream(path) << content;
    return QString::fromStdString(path.string());
}

} // namespace

TEST(Theme, DefaultThemeCarriesTheBuiltInLightValues) {
    const Theme theme;
    EXPECT_TRUE(theme.name.isEmpty());
    EXPECT_TRUE(theme.version.isEmpty());
    EXPECT_TRUE(theme.author.isEmpty());
    EXPECT_EQ(theme.neutralAlternativeColorPressed, QColor(0x6a, 0x6a, 0x6c));
    EXPECT_EQ(theme.primaryColorDisabled, QColor(0x0c, 0xa2, 0x77, 54));
    // Large icons are 24 here but 32 once a file with content has been applied, because applying
    // one recomputes the icon sizes. The fonts below differ in the same way: they stay plain
    // QFont() until then.
    EXPECT_EQ(theme.iconSizeLarge, QSize(24, 24));
    EXPECT_EQ(theme.iconSizeSmall, QSize(12, 12));
    EXPECT_EQ(theme.fontSizeBody, 12);
    EXPECT_EQ(theme.fontSizeFixed, 13);
    EXPECT_EQ(theme.animationDuration, 192);
    EXPECT_DOUBLE_EQ(theme.borderRadius, 6.0);
    EXPECT_EQ(theme.controlDefaultWidth, 96);
    EXPECT_EQ(theme.fontRegular, QFont());
    EXPECT_EQ(theme.fontFixed, QFont());
}

// Expected colours are read from the theme's own fields, so this checks which field a getter picks
// and not what the colour is. Two fields that hold equal colours cannot be told apart here.
TEST(Theme, GettersChooseByMouseStateAndRole) {
    const Theme t;
    struct Case {
        const char* what;
        QColor actual;
        QColor expected;
    };
    // An unknown role counts as neutral. An unknown state mostly answers as Normal, but not
    // everywhere: a neutral tool button in state 9 gets the fully transparent colour. For line
    // edits Disabled wins over the other two arguments, so (Disabled, true, 4) still gives
    // borderColor1, while status 3 in the Normal state gives the warning colour.
    const Case cases[] = {
        {"primary normal", t.buttonBackgroundColor(MouseState::Normal, ColorRole::Primary), t.primaryColor},
        {"primary hovered", t.buttonBackgroundColor(MouseState::Hovered, ColorRole::Primary), t.primaryColorHovered},
        {"neutral pressed", t.buttonBackgroundColor(MouseState::Pressed, ColorRole::Neutral), t.adaptativeColor5},
        {"neutral disabled", t.buttonBackgroundColor(MouseState::Disabled, ColorRole::Neutral), t.adaptativeColor1},
        {"neutral transparent", t.buttonBackgroundColor(MouseState::Transparent, ColorRole::Neutral),
         t.adaptativeColor1Transparent},
        {"state 9 answers as normal", t.buttonBackgroundColor(outOfRange(9), ColorRole::Neutral), t.adaptativeColor3},
        {"state -1 answers as normal", t.primaryOrNeutralColor(outOfRange(-1), ColorRole::Primary), t.primaryColor},
        {"role 2 is neutral", t.buttonBackgroundColor(MouseState::Normal, static_cast<ColorRole>(2)),
         t.adaptativeColor3},
        {"role -1 is neutral", t.buttonForegroundColor(MouseState::Normal, static_cast<ColorRole>(-1)),
         t.neutralColor},
        {"check indicator role 2", t.checkIndicatorBackgroundColor(MouseState::Normal, static_cast<ColorRole>(2)),
         t.adaptativeColor3},
        {"check indicator role 1", t.checkIndicatorBackgroundColor(MouseState::Normal, ColorRole::Primary),
         t.primaryColor},
        {"tool button neutral hovered", t.toolButtonBackgroundColor(MouseState::Hovered, ColorRole::Neutral),
         t.adaptativeColor2},
        {"tool button neutral state 9", t.toolButtonBackgroundColor(outOfRange(9), ColorRole::Neutral),
         t.adaptativeColor1Transparent},
        {"separator state 9", t.toolButtonSeparatorColor(outOfRange(9)), t.adaptativeColor1},
        {"selected inactive item", t.itemViewItemBackgroundColor(MouseState::Normal, true, false, false),
         t.adaptativeColor3},
        {"selected active item", t.itemViewItemBackgroundColor(MouseState::Disabled, true, true, true),
         t.primaryColorDisabled},
        {"item check selected checked", t.itemCheckBackgroundColor(MouseState::Normal, true, true, true),
         t.adaptativeColor5},
        {"line edit warning lit", t.lineEditBorderColor(MouseState::Normal, true, 3), t.statusColorWarningHovered},
        {"line edit plain hovered", t.lineEditBorderColor(MouseState::Hovered, false, 0), t.primaryColor},
        {"line edit disabled", t.lineEditBorderColor(MouseState::Disabled, true, 4), t.borderColor1},
        {"input border follows line edit", t.inputBorderColor(MouseState::Normal, false), t.borderColor3},
        {"tab close state 9 primary", t.tabCloseButtonForegroundColor(outOfRange(9), ColorRole::Primary),
         t.neutralColor},
        {"tab close state 9 neutral", t.tabCloseButtonForegroundColor(outOfRange(9), ColorRole::Neutral),
         t.neutralColorTransparent},
        {"scroll bar handle transparent", t.scrollBarHandleColor(MouseState::Transparent), t.adaptativeColor4},
        {"menu item hovered", t.menuItemBackgroundColor(MouseState::Hovered), t.primaryColor},
        {"s1 text", t.textColor(Theme::S1, MouseState::Normal), t.neutralAlternativeColor},
        {"switch neutral transparent", t.switchGrooveColor(MouseState::Transparent, ColorRole::Neutral),
         t.adaptativeColor3},
        {"alternate row", t.itemViewRowBackgroundColor(MouseState::Normal, true),
         t.palette.color(QPalette::Active, QPalette::AlternateBase)},
    };
    // EXPECT lets the loop run on after a mismatch, and the label in what tells which row failed.
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
    EXPECT_EQ(t.scrollBarThickness(MouseState::Hovered), 10);
    EXPECT_EQ(t.scrollBarThickness(MouseState::Normal), 4);
}

TEST(Theme, FontGettersFallBackToBodyForUnknownRoles) {
    Theme t;
    // In a default theme the fonts are equal to each other. Giving H1 its own family and size
    // makes it differ from fontRegular, so the next check can notice a getter that returns the
    // body font for H1.
    t.fontH1 = QFont(QStringLiteral("Serif"), 30);
    EXPECT_EQ(t.font(Theme::H1), t.fontH1);
    EXPECT_EQ(t.font(static_cast<Theme::TextRole>(6)), t.fontRegular);
    EXPECT_EQ(t.font(static_cast<Theme::TextRole>(-2)), t.fontRegular);
    // Role 6 gets 12, the built-in body size, so font and fontSize fall back in step and an
    // unknown role never pairs one role's font with another role's size.
    EXPECT_EQ(t.fontSize(static_cast<Theme::TextRole>(6)), 12);
    EXPECT_EQ(t.fontSize(Theme::H3), 22);
    EXPECT_EQ(t.fontSize(Theme::S1), 10);
}

TEST(Theme, PaletteFollowsTheColoursAndTheButtonSequence) {
    const Theme t;
    const QPalette& p = t.palette;
    // The three groups reuse neutral button states: Active takes the Pressed colour
    // (adaptativeColor5), Inactive the Normal one (adaptativeColor3) and Disabled the Disabled one
    // (adaptativeColor1). Active is therefore not the resting colour of a button.
    EXPECT_EQ(p.color(QPalette::Active, QPalette::Button), t.adaptativeColor5);
    EXPECT_EQ(p.color(QPalette::Inactive, QPalette::Button), t.adaptativeColor3);
    EXPECT_EQ(p.color(QPalette::Disabled, QPalette::Button), t.adaptativeColor1);
    EXPECT_EQ(p.color(QPalette::Active, QPalette::Window), t.backgroundColorMain1);
    EXPECT_EQ(p.color(QPalette::Active, QPalette::ToolTipBase), t.neutralColor);
    EXPECT_EQ(p.color(QPalette::Disabled, QPalette::Text), t.neutralColorDisabled);
    // Base: adaptativeColor2 (alpha 18) over white: 255 * (1 - 18/255) truncated.
    EXPECT_EQ(p.color(QPalette::Active, QPalette::Base), QColor(237, 237, 237));
    // textPalette writes the role's colour to WindowText as well as Text, so both label-like and
    // input-like widgets pick it up, with a separate colour for the Disabled group.
    EXPECT_EQ(t.textPalette(Theme::S1).color(QPalette::Active, QPalette::WindowText), t.neutralAlternativeColor);
    EXPECT_EQ(t.textPalette(Theme::S1).color(QPalette::Disabled, QPalette::Text), t.neutralAlternativeColorDisabled);
}

TEST(Theme, PaletteUsesOverriddenGetters) {
    struct Custom : Theme {
        // While the Theme constructor runs, virtual calls reach Theme's own getters and not the
        // overrides below. A subclass that changes a getter must therefore rebuild the palette
        // from its own constructor, or the palette keeps the base colours.
        Custom() { updatePalette(); }
        // The getter returns a reference, so an override has to name something that outlives the
        // call, such as a member; a colour computed on the spot would dangle.
        const QColor& toolTipBackgroundColor() const override { return statusColorError; }
    };
    const Custom custom;
    EXPECT_EQ(custom.palette.color(QPalette::Active, QPalette::ToolTipBase), custom.statusColorError);
}

// Equality looks at a chosen set of fields. Values derived from others are left out, and so is
// fontSizeH1, so two themes that differ only there count as equal. Code that relies on this
// comparison to detect a change will not see such a difference.
TEST(Theme, ComparisonIgnoresTransparentCopiesFontsAndPalette) {
    Theme a;
    Theme b;
    b.primaryColorTransparent = Qt::red;
    b.fontBold = QFont(QStringLiteral("Serif"));
    b.palette.setColor(QPalette::Window, Qt::blue);
    b.fontSizeH1 = 40;
    EXPECT_EQ(a, b);
    // Spacing is the first field changed here that takes part in the comparison, so it alone turns
    // the result from equal to unequal.
    b.spacing = 9;
    EXPECT_NE(a, b);
    Theme c;
    // Theme c differs from a in this one field, so the inequality shows that the radius is
    // compared too.
    c.menuBarItemBorderRadius = 2.0000001;
    EXPECT_NE(a, c);
}

TEST(ThemeFile, ColourFormsAreReadOrLeaveTheBuiltInValue) {
    // A refused value leaves this colour in place, which is how the rows below tell refusal from
    // acceptance.
    const QColor builtIn = Theme().focusColor;
    // value is raw JSON text, so string values carry their own quotes. When accepted is false,
    // expected is not looked at and may stay empty.
    struct Case {
        const char* value;
        bool accepted;
        QColor expected;
    };
    // The raw strings use the delimiter j because text such as rgb(1,2,3)" contains the sequence
    // that would end a plain raw string. In eight-digit colours alpha comes last: #10203080 gives
    // alpha 0x80, or 128. Array parts are rounded and converted (10.6 to 11, true to 1, "7" to 7).
    // A null or unreadable colour part becomes 0, but a null alpha becomes 255. Arrays need three
    // or four entries.
    const Case cases[] = {
        {R"j("#102030")j", true, QColor(0x10, 0x20, 0x30, 255)},
        {R"j("#10203080")j", true, QColor(0x10, 0x20, 0x30, 128)},
        {R"j("#aBcDeF")j", true, QColor(0xab, 0xcd, 0xef)},
        {R"j("#10203")j", false, {}},
        {R"j("#1020304")j", false, {}},
        {R"j("#1020zz")j", false, {}},
        {R"j("#+10203")j", false, {}},
        {"\"#\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\"", false, {}},
        {R"j("rgb( 1 , 2 , 3 )")j", true, QColor(1, 2, 3)},
        {R"j("RGB(1,2,3)")j", true, QColor(1, 2, 3)},
        {R"j("rgba(1,2,3,4)")j", true, QColor(1, 2, 3, 4)},
        {R"j("rgba(1,2,3,4 )")j", false, {}},
        {R"j("rgba(1,2,3,)")j", true, QColor(1, 2, 3, 0)},
        {R"j([10, 20, 30])j", true, QColor(10, 20, 30, 255)},
        {R"j([10.6, true, "7", 9])j", true, QColor(11, 1, 7, 9)},
        {R"j([10, 20, 30, null])j", true, QColor(10, 20, 30, 255)},
        {R"j([null, "x", 30])j", true, QColor(0, 0, 30)},
        {R"j([10, 20])j", false, {}},
        {R"j([1, 2, 3, 4, 5])j", false, {}},
        {R"j(12)j", false, {}},
        {R"j("primaryColor")j", true, QColor(0x11, 0x22, 0x33)},
        {R"j("noSuchKey")j", false, {}},
        {R"j("focusColor")j", false, {}},
        {R"j("indirect")j", false, {}},
        // Components beyond 255 would make an invalid colour; the built-in colour stays.
        {R"j("rgb(300,0,0)")j", false, {}},
        {R"j([256, 0, 0])j", false, {}},
    };
    for (const Case& c : cases) {
        // Two extra keys serve the name lookups. "primaryColor" leads straight to #112233 and is
        // accepted. "indirect" leads to another key name, and a second step is not followed, so
        // the built-in colour stays. This one-step limit also ends the case where focusColor names
        // itself.
        const std::string json = std::string(R"({"primaryColor": "#112233", "indirect": "primaryColor", "focusColor": )") +
                                  c.value + "}";
        const Theme theme = themeFromJson(json.c_str());
        EXPECT_EQ(theme.focusColor, c.accepted ? c.expected : builtIn) << c.value;
    }
}

TEST(ThemeFile, SizeValuesAcceptNumbersBooleansAndKeyNames) {
    struct Case {
        const char* json;
        int fontSize;
    };
    // Fractions are rounded, so 12.6 gives 13. Text is read as a number if it can be, and
    // otherwise as the name of another key: "big" finds 15, or "17" read as 17. If that key holds
    // text that is no number, such as "huge", the built-in 12 stays.
    const Case cases[] = {
        {R"({"fontSize": 12.6})", 13},
        {R"({"fontSize": true})", 1},
        {R"({"fontSize": "12"})", 12},
        {R"({"fontSize": 20, "x": 1})", 20},
        {R"({"fontSize": "big", "big": 15})", 15},
        {R"({"fontSize": "big", "big": "17"})", 17},
        {R"({"fontSize": "big", "big": "huge"})", 12},
        {R"({"fontSize": "fontSize"})", 1}, // read as 0, clamped to the smallest font
        {R"({"fontSize": [1]})", 12},
        {R"({"fontSize": 1e300})", 128}, // clamped to the largest font
    };
    for (const Case& c : cases) EXPECT_EQ(themeFromJson(c.json).fontSizeBody, c.fontSize) << c.json;
    // The radius keeps its fraction, unlike the whole-number sizes above, so 2.5 is not rounded to
    // 3.
    EXPECT_DOUBLE_EQ(themeFromJson(R"({"borderRadius": 2.5})").borderRadius, 2.5);
    // The icon sizes all follow from one extent in the file: 20 gives a medium icon of 30, one and
    // a half times as large, and 10 gives a small icon of 8.
    EXPECT_EQ(themeFromJson(R"({"iconExtent": 20})").iconSizeMedium, QSize(30, 30));
    EXPECT_EQ(themeFromJson(R"({"iconExtent": 10})").iconSizeSmall, QSize(8, 8));
}

// Sizes reach pixel metrics and painting loops: a value that is not finite is refused, and every
// size is clamped to a range a screen can show, so that no metric overflows and no paint runs away.
TEST(ThemeFile, SizesAreFiniteAndClampedToWhatAScreenCanShow) {
    struct Case {
        const char* json;
        int spacing;
    };
    // Large but finite numbers are clamped to 0 to 64, so -1e300 gives 0. Non-finite ones are
    // refused and leave the built-in 8; " 1e999 " belongs here because it is too large for a
    // double. The texts sit behind the key x, so they are read through the name lookup, which
    // needs the same check as a direct number.
    const Case cases[] = {
        {R"({"spacing": 2147483647})", 64},
        {R"({"spacing": 1000})", 64},
        {R"({"spacing": -40})", 0},
        {R"({"spacing": -1e300})", 0},
        {R"({"spacing": 12})", 12},
        {R"({"spacing": "x", "x": "nan"})", 8},
        {R"({"spacing": "x", "x": "inf"})", 8},
        {R"({"spacing": "x", "x": "-inf"})", 8},
        {R"({"spacing": "x", "x": " 1e999 "})", 8},
    };
    for (const Case& c : cases) EXPECT_EQ(themeFromJson(c.json).spacing, c.spacing) << c.json;

    // A document made in code can carry what JSON text cannot.
    QJsonObject object;
    object.insert(QStringLiteral("borderRadius"), std::numeric_limits<double>::quiet_NaN());
    object.insert(QStringLiteral("fontSizeH1"), std::numeric_limits<double>::infinity());
    object.insert(QStringLiteral("comment"), 1);
    const Theme fromCode{QJsonDocument(object)};
    // NaN compares false with every limit, so clamping alone would not reliably catch it. Refusal
    // keeps the built-in radius of 6, and the infinite heading size likewise leaves 34 instead of
    // the upper limit of 128.
    EXPECT_DOUBLE_EQ(fromCode.borderRadius, 6.0);
    EXPECT_EQ(fromCode.fontSizeH1, 34);

    // Each value lies outside its range, and the limits depend on the kind of size: 128 for fonts,
    // 10000 for the animation, 16 for the border width, 256 for control heights and icons, 64 for
    // the other lengths here.
    const Theme huge = themeFromJson(R"({"fontSize": 5000, "fontSizeH1": 1e9, "animationDuration": 1e12,
        "borderRadius": 1e300, "borderWidth": 99999, "controlHeightLarge": 1e7, "controlDefaultWidth": -3,
        "dialTickLength": 1e6, "scrollBarThicknessFull": 1e6, "tabBarPaddingTop": -9, "iconExtent": 100000})");
    EXPECT_EQ(huge.fontSizeBody, 128);
    EXPECT_EQ(huge.fontSizeH1, 128);
    EXPECT_EQ(huge.animationDuration, 10000);
    EXPECT_DOUBLE_EQ(huge.borderRadius, 64.0);
    EXPECT_EQ(huge.borderWidth, 16);
    EXPECT_EQ(huge.controlHeightLarge, 256);
    // The lower limit is 1 for a control's width but 0 for padding, so -3 becomes 1 while the -9
    // of tabBarPaddingTop becomes 0.
    EXPECT_EQ(huge.controlDefaultWidth, 1);
    EXPECT_EQ(huge.dialTickLength, 64);
    EXPECT_EQ(huge.scrollBarThicknessFull, 64);
    EXPECT_EQ(huge.tabBarPaddingTop, 0);
    EXPECT_EQ(huge.iconSize, QSize(256, 256));

    // The largest theme still gives metrics in range and a popover that opens at once.
    const Theme widest = themeFromJson(R"({"spacing": 2147483647, "controlHeightLarge": 2147483647,
        "controlHeightMedium": 2147483647, "borderRadius": 1e300})");
    // ASSERT leaves the test at this point if clamping failed. Going on with a spacing of
    // 2147483647 could overflow the metrics or keep the popover painting for a very long time.
    ASSERT_LE(widest.spacing, 64);
    // setStyle does not take ownership, so the style must outlive the widgets that use it. Locals
    // are destroyed in reverse order: popover first, then anchor, then style. Moving this
    // declaration below the widgets would break that.
    NoonStyle style;
    // Without animations the popover need not run through timed steps, so the measurement covers
    // its layout and painting.
    style.setAnimationsEnabled(false);
    style.setTheme(widest);
    // Metrics are int sums of theme sizes. With unclamped inputs near 2147483647 such a sum can
    // overflow and come out negative, which a check for a positive value would show.
    EXPECT_GT(style.pixelMetric(QStyle::PM_TabBarScrollButtonWidth), 0);
    EXPECT_GT(style.pixelMetric(QStyle::PM_TabBarBaseHeight), 0);
    QWidget anchor;
    anchor.setStyle(&style);
    anchor.setGeometry(600, 400, 40, 20);
    anchor.show();
    Popover popover;
    popover.setStyle(&style);
    popover.setAnchorWidget(&anchor);
    popover.setContentWidget(new QWidget);
    // Measured in the processor time it costs, which a loaded machine does not stretch.
    const double begin = quorin::test::threadCpuSeconds();
    popover.openPopover();
    // grab renders the widget into a pixmap before it returns, so the cost of painting falls
    // inside the measured span instead of waiting for the event loop.
    const QPixmap picture = popover.grab();
    EXPECT_FALSE(picture.isNull());
    EXPECT_LT(quorin::test::threadCpuSeconds() - begin, 5.0);
    popover.closePopover();
}

// The two files bracket the size limit. The large one has 1048576 padding characters plus its
// wrapper and is refused; the other has 1000000 plus its wrapper and is read. A change to the
// limit has to stay between them or adjust these sizes.
TEST(ThemeFile, FilesLargerThanATheme) {
    quorin::test::TempDir dir;
    // Valid JSON: a theme name and one megabyte of padding in an ignored key.
    const std::string padding(1024 * 1024, 'x');
    const QString large =
        writeFile(dir, "large.json", R"({"meta": {"name": "Large"}, "comment": ")" + padding + R"("})");
    // The theme starts with a name of its own, so the check after the failed read can show that
    // readFile leaves its output untouched on failure.
    Theme kept = themeFromJson(R"({"meta": {"name": "Kept"}})");
    QString error;
    EXPECT_FALSE(Theme::readFile(large, kept, &error));
    EXPECT_EQ(kept.name, QStringLiteral("Kept"));
    EXPECT_TRUE(error.contains(QStringLiteral("larger than"))) << error.toStdString();
    // The constructor has no way to return an error, so a refused file shows only as a theme
    // without a name.
    EXPECT_TRUE(Theme(large).name.isEmpty());
    // Just under the cap the same file is read.
    const QString fits = writeFile(dir, "fits.json",
                                   R"({"meta": {"name": "Fits"}, "comment": ")" + padding.substr(0, 1000000) + R"("})");
    EXPECT_TRUE(Theme::readFile(fits, kept, &error)) << error.toStdString();
    EXPECT_EQ(kept.name, QStringLiteral("Fits"));
}

TEST(ThemeFile, AppliedFileRebuildsDerivedFieldsAndFonts) {
    // An empty object counts as nothing to apply: fonts and icon sizes stay as in a default theme,
    // and the rebuild seen below does not happen.
    const Theme empty = themeFromJson("{}");
    EXPECT_EQ(empty.fontRegular, QFont());
    EXPECT_EQ(empty.iconSizeLarge, QSize(24, 24));

    const Theme theme = themeFromJson(R"({"comment": 1, "primaryColor": "#102030"})");
    // QFont::family returns the name that was asked for, whether or not such a font is installed,
    // so this needs no registered fonts.
    EXPECT_EQ(theme.fontRegular.family(), QStringLiteral("Inter"));
    EXPECT_EQ(theme.fontFixed.family(), QStringLiteral("Roboto Mono"));
    EXPECT_EQ(theme.fontBold.weight(), QFont::Bold);
    EXPECT_EQ(theme.fontMedium.weight(), QFont::Medium);
    EXPECT_EQ(theme.iconSizeLarge, QSize(32, 32));
    // The transparent copy keeps red, green and blue and sets alpha to 0. It has to be recomputed
    // when the file changes primaryColor, or it would still carry the built-in colour; the
    // palette's highlight below depends on the same rebuild.
    EXPECT_EQ(theme.primaryColorTransparent, QColor(0x10, 0x20, 0x30, 0));
    EXPECT_EQ(theme.palette.color(QPalette::Active, QPalette::Highlight), QColor(0x10, 0x20, 0x30));
    // Keys the file does not name keep their built-in values.
    EXPECT_EQ(theme.neutralColor, Theme().neutralColor);
    EXPECT_EQ(theme.shadowColor3, Theme().shadowColor3);
    EXPECT_EQ(theme.controlHeightLarge, 28);
}

TEST(ThemeFile, MetaValuesTakeTheirTextForm) {
    const Theme theme = themeFromJson(R"({"meta": {"name": "Solar", "version": 2, "author": true}})");
    EXPECT_EQ(theme.name, QStringLiteral("Solar"));
    EXPECT_EQ(theme.version, QStringLiteral("2"));
    EXPECT_EQ(theme.author, QStringLiteral("true"));
    // A meta value that is not an object is ignored as a whole. Inside an object, numbers and
    // booleans become text, but null gives an empty name and not the word null.
    EXPECT_TRUE(themeFromJson(R"({"meta": ["Solar"]})").name.isEmpty());
    EXPECT_TRUE(themeFromJson(R"({"meta": {"name": null}})").name.isEmpty());
}

// Covers three ways to fail: text that ends in the middle of a value, valid JSON whose root is an
// array, and a path where no file was written.
TEST(ThemeFile, UnusableFilesGiveTheBuiltInThemeAndAreReported) {
    quorin::test::TempDir dir;
    const QString broken = writeFile(dir, "broken.json", R"({"meta": {"name": "Broken"}, "primaryColor": )");
    const QString array = writeFile(dir, "array.json", "[1, 2]");
    const QString missing = QString::fromStdString((dir.path() / "missing.json").string());
    for (const QString& path : {broken, array, missing}) {
        // This equality says nothing about fonts or palette, which the comparison leaves out.
        EXPECT_EQ(Theme(path), Theme()) << path.toStdString();
        // A fresh theme in each round keeps one path's result from hiding what the next one does.
        Theme kept = themeFromJson(R"({"meta": {"name": "Kept"}})");
        QString error;
        EXPECT_FALSE(Theme::readFile(path, kept, &error));
        EXPECT_EQ(kept.name, QStringLiteral("Kept"));
        // The message includes the path, so a user with several theme files can tell which one was
        // refused.
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
    }
}

TEST(ThemeFile, CompiledInThemesLoad) {
    const Theme light(kLight);
    const Theme dark(kDark);
    EXPECT_EQ(light.name, QStringLiteral("Light"));
    EXPECT_EQ(light.version, QStringLiteral("v1"));
    EXPECT_EQ(light.author, QStringLiteral("Quorin"));
    EXPECT_EQ(dark.name, QStringLiteral("Dark"));
    EXPECT_EQ(light.backgroundColorMain1, QColor(0xfa, 0xfa, 0xfa));
    EXPECT_EQ(dark.backgroundColorMain1, QColor(0x1f, 0x1f, 0x1f));
    // The dark theme tints with white at alpha 0x0f, 15 of 255, so the visible shade depends on
    // what is painted beneath it.
    EXPECT_EQ(dark.adaptativeColor1, QColor(255, 255, 255, 0x0f));
    EXPECT_EQ(dark.statusColorForegroundDisabled, QColor(0x30, 0x30, 0x30, 0xcc));
    EXPECT_EQ(light.shadowColor1, Theme().shadowColor1);
    // These files go through the same rebuild as outside ones, hence 32 and not the 24 of a
    // default theme.
    EXPECT_EQ(dark.iconSizeLarge, QSize(32, 32));
    EXPECT_EQ(dark.spacing, 8);
}

TEST(ThemeFile, EveryNamedResourceExists) {
    NoonStyle style; // registers the toolkit's bundles
    QStringList paths = {kLight, kDark};
    for (const char* folder : {"light", "dark"}) {
        for (const char* glyph : {"minimize", "maximize", "maximize-alternative", "close", "close-hover"}) {
            paths << QStringLiteral(":/noon/resources/csd/windows/%1/%2.svg").arg(QLatin1String(folder),
                                                                                  QLatin1String(glyph));
        }
    }
    for (const char* kind : {"critical", "information", "question", "warning"}) {
        for (const char* layer : {"bg", "fg"}) {
            paths << QStringLiteral(":/noon/resources/icons/messagebox_%1_%2.svg").arg(QLatin1String(kind),
                                                                                      QLatin1String(layer));
        }
    }
    for (const char* weight : {"Thin", "ExtraLight", "Light", "Regular", "Medium", "SemiBold", "Bold", "ExtraBold",
                               "Black"}) {
        const QString base = QString::fromLatin1(weight);
        paths << QStringLiteral(":/noon/resources/fonts/inter/Inter-%1.ttf").arg(base);
        // The italic of the regular weight is named Inter-Italic and not Inter-RegularItalic,
        // while the others append the word, as in Inter-BoldItalic. The Roboto Mono loop follows
        // the same naming with seven weights instead of nine.
        paths << QStringLiteral(":/noon/resources/fonts/inter/Inter-%1.ttf")
                     .arg(base == QLatin1String("Regular") ? QStringLiteral("Italic") : base + QStringLiteral("Italic"));
    }
    for (const char* weight : {"Thin", "ExtraLight", "Light", "Regular", "Medium", "SemiBold", "Bold"}) {
        const QString base = QString::fromLatin1(weight);
        paths << QStringLiteral(":/noon/resources/fonts/roboto-mono/RobotoMono-%1.ttf").arg(base);
        paths << QStringLiteral(":/noon/resources/fonts/roboto-mono/RobotoMono-%1.ttf")
                     .arg(base == QLatin1String("Regular") ? QStringLiteral("Italic") : base + QStringLiteral("Italic"));
    }
    // The sum is 2 themes, 2 x 5 window glyphs, 4 x 2 message box layers, 9 x 2 Inter files and 7
    // x 2 Roboto Mono files, 52 in all. It catches an entry dropped from a list, which the loop
    // below would pass over without notice.
    EXPECT_EQ(paths.size(), 2 + 10 + 8 + 18 + 14);
    for (const QString& path : paths) EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
}

TEST(ThemeFile, RegisteredFontsResolve) {
    // The variable is not used again; it is constructed for its side effect of registering the
    // bundled resources, and that has to come before the fonts are resolved.
    NoonStyle style;
    const Theme light(kLight);
    // QFontInfo describes the font that is really used, not the one requested. If Inter were not
    // registered, the name of a substitute would appear here.
    EXPECT_EQ(QFontInfo(light.fontRegular).family(), QStringLiteral("Inter"));
    EXPECT_TRUE(QFontInfo(light.fontFixed).fixedPitch());
}

TEST(StyleState, MouseStatesFollowTheirDecisionOrder) {
    using S = QStyle::StateFlag;
    // Sunken without Enabled means pressed and disabled at once. The answer is Disabled, so the
    // enabled check has to come before the pressed one.
    const QStyle::State disabledSunken = S::State_Sunken;
    EXPECT_EQ(getMouseState(disabledSunken), MouseState::Disabled);
    const QStyle::State selected = S::State_Enabled | S::State_Selected;
    // Item views treat selection as hovering, while the general helper ignores it and answers
    // Normal for the same flags. An enabled item with no other flag is Transparent, which lets the
    // row behind it show.
    EXPECT_EQ(getItemMouseState(selected), MouseState::Hovered);
    EXPECT_EQ(getMouseState(selected), MouseState::Normal);
    EXPECT_EQ(getItemMouseState(QStyle::State(S::State_Enabled)), MouseState::Transparent);
    EXPECT_EQ(getCheckableItemMouseState(QStyle::State(S::State_Enabled | S::State_On)), MouseState::Hovered);
    EXPECT_EQ(getSelectionMouseState(QStyle::State(S::State_None), false), MouseState::Disabled);
    EXPECT_EQ(getSelectionMouseState(QStyle::State(S::State_Enabled), false), MouseState::Transparent);
    EXPECT_EQ(getSelectionMouseState(QStyle::State(S::State_Enabled | S::State_Sunken), true), MouseState::Pressed);
    EXPECT_EQ(getScrollBarSliderMouseState(QStyle::State(S::State_None), QStyle::SC_ScrollBarSlider),
              MouseState::Disabled);
    // The active subcontrols include the groove as well as the slider, so the handle is not the
    // sole target and stays Normal although the mouse is over the bar.
    EXPECT_EQ(getScrollBarSliderMouseState(QStyle::State(S::State_Enabled | S::State_MouseOver),
                                           QStyle::SC_ScrollBarSlider | QStyle::SC_ScrollBarGroove),
              MouseState::Normal);
    EXPECT_EQ(getScrollBarSliderMouseState(QStyle::State(S::State_Enabled | S::State_Sunken),
                                           QStyle::SC_ScrollBarSlider),
              MouseState::Pressed);
    EXPECT_EQ(getMouseState(false, true, true), MouseState::Hovered);
    // The number 2 is treated as neither on nor primary: it gives Off here and Neutral below.
    // State 7 likewise gets the Normal icon mode, so unknown values have a defined answer.
    EXPECT_EQ(getIconState(2), QIcon::Off);
    EXPECT_EQ(getIconMode(outOfRange(7)), QIcon::Normal);
    EXPECT_EQ(getIconMode(MouseState::Pressed), QIcon::Active);
    EXPECT_EQ(getColorRole(2), ColorRole::Neutral);
    EXPECT_EQ(getPaletteColorGroup(QStyle::State(S::State_None)), QPalette::Disabled);
}

TEST(StyleState, ColourOperations) {
    EXPECT_EQ(withAlpha(QColor(1, 2, 3), 300), QColor(1, 2, 3, 255));
    EXPECT_EQ(withAlpha(QColor(1, 2, 3), -5), QColor(1, 2, 3, 0));
    // Black at alpha 128 over white leaves 255 * (1 - 128/255) = 127 per channel, and the opaque
    // background keeps the result opaque.
    EXPECT_EQ(blendColors(Qt::white, QColor(0, 0, 0, 128)), QColor(127, 127, 127, 255));
    // With alpha 0 the foreground's 10, 200, 30 vanish. The background's channels are weighted by
    // its own alpha, 255 * 128/255 = 128, so even a fully transparent foreground changes a
    // translucent background.
    EXPECT_EQ(blendColors(QColor(255, 255, 255, 128), QColor(10, 200, 30, 0)), QColor(128, 128, 128, 128));
    EXPECT_EQ(getDevicePixelRatio(nullptr), 1.0);
    // A widget that was never shown has no native window to ask for a ratio, so it gets 1.0, like
    // a null pointer.
    QWidget neverShown;
    EXPECT_EQ(getDevicePixelRatio(&neverShown), 1.0);
}

// Members are built in declaration order and destroyed in reverse. The manager needs the style's
// address and the spies need the manager, so this order must stay. The spies exist before a theme
// is added, which makes their counts include the signals from adding.
class ThemeManagerTest : public ::testing::Test {
protected:
    NoonStyle style;
    ThemeManager manager{&style};
    QSignalSpy countSpy{&manager, &ThemeManager::themeCountChanged};
    QSignalSpy currentSpy{&manager, &ThemeManager::currentThemeChanged};

    // ASSERT returns only from this helper, so the calling test would continue after a failure.
    // The order matters to the callers: Light gets index 0 and Dark index 1.
    void addShippedThemes() {
        ASSERT_TRUE(manager.addThemeFile(kLight));
        ASSERT_TRUE(manager.addThemeFile(kDark));
    }
};

TEST_F(ThemeManagerTest, FirstAddedThemeBecomesCurrentAndIsApplied) {
    addShippedThemes();
    EXPECT_EQ(manager.currentTheme(), QStringLiteral("Light"));
    EXPECT_EQ(manager.themeCount(), 2);
    EXPECT_EQ(countSpy.count(), 2);
    // Adding Light selects it and sends the one signal. Adding Dark changes the count but not the
    // selection, so the style keeps Light.
    EXPECT_EQ(currentSpy.count(), 1);
    EXPECT_EQ(style.theme().name, QStringLiteral("Light"));
}

TEST_F(ThemeManagerTest, SelectingByNameIsExactAndCaseSensitive) {
    addShippedThemes();
    // This spy starts after the shipped themes were added, so the first application of Light is
    // not in its count.
    QSignalSpy styleSpy(&style, &NoonStyle::themeChanged);
    manager.setCurrentTheme(QStringLiteral("Dark"));
    EXPECT_EQ(style.theme().name, QStringLiteral("Dark"));
    EXPECT_EQ(currentSpy.count(), 2);
    EXPECT_EQ(styleSpy.count(), 1);
    // Selecting the current theme again sends no signal, so listeners do not repaint for nothing.
    manager.setCurrentTheme(QStringLiteral("Dark"));
    EXPECT_EQ(currentSpy.count(), 2);

    // An unknown name clears the selection and does send a signal, the third after Light and Dark.
    // The style is not touched, so the manager's current theme and the style's theme differ from
    // here on.
    manager.setCurrentTheme(QStringLiteral("dark"));
    EXPECT_TRUE(manager.currentTheme().isEmpty());
    EXPECT_EQ(currentSpy.count(), 3);
    EXPECT_EQ(style.theme().name, QStringLiteral("Dark"));
}

TEST_F(ThemeManagerTest, NextAndPreviousWrapAround) {
    addShippedThemes();
    manager.setCurrentTheme(QStringLiteral("Dark"));
    manager.setNextTheme();
    EXPECT_EQ(manager.currentIndex(), 0);
    manager.setPreviousTheme();
    EXPECT_EQ(manager.currentIndex(), 1);
    // An unknown name leaves nothing selected. Stepping back from there lands on the last theme,
    // index 1.
    manager.setCurrentTheme(QStringLiteral("none"));
    manager.setPreviousTheme();
    EXPECT_EQ(manager.currentIndex(), 1);
}

// With a single theme, wrapping around would lead back to the same entry, so neither step sends a
// signal beyond the one from adding it.
TEST_F(ThemeManagerTest, OneThemeDoesNotStep) {
    ASSERT_TRUE(manager.addThemeFile(kLight));
    manager.setNextTheme();
    manager.setPreviousTheme();
    EXPECT_EQ(manager.currentIndex(), 0);
    EXPECT_EQ(currentSpy.count(), 1);
}

TEST_F(ThemeManagerTest, MalformedThemeFileIsRefusedAndTheCurrentThemeStays) {
    addShippedThemes();
    // Dark is chosen because Light is first in the list: a refused file that reset the selection
    // to the first entry would otherwise go unnoticed.
    manager.setCurrentTheme(QStringLiteral("Dark"));
    quorin::test::TempDir dir;
    const QString broken = writeFile(dir, "broken.json", "{ \"meta\": ");
    EXPECT_FALSE(manager.addThemeFile(broken));
    EXPECT_EQ(manager.themeCount(), 2);
    EXPECT_EQ(manager.currentTheme(), QStringLiteral("Dark"));
    EXPECT_EQ(style.theme().name, QStringLiteral("Dark"));
}

TEST_F(ThemeManagerTest, DisplayNamesTranslateOnlyLightAndDark) {
    // Light and dark are matched without regard to case, unlike the selection by name. Other names
    // come back unchanged.
    EXPECT_EQ(ThemeManager::themeDisplayName(QStringLiteral("LIGHT")), QStringLiteral("Light Theme"));
    EXPECT_EQ(ThemeManager::themeDisplayName(QStringLiteral("dark")), QStringLiteral("Dark Theme"));
    EXPECT_EQ(ThemeManager::themeDisplayName(QStringLiteral("Solar")), QStringLiteral("Solar"));
}

TEST(ThemeManager, ManagerWithoutStyleStillSelects) {
    auto style = std::make_unique<NoonStyle>();
    ThemeManager manager(style.get());
    // The style is destroyed while the manager still holds on to it. Later calls must notice that
    // it is gone and skip applying the theme, while selection and signals go on as usual.
    style.reset();
    QSignalSpy currentSpy(&manager, &ThemeManager::currentThemeChanged);
    manager.addTheme(Theme(kLight));
    manager.addTheme(Theme(kDark));
    manager.setNextTheme();
    EXPECT_EQ(manager.currentTheme(), QStringLiteral("Dark"));
    // One signal comes from adding the first theme and one from stepping to Dark; adding Dark
    // sends none.
    EXPECT_EQ(currentSpy.count(), 2);
}
