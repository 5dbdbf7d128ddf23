#pragma once

#include "online/MediaPackageRecords.h"
#include "online/ReplyFault.h"

#include "foundation/net/HttpRequest.h"

#include <QString>

#include <cstdint>
#include <string>

namespace quorin::dusk {

// A text of the media store's windows in the user's language, from its key and English text.
[[nodiscard]] QString storeText(const char* key, const char* english);

// What the store page says when the store failed a search: the local matches alone are listed.
// A redirection is never followed (the request's sign-in would go to another address), and the
// text says so; an answer too large to be taken says that rather than that the store is out of
// reach.
[[nodiscard]] QString storeFailureText(foundation::HttpError error,
                                       dawn::ReplyFault fault = dawn::ReplyFault::None);

// What an item says when its download failed: that the media could not be kept on this
// computer when the user's local store could not be made or written, that the account's details
// have not arrived when no store was named yet, else that nothing was downloaded.
[[nodiscard]] QString downloadFailureText(dawn::ReplyFault fault);

// What an item says when its purchase failed: that the credits do not cover the price, that the
// purchase may have gone through when the store did not answer in time and does not list it yet,
// else that it could not be completed.
[[nodiscard]] QString purchaseFailureText(foundation::HttpError error, dawn::ReplyFault fault);

// The language code ("en", "fr") of a store language key.
[[nodiscard]] std::string storeLanguageCode(std::int32_t key);
// A media's label in the language, else its English label, else its id: a record the store
// left untranslated still gets a name the user can tell apart.
[[nodiscard]] QString mediaLabel(const dawn::MediaInfo& info, const std::string& code);
// The description in the language, else the English one; empty when neither has one.
[[nodiscard]] QString mediaDescription(const dawn::MediaInfo& info, const std::string& code);
// A tag's label in the language, else its English label, else its id.
[[nodiscard]] QString tagLabel(const dawn::TagInfo& tag, const std::string& code);

} // namespace quorin::dusk
