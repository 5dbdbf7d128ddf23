#pragma once

#include <QString>

#include <optional>
#include <span>

namespace quorin::dusk {

// A user-visible text: the key ("TXT_…") translated in its context, with the English text as
// the disambiguation. A key that no installed translation holds comes back as the English text,
// never as the key itself, less a trailing hint for translators such as " (to render)" that
// tells the verb from the noun.
[[nodiscard]] QString translate(const char* context, const char* key, const char* english);

// One row of a table of texts that callers ask for by a fixed number.
struct NumberedText {
    int id;
    const char* key;
    const char* english;
};

// The text of the row of `table` numbered `id`, translated in `context`; nothing when no row has it.
[[nodiscard]] std::optional<QString> translateNumbered(const char* context,
                                                       std::span<const NumberedText> table, int id);

// The text that tells the outcome code of an import (a MessageStatus value), in the context
// "Notification"; codes without a text of their own share "An unknown error has been detected".
[[nodiscard]] QString messageStatusText(int code);
// Whether the text of an import's outcome code says what went wrong, rather than only that
// something did ("An error occurred during the loading progress").
[[nodiscard]] bool messageStatusTextNamesTheCause(int code);

// The text that tells what an import left out, by the code of its journal entry, naming the file
// `subject`, in the context "Notification".
[[nodiscard]] QString leftOutText(int code, const QString& subject);

} // namespace quorin::dusk
