#pragma once

#include <QMetaType>
#include <QString>

#include <cstdint>

namespace quorin::dusk {

// A status message for the user: what the import relay, the store items and the status bubbles
// show. Kind 0 says nothing and is hidden.
struct MessageStatus {
    enum Kind : std::int32_t {
        None = 0,
        Information = 1,
        Success = 2,
        Warning = 3,
        Error = 4,
    };

    std::int32_t kind = None;
    QString title;
    // What the message is about, such as the imported file's name.
    QString subject;
    // The longer explanation, such as the reason of a failure.
    QString message;

    [[nodiscard]] bool operator==(const MessageStatus& other) const = default;
};

// Registers MessageStatus as "quorin::dusk::MessageStatus", once per process.
void registerMessageStatus();

} // namespace quorin::dusk

Q_DECLARE_METATYPE(quorin::dusk::MessageStatus)
