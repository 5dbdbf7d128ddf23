// The feedback channel over loopback: options, messages, the listeners' order and removal, and
// every malformed exchange ending the channel with a kind-6 report.
#include "QrSln/CSocketStream.h"
#include "QrSln/XCFeedback.h"
#include "support/ErrorText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace Quorin;
using quorin::test::messageOf;

namespace {

// Upper limit for each wait below. A message or release that does not come makes the wait return
// false, so the test fails instead of hanging.
constexpr auto kTimeout = std::chrono::seconds(10);

// The texts are copied into strings, so a record stays valid after the message it came from. The
// last field is the id of the recorder that heard it, which lets one log show the order among
// listeners.
struct Record {
    int kind;
    std::string devText;
    double value;
    std::string text;
    int listener;
};

// What several listeners heard, in the order they heard it.
struct Log {
    // Guards the records. Recorders also take it to announce a release, so one condition variable
    // serves both the wait for the end and the wait for a count of zero.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Record> records;

    // Waits until a message of kind 1 or 6 has arrived; false on time-out.
    bool waitForEnd() {
        std::unique_lock lock(mutex);
        // The condition is tested before the first sleep, so an end recorded before this call is
        // found at once.
        return changed.wait_for(lock, kTimeout, [&] {
            for (const Record& r : records) {
                if (r.kind == 1 || r.kind == 6)
                    return true;
            }
            return false;
        });
    }
    std::vector<Record> snapshot() {
        std::lock_guard lock(mutex);
        return records;
    }
};

// A listener owned by the test; its count shows the references that the socket holds.
class Recorder final : public XIFeedback::XIListener {
public:
    // A throwOnKind of 0 means that the recorder does not throw on the messages of these tests,
    // whose kinds run from 1 to 7.
    Recorder(Log& log, int id, int throwOnKind = 0) : m_log(log), m_id(id), m_throwOnKind(throwOnKind) {}

    // Called after each message is recorded, on the socket's thread.
    std::function<void()> then;

    int32_t QueryInterface(const XGUID&, void** out) override {
        *out = nullptr;
        return kE_NOINTERFACE;
    }
    uint32_t AddRef() override { return ++m_count; }
    // Reaching zero destroys nothing, because recorders are local variables of the tests. It only
    // tells a waiting test that the socket has let go.
    uint32_t Release() override {
        const uint32_t left = --m_count;
        std::lock_guard lock(m_log.mutex);
        // Notified with the mutex held: a waiter is then either before its check, and sees the
        // lower count, or asleep, and gets woken. Without the lock the wake-up could fall between
        // its check and its sleep.
        m_log.changed.notify_all();
        return left;
    }
    void OnFeedback(const XIFeedbackMessage& message) override {
        {
            // This inner scope frees the mutex before the callback runs. A callback may remove
            // listeners, which calls Release on a recorder, and Release locks the same
            // non-recursive mutex.
            std::lock_guard lock(m_log.mutex);
            m_log.records.push_back(
                {message.GetKind(), message.GetDevText(), message.GetValue(), message.GetText(), m_id});
            m_log.changed.notify_all();
        }
        if (then)
            then();
        // Thrown after the record is made, so the message that caused the exception is still in
        // the log.
        if (message.GetKind() == m_throwOnKind)
            throw std::runtime_error("listener failed");
    }
    // Waits until the socket holds no reference; false on time-out.
    bool waitUnreferenced() {
        std::unique_lock lock(m_log.mutex);
        return m_log.changed.wait_for(lock, kTimeout, [&] { return m_count.load() == 0; });
    }
    [[nodiscard]] uint32_t references() const { return m_count.load(); }

private:
    Log& m_log;
    int m_id;
    int m_throwOnKind;
    // Atomic because the socket's thread and the test's thread can both change or read it.
    std::atomic<uint32_t> m_count{0};
};

// Holds one reference on a channel object.
template <typename T> struct Held {
    T* object;
    // A new object starts without a reference of its own, so this one keeps it alive and the
    // Release in the destructor gives it back.
    explicit Held(T* created) : object(created) { object->AddRef(); }
    ~Held() { object->Release(); }
    T* operator->() const { return object; }
};

// A feedback socket with the test's listeners. Going, it releases its reference and waits until
// the socket is gone (it may outlive that reference on its own thread), which it shows by
// releasing every listener.
struct Socket {
    XCFeedbackSocket* object = new XCFeedbackSocket();
    // Recorders that the destructor waits for. A test that adds a listener later must also push it
    // here, and must declare its recorders before the socket so that they outlive it.
    std::vector<Recorder*> listeners;

