// Laying a JSON theme file over the built-in values. Theme files are outside input: every value
// is checked for its form, and a value of no accepted form leaves the built-in value.
#include "noon/theme/Theme.h"

#include "noon/style/StyleState.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QScreen>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <optional>

namespace quorin::noon {

namespace {

// A theme file names a few dozen values: anything larger than this is not a theme.
constexpr qint64 kMaxThemeFileBytes = 1024 * 1024;

// Rounds to the nearest integer, keeping values beyond the int range at its ends.
int roundedInt(double value) {
    // int limits are exact as doubles, so the two comparisons below are exact as well.
    constexpr double lowest = std::numeric_limits<int>::min();
    constexpr double highest = std::numeric_limits<int>::max();
    // The negated comparison also catches NaN, which is not greater than anything. It must not
    // reach lround, which has no defined result for it.
    if (!(value > lowest)) return std::numeric_limits<int>::min();
    if (!(value < highest)) return std::numeric_limits<int>::max();
    // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
    return static_cast<int>(std::lround(value));
}

// Turns one array element into a channel number without limiting it to 0..255, because readColor
// refuses a colour with a channel out of range. 127.5 gives 128, true gives 1 and the text "64"
// gives 64. Text that is no whole number gives 0 and still counts as usable.
int componentOf(const QJsonValue& value, bool& usable) {
    usable = true;
    if (value.isDouble()) return roundedInt(value.toDouble());
    if (value.isBool()) return value.toBool() ? 1 : 0;
    if (value.isString()) {
        bool ok = false;
        const int number = value.toString().toInt(&ok);
        return ok ? number : 0;
    }
    usable = false; // null, array or object
    return 0;
}

// Three elements are red, green and blue, and a fourth is alpha: [255, 128, 0] is opaque, [255,
// 128, 0, 64] has alpha 64. Another length is no colour.
std::optional<QColor> colorFromArray(const QJsonArray& array) {
    if (array.size() != 3 && array.size() != 4) return std::nullopt;
    int channels[4] = {0, 0, 0, 255};
    for (int i = 0; i < array.size(); ++i) {
        bool usable = false;
        const int value = componentOf(array.at(i), usable);
        // An unusable element leaves alpha at 255 but sets red, green or blue to 0: [null, 20, 30,
        // null] becomes 0, 20, 30 with alpha 255.
        if (usable || i < 3) channels[i] = value;
    }
    return QColor(channels[0], channels[1], channels[2], channels[3]);
}

// Accepts #RRGGBB and #RRGGBBAA. Alpha comes last here, while QColor's own nine-character form
// puts it first, so the text is split by hand and not passed to QColor.
std::optional<QColor> colorFromHex(const QString& text) {
    if (!text.startsWith(QLatin1Char('#')) || (text.size() != 7 && text.size() != 9)) return std::nullopt;
    for (int i = 1; i < text.size(); ++i) {
        // toLatin1 gives 0 for a character outside Latin-1, and 0 is no hex digit. The cast keeps
        // a negative char away from isxdigit, which does not accept one. With the digits checked
        // here, the conversion below needs no error flag.
        if (!std::isxdigit(static_cast<unsigned char>(text.at(i).toLatin1()))) return std::nullopt;
    }
    int channels[4] = {0, 0, 0, 255};
    // Seven characters give three pairs and nine give four; without the fourth, alpha stays 255.
    // "#FF000080" is cut into FF, 00, 00 and 80, which gives 255, 0, 0, 128.
    for (int i = 0; i < (text.size() - 1) / 2; ++i) {
        channels[i] = text.mid(1 + 2 * i, 2).toInt(nullptr, 16);
    }
    return QColor(channels[0], channels[1], channels[2], channels[3]);
}

// Tries the rgb(...) notation and then rgba(...), in any letter case. Three digits allow numbers
// up to 999; a channel of 300 matches here but makes an invalid QColor, which readColor refuses.
std::optional<QColor> colorFromFunction(const QString& text) {
    // Static, so the patterns are built on the first call and reused for later colours.
    static const QRegularExpression rgb(QStringLiteral(R"(^ *rgb *\( *(\d{1,3}) *, *(\d{1,3}) *, *(\d{1,3}) *\) *$)"),
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression rgba(
        QStringLiteral(R"(^ *rgba *\( *(\d{1,3}) *, *(\d{1,3}) *, *(\d{1,3}) *, *(\d{1,3})*\) *$)"),
        QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch match = rgb.match(text); match.hasMatch()) {
        return QColor(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    }
    if (const QRegularExpressionMatch match = rgba.match(text); match.hasMatch()) {
        return QColor(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(),
                      match.captured(4).toInt());
    }
    return std::nullopt;
}

// Tries the accepted forms in turn: array, hex text, function text and, if followName is set, the
// name of another key in the same document. A plain number, a boolean or null is no colour.
std::optional<QColor> colorFromValue(const QJsonObject& object, const QString& key, const QJsonValue& value,
                                     bool followName) {
    if (value.isArray()) return colorFromArray(value.toArray());
    if (!value.isString()) return std::nullopt;
    const QString text = value.toString();
    if (auto color = colorFromHex(text)) return color;
    if (auto color = colorFromFunction(text)) return color;
    // The nested call passes false, so a name is followed for one step. If focusColor names
    // primaryColor and primaryColor names neutralColor, focusColor gets nothing from the file.
    // This also stops keys that name each other in a circle.
    if (followName && text != key && object.contains(text)) {
        return colorFromValue(object, text, object.value(text), false);
    }
    return std::nullopt;
}

// A colour key's value; components beyond 0..255 make an invalid colour, which is refused so
// that the built-in colour stays.
void readColor(const QJsonObject& object, const char* key, QColor& field) {
    const QString name = QString::fromLatin1(key);
    if (!object.contains(name)) return;
    const std::optional<QColor> color = colorFromValue(object, name, object.value(name), true);
    if (color && color->isValid()) field = *color;
}

// Only finite numbers are sizes: "nan" and "inf" (which the text conversion accepts) are refused.
std::optional<double> finite(double number) {
    return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

std::optional<double> numberFromText(const QString& text) {
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    return ok ? finite(number) : std::nullopt;
}

// A missing key arrives as an undefined value and, like null, an array or an object, gives no
// number. The readers then keep their field.
std::optional<double> numberFromValue(const QJsonValue& value) {
    if (value.isDouble()) return finite(value.toDouble());
    if (value.isBool()) return value.toBool() ? 1.0 : 0.0;
    return std::nullopt;
}

// A number or boolean is read directly, while a string is taken as the name of another key. With
// "fontSize": 14 and "fontSizeH5": "fontSize", the heading size is 14.
std::optional<double> readNumber(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (!value.isString()) return numberFromValue(value);
    const QString text = value.toString();
    if (text == key) return numberFromText(text).value_or(0.0);
    const QJsonValue named = object.value(text);
    // A string found under the named key is parsed as a number and not followed as a further name,
    // so keys that name each other cannot loop.
    if (named.isString()) return numberFromText(named.toString());
    return numberFromValue(named);
}

// A size is clamped to the range a screen can show (the ranges are listed in the toolkit's
// README): beyond it a theme file could overflow the metrics computed from it or make painting
// take minutes.
struct SizeRange {
    // Both ends belong to the range. lowest must not exceed highest, or std::clamp is undefined.
    double lowest;
    double highest;
};

// Starts at 1 because makeFont turns the size into a point size, and QFont does not accept a point
// size of 0.
constexpr SizeRange kFontSizes{1, 128};
constexpr SizeRange kDurations{0, 10000};
constexpr SizeRange kRadii{0, 64};
constexpr SizeRange kBorderWidths{0, 16};
constexpr SizeRange kControlHeights{1, 256};
constexpr SizeRange kControlWidths{1, 1024};
constexpr SizeRange kSmallMeasures{0, 64};
constexpr SizeRange kIconExtents{1, 256};

// Clamps before rounding. The ranges have whole ends, so rounding cannot leave them: a fontSize of
// 12.6 gives 13 and 500 gives 128. Without a number the field stays as it was.
void readInt(const QJsonObject& object, const char* key, int& field, SizeRange range) {
    if (const auto number = readNumber(object, QString::fromLatin1(key))) {
        field = roundedInt(std::clamp(*number, range.lowest, range.highest));
    }
}

// Works like readInt but keeps the fraction: with kRadii, 4.5 stays 4.5 and 80 becomes 64.
void readDouble(const QJsonObject& object, const char* key, double& field, SizeRange range) {
    if (const auto number = readNumber(object, QString::fromLatin1(key))) {
        field = std::clamp(*number, range.lowest, range.highest);
    }
}

// Takes numbers and booleans too, so a version written as 1.5 without quotes becomes "1.5". A
// missing key, null, an array or an object gives an empty string.
QString metaText(const QJsonObject& meta, const char* key) {
    const QJsonValue value = meta.value(QString::fromLatin1(key));
    if (value.isString()) return value.toString();
    if (value.isDouble() || value.isBool()) return value.toVariant().toString();
    return {};
}

// Adding 0.5 before floor rounds halves up: 15 by 1.5 is 22.5 and gives 23.
QSize scaled(const QSize& size, double factor) {
    return {static_cast<int>(std::floor(size.width() * factor + 0.5)),
            static_cast<int>(std::floor(size.height() * factor + 0.5))};
}

// Converts pixels to points, 72 to the inch: 12 pixels at 96 dpi are 9 points. dpi must be above
// 0, which applyDocument sees to. The -1 arguments stand for QFont's defaults until the setters
// run.
QFont makeFont(const QString& family, int weight, int pixelSize, double dpi) {
    QFont font(family, -1, -1, false);
    font.setWeight(weight);
    font.setPointSizeF(pixelSize * 72.0 / dpi);
    return font;
}

} // namespace

// Reads, parses and checks the file before touching theme, so a failure leaves the caller's object
// as it was and puts the reason in error, if given. Success replaces the whole object; nothing it
// held is merged in.
bool Theme::readFile(const QString& path, Theme& theme, QString* error) {
    const auto fail = [&](const QString& message) {
        // Both texts go into one arg call. With chained calls, a "%2" inside the path would itself
        // be replaced.
        if (error != nullptr) *error = QStringLiteral("Theme file %1: %2").arg(path, message);
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return fail(file.errorString());
    // One byte past the cap tells a file that is too large, whatever the file's reported size.
    const QByteArray content = file.read(kMaxThemeFileBytes + 1);
    if (content.size() > kMaxThemeFileBytes) {
        return fail(QStringLiteral("larger than %1 bytes").arg(kMaxThemeFileBytes));
    }
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(content, &parseError);
    // An empty file ends here too, since empty text is not valid JSON.
    if (parseError.error != QJsonParseError::NoError) {
        return fail(QStringLiteral("%1 at offset %2").arg(parseError.errorString()).arg(parseError.offset));
    }
    // Valid JSON can also have an array at the top, which has no keys to look up. An empty object
    // passes.
    if (!document.isObject()) return fail(QStringLiteral("the top level is not a JSON object"));
    theme = Theme(document);
    return true;
}

// Sets plain values before those computed from them: colours before their transparent forms, sizes
// before fonts. A document without keys returns at once and leaves the derived fields alone as
// well.
void Theme::applyDocument(const QJsonDocument& document) {
    if (!document.isObject() || document.object().isEmpty()) return;
    const QJsonObject object = document.object();

    // A missing meta, or one that is no object, becomes an empty object. The three texts are then
    // set to empty strings, unlike colours and sizes, which keep their value when their key is
    // missing.
    const QJsonObject meta = object.value(QStringLiteral("meta")).toObject();
    name = metaText(meta, "name");
    version = metaText(meta, "version");
    author = metaText(meta, "author");

    // Names are resolved in the document and not in these fields, so the order of these calls does
    // not matter. A colour may name a key that is read later, or one that is not read here at all.
    readColor(object, "backgroundColorMain1", backgroundColorMain1);
    readColor(object, "backgroundColorMain2", backgroundColorMain2);
    readColor(object, "backgroundColorMain3", backgroundColorMain3);
    readColor(object, "adaptativeColor1", adaptativeColor1);
    readColor(object, "adaptativeColor2", adaptativeColor2);
    readColor(object, "adaptativeColor3", adaptativeColor3);
    readColor(object, "adaptativeColor4", adaptativeColor4);
    readColor(object, "adaptativeColor5", adaptativeColor5);
    readColor(object, "focusColor", focusColor);
    readColor(object, "primaryColor", primaryColor);
    readColor(object, "primaryColorHovered", primaryColorHovered);
    readColor(object, "primaryColorPressed", primaryColorPressed);
    readColor(object, "primaryColorDisabled", primaryColorDisabled);
    readColor(object, "primaryColorForeground", primaryColorForeground);
    readColor(object, "primaryColorForegroundHovered", primaryColorForegroundHovered);
    readColor(object, "primaryColorForegroundPressed", primaryColorForegroundPressed);
    readColor(object, "primaryColorForegroundDisabled", primaryColorForegroundDisabled);
    readColor(object, "neutralColor", neutralColor);
    readColor(object, "neutralColorHovered", neutralColorHovered);
    readColor(object, "neutralColorPressed", neutralColorPressed);
    readColor(object, "neutralColorDisabled", neutralColorDisabled);
    readColor(object, "neutralAlternativeColor", neutralAlternativeColor);
    readColor(object, "neutralAlternativeColorHovered", neutralAlternativeColorHovered);
    readColor(object, "neutralAlternativeColorPressed", neutralAlternativeColorPressed);
    readColor(object, "neutralAlternativeColorDisabled", neutralAlternativeColorDisabled);
    readColor(object, "neutralColorForeground", neutralColorForeground);
    readColor(object, "neutralColorForegroundHovered", neutralColorForegroundHovered);
    readColor(object, "neutralColorForegroundPressed", neutralColorForegroundPressed);
    readColor(object, "neutralColorForegroundDisabled", neutralColorForegroundDisabled);
    readColor(object, "statusColorSuccess", statusColorSuccess);
    readColor(object, "statusColorSuccessHovered", statusColorSuccessHovered);
    readColor(object, "statusColorSuccessPressed", statusColorSuccessPressed);
    readColor(object, "statusColorSuccessDisabled", statusColorSuccessDisabled);
    readColor(object, "statusColorInfo", statusColorInfo);
    readColor(object, "statusColorInfoHovered", statusColorInfoHovered);
    readColor(object, "statusColorInfoPressed", statusColorInfoPressed);
    readColor(object, "statusColorInfoDisabled", statusColorInfoDisabled);
    readColor(object, "statusColorWarning", statusColorWarning);
    readColor(object, "statusColorWarningHovered", statusColorWarningHovered);
    readColor(object, "statusColorWarningPressed", statusColorWarningPressed);
    readColor(object, "statusColorWarningDisabled", statusColorWarningDisabled);
    readColor(object, "statusColorError", statusColorError);
    readColor(object, "statusColorErrorHovered", statusColorErrorHovered);
    readColor(object, "statusColorErrorPressed", statusColorErrorPressed);
    readColor(object, "statusColorErrorDisabled", statusColorErrorDisabled);
    readColor(object, "statusColorForeground", statusColorForeground);
    readColor(object, "statusColorForegroundHovered", statusColorForegroundHovered);
    readColor(object, "statusColorForegroundPressed", statusColorForegroundPressed);
    readColor(object, "statusColorForegroundDisabled", statusColorForegroundDisabled);
    readColor(object, "borderColor1", borderColor1);
    readColor(object, "borderColor2", borderColor2);
    readColor(object, "borderColor3", borderColor3);
    readColor(object, "shadowColor1", shadowColor1);
    readColor(object, "shadowColor2", shadowColor2);
    readColor(object, "shadowColor3", shadowColor3);

    // These have no keys of their own. They are derived after the colours above, so they follow
    // the base colours whether the file set them or not.
    backgroundColorMain1Transparent = withAlpha(backgroundColorMain1, 0);
    adaptativeColor1Transparent = withAlpha(adaptativeColor1, 0);
    primaryColorTransparent = withAlpha(primaryColor, 0);
    primaryColorForegroundTransparent = withAlpha(primaryColorForeground, 0);
    neutralColorTransparent = withAlpha(neutralColor, 0);
    neutralAlternativeColorTransparent = withAlpha(neutralAlternativeColor, 0);
    neutralColorForegroundTransparent = withAlpha(neutralColorForeground, 0);
    shadowColor1Transparent = withAlpha(shadowColor1, 0);
    borderColor1Transparent = withAlpha(borderColor1, 0);

    // The key and the field differ in name here: fontSize sets fontSizeBody.
    readInt(object, "fontSize", fontSizeBody, kFontSizes);
    readInt(object, "fontSizeH1", fontSizeH1, kFontSizes);
    readInt(object, "fontSizeH2", fontSizeH2, kFontSizes);
    readInt(object, "fontSizeH3", fontSizeH3, kFontSizes);
    readInt(object, "fontSizeH4", fontSizeH4, kFontSizes);
    readInt(object, "fontSizeH5", fontSizeH5, kFontSizes);
    readInt(object, "fontSizeS1", fontSizeS1, kFontSizes);
    readInt(object, "animationDuration", animationDuration, kDurations);
    readInt(object, "focusAnimationDuration", focusAnimationDuration, kDurations);
    readInt(object, "sliderAnimationDuration", sliderAnimationDuration, kDurations);
    readDouble(object, "borderRadius", borderRadius, kRadii);
    readDouble(object, "checkBoxBorderRadius", checkBoxBorderRadius, kRadii);
    readDouble(object, "menuItemBorderRadius", menuItemBorderRadius, kRadii);
    readDouble(object, "menuBarItemBorderRadius", menuBarItemBorderRadius, kRadii);
    readInt(object, "borderWidth", borderWidth, kBorderWidths);
    readInt(object, "controlHeightLarge", controlHeightLarge, kControlHeights);
    readInt(object, "controlHeightMedium", controlHeightMedium, kControlHeights);
    readInt(object, "controlHeightSmall", controlHeightSmall, kControlHeights);
    readInt(object, "controlDefaultWidth", controlDefaultWidth, kControlWidths);
    readInt(object, "dialMarkLength", dialMarkLength, kSmallMeasures);
    readInt(object, "dialMarkThickness", dialMarkThickness, kSmallMeasures);
    readInt(object, "dialTickLength", dialTickLength, kSmallMeasures);
    readInt(object, "dialTickSpacing", dialTickSpacing, kSmallMeasures);
    readInt(object, "dialGrooveThickness", dialGrooveThickness, kSmallMeasures);
    readInt(object, "focusBorderWidth", focusBorderWidth, kBorderWidths);
    readInt(object, "sliderTickSize", sliderTickSize, kSmallMeasures);
    readInt(object, "sliderTickSpacing", sliderTickSpacing, kSmallMeasures);
    readInt(object, "sliderTickThickness", sliderTickThickness, kSmallMeasures);
    readInt(object, "sliderGrooveHeight", sliderGrooveHeight, kSmallMeasures);
    readInt(object, "progressBarGrooveHeight", progressBarGrooveHeight, kSmallMeasures);
    readInt(object, "spacing", spacing, kSmallMeasures);
    readInt(object, "scrollBarThicknessFull", scrollBarThicknessFull, kSmallMeasures);
    readInt(object, "scrollBarThicknessSmall", scrollBarThicknessSmall, kSmallMeasures);
    readInt(object, "scrollBarPadding", scrollBarPadding, kSmallMeasures);
    readInt(object, "tabBarPaddingTop", tabBarPaddingTop, kSmallMeasures);

    // Starts from 16 and not from the present iconSize, so a file without the key gets 16 and the
    // derived 24, 32 and 12. An iconExtent of 20 gives 30, 40 and 15.
    int iconExtent = 16;
    readInt(object, "iconExtent", iconExtent, kIconExtents);
    iconSize = QSize(iconExtent, iconExtent);
    iconSizeMedium = scaled(iconSize, 1.5);
    iconSizeLarge = scaled(iconSize, 2.0);
    iconSizeSmall = scaled(iconSize, 0.75);

    // Without a screen (a headless tool) the usual desktop resolution stands in.
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The test for a positive value matters because makeFont divides by this number.
    const double dpi = screen != nullptr && screen->logicalDotsPerInch() > 0 ? screen->logicalDotsPerInch() : 96.0;
    const QString inter = QStringLiteral("Inter");
    // The fonts come after the sizes because a QFont holds its own size: changing fontSizeBody or
    // the screen later does not alter them.
    fontRegular = makeFont(inter, QFont::Normal, fontSizeBody, dpi);
    fontMedium = makeFont(inter, QFont::Medium, fontSizeBody, dpi);
    fontBold = makeFont(inter, QFont::Bold, fontSizeBody, dpi);
    fontH1 = makeFont(inter, QFont::Bold, fontSizeH1, dpi);
    fontH2 = makeFont(inter, QFont::Bold, fontSizeH2, dpi);
    fontH3 = makeFont(inter, QFont::Bold, fontSizeH3, dpi);
    fontH4 = makeFont(inter, QFont::Bold, fontSizeH4, dpi);
    fontH5 = makeFont(inter, QFont::Bold, fontSizeH5, dpi);
    fontS1 = makeFont(inter, QFont::Normal, fontSizeS1, dpi);
    // No key above sets fontSizeFixed, so this font uses the size the theme already held.
    fontFixed = makeFont(QStringLiteral("Roboto Mono"), QFont::Normal, fontSizeFixed, dpi);
}

} // namespace quorin::noon
