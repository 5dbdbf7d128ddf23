/*
 * Looks up translated texts by key, falling back to English, and turns numeric status codes into
 * messages for the user through the same lookup.
 */
#include "dusk/app/Translate.h"

#include <QCoreApplication>

#include <array>

namespace quorin::dusk {

QString translate(const char* context, const char* key, const char* english) {
    // Qt returns the key itself when it finds no translation, which is how the check below detects
    // a missing one. Without it the user would read "TXT_Save" instead of "Save".
    const QString text = QCoreApplication::translate(context, key, english);
    if (text == QLatin1String(key)) {
        return QString::fromUtf8(english);
    }
    return text;
}

namespace {

struct StatusText {
    int code;
    const char* key;
    const char* english;
};

// Codes 2 and 4 share one message, and 3 has no row.
constexpr std::array statusTexts = {
    StatusText{1, "TXT_ImportExist", "Already imported into the application"},
    StatusText{2, "TXT_LoadFail", "An error occured during the loading progress"},
    StatusText{4, "TXT_LoadFail", "An error occured during the loading progress"},
    StatusText{5, "TXT_LoadTextureFailed", "The texture(s) couldn't be imported"},
    StatusText{6, "TXT_PersViewEmpty", "No perspective views found"},
    StatusText{7, "TXT_InitFileFailed",
               "Something went wrong during the parsing of the file.\nMaybe the file is corrupted"},
    StatusText{8, "TXT_ObjDefEmpty", "No object definitions found"},
    StatusText{9, "TXT_SceneEmpty", "No scenes found"},
    StatusText{10, "TXT_CreateImporterFailed", "Something went wrong during the import process"},
    StatusText{11, "TXT_WrongGeometry", "Unexpected geometry"},
    StatusText{12, "TXT_UnsupportedFormat", "Unsupported format"},
    StatusText{13, "TXT_ConfigEmpty", "No transformation matrix found or created"},
};

} // namespace

QString messageStatusText(int code) {
    for (const StatusText& entry : statusTexts) {
        if (entry.code == code) {
            return translate("Notification", entry.key, entry.english);
        }
    }
    // Codes without a row, such as 0 or 3, end here, so the caller gets a general message instead
    // of an empty text.
    return translate("Notification", "TXT_UnknownFileError", "An unknown error has been detected");
}

} // namespace quorin::dusk
