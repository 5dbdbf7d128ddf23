#pragma once

// The feedback channel: progress and status reports from one process to another on the same
// machine over a loopback TCP connection. The receiving side, XCFeedbackSocket, listens on a port
// that the system chooses, sends an option text to the one client that connects and hands every
// message it reads to its listeners on a thread of its own. The sending side, XCFeedbackSender,
// connects to that port on 127.0.0.1, receives the option text and sends messages.
//
// Wire format (integers 32-bit little-endian): each transfer is a length and that many bytes.
// The option text goes as its length plus 1 and its bytes with the terminating zero. A message
// block of length L (kMinBlockSize <= L <= kMaxBlockSize) holds version 1, the kind (1 to 7), the
// value in millionths (0xFFFFFFFF: no value, else at most 1000000), then the developer text and
// the text, each with its terminating zero, the text's zero being the block's last byte.
#include "QrSln/SlnExport.h"
#include "QrSln/XCMutexRecursive.h"

#include "CSln9/TSlnComPtr.h"
#include "QuorinTools/XCThread.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Quorin {

class CNetworkServer;
class CSocketStream;

// A 16-byte interface identifier, the bytes in the order of its hexadecimal text.
struct XGUID {
    unsigned char bytes[16];
    friend bool operator==(const XGUID& a, const XGUID& b) { return std::memcmp(a.bytes, b.bytes, 16) == 0; }
};

constexpr int32_t kS_OK = 0;
constexpr int32_t kE_NOINTERFACE = static_cast<int32_t>(0x80004002u);

// 00000000-0000-0000-C000-000000000046
SLN_EXPORT extern const XGUID IID_IUnknown;
// 65FF832A6FEF49AFA2D57B9FD504BB1B
SLN_EXPORT extern const XGUID IID_XIFeedbackSender;
// E68EAF89267443C6ADCE7F3805320DC8
SLN_EXPORT extern const XGUID IID_XIFeedback;

// The first three operations of every reference-counted interface of the channel.
class XIUnknown {
public:
    virtual int32_t QueryInterface(const XGUID& iid, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    ~XIUnknown() = default;
};

class XIFeedbackMessage {
public:
    // A kind from 1 to 7. The end of the exchange and the receiving side's report of a failure of
    // the channel are fixed; the sender and the listeners agree on the others.
    enum eFeedbackKind : int32_t {
        eFeedbackEnd = 1,
        eFeedbackFailure = 6,
        eFeedbackFirst = 1,
        eFeedbackLast = 7,
    };

    [[nodiscard]] virtual eFeedbackKind GetKind() const = 0;
    [[nodiscard]] virtual const char* GetDevText() const = 0;
    // 0 to 1, or -1 for a message without a value.
    [[nodiscard]] virtual double GetValue() const = 0;
    [[nodiscard]] virtual const char* GetText() const = 0;
    virtual ~XIFeedbackMessage() = default;
};

class XIFeedbackSender : public XIUnknown {
public:
    virtual ~XIFeedbackSender() = default;
    virtual bool Send(const XIFeedbackMessage& message) = 0;
};

class XIFeedback : public XIUnknown {
public:
    // Implemented by the host; receives every message on the feedback socket's thread.
    class XIListener : public XIUnknown {
    public:
        virtual ~XIListener() = default;
        virtual void OnFeedback(const XIFeedbackMessage& message) = 0;
    };

    virtual ~XIFeedback() = default;
    [[nodiscard]] virtual uint16_t GetPortNumber() = 0;
    virtual void AddListener(XIListener* listener) = 0;
    virtual bool RemoveListener(XIListener* listener) = 0;
    virtual bool StartWithOptions(const char* options) = 0;
    virtual void ForceClose() = 0;
};

// QueryInterface, AddRef and Release over an atomic count that starts at 0; the object destroys
// itself when a Release brings the count back to 0.
template <typename Interface, const XGUID* Iid> class TBaseOLE : public Interface {
public:
    int32_t QueryInterface(const XGUID& iid, void** out) override {
        if (!out)
            return kE_NOINTERFACE;
        if (iid == IID_IUnknown || iid == *Iid) {
            *out = static_cast<Interface*>(this);
            AddRef();
            return kS_OK;
        }
        *out = nullptr;
        return kE_NOINTERFACE;
    }
    uint32_t AddRef() override { return ++m_count; }
    uint32_t Release() override {
        const uint32_t left = --m_count;
        if (left == 0)
            delete this;
        return left;
    }

private:
    std::atomic<uint32_t> m_count{0};
};

class SLN_EXPORT XCFeedbackMessage final : public XIFeedbackMessage {
public:
    XCFeedbackMessage(eFeedbackKind kind, std::string devText, double value, std::string text);

