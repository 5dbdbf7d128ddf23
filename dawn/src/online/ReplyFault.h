#pragma once

#include "foundation/net/HttpRequest.h"

#include <cstdint>

namespace quorin::dawn {

// What went wrong with a failed request beyond its status, where the user can be told more than
// the status says. The online clients keep the fault of the failure they reported last, for the
// observers to ask while they hear of it.
enum class ReplyFault : std::int32_t {
    None = 0,
    // A 200 whose content is not what the server should send; reported as 500.
    Unreadable = 1,
    // The server's certificate is not trusted: nothing was asked of it; reported as no reply.
    UntrustedServer = 2,
    // The reply went past the bound of its kind and was abandoned; reported as no reply.
    TooLarge = 3,
    // The answer came whole, but what it brought could not be kept on this computer: the user's
    // local store could not be opened, made again or written.
    LocalStore = 4,
    // The answer came whole, but no store of the signed-in user is open to keep it: the user's
    // information, which names the store, has not arrived.
    NoUserStore = 5,
    // A purchase got no answer in time and the user's purchases do not list it yet: the store may
    // still be charging it.
    PurchaseUnconfirmed = 6,
};

// The fault of the transport that a response reports: an untrusted server, a reply too large,
// or none.
[[nodiscard]] ReplyFault transportFaultOf(const foundation::HttpResponse& response);

} // namespace quorin::dawn