    explicit Socket(std::initializer_list<Recorder*> added) : listeners(added) {
        object->AddRef();
        for (Recorder* listener : listeners)
            object->AddListener(listener);
    }
    ~Socket() {
        object->Release();
        // A listener that was removed earlier already has a count of zero, so its wait ends at
        // once.
        for (Recorder* listener : listeners)
            EXPECT_TRUE(listener->waitUnreferenced());
    }
    XCFeedbackSocket* operator->() const { return object; }
};

// Writes the value in four bytes, lowest first, whatever the byte order of the machine: 1000000 is
// 0x0f4240 and becomes 40 42 0f 00.
void putUint32(std::string& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>(value >> shift));
}

// A message block as the sender writes it, with every field chosen by the caller.
std::string block(uint32_t version, uint32_t kind, uint32_t value, const std::string& payload) {
    // The payload is the developer text and the text, each with its final zero. The length in
    // front counts the three 4-byte fields and the payload but not itself: "d\0t\0" gives 12 + 4 =
    // 16, so 20 bytes are sent.
    std::string b;
    putUint32(b, version);
    putUint32(b, kind);
    putUint32(b, value);
    b += payload;
    std::string transfer;
    putUint32(transfer, static_cast<uint32_t>(b.size()));
    return transfer + b;
}

// A raw client of a started socket that has read the options.
struct RawClient {
    CSocketStream stream;
    // Reading the options here also proves that the socket has accepted this client, which the
    // test of a forced close relies on.
    explicit RawClient(uint16_t port) {
        EXPECT_EQ(stream.InitClientStream("127.0.0.1", port), CSocketStream::NoError);
        char header[4];
        EXPECT_EQ(stream.read(header, 4), 4);
        // Only the lowest length byte is used, so this client suits options of at most 255 bytes.
        // The cast to unsigned char keeps a byte above 127 from turning into a huge length.
        const uint32_t length = static_cast<unsigned char>(header[0]);
        std::string options(length, '\0');
        EXPECT_EQ(stream.read(options.data(), length), length);
    }
    void send(const std::string& bytes) {
        EXPECT_EQ(stream.write(bytes.data(), static_cast<int64_t>(bytes.size())),
                  static_cast<int64_t>(bytes.size()));
    }
};

} // namespace

TEST(XCFeedbackChannel, DeliversOptionsAndMessagesUntilTheEnd) {
    // The empty string is the edge case: it must still arrive as options, not as a failure to
    // receive them.
    for (const char* options : {"quality=high;lang=fr", ""}) {
        Log log;
        Recorder listener(log, 1);
        {
            // The inner scope makes the socket go before the log is read. If the end had left the
            // listener attached, the farewell would show up as a fifth record.
            Socket socket({&listener});
            ASSERT_TRUE(socket->StartWithOptions(options));
            Held sender(new XCFeedbackSender(socket->GetPortNumber()));
            EXPECT_EQ(sender->ReceiveOptions(), options);
            EXPECT_TRUE(sender->Send(
                XCFeedbackMessage(XIFeedbackMessage::eFeedbackKind(2), "step", 0.25, "Loading")));
            // -1 is the one negative value that the sender takes. It comes back unchanged, while
            // -0.5 is refused in a later test.
            EXPECT_TRUE(sender->Send(XCFeedbackMessage(XIFeedbackMessage::eFeedbackKind(3), "", -1, "")));
            EXPECT_TRUE(sender->Send(
                XCFeedbackMessage(XIFeedbackMessage::eFeedbackKind(7), "d", 1.0, "caf\xC3\xA9")));
            EXPECT_TRUE(sender->Send(XCFeedbackMessage(XIFeedbackMessage::eFeedbackEnd, "", 0, "done")));
            ASSERT_TRUE(log.waitForEnd());
        }
        const std::vector<Record> records = log.snapshot();
        ASSERT_EQ(records.size(), 4u) << "the end removed the listener: the socket going told it nothing";
        EXPECT_EQ(records[0].kind, 2);
        EXPECT_EQ(records[0].devText, "step");
        // Compared exactly: values travel in millionths, and 0.25 is 250000 of them as well as an
        // exact binary fraction, so nothing is rounded.
        EXPECT_EQ(records[0].value, 0.25);
        EXPECT_EQ(records[0].text, "Loading");
        EXPECT_EQ(records[1].kind, 3);
        EXPECT_EQ(records[1].value, -1.0);
        EXPECT_EQ(records[1].text, "");
        EXPECT_EQ(records[2].value, 1.0);
        EXPECT_EQ(records[2].text, "caf\xC3\xA9");
        EXPECT_EQ(records[3].kind, 1);
        EXPECT_EQ(records[3].text, "done");
    }
}

