/*
 * Finds the translated form of a text and falls back to readable English when there is none. The
 * plain lookup carries the rest: a search by number in a table of texts is built on it, and the
 * outcome and left-out texts of an import each search their own constant table that way. A number
 * without a row ends in a general text, so these two return a message for any code.
 */
#include "dusk/core/Translate.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>

namespace quorin::dusk {

namespace {

// "Render All (to render all)" -> "Render All": the parenthesised hint says which sense of a word
// is meant, for translators only.
QString withoutTranslatorHint(QString english) {
    const int hint = english.lastIndexOf(QLatin1String(" (to "));
    // Only a hint at the very end is cut, and only when text stands before it: "Copy (to copy)"
    // has its hint at index 4 and becomes "Copy", while "Copy (to disk) now" stays whole.
    if (hint > 0 && english.endsWith(QLatin1Char(')'))) {
        english.truncate(hint);
    }
    return english;
}

} // namespace

QString translate(const char* context, const char* key, const char* english) {
    // The English text takes part in the lookup as the disambiguation, so rewording it here can
    // lose the translations filed under the old wording.
    const QString text = QCoreApplication::translate(context, key, english);
    // Qt hands back the source text, here the key, when no translator knows it; equality with the
    // key therefore means "not translated".
    if (text == QLatin1String(key)) {
        return withoutTranslatorHint(QString::fromUtf8(english));
    }
    return text;
}

std::optional<QString> translateNumbered(const char* context, std::span<const NumberedText> table, int id) {
    // The first match wins, so a number given twice in one table would hide the later row.
    for (const NumberedText& row : table) {
        if (row.id == id) {
            return translate(context, row.key, row.english);
        }
    }
    return std::nullopt;
}

namespace {

// The numbers are codes, not positions, and may have gaps: 3 has no row and gets the unknown-error
// text, while 2 and 4 share one text. A new row goes under its code, in any place.
constexpr std::array statusTexts = {
    NumberedText{1, "TXT_ImportExist", "Already imported into the application"},
    NumberedText{2, "TXT_LoadFail", "An error occurred during the loading progress"},
    NumberedText{4, "TXT_LoadFail", "An error occurred during the loading progress"},
    NumberedText{5, "TXT_LoadTextureFailed", "The texture(s) couldn't be imported"},
    NumberedText{6, "TXT_PersViewEmpty", "No perspective views found"},
    NumberedText{7, "TXT_InitFileFailed",
                 "Something went wrong during the parsing of the file.\nMaybe the file is corrupted"},
    NumberedText{8, "TXT_ObjDefEmpty", "No object definitions found"},
    NumberedText{9, "TXT_SceneEmpty", "No scenes found"},
    NumberedText{10, "TXT_CreateImporterFailed", "Something went wrong during the import process"},
    NumberedText{11, "TXT_WrongGeometry", "Unexpected geometry"},
    NumberedText{12, "TXT_UnsupportedFormat", "Unsupported format"},
    NumberedText{13, "TXT_ConfigEmpty", "No transformation matrix found or created"},
    NumberedText{14, "TXT_ImageTooLarge", "The image's size exceeds the limit"},
    NumberedText{15, "TXT_NoGeometry", "The file holds no geometry or is not an OBJ file"},
    NumberedText{16, "TXT_NotAFile", "The file is a device or a FIFO, not a file that can be imported"},
    NumberedText{17, "TXT_ImageCutShort",
                 "The image's data ends before its last pixel: the file is cut short"},
};

// Each with %1, the name of the file left out (for materials over the limit, how many).
constexpr std::array leftOutTexts = {
    NumberedText{20, "TXT_MaterialFileMissing-%1", "Material file %1 not found"},
    NumberedText{21, "TXT_MaterialFileNotAFile-%1", "Material file %1 is a folder or a device, not a file"},
    NumberedText{22, "TXT_MaterialFileTooLarge-%1", "Material file %1 is larger than 64 MB"},
    NumberedText{23, "TXT_MaterialFileUnreadable-%1", "Material file %1 cannot be read"},
    NumberedText{24, "TXT_MaterialFileIsTheModel-%1", "Material file %1 is the model file itself"},
    NumberedText{25, "TXT_TextureNotAFile-%1", "Texture %1 is a folder or a device, not an image file"},
    NumberedText{26, "TXT_TextureTooLarge-%1", "Texture %1 is left out: its size exceeds the limit"},
    NumberedText{27, "TXT_TextureUnreadable-%1", "Texture %1 is not an image that can be read"},
    NumberedText{28, "TXT_TextureNotWritten-%1", "Texture %1 could not be written out of the model"},
    NumberedText{29, "TXT_TextureMissing-%1", "Texture %1 not found"},
    NumberedText{30, "TXT_ReferencedFileMissing-%1", "Referenced file %1 not found"},
    NumberedText{31, "TXT_ReferencedFileNotLoaded-%1", "Referenced file %1 could not be loaded"},
    NumberedText{32, "TXT_MaterialMissing-%1", "Material %1 not found"},
    NumberedText{33, "TXT_TextureCutShort-%1",
                 "Texture %1 is cut short: its data ends before its last pixel"},
    NumberedText{34, "TXT_MaterialsOverLimit-%1",
                 "%1 materials beyond the first 1,000 are left out: their faces take the default material"},
};

} // namespace

QString messageStatusText(int code) {
    if (std::optional<QString> text = translateNumbered("Notification", statusTexts, code)) {
        return *text;
    }
    return translate("Notification", "TXT_UnknownFileError", "An unknown error has been detected");
}

bool messageStatusTextNamesTheCause(int code) {
    // The codes whose text reports only that something failed. A new row with such a general text
    // must be added here as well, or it will pass for an explanation.
    constexpr std::array saysNothingOfTheCause = {2, 4, 5, 7, 10};
    // Both tests are needed. Code 8 is not in the list and has a row, so the answer is true; code
    // 2 is in the list, so it is false; code 3 is not in the list but has no row, so it is false
    // too.
    return std::find(saysNothingOfTheCause.begin(), saysNothingOfTheCause.end(), code) ==
               saysNothingOfTheCause.end() &&
           std::any_of(statusTexts.begin(), statusTexts.end(),
                       [code](const NumberedText& row) { return row.id == code; });
}

QString leftOutText(int code, const QString& subject) {
    if (std::optional<QString> text = translateNumbered("Notification", leftOutTexts, code)) {
        // The subject goes in after the translation, so a translated text must keep its %1. Code
        // 29 with "wood.png" gives "Texture wood.png not found" in English.
        return text->arg(subject);
    }
    // A code without a row still names the subject: "wood.png is left out".
    return translate("Notification", "TXT_LeftOut-%1", "%1 is left out").arg(subject);
}

} // namespace quorin::dusk
