// The library's TCP layer over the loopback interface: client and accepted streams, the listening
// server, the recursive mutex and the diagnostic helpers.
#include "QrSln/CSocketStream.h"
#include "QrSln/SlnDiagnostics.h"
#include "QrSln/XCMutexRecursive.h"
#include "support/ErrorText.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace Quorin;
using quorin::test::messageOf;

namespace {

// A server on a port of the system's choosing, a client connected to it and the accepted stream.
struct Connection {
    // Members are destroyed in reverse order: the accepted stream first, then the client, and the
    // listening server last.
    CNetworkServer server;
    CSocketStream client;
    std::unique_ptr<CSocketStream> accepted;

    Connection() {
        server.initServerConnection(0);
        // One thread is enough here: the system completes the connection for a listening socket
        // before the server accepts it. The check is an EXPECT because a fatal gtest assertion
        // cannot be used in a constructor, so the tests check `accepted` for null themselves.
        EXPECT_EQ(client.InitClientStream("127.0.0.1", server.GetOpenedPortNumber()), CSocketStream::NoError);
        // The returned pointer is owned by the caller; reset() takes it over.
        accepted.reset(server.WaitClientConnection());
    }
};

// Whether /proc/net/tcp shows a socket listening on that address (as the kernel writes it,
// e.g. "0100007F" for 127.0.0.1) and port.
bool listensOn(const std::string& hexAddress, uint16_t port) {
    std::ifstream table("/proc/net/tcp");
    char wanted[32];
    std::snprintf(wanted, sizeof wanted, "%s:%04X", hexAddress.c_str(), port);
    std::string line;
    while (std::getline(table, line)) {
        // 0A is the kernel's code for the listening state. Without this test, an established
        // connection with the same local address and port would count as a listener.
        if (line.find(wanted) != std::string::npos && line.find(" 0A ") != std::string::npos)
            return true;
    }
    return false;
}

} // namespace

TEST(CSocketStream, ConnectsOverLoopbackAndDescribesBothEnds) {
    Connection c;
    ASSERT_NE(c.accepted, nullptr);
    EXPECT_NE(c.server.GetOpenedPortNumber(), 0);
    EXPECT_TRUE(c.client.IsConnected());
    EXPECT_TRUE(c.client.IsLocalClient());
    // The client reports the port it connected to, while the accepted stream below reports 0.
    EXPECT_EQ(c.client.getPort(), c.server.GetOpenedPortNumber());
    EXPECT_EQ(c.client.getClientIP(), "127.0.0.1");
    EXPECT_TRUE(c.accepted->IsConnected());
    EXPECT_TRUE(c.accepted->IsLocalClient());
    EXPECT_EQ(c.accepted->getPort(), 0);
    EXPECT_EQ(c.accepted->getClientIP(), "127.0.0.1");
}

TEST(CSocketStream, TransfersLargeBlocksWhole) {
    Connection c;
    ASSERT_NE(c.accepted, nullptr);
    std::vector<unsigned char> sent(300000);
    // The term i * 7 alone repeats after 256 bytes. Adding i / 251 shifts the pattern, so a block
    // lost or moved by 256 bytes is noticed: index 0 holds 0, index 256 holds (1792 + 1) mod 256 =
    // 1.
    for (size_t i = 0; i < sent.size(); ++i)
        sent[i] = static_cast<unsigned char>(i * 7 + i / 251);
    // The block may be larger than the socket buffers, in which case write() waits until the other
    // end reads. Writing and reading on one thread could then block forever.
    auto writer = std::async(std::launch::async, [&] { return c.client.write(sent.data(), 300000); });
    std::vector<unsigned char> received(sent.size());
    // One receive on a TCP socket may deliver just part of the data, so read() has to continue
    // until the full count has arrived.
    EXPECT_EQ(c.accepted->read(received.data(), 300000), 300000);
    EXPECT_EQ(writer.get(), 300000);
    EXPECT_EQ(received, sent);
}

TEST(CSocketStream, ReadStopsWhereThePeerClosed) {
    Connection c;
    ASSERT_NE(c.accepted, nullptr);
    char buffer[20] = {};
    // A request for no bytes gives 0 at once, although the peer is connected and has sent nothing.
    EXPECT_EQ(c.accepted->read(buffer, 0), 0);
    EXPECT_EQ(c.client.write("0123456789", 10), 10);
    c.client.Close();
    // Bytes sent before the close are still delivered. Asked for 20, read() returns the 10 that
    // came before the end, and the next call returns 0, not -1.
    EXPECT_EQ(c.accepted->read(buffer, 20), 10);
    EXPECT_EQ(std::string(buffer, 10), "0123456789");
    EXPECT_EQ(c.accepted->read(buffer, 20), 0);
    // The closed stream keeps its flags; its transfers fail.
    EXPECT_TRUE(c.client.IsConnected());
    EXPECT_EQ(c.client.write("x", 1), -1);
}