TEST(XCFeedbackChannel, EndsAMalformedExchangeWithAFailureReport) {
    // The length is given because the text holds zeros. Built from the pointer alone, the string
    // would stop after "d".
    const std::string ok("d\0t\0", 4);
    // Lengths 13 and 1000000 lie just outside the accepted range: 12 bytes of fields and two final
    // zeros make 14, and 999999 passes in a later test. In "two texts", "b" is left over after
    // both strings. The block cut short announces 0x20 = 32 bytes and brings 4.
    const struct {
        const char* name;
        std::string bytes;
        const char* failure;
    } cases[] = {
        {"length 13", std::string("\x0d\0\0\0", 4), "XCFeedbackSocket::Run - Invalid block size"},
        {"length 1000000", std::string("\x40\x42\x0f\0", 4), "XCFeedbackSocket::Run - Invalid block size"},
        {"length 4 GiB", std::string("\xff\xff\xff\xff", 4), "XCFeedbackSocket::Run - Invalid block size"},
        {"no final zero", block(1, 2, 0, std::string("d\0tx", 4)),
         "XCFeedbackSocket::Run - Block doesn't end with '"},
        {"version 2", block(2, 2, 0, ok), "XCFeedbackSocket::Run - Wrong version"},
        {"kind 0", block(1, 0, 0, ok), "XCFeedbackSocket::Run - Invalid feedback kind"},
        {"kind 8", block(1, 8, 0, ok), "XCFeedbackSocket::Run - Invalid feedback kind"},
        {"no text", block(1, 2, 0, std::string("dd\0", 3)), "XCFeedbackSocket::Run - Missing dev txt string"},
        {"two texts", block(1, 2, 0, std::string("\0a\0b\0", 5)),
         "XCFeedbackSocket::Run - Inconsistant block size"},
        {"value 1000001", block(1, 2, 1000001, ok), "XCFeedbackSocket::Run - Invalid value"},
        {"block cut short", std::string("\x20\0\0\0\x01\0\0\0", 8),
         "XCFeedbackSocket::Run - Can't read data"},
        {"closed before a block", "", "XCFeedbackSocket::Run - Can't read size"},
    };
    for (const auto& c : cases) {
        Log log;
        Recorder listener(log, 1);
        {
            Socket socket({&listener});
            ASSERT_TRUE(socket->StartWithOptions("o"));
            {
                // The client goes at the end of this scope and closes its connection. The cases
                // that announce more bytes than they send need that, since the socket would
                // otherwise go on waiting for the rest.
                RawClient client(socket->GetPortNumber());
                // A valid block goes first, so each case shows that the exchange worked until the
                // malformed bytes came. 500000 millionths arrive as 0.5.
                client.send(block(1, 4, 500000, ok));
                client.send(c.bytes);
            }
            ASSERT_TRUE(log.waitForEnd()) << c.name;
        }
        const std::vector<Record> records = log.snapshot();
        ASSERT_EQ(records.size(), 3u) << c.name;
        EXPECT_EQ(records[0].kind, 4) << c.name;
        EXPECT_EQ(records[0].value, 0.5) << c.name;
        EXPECT_EQ(records[1].kind, 6) << c.name;
        EXPECT_EQ(records[1].value, -1.0) << c.name;
        EXPECT_EQ(records[1].text, c.failure) << c.name;
        // A failure keeps the listeners: they hear the socket go.
        EXPECT_EQ(records[2].kind, 1) << c.name;
        EXPECT_EQ(records[2].text, "Feedback socket destroyed") << c.name;
    }
}