    [[nodiscard]] eFeedbackKind GetKind() const override { return m_kind; }
    [[nodiscard]] const char* GetDevText() const override { return m_devText.c_str(); }
    [[nodiscard]] double GetValue() const override { return m_value; }
    [[nodiscard]] const char* GetText() const override { return m_text.c_str(); }

private:
    eFeedbackKind m_kind;
    std::string m_devText;
    double m_value;
    std::string m_text;
};

// Limits of the wire format. A block longer than kMaxBlockSize, or an option text whose length
// field would be, is refused by both sides, so a peer never makes either allocate more.
constexpr uint32_t kMinBlockSize = 14;
constexpr uint32_t kMaxBlockSize = 999999;

class SLN_EXPORT XCFeedbackSender final : public TBaseOLE<XIFeedbackSender, &IID_XIFeedbackSender> {
public:
    // Connects to 127.0.0.1 on the port; a failed connection shows in ReceiveOptions and Send.
    explicit XCFeedbackSender(uint16_t port);
    ~XCFeedbackSender() override;
    XCFeedbackSender(const XCFeedbackSender&) = delete;
    XCFeedbackSender& operator=(const XCFeedbackSender&) = delete;

    // Reads the option text; throws std::runtime_error when it cannot be read or is malformed.
    std::string ReceiveOptions();
    // Writes one message block. False, with nothing sent, for a message that has no block form
    // (a value that is neither -1 nor between 0 and 4294.967294, texts making the block longer
    // than kMaxBlockSize), and when the connection failed to take the block.
    bool Send(const XIFeedbackMessage& message) override;

private:
    std::unique_ptr<CSocketStream> m_stream;
};

class SLN_EXPORT XCFeedbackSocket : public TBaseOLE<XIFeedback, &IID_XIFeedback>, public XCThread {
public:
    // Listens on a loopback port that the system chooses; throws std::runtime_error when it cannot.
    XCFeedbackSocket();
    ~XCFeedbackSocket() override;
    XCFeedbackSocket(const XCFeedbackSocket&) = delete;
    XCFeedbackSocket& operator=(const XCFeedbackSocket&) = delete;

    [[nodiscard]] uint16_t GetPortNumber() override;
    // Registers a counted reference to the listener; null is not added.
    void AddListener(XIListener* listener) override;
    // Removes the first reference to the listener; false when it was not registered.
    bool RemoveListener(XIListener* listener) override;
    // Stores the option text and starts serving one client on the socket's thread, which holds a
    // reference on the socket until it ends. False when the thread did not start or the text is
    // longer than the wire format allows.
    bool StartWithOptions(const char* options) override;
    // Ends the exchange: the client connection is shut down (its reads return) and a wait for a
    // client ends; the listeners hear kind 6.
    void ForceClose() override;

    // Hands one message to every listener, from the last registered to the first; a message of
    // kind 1 also removes every listener it reaches.
    void SendFeedback(XIFeedbackMessage::eFeedbackKind kind, const std::string& devText, double value,
                      const std::string& text);

protected:
    void Terminated();
    void Run() override;

private:
    // Sends the options and hands on messages until kind 1; throws on a malformed exchange.
    void serve();

    std::unique_ptr<CNetworkServer> m_server;
    // Written by the socket's thread under m_clientMutex, which ForceClose takes too.
    std::unique_ptr<CSocketStream> m_client;
    std::mutex m_clientMutex;
    std::atomic<bool> m_closing{false};
    std::string m_options;
    std::vector<TSlnComPtr<XIListener>> m_listeners;
    XCMutexRecursive m_lock;
};

} // namespace Quorin
