/*
 * Registers the status type with Qt through a function-local static, so the first call does the
 * work and later ones, from whatever thread, find it done.
 */
#include "dusk/core/MessageStatus.h"

namespace quorin::dusk {

void registerMessageStatus() {
    static const int id = qRegisterMetaType<MessageStatus>("quorin::dusk::MessageStatus");
    static_cast<void>(id);
}

} // namespace quorin::dusk