TEST(XCFeedbackChannel, AValueBeyondOneEndsTheExchange) {
    Log log;
    Recorder listener(log, 1);
    {
        Socket socket({&listener});
        ASSERT_TRUE(socket->StartWithOptions(""));
        Held sender(new XCFeedbackSender(socket->GetPortNumber()));
        EXPECT_EQ(sender->ReceiveOptions(), "");
        // The sender accepts 1.5, since 1500000 fits the 32-bit field. It is the socket that
        // refuses values above 1000000, so Send returns true here.
        EXPECT_TRUE(sender->Send(XCFeedbackMessage(XIFeedbackMessage::eFeedbackKind(2), "", 1.5, "")));
        ASSERT_TRUE(log.waitForEnd());
    }
    EXPECT_EQ(log.snapshot().at(0).text, "XCFeedbackSocket::Run - Invalid value");
}

TEST(XCFeedbackChannel, SenderRefusesMessagesWithoutABlockForm) {
    Log log;
    Recorder listener(log, 1);
    {
        Socket socket({&listener});
        ASSERT_TRUE(socket->StartWithOptions(""));
        Held sender(new XCFeedbackSender(socket->GetPortNumber()));
        sender->ReceiveOptions();
        const auto kind = XIFeedbackMessage::eFeedbackKind(2);
        EXPECT_FALSE(sender->Send(XCFeedbackMessage(kind, "", -0.5, "")));
        EXPECT_FALSE(sender->Send(XCFeedbackMessage(kind, "", std::nan(""), "")));
        // 5000.0 would be 5000000000 millionths, more than an unsigned 32-bit field can hold
        // (4294967295).
        EXPECT_FALSE(sender->Send(XCFeedbackMessage(kind, "", 5000.0, "")));
        // 12 + 500000 + 1 + 499986 + 1 makes a block of 1000000 bytes, the first length that is
        // refused. With one letter less, below, it is 999999 and passes.
        EXPECT_FALSE(
            sender->Send(XCFeedbackMessage(kind, std::string(500000, 'd'), 0, std::string(499986, 't'))));
        EXPECT_TRUE(
            sender->Send(XCFeedbackMessage(kind, std::string(500000, 'd'), 0, std::string(499985, 't'))));
        EXPECT_TRUE(sender->Send(XCFeedbackMessage(XIFeedbackMessage::eFeedbackEnd, "", 0, "")));
        ASSERT_TRUE(log.waitForEnd());
    }
    const std::vector<Record> records = log.snapshot();
    ASSERT_EQ(records.size(), 2u) << "nothing of the refused messages reached the socket";
    EXPECT_EQ(records[0].text.size(), 499985u);
    EXPECT_EQ(records[1].kind, 1);
}

TEST(XCFeedbackChannel, ReportsHowTheConnectionEnded) {
    {
        Log log;
        Recorder listener(log, 1);
        {
            Socket socket({&listener});
            ASSERT_TRUE(socket->StartWithOptions("o"));
            RawClient client(socket->GetPortNumber());
            // The client has read its options by now, so the close hits an open connection and the
            // text ends in (1). In the second half no client has come, and it ends in (0).
            socket->ForceClose();
            ASSERT_TRUE(log.waitForEnd());
        }
        EXPECT_EQ(log.snapshot().at(0).text, "Socket have been closed (1)");
    }
    {
        Log log;
        Recorder listener(log, 1);
        {
            Socket socket({&listener});
            ASSERT_TRUE(socket->StartWithOptions("o"));
            socket->ForceClose();
            ASSERT_TRUE(log.waitForEnd()) << "closing ends the wait for a client";
        }
        EXPECT_EQ(log.snapshot().at(0).text, "Socket have been closed (0)");
    }
}

