#pragma once

#include "QrSln/SlnExport.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Quorin {

class CNetworkServer;

// One connected IPv4 TCP stream: a client stream made by InitClientStream, or the stream of a
// client that a CNetworkServer accepted. Writing to a connection that the peer closed fails with
// -1; it never raises a signal.
class SLN_EXPORT CSocketStream {
public:
    enum EErrorCode : int {
        NoError = 0,
        ErrorWSAStartup = 1,
        CannotCreateSocket = 2,
        ConnectTimedOut = 3,
        ConnectConnRefused = 4,
        ConnectError = 5,
        // The stream's own set-up failed.
        SetupFailed = 6,
    };
    // Most bytes handed to the socket layer by one call of read or write.
    static constexpr int64_t kMaxPiece = 0x20000;

    CSocketStream();
    virtual ~CSocketStream();
    CSocketStream(const CSocketStream&) = delete;
    CSocketStream& operator=(const CSocketStream&) = delete;

    // Connects to an IPv4 address in dotted text ("127.0.0.1") and a port. Never throws.
    EErrorCode InitClientStream(const char* address, uint16_t port);

    [[nodiscard]] bool IsConnected() const;
    // Whether the local and the remote address of the connection are the same.
    [[nodiscard]] bool IsLocalClient() const;
    // The remote port of a client stream; 0 for an accepted stream.
    [[nodiscard]] uint16_t getPort() const;
    // The server's address for a client stream, the peer's for an accepted one, in dotted text.
    [[nodiscard]] std::string getClientIP() const;
    // Whether the socket can be read, waiting at most 10 milliseconds.
    [[nodiscard]] bool HasData() const;

    // Transfers exactly n bytes in pieces of at most kMaxPiece and returns n; -1 on a socket
    // error; read returns fewer when the peer closes first. 0 without a connection set up or n 0.
    int64_t read(void* buffer, int64_t n);
    int64_t write(const void* data, int64_t n);

    // Closes the socket; the stream keeps its flags. Only for the thread that uses the stream.
    void Close();
    // Ends both directions of the connection without closing the socket, so that a read or write
    // blocked in another thread returns. Safe from any thread while the stream exists.
    void Shutdown();

    static std::string toString(EErrorCode code);

private:
    friend class CNetworkServer;
    struct Data;
    std::unique_ptr<Data> m_data;
};

// A listening IPv4 TCP socket that hands out one CSocketStream per accepted client. It listens on
// the loopback address unless another address is set before initServerConnection.
class SLN_EXPORT CNetworkServer {
public:
    static constexpr const char* kLoopback = "127.0.0.1";

    CNetworkServer();
    virtual ~CNetworkServer();
    CNetworkServer(const CNetworkServer&) = delete;
    CNetworkServer& operator=(const CNetworkServer&) = delete;

    // A port on which a listening socket can be bound now: the preferred one, else the first free
    // one from first to last. Throws std::runtime_error when none is.
    static uint16_t GetAvailablePortNumber(uint16_t preferred, uint16_t first, uint16_t last);

    // The address to listen on, in dotted text ("0.0.0.0" for every interface); false, with the
    // address unchanged, when the text is no IPv4 address. Takes effect at initServerConnection.
    bool setBindAddress(const char* address);
    // Binds to the port (0: the system chooses, and the port chosen is kept) and listens. Throws
    // std::runtime_error on failure.
    virtual void initServerConnection(uint16_t port);
    [[nodiscard]] uint16_t GetOpenedPortNumber() const;

    // Waits for one client and returns its stream, owned by the caller. Null when the server was
    // never set up or CancelWait was called. Throws std::runtime_error when accepting fails.
    CSocketStream* WaitClientConnection();
    // Ends a wait of WaitClientConnection in any thread, and every later one, with null.
    void CancelWait();

private:
    struct Data;
    std::unique_ptr<Data> m_data;
};

} // namespace Quorin
