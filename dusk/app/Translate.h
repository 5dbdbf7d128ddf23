#pragma once

#include <QString>

namespace quorin::dusk {

// A user-visible text: the key ("TXT_…") translated in its context, with the English text as
// the disambiguation. A key that no installed translation holds comes back as the English text,
// never as the key itself.
[[nodiscard]] QString translate(const char* context, const char* key, const char* english);

// The text that tells the outcome code of an import (a MessageStatus value), in the context
// "Notification"; codes without a text of their own share "An unknown error has been detected".
[[nodiscard]] QString messageStatusText(int code);

} // namespace quorin::dusk
