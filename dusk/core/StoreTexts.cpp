/*
 * Turns the store's errors and multilingual records into texts for the user. Fixed messages share
 * one translation context, and where a fault and an HTTP status are both given, the fault is
 * tested first. Labels and descriptions come from the record itself, with English as the second
 * choice. Nothing is kept between calls.
 */
#include "dusk/core/StoreTexts.h"

#include "dusk/core/Translate.h"

#include "document/MediaEnums.h"

namespace quorin::dusk {

QString storeText(const char* key, const char* english) {
    return translate("MediaStore", key, english);
}

namespace {

// The first non-empty text of the language and of English.
template <typename Map, typename Read>
std::string firstText(const Map& texts, const std::string& code, const Read& read) {
    // An entry whose text is empty counts as missing: with the code "fr", an empty French text and
    // the English text "Chair", the result is "Chair".
    for (const std::string& wanted : {code, std::string("en")}) {
        if (const auto found = texts.find(wanted); found != texts.end() && !read(found->second).empty()) {
            return read(found->second);
        }
    }
    return {};
}

} // namespace

QString storeFailureText(foundation::HttpError error, dawn::ReplyFault fault) {
    if (fault == dawn::ReplyFault::TooLarge) {
        return storeText("TXT_StoreAnswerTooLarge", "The store's answer was too large to be read.");
    }
    const int status = static_cast<int>(error);
    // The error's number is read as an HTTP status: 302 gives the redirection text, while 404 and
    // 500 fall through to the general one.
    if (status >= 300 && status < 400) {
        return storeText(
            "TXT_StoreRedirected",
            "The store could not be reached: it sent the search to another address, which is not "
            "followed.");
    }
    return storeText("TXT_StoreUnreachable", "The store could not be reached.");
}

QString downloadFailureText(dawn::ReplyFault fault) {
    if (fault == dawn::ReplyFault::LocalStore) {
        return storeText("TXT_MediaNotKeptLocally",
                         "The media could not be saved on this computer: its local store could not be written.");
    }
    if (fault == dawn::ReplyFault::NoUserStore) {
        return storeText("TXT_MediaNoAccountDetails",
                         "Your account's details have not arrived yet: try the download again in a moment.");
    }
    return storeText("TXT_MediaDownloadFailed", "Something wrong happened. No media downloaded.");
}

QString purchaseFailureText(foundation::HttpError error, dawn::ReplyFault fault) {
    // This comes before the status test because the credits may already be spent; calling it a
    // failure would invite the user to buy twice.
    if (fault == dawn::ReplyFault::PurchaseUnconfirmed) {
        return storeText("TXT_MediaBuyUnconfirmed",
                         "The store did not answer in time: the purchase may have gone through.");
    }
    // The store's "payment required": the user's credits are fewer than the price.
    constexpr int kCreditsShort = 402;
    if (static_cast<int>(error) == kCreditsShort) {
        return storeText("TXT_MediaBuyCreditsShort", "The credits do not cover the price.");
    }
    return storeText("TXT_MediaBuyFailed", "The purchase couldn't be completed");
}

std::string storeLanguageCode(std::int32_t key) { return dawn::languageCode(static_cast<dawn::Language>(key)); }

QString mediaLabel(const dawn::MediaInfo& info, const std::string& code) {
    const std::string label =
        firstText(info.translations, code, [](const dawn::Translation& text) { return text.label; });
    return QString::fromStdString(label.empty() ? info.id.uuid : label);
}

// Unlike a label, a description does not fall back to the id, so callers must expect an empty
// string.
QString mediaDescription(const dawn::MediaInfo& info, const std::string& code) {
    return QString::fromStdString(
        firstText(info.translations, code, [](const dawn::Translation& text) { return text.description; }));
}

QString tagLabel(const dawn::TagInfo& tag, const std::string& code) {
    // A tag maps each language directly to its label, so the reader hands back the entry itself.
    const std::string label = firstText(tag.labels, code, [](const std::string& text) { return text; });
    return QString::fromStdString(label.empty() ? tag.id.uuid : label);
}

} // namespace quorin::dusk
