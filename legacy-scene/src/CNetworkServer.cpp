// The listening socket that accepts the clients of the library's TCP layer. It listens on the
// loopback address unless told otherwise: the only senders are processes of the same machine.
#include "QrSln/CSocketStream.h"
#include "QrSln/SlnDiagnostics.h"
#include "SocketData.h"

#include <arpa/inet.h>
#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Quorin {

struct CNetworkServer::Data {
    uint16_t port = 0;
    int socket = -1;
    sockaddr_in address{};
    in_addr bindAddress{};
    // Readable once CancelWait was called: it ends the wait for a client.
    int cancel = -1;
};

namespace {

// The port arrives in host byte order and is converted here, whereas the address must already be
// in network order. Failure is only reported, so each caller decides whether to try another port
// or to throw.
bool bindTo(int socket, in_addr address, uint16_t port) {
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_addr = address;
    where.sin_port = htons(port);
    return ::bind(socket, reinterpret_cast<const sockaddr*>(&where), sizeof where) == 0;
}

// SO_REUSEADDR has an effect only when set before bind. It lets a restarted server take its port
// again while old connections still linger in TIME_WAIT.
void allowReuse(int socket) {
    const int yes = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

} // namespace

CNetworkServer::CNetworkServer() : m_data(std::make_unique<Data>()) {
    m_data->bindAddress.s_addr = htonl(INADDR_LOOPBACK);
    // If the event cannot be created, cancel stays negative: WaitClientConnection then watches the
    // socket alone and CancelWait does nothing.
    m_data->cancel = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

CNetworkServer::~CNetworkServer() {
    if (m_data->socket >= 0)
        ::close(m_data->socket);
    if (m_data->cancel >= 0)
        ::close(m_data->cancel);
}

// The preferred port is tried first, then first to last in ascending order, all with one probe
// socket, since a failed bind leaves it free for the next try. The port is tested, not held: the
// probe is closed before the number is returned.
uint16_t CNetworkServer::GetAvailablePortNumber(uint16_t preferred, uint16_t first, uint16_t last) {
    const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        throwRuntimeError("CNetworkServer::GetAvailablePortNumber - Can't create socket");
    // The probe never listens, so testing every interface exposes nothing; a port free there is
    // free on each of them.
    in_addr any{};
    any.s_addr = htonl(INADDR_ANY);
    int found = -1;
    // A preferred port of 0 means no preference. Binding to 0 would succeed with a port the system
    // picks, and the caller would be given 0.
    if (preferred != 0) {
        allowReuse(probe);
        if (bindTo(probe, any, preferred))
            found = preferred;
    }
    // The counter is an int because a uint16_t would wrap from 65535 to 0 and never pass a last
    // port of 65535.
    for (int port = first; found < 0 && port <= last; ++port) {
        if (bindTo(probe, any, static_cast<uint16_t>(port)))
            found = port;
    }
    ::close(probe);
    if (found < 0)
        throwRuntimeError("CNetworkServer::GetAvailablePortNumber - Can't find free port");
    return static_cast<uint16_t>(found);
}

bool CNetworkServer::setBindAddress(const char* address) {
    in_addr parsed{};
    if (!address || inet_pton(AF_INET, address, &parsed) != 1)
        return false;
    m_data->bindAddress = parsed;
    return true;
}

// A second call closes the earlier listening socket first. The order socket, reuse option, bind,
// listen is the one the socket interface requires.
void CNetworkServer::initServerConnection(uint16_t port) {
    if (m_data->socket >= 0) {
        ::close(m_data->socket);
        m_data->socket = -1;
    }
    m_data->port = port;
    // Non-blocking, so that a client that gives up between the wake-up and the accept leaves the
    // wait going instead of blocking it in accept.
    m_data->socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_data->socket < 0)
        throwRuntimeError("CNetworkServer::initServerConnection - Can't create socket");
    allowReuse(m_data->socket);
    if (!bindTo(m_data->socket, m_data->bindAddress, port))
        throwRuntimeError("CNetworkServer::initServerConnection - Can't bind to port");
    socklen_t length = sizeof m_data->address;
    if (::getsockname(m_data->socket, reinterpret_cast<sockaddr*>(&m_data->address), &length) != 0)
        throwRuntimeError("CNetworkServer::initServerConnection - Can't get socket name");
    // The port is read back from the socket, because a request for port 0 lets the system choose
    // one. GetOpenedPortNumber then answers the real number.
    m_data->port = ntohs(m_data->address.sin_port);
    if (::listen(m_data->socket, SOMAXCONN) != 0) {
        debugPrint("CNetworkServer::initServerConnection - listen to socket error = %d\n", errno);
        throwRuntimeError("CNetworkServer::initServerConnection - Can't listen to socket");
    }
}

uint16_t CNetworkServer::GetOpenedPortNumber() const {
    return m_data->port;
}

// Blocks until a client is accepted or the wait is cancelled. It returns null when
// initServerConnection has not opened a socket or when CancelWait was called; otherwise the caller
// owns the returned stream.
CSocketStream* CNetworkServer::WaitClientConnection() {
    if (m_data->socket < 0)
        return nullptr;
    sockaddr_in peer{};
    int accepted = -1;
    for (;;) {
        // The array is rebuilt on each turn, so after a poll interrupted by a signal both revents
        // are zero and the loop simply waits again.
        pollfd waits[2] = {{m_data->socket, POLLIN, 0}, {m_data->cancel, POLLIN, 0}};
        const nfds_t count = m_data->cancel >= 0 ? 2 : 1;
        if (::poll(waits, count, -1) < 0 && errno != EINTR) {
            debugPrint("CNetworkServer::WaitClientConnection - accept error = %d\n", errno);
            throwRuntimeError("CNetworkServer::WaitClientConnection - Can't accept client");
        }
        // Cancellation is tested before the client, so it wins when both are ready. The event is
        // not read, so it stays raised and later waits end at once too.
        if (count == 2 && (waits[1].revents & POLLIN) != 0)
            return nullptr;
        if ((waits[0].revents & POLLIN) == 0)
            continue;
        socklen_t length = sizeof peer;
        // The accepted socket does not inherit the listening socket's non-blocking mode on Linux,
        // so reads and writes on it block.
        accepted = ::accept4(m_data->socket, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
        if (accepted >= 0)
            break;
        if (errno == EINTR) {
            debugPrint("CNetworkServer::WaitClientConnection - accept interupted, retrying\n");
            continue;
        }
        // A client that gave up between the wake-up and the accept is no failure of the server.
        if (errno == ECONNABORTED || errno == EAGAIN)
            continue;
        debugPrint("CNetworkServer::WaitClientConnection - accept error = %d\n", errno);
        throwRuntimeError("CNetworkServer::WaitClientConnection - Can't accept client");
    }
    std::unique_ptr<CSocketStream> stream;
    // No stream owns the descriptor until its data is filled in, so a failed allocation must close
    // it here.
    try {
        stream = std::make_unique<CSocketStream>();
        stream->m_data = std::make_unique<CSocketStream::Data>();
    } catch (...) {
        ::close(accepted);
        throw;
    }
    CSocketStream::Data& data = *stream->m_data;
    data.serverSide = true;
    data.connected = true;
    data.port = 0;
    data.socket = accepted;
    data.address = peer;
    // A client on this machine shows the same address at both ends of the connection, whichever
    // interface it came through.
    data.localClient = dottedAddress(peer) == localDottedAddress(accepted);
    return stream.release();
}

// May be called from another thread, before or during a wait: the event stays readable, so a wait
// that begins later still sees it.
void CNetworkServer::CancelWait() {
    if (m_data->cancel < 0)
        return;
    const uint64_t one = 1;
    // An eventfd takes exactly eight bytes. The result can be ignored: the write would be refused
    // only when the counter is full, and then the event is readable already.
    [[maybe_unused]] const ssize_t written = ::write(m_data->cancel, &one, sizeof one);
}

} // namespace Quorin