TEST(XCFeedbackChannel, AListenerThatThrowsEndsTheExchange) {
    Log log;
    Recorder quiet(log, 1);
    // Throws on kind 3 only, so the kind-6 report that follows its exception reaches it normally.
    Recorder throwing(log, 2, 3);
    {
        Socket socket({&quiet, &throwing});
        ASSERT_TRUE(socket->StartWithOptions("o"));
        RawClient client(socket->GetPortNumber());
        // Two empty texts are the shortest valid payload: 12 + 2 = 14 bytes.
        client.send(block(1, 3, 0, std::string("\0\0", 2)));
        ASSERT_TRUE(log.waitForEnd());
    }
    const std::vector<Record> records = log.snapshot();
    // At least three, because the socket tells its remaining listeners when it goes. The two
    // kind-6 records are one report heard by both listeners.
    ASSERT_GE(records.size(), 3u);
    EXPECT_EQ(records[0].listener, 2) << "the throwing listener came first and stopped the visit";
    EXPECT_EQ(records[0].kind, 3);
    EXPECT_EQ(records[1].kind, 6);
    EXPECT_EQ(records[1].text, "listener failed");
    EXPECT_EQ(records[2].kind, 6);
}

TEST(XCFeedbackSocket, VisitsListenersFromTheLastAndRemovesThemAtTheEnd) {
    Log log;
    Recorder first(log, 1), second(log, 2), third(log, 3);
    // This socket is not started, so SendFeedback calls the listeners on the test's own thread and
    // the log can be read without waiting.
    Socket socket({&first, &second});
    // A null listener must not be added: the six records below are two messages for three real
    // listeners.
    socket->AddListener(nullptr);
    socket->AddListener(&third);
    socket.listeners.push_back(&third);
    EXPECT_EQ(first.references(), 1u);

    socket->SendFeedback(XIFeedbackMessage::eFeedbackKind(2), "", 0.5, "a");
    socket->SendFeedback(XIFeedbackMessage::eFeedbackEnd, "", 0, "b");
    const std::vector<Record> records = log.snapshot();
    ASSERT_EQ(records.size(), 6u);
    const int order[] = {3, 2, 1, 3, 2, 1};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(records[i].listener, order[i]) << i;
    // The end message is delivered to all three first and then drops their references, so a later
    // removal finds nothing and returns false.
    EXPECT_EQ(first.references() + second.references() + third.references(), 0u);
    EXPECT_FALSE(socket->RemoveListener(&first));
}

TEST(XCFeedbackSocket, ListenersMayChangeTheListFromInsideTheirCall) {
    Log log;
    Recorder first(log, 1), second(log, 2), third(log, 3), late(log, 4);
    Socket socket({&first, &second, &third});
    bool changed = false;
    third.then = [&] {
        // Lets the changes to the list happen once, however often this listener is called.
        if (std::exchange(changed, true))
            return;
        EXPECT_TRUE(socket->RemoveListener(&third));
        EXPECT_TRUE(socket->RemoveListener(&second));
        // The visit began with first, second, third and stands at third. After these calls the
        // list is first, late, so the next position down holds late and the last one first: the
        // ids heard are 3, 4, 1.
        socket->AddListener(&late);
    };
    // Registered for the destructor's wait, because the callback adds this listener to the socket
    // itself and not to the helper's list.
    socket.listeners.push_back(&late);
    socket->SendFeedback(XIFeedbackMessage::eFeedbackKind(2), "", 0.5, "a");
    const std::vector<Record> records = log.snapshot();
    ASSERT_EQ(records.size(), 3u) << "the visit goes on from the list as it now is";
    EXPECT_EQ(records[0].listener, 3);
    EXPECT_EQ(records[1].listener, 4);
    EXPECT_EQ(records[2].listener, 1);
    EXPECT_EQ(third.references(), 0u);
}