TEST(CSocketStream, WritingToAPeerThatWentAwayFailsWithoutKillingTheProcess) {
    // With the default action a SIGPIPE would end this process, whatever the parent ignored.
    struct DefaultSigpipe {
        // Declared before the connection, this guard is destroyed after it, so the default action
        // still holds while the streams close. The destructor also restores the handler when an
        // ASSERT leaves the test early.
        void (*previous)(int) = std::signal(SIGPIPE, SIG_DFL);
        ~DefaultSigpipe() { std::signal(SIGPIPE, previous); }
    } sigpipe;
    Connection c;
    ASSERT_NE(c.accepted, nullptr);
    c.accepted.reset();
    const std::vector<char> block(65536, 'x');
    int64_t result = 0;
    // The first writes after the peer has gone can still succeed, because the system accepts the
    // bytes before it learns of the closed end. The limit of 200 blocks keeps the test finite.
    for (int attempt = 0; attempt < 200 && result != -1; ++attempt)
        result = c.client.write(block.data(), static_cast<int64_t>(block.size()));
    EXPECT_EQ(result, -1);
}

TEST(CSocketStream, HasDataOnceThePeerWrote) {
    Connection c;
    ASSERT_NE(c.accepted, nullptr);
    EXPECT_FALSE(c.accepted->HasData());
    ASSERT_EQ(c.client.write("a", 1), 1);
    bool ready = false;
    // The byte may not be visible at the other end as soon as write() returns, so the check is
    // repeated a limited number of times.
    for (int attempt = 0; attempt < 500 && !ready; ++attempt)
        ready = c.accepted->HasData();
    EXPECT_TRUE(ready);
}

TEST(CSocketStream, ReportsFailedConnections) {
    uint16_t closedPort = 0;
    {
        // This server exists to obtain a port number that was just in use. Its socket closes at
        // the end of the block, so the connection attempt below finds no listener.
        CNetworkServer server;
        server.initServerConnection(0);
        closedPort = server.GetOpenedPortNumber();
    }
    CSocketStream refused;
    EXPECT_EQ(refused.InitClientStream("127.0.0.1", closedPort), CSocketStream::ConnectConnRefused);
    EXPECT_FALSE(refused.IsConnected());
    char byte = 0;
    // After a failed connection transfers return -1, unlike those of a stream that was never set
    // up, which return 0.
    EXPECT_EQ(refused.read(&byte, 1), -1);
    EXPECT_EQ(refused.write(&byte, 1), -1);

    CSocketStream invalid;
    EXPECT_EQ(invalid.InitClientStream("not an address", 1), CSocketStream::ConnectError);
    EXPECT_FALSE(invalid.IsConnected());
}

TEST(CSocketStream, AStreamNeverSetUpDoesNothing) {
    CSocketStream stream;
    char byte = 0;
    EXPECT_FALSE(stream.IsConnected());
    EXPECT_FALSE(stream.IsLocalClient());
    EXPECT_FALSE(stream.HasData());
    EXPECT_EQ(stream.getPort(), 0);
    EXPECT_EQ(stream.getClientIP(), "");
    EXPECT_EQ(stream.read(&byte, 1), 0);
    EXPECT_EQ(stream.write(&byte, 1), 0);
}

TEST(CSocketStream, NamesItsErrorCodes) {
    const std::pair<int, const char*> cases[] = {
        {0, "NoError"},
        {1, "ErrorWSAStartup"},
        {2, "CannotCreateSocket"},
        {3, "ConnectTimedOut"},
        {4, "ConnectConnRefused"},
        {5, "ConnectError"},
        {6, "Unknown"},
        {7, "Unknown"},
        {-1, "Unknown"},
    };
    // The numbers 6, 7 and -1 share the text "Unknown", so a code without a name of its own still
    // yields printable text.
    for (const auto& [code, text] : cases)
        EXPECT_EQ(CSocketStream::toString(static_cast<CSocketStream::EErrorCode>(code)), text) << code;
}

