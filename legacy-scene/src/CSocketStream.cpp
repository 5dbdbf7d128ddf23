// One IPv4 TCP stream. The socket layer needs no start-up on this platform; sends never raise
// SIGPIPE (MSG_NOSIGNAL), so a peer that went away costs a failed write, not the process.
#include "QrSln/CSocketStream.h"
#include "QrSln/SlnDiagnostics.h"
#include "SocketData.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <new>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Quorin {

std::string dottedAddress(const sockaddr_in& address) {
    char text[INET_ADDRSTRLEN] = {};
    if (!inet_ntop(AF_INET, &address.sin_addr, text, sizeof text))
        return {};
    return text;
}

// The address of this end of the connection; empty when the socket cannot be queried.
std::string localDottedAddress(int socket) {
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (getsockname(socket, reinterpret_cast<sockaddr*>(&local), &length) != 0)
        return {};
    return dottedAddress(local);
}

CSocketStream::CSocketStream() = default;

CSocketStream::~CSocketStream() {
    if (!m_data)
        return;
    debugPrint(m_data->serverSide ? "CSocketStream::~CSocketStream - Server delete\n"
                                  : "CSocketStream::~CSocketStream - Client delete\n");
    Close();
}

// Works for a first connection and for a new one: the old socket is closed and fresh data replaces
// the old state. After a failure the new socket stays in m_data until Close, the next call or the
// destructor releases it.
CSocketStream::EErrorCode CSocketStream::InitClientStream(const char* address, uint16_t port) {
    Close();
    try {
        m_data = std::make_unique<Data>();
    } catch (const std::bad_alloc&) {
        return SetupFailed;
    }
    m_data->port = port;
    m_data->socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_data->socket < 0)
        return CannotCreateSocket;

    m_data->address.sin_family = AF_INET;
    m_data->address.sin_port = htons(port);
    // Accepts dotted IPv4 addresses only; host names are not looked up. A null address ends here
    // too.
    if (!address || inet_pton(AF_INET, address, &m_data->address.sin_addr) != 1)
        return ConnectError;
    int result = 0;
    do {
        result = ::connect(m_data->socket, reinterpret_cast<const sockaddr*>(&m_data->address),
                           sizeof m_data->address);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        if (errno == ETIMEDOUT)
            return ConnectTimedOut;
        if (errno == ECONNREFUSED)
            return ConnectConnRefused;
        return ConnectError;
    }
    m_data->connected = true;
    m_data->localClient = localDottedAddress(m_data->socket) == address;
    return NoError;
}

// Tells that a connection was made. Neither Close nor Shutdown clears the flag.
bool CSocketStream::IsConnected() const {
    return m_data && m_data->connected;
}

bool CSocketStream::IsLocalClient() const {
    return m_data && m_data->localClient;
}

uint16_t CSocketStream::getPort() const {
    return m_data ? m_data->port : 0;
}

std::string CSocketStream::getClientIP() const {
    return m_data ? dottedAddress(m_data->address) : std::string();
}

// Waits up to 10 ms. A hang-up or an error counts as data, because a read then returns at once and
// reports it.
bool CSocketStream::HasData() const {
    if (!m_data || m_data->socket < 0)
        return false;
    pollfd entry{m_data->socket, POLLIN, 0};
    return ::poll(&entry, 1, 10) > 0 && (entry.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

// Blocks until n bytes have arrived. A smaller count means that the peer ended the stream; an
// error gives -1 even if some bytes were already stored in the buffer.
int64_t CSocketStream::read(void* buffer, int64_t n) {
    if (!m_data || n <= 0)
        return 0;
    if (m_data->socket < 0)
        return -1;
    auto* bytes = static_cast<char*>(buffer);
    int64_t done = 0;
    while (done < n) {
        const int64_t piece = std::min(n - done, kMaxPiece);
        // recv may deliver less than asked for, hence the loop; an interrupted call is simply
        // repeated.
        const ssize_t got = ::recv(m_data->socket, bytes + done, static_cast<size_t>(piece), 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            return done;
        done += got;
    }
    return done;
}

// Returns n or -1 and no partial count, so after -1 the caller cannot tell how much was sent.
int64_t CSocketStream::write(const void* data, int64_t n) {
    if (!m_data || n <= 0)
        return 0;
    if (m_data->socket < 0)
        return -1;
    const auto* bytes = static_cast<const char*>(data);
    int64_t done = 0;
    while (done < n) {
        const int64_t piece = std::min(n - done, kMaxPiece);
        const ssize_t sent = ::send(m_data->socket, bytes + done, static_cast<size_t>(piece), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return -1;
        done += sent;
    }
    return done;
}

// Keeps m_data, so port and address can still be asked for. The -1 makes a second Close do nothing
// and later reads and writes of one or more bytes fail.
void CSocketStream::Close() {
    if (!m_data || m_data->socket < 0)
        return;
    ::close(m_data->socket);
    m_data->socket = -1;
}

// Ends the traffic but keeps the descriptor open. A read blocked in another thread wakes up, and
// the descriptor's number cannot be reused before Close.
void CSocketStream::Shutdown() {
    if (m_data && m_data->socket >= 0)
        ::shutdown(m_data->socket, SHUT_RDWR);
}

std::string CSocketStream::toString(EErrorCode code) {
    switch (code) {
    case NoError:
        return "NoError";
    case ErrorWSAStartup:
        return "ErrorWSAStartup";
    case CannotCreateSocket:
        return "CannotCreateSocket";
    case ConnectTimedOut:
        return "ConnectTimedOut";
    case ConnectConnRefused:
        return "ConnectConnRefused";
    case ConnectError:
        return "ConnectError";
    default:
        return "Unknown";
    }
}

} // namespace Quorin
