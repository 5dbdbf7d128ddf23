#include "online/ReplyFault.h"

namespace quorin::dawn {

ReplyFault transportFaultOf(const foundation::HttpResponse& response) {
    if (response.status != static_cast<std::int32_t>(foundation::HttpError::NoReply)) {
        return ReplyFault::None;
    }
    if (response.text == foundation::kResponseTooLarge) {
        return ReplyFault::TooLarge;
    }
    // The name the HTTP library gives a server whose certificate chain or host name it refused.
    if (response.text == "SSLServerVerification") {
        return ReplyFault::UntrustedServer;
    }
    return ReplyFault::None;
}

} // namespace quorin::dawn