TEST(CNetworkServer, ListensOnLoopbackUnlessToldOtherwise) {
    CNetworkServer server;
    server.initServerConnection(0);
    EXPECT_TRUE(listensOn("0100007F", server.GetOpenedPortNumber()));
    // 00000000 stands for all interfaces; a server bound there could be reached from other
    // machines.
    EXPECT_FALSE(listensOn("00000000", server.GetOpenedPortNumber()));

    // Another address of the loopback network, so that the test opens nothing to the outside.
    CNetworkServer configured;
    // The address must be numeric: a host name is refused with false. It has to be set before
    // initServerConnection(), which binds the socket.
    EXPECT_FALSE(configured.setBindAddress("localhost"));
    ASSERT_TRUE(configured.setBindAddress("127.0.0.2"));
    configured.initServerConnection(0);
    EXPECT_TRUE(listensOn("0200007F", configured.GetOpenedPortNumber()));
    CSocketStream client;
    EXPECT_EQ(client.InitClientStream("127.0.0.2", configured.GetOpenedPortNumber()), CSocketStream::NoError);
    const std::unique_ptr<CSocketStream> accepted(configured.WaitClientConnection());
    ASSERT_NE(accepted, nullptr);
    EXPECT_EQ(accepted->getClientIP(), "127.0.0.1") << "the peer's address, not the server's";
    EXPECT_FALSE(accepted->IsLocalClient()) << "the two ends have different addresses";
    EXPECT_FALSE(client.IsLocalClient());
}

TEST(CNetworkServer, FindsAvailablePorts) {
    // The first argument is the preferred port, the other two are the range to search. Here 0
    // names no usable port and the range from 10 to 9 is empty, so there is nothing to return.
    EXPECT_EQ(messageOf<std::runtime_error>([] { CNetworkServer::GetAvailablePortNumber(0, 10, 9); }),
              "CNetworkServer::GetAvailablePortNumber - Can't find free port");

    CNetworkServer busy;
    busy.initServerConnection(0);
    const uint16_t taken = busy.GetOpenedPortNumber();
    EXPECT_EQ(
        messageOf<std::runtime_error>([&] { CNetworkServer::GetAvailablePortNumber(taken, taken, taken); }),
        "CNetworkServer::GetAvailablePortNumber - Can't find free port");

    uint16_t freed = 0;
    {
        CNetworkServer gone;
        gone.initServerConnection(0);
        freed = gone.GetOpenedPortNumber();
    }
    // The range from 1 to 0 is empty, so the result can come just from the preferred port.
    EXPECT_EQ(CNetworkServer::GetAvailablePortNumber(freed, 1, 0), freed);
}

TEST(CNetworkServer, RefusesAPortInUse) {
    CNetworkServer first;
    first.initServerConnection(0);
    CNetworkServer second;
    EXPECT_EQ(
        messageOf<std::runtime_error>([&] { second.initServerConnection(first.GetOpenedPortNumber()); }),
        "CNetworkServer::initServerConnection - Can't bind to port");
}

TEST(CNetworkServer, WaitingEndsWithoutAClientWhenCancelled) {
    CNetworkServer never;
    // Without initServerConnection() there is no socket to wait on, so the call returns null
    // instead of blocking.
    EXPECT_EQ(never.WaitClientConnection(), nullptr);
    EXPECT_EQ(never.GetOpenedPortNumber(), 0);

    CNetworkServer server;
    server.initServerConnection(0);
    auto waiting = std::async(std::launch::async, [&] { return server.WaitClientConnection(); });
    // The cancel may run before the other thread has started to wait, or after. Both orders must
    // end the wait, so an early cancel may not be lost; otherwise get() below would hang.
    server.CancelWait();
    EXPECT_EQ(waiting.get(), nullptr);
}

TEST(XCMutexRecursive, IsFreeForOthersOnlyAfterEveryUnlock) {
    XCMutexRecursive mutex;
    // The probe needs its own thread, since a recursive mutex always lets its owner in again. It
    // unlocks what it took, so probing leaves the mutex as it was.
    const auto otherThreadTakes = [&] {
        return std::async(std::launch::async,
                          [&] {
                              const bool taken = mutex.try_lock();
                              if (taken)
                                  mutex.unlock();
                              return taken;
                          })
            .get();
    };
    // The lock depth goes from 1 here to 2 with CLock and 3 with try_lock(), then back to 2, to 1
    // at the end of the block and to 0 at the last unlock. Another thread gets in just at 0.
    mutex.lock();
    {
        XCMutexRecursive::CLock again(mutex);
        EXPECT_TRUE(mutex.try_lock());
        mutex.unlock();
        EXPECT_FALSE(otherThreadTakes());
    }
    EXPECT_FALSE(otherThreadTakes());
    mutex.unlock();
    EXPECT_TRUE(otherThreadTakes());
    // An unlock by a thread that does not hold it changes nothing.
    mutex.unlock();
    EXPECT_TRUE(otherThreadTakes());
}

TEST(SlnDiagnostics, PrintsAsGivenAndThrowsWithTheText) {
    testing::internal::CaptureStdout();
    debugPrint("%s=%d", "a", 5);
    const std::string message = messageOf<std::runtime_error>([] { throwRuntimeError("broken"); });
    // debugPrint() adds no line break, so the text of throwRuntimeError(), which prints before it
    // throws, follows on the same line.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "a=5Throwing exception: (broken)\n");
    EXPECT_EQ(message, "broken");
}
