#pragma once

// The private data of the socket stream and the server, shared by their two sources.
#include "QrSln/CSocketStream.h"

#include <netinet/in.h>
#include <string>

namespace Quorin {

struct CSocketStream::Data {
    uint16_t port = 0;
    int socket = -1;
    sockaddr_in address{};
    bool serverSide = false;
    bool connected = false;
    bool localClient = false;
};

// The address in dotted text; empty when it has none.
std::string dottedAddress(const sockaddr_in& address);
// The local address of a connected or bound socket in dotted text; empty on failure.
std::string localDottedAddress(int socket);

} // namespace Quorin