TEST(XCFeedbackSocket, RemovesListenersAndTellsTheRestWhenDestroyed) {
    Log log;
    Recorder kept(log, 1), removed(log, 2), stranger(log, 3);
    {
        Held socket(new XCFeedbackSocket());
        socket->AddListener(&kept);
        socket->AddListener(&removed);
        EXPECT_FALSE(socket->RemoveListener(&stranger));
        EXPECT_TRUE(socket->RemoveListener(&removed));
        // Removal gives the reference back at once, not when the socket goes.
        EXPECT_EQ(removed.references(), 0u);
    }
    const std::vector<Record> records = log.snapshot();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].listener, 1);
    EXPECT_EQ(records[0].kind, 1);
    EXPECT_EQ(records[0].text, "Feedback socket destroyed");
    EXPECT_EQ(kept.references(), 0u);
}

TEST(XCFeedbackSocket, AnswersQueriesForItsOwnInterfaces) {
    Held socket(new XCFeedbackSocket());
    void* out = nullptr;
    EXPECT_EQ(socket->QueryInterface(IID_IUnknown, &out), kS_OK);
    // The address is compared as the interface pointer, since a base class inside the object may
    // lie at another address than the object itself.
    EXPECT_EQ(out, static_cast<XIFeedback*>(socket.object));
    EXPECT_EQ(socket->Release(), 1u) << "the query added a reference";
    EXPECT_EQ(socket->QueryInterface(IID_XIFeedback, &out), kS_OK);
    socket->Release();
    // Sets the pointer to something other than null, so the check below proves that the refused
    // query wrote null.
    out = &out;
    EXPECT_EQ(socket->QueryInterface(IID_XIFeedbackSender, &out), kE_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
}

TEST(XCFeedbackSender, RefusesMalformedOptions) {
    // The sizes tried are 0, 0x1e8480 = 2000000 and the largest 32-bit number. The last case ends
    // with a zero as it should, but its first string takes 2 of the 4 bytes announced.
    const struct {
        std::string bytes;
        const char* failure;
    } cases[] = {
        {std::string("\x02\0", 2), "XCFeedbackSender::ReceiveOptions - Can't read size"},
        {std::string("\0\0\0\0", 4), "XCFeedbackSender::ReceiveOptions - Invalid options size"},
        {std::string("\x80\x84\x1e\0", 4), "XCFeedbackSender::ReceiveOptions - Invalid options size"},
        {std::string("\xff\xff\xff\xff", 4), "XCFeedbackSender::ReceiveOptions - Invalid options size"},
        {std::string("\x05\0\0\0ab", 6), "XCFeedbackSender::ReceiveOptions - Can't read options"},
        {std::string("\x03\0\0\0abc", 7), "XCFeedbackSender::ReceiveOptions - Invalid options"},
        {std::string("\x04\0\0\0a\0b\0", 8), "XCFeedbackSender::ReceiveOptions - Options size doesn't match"},
    };
    for (const auto& c : cases) {
        CNetworkServer server;
        // Port 0 lets the system pick a free port, which the sender then asks the server for.
        server.initServerConnection(0);
        Held sender(new XCFeedbackSender(server.GetOpenedPortNumber()));
        {
            // The peer closes its end when this scope is left, before the options are read. Bytes
            // already sent can still be read, and the short cases meet the end of the stream
            // instead of blocking.
            std::unique_ptr<CSocketStream> peer(server.WaitClientConnection());
            ASSERT_NE(peer, nullptr);
            peer->write(c.bytes.data(), static_cast<int64_t>(c.bytes.size()));
        }
        EXPECT_EQ(messageOf<std::runtime_error>([&] { sender.object->ReceiveOptions(); }), c.failure);
    }
    // With port 0 there is no connection. Construction still succeeds, and the failure appears at
    // the first read.
    Held unconnected(new XCFeedbackSender(0));
    EXPECT_EQ(messageOf<std::runtime_error>([&] { unconnected.object->ReceiveOptions(); }),
              "XCFeedbackSender::ReceiveOptions - Can't read size");
}
