// Both sides of the feedback channel. Everything read from the connection is bounded and checked
// before it is used: a malformed exchange ends the channel with a kind-6 message to the listeners.
#include "QrSln/XCFeedback.h"
#include "QrSln/CSocketStream.h"

#include "QuorinTools/QrThrow.h"
#include "QuorinTools/XCReporter.h"

#include <stdexcept>

namespace Quorin {

// Carries feedback messages over a loopback connection to listeners. The receiving socket opens
// its server when built; StartWithOptions stores the options and starts the thread, whose Run
// calls serve. There one client is accepted and sent the options, and its length-prefixed blocks
// are then checked and passed to SendFeedback, which calls the listeners. The options come first
// on the wire, so the sender's side calls ReceiveOptions to take them and Send to write blocks.
// m_clientMutex guards the handover of m_client between the thread and ForceClose, while m_lock
// guards the listener list.
const XGUID IID_IUnknown = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const XGUID IID_XIFeedbackSender = {
    {0x65, 0xFF, 0x83, 0x2A, 0x6F, 0xEF, 0x49, 0xAF, 0xA2, 0xD5, 0x7B, 0x9F, 0xD5, 0x04, 0xBB, 0x1B}};
const XGUID IID_XIFeedback = {
    {0xE6, 0x8E, 0xAF, 0x89, 0x26, 0x74, 0x43, 0xC6, 0xAD, 0xCE, 0x7F, 0x38, 0x05, 0x32, 0x0D, 0xC8}};

namespace {

constexpr uint32_t kVersion = 1;
constexpr uint32_t kNoValue = 0xFFFFFFFFu;
constexpr uint32_t kMillion = 1000000;

void putUint32(std::vector<unsigned char>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<unsigned char>(value >> shift));
}

uint32_t getUint32(const unsigned char* bytes) {
    // The casts come before the shifts because a byte promotes to a signed int, and 128 shifted
    // left by 24 does not fit in one.
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// Reads the 4-byte length that opens every transfer; false when fewer bytes arrive.
bool readLength(CSocketStream& stream, uint32_t& length) {
    unsigned char bytes[4];
    if (stream.read(bytes, 4) != 4)
        return false;
    length = getUint32(bytes);
    return true;
}

bool writeLength(CSocketStream& stream, uint32_t length) {
    std::vector<unsigned char> bytes;
    putUint32(bytes, length);
    return stream.write(bytes.data(), 4) == 4;
}

// The value on the wire; false for a value that has none (negative other than -1, not a number,
// or beyond what 32 bits of millionths hold).
bool valueToWire(double value, uint32_t& wire) {
    if (value == -1.0) {
        wire = kNoValue;
        return true;
    }
    const double millionths = value * kMillion;
    // Written as a negated range test so that a NaN, which fails both comparisons, is refused. The
    // cast below would be undefined outside the range; inside it 0.25 becomes 250000. The top
    // value is left out because it stands for -1.0.
    if (!(millionths >= 0.0 && millionths < static_cast<double>(kNoValue)))
        return false;
    wire = static_cast<uint32_t>(millionths);
    return true;
}

} // namespace

XCFeedbackMessage::XCFeedbackMessage(eFeedbackKind kind, std::string devText, double value, std::string text)
    : m_kind(kind), m_devText(std::move(devText)), m_value(value), m_text(std::move(text)) {}

// ---- sender ---------------------------------------------------------------------------------

XCFeedbackSender::XCFeedbackSender(uint16_t port) : m_stream(std::make_unique<CSocketStream>()) {
    m_stream->InitClientStream("127.0.0.1", port);
}

XCFeedbackSender::~XCFeedbackSender() = default;

std::string XCFeedbackSender::ReceiveOptions() {
    uint32_t length = 0;
    if (!readLength(*m_stream, length))
        throw std::runtime_error("XCFeedbackSender::ReceiveOptions - Can't read size");
    // Checked before the vector is sized, which limits the allocation. Zero is refused because
    // even empty options carry their terminator, and back() needs an element.
    if (length == 0 || length > kMaxBlockSize)
        throw std::runtime_error("XCFeedbackSender::ReceiveOptions - Invalid options size");
    std::vector<char> options(length);
    if (m_stream->read(options.data(), length) != length)
        throw std::runtime_error("XCFeedbackSender::ReceiveOptions - Can't read options");
    if (options.back() != '\0')
        throw std::runtime_error("XCFeedbackSender::ReceiveOptions - Invalid options");
    std::string text(options.data());
    // An earlier zero would cut the string short: a length of 6 must give exactly 5 characters.
    if (text.size() != length - 1)
        throw std::runtime_error("XCFeedbackSender::ReceiveOptions - Options size doesn't match");
    return text;
}

bool XCFeedbackSender::Send(const XIFeedbackMessage& message) {
    const char* devText = message.GetDevText() ? message.GetDevText() : "";
    const char* text = message.GetText() ? message.GetText() : "";
    const size_t devLength = std::strlen(devText);
    const size_t textLength = std::strlen(text);
    uint32_t value = 0;
    if (!valueToWire(message.GetValue(), value) || devLength > kMaxBlockSize ||
        textLength > kMaxBlockSize - kMinBlockSize - devLength)
        return false;
    // The length counts what follows it: three 4-byte words and two terminated strings. The fixed
    // part is 12 + 2 = 14 bytes, which kMinBlockSize has to equal. With the texts "ab" and "c" the
    // block is 17 bytes and the transfer 21.
    const auto blockLength = static_cast<uint32_t>(kMinBlockSize + devLength + textLength);

    std::vector<unsigned char> transfer;
    transfer.reserve(4 + blockLength);
    putUint32(transfer, blockLength);
    putUint32(transfer, kVersion);
    putUint32(transfer, static_cast<uint32_t>(message.GetKind()));
    putUint32(transfer, value);
    transfer.insert(transfer.end(), devText, devText + devLength + 1);
    transfer.insert(transfer.end(), text, text + textLength + 1);
    const auto size = static_cast<int64_t>(transfer.size());
    return m_stream->write(transfer.data(), size) == size;
}

// ---- receiving socket -----------------------------------------------------------------------

XCFeedbackSocket::XCFeedbackSocket()
    : XCThread("XCFeedbackSocket"), m_server(std::make_unique<CNetworkServer>()) {
    m_server->initServerConnection(0);
}

XCFeedbackSocket::~XCFeedbackSocket() {
    try {
        SendFeedback(XIFeedbackMessage::eFeedbackEnd, "", 0.0, "Feedback socket destroyed");
    } catch (...) {
        // A listener that throws here cannot stop the socket from going.
    }
    // Wakes the thread from a blocking wait or read so that Join can return; only then are the
    // streams it uses freed.
    ForceClose();
    // The socket's thread holds a reference while it runs, so it has ended, unless it is the
    // thread destroying the socket; Join passes over that case.
    Join();
    m_client.reset();
    m_server.reset();
    XCMutexRecursive::CLock guard(m_lock);
    m_listeners.clear();
}

uint16_t XCFeedbackSocket::GetPortNumber() {
    return m_server ? m_server->GetOpenedPortNumber() : 0;
}

void XCFeedbackSocket::AddListener(XIListener* listener) {
    if (!listener)
        return;
    XCMutexRecursive::CLock guard(m_lock);
    // Duplicates are not looked for: a listener added twice has two entries, and RemoveListener
    // takes off one per call.
    m_listeners.emplace_back(listener);
}

bool XCFeedbackSocket::RemoveListener(XIListener* listener) {
    XCMutexRecursive::CLock guard(m_lock);
    for (auto it = m_listeners.begin(); it != m_listeners.end(); ++it) {
        if (it->get() == listener) {
            m_listeners.erase(it);
            return true;
        }
    }
    return false;
}

bool XCFeedbackSocket::StartWithOptions(const char* options) {
    const std::string text = options ? options : "";
    // The terminating zero adds one byte, so the longest text taken is kMaxBlockSize - 1, which
    // still passes the size check in ReceiveOptions.
    if (text.size() >= kMaxBlockSize) {
        XCReporter::Message(0, "XCFeedbackSocket::StartWithOptions - Can't start %s", "options too long");
        return false;
    }
    m_options = text;
    // The reference of the run, released by Run when it ends.
    AddRef();
    const char* failure = nullptr;
    std::string reason;
    try {
        // The reference is taken before this call because Run may finish and release it before
        // Start returns.
        if (Start())
            return true;
        reason = "the thread is already running";
        failure = reason.c_str();
    } catch (const std::exception& error) {
        reason = *error.what() ? error.what() : "unknown exception";
        failure = reason.c_str();
    } catch (...) {
        failure = "unknown exception";
    }
    XCReporter::Message(0, "XCFeedbackSocket::StartWithOptions - Can't start %s", failure);
    // No run began for this call, so the reference it would have given back is released here.
    Release();
    return false;
}

void XCFeedbackSocket::ForceClose() {
    // Set before the mutex is taken, and read by serve under it once m_client is stored. Whichever
    // side gets the mutex second sees the other's work: ForceClose finds the client and shuts it
    // down, or serve finds the flag and does so itself.
    m_closing = true;
    std::lock_guard guard(m_clientMutex);
    if (m_client)
        m_client->Shutdown();
    else if (m_server)
        m_server->CancelWait();
}

void XCFeedbackSocket::SendFeedback(XIFeedbackMessage::eFeedbackKind kind, const std::string& devText,
                                    double value, const std::string& text) {
    // Held until the last listener has returned, so other threads wait to change the list. An
    // exception from a listener leaves the loop, and those not yet visited miss the message.
    XCMutexRecursive::CLock guard(m_lock);
    const XCFeedbackMessage message(kind, devText, value, text);
    // Listeners may add or remove listeners from OnFeedback (the lock is recursive), so the
    // position is brought back within the list before each visit.
    auto index = static_cast<std::ptrdiff_t>(m_listeners.size()) - 1;
    while (index >= 0 && !m_listeners.empty()) {
        index = std::min(index, static_cast<std::ptrdiff_t>(m_listeners.size()) - 1);
        const TSlnComPtr<XIListener> visited = m_listeners[static_cast<size_t>(index)];
        // With A, B and C in a list that stays unchanged meanwhile, C, B and A are each taken off
        // and then called, so a later end message finds nobody to repeat itself to. The separate
        // pointer in visited is needed because pop_back destroys the entry.
        if (kind == XIFeedbackMessage::eFeedbackEnd)
            m_listeners.pop_back();
        visited->OnFeedback(message);
        --index;
    }
}

void XCFeedbackSocket::Terminated() {
    SendFeedback(XIFeedbackMessage::eFeedbackEnd, "", 0.0, "Feedback socket destroyed");
}

void XCFeedbackSocket::Run() {
    try {
        serve();
    } catch (const std::exception& error) {
        const std::string reason = *error.what() ? error.what() : "Unknown exception";
        try {
            SendFeedback(XIFeedbackMessage::eFeedbackFailure, "", -1.0, reason);
        } catch (...) {
            // A listener that throws on the failure report has nobody left to tell.
        }
    } catch (...) {
        try {
            SendFeedback(XIFeedbackMessage::eFeedbackFailure, "", -1.0, "Unknown exception");
        } catch (...) {
        }
    }
    // May destroy the socket on this thread; nothing of it is touched afterwards.
    Release();
}

void XCFeedbackSocket::serve() {
    {
        // Waits without the mutex, since ForceClose needs it to cancel the wait.
        std::unique_ptr<CSocketStream> accepted(m_server->WaitClientConnection());
        std::lock_guard guard(m_clientMutex);
        m_client = std::move(accepted);
        if (m_client && m_closing)
            m_client->Shutdown();
    }
    if (!m_client) {
        SendFeedback(XIFeedbackMessage::eFeedbackFailure, "", -1.0, "Socket have been closed (0)");
        return;
    }
    // A plain reference will do without the mutex from here on: m_client is reset only in the
    // destructor, after the thread was joined or has left serve.
    CSocketStream& client = *m_client;

    const auto optionsLength = static_cast<uint32_t>(m_options.size() + 1);
    if (!writeLength(client, optionsLength))
        QrThrow::Signal("XCFeedbackSocket::Run - Can't write options size");
    if (client.write(m_options.c_str(), optionsLength) != optionsLength)
        QrThrow::Signal("XCFeedbackSocket::Run - Can't write options");

    std::vector<unsigned char> block;
    for (;;) {
        uint32_t length = 0;
        if (!readLength(client, length)) {
            // A read cut short after ForceClose is an ordinary stop with its own text and a plain
            // return; otherwise it is an error and goes through Run.
            if (m_closing) {
                SendFeedback(XIFeedbackMessage::eFeedbackFailure, "", -1.0, "Socket have been closed (1)");
                return;
            }
            QrThrow::Signal("XCFeedbackSocket::Run - Can't read size");
        }
        // The lower bound keeps the header reads at offsets 0, 4 and 8 and the search from offset
        // 12 inside the block; the upper one limits what resize may allocate.
        if (length < kMinBlockSize || length > kMaxBlockSize)
            QrThrow::Signal("XCFeedbackSocket::Run - Invalid block size");
        block.resize(length);
        if (client.read(block.data(), length) != length) {
            if (m_closing) {
                SendFeedback(XIFeedbackMessage::eFeedbackFailure, "", -1.0, "Socket have been closed (2)");
                return;
            }
            QrThrow::Signal("XCFeedbackSocket::Run - Can't read data");
        }

        const unsigned char* bytes = block.data();
        if (bytes[length - 1] != 0)
            QrThrow::Signal("XCFeedbackSocket::Run - Block doesn't end with '");
        if (getUint32(bytes) != kVersion)
            QrThrow::Signal("XCFeedbackSocket::Run - Wrong version");
        const uint32_t kind = getUint32(bytes + 4);
        if (kind < XIFeedbackMessage::eFeedbackFirst || kind > XIFeedbackMessage::eFeedbackLast)
            QrThrow::Signal("XCFeedbackSocket::Run - Invalid feedback kind");
        // The block ends with a zero, so both searches stop inside it.
        const auto* devEnd = static_cast<const unsigned char*>(std::memchr(bytes + 12, 0, length - 12));
        if (devEnd >= bytes + length - 1)
            QrThrow::Signal("XCFeedbackSocket::Run - Missing dev txt string");
        const auto* textEnd = static_cast<const unsigned char*>(
            std::memchr(devEnd + 1, 0, static_cast<size_t>(bytes + length - devEnd - 1)));
        // The second zero must be the last byte. For "ab" and "c" in 17 bytes the zeros are at 14
        // and 16; one earlier in the second text would leave bytes that belong to neither.
        if (textEnd != bytes + length - 1)
            QrThrow::Signal("XCFeedbackSocket::Run - Inconsistant block size");
        const uint32_t wireValue = getUint32(bytes + 8);
        // 1000000 is 1.0, the highest value taken here; 250000 comes out as 0.25.
        if (wireValue != kNoValue && wireValue > kMillion)
            QrThrow::Signal("XCFeedbackSocket::Run - Invalid value");

        const double value = wireValue == kNoValue ? -1.0 : static_cast<double>(wireValue) / kMillion;
        const auto messageKind = static_cast<XIFeedbackMessage::eFeedbackKind>(kind);
        SendFeedback(messageKind, reinterpret_cast<const char*>(bytes + 12), value,
                     reinterpret_cast<const char*>(devEnd + 1));
        // An end message finishes the run normally, with nothing more read from the client.
        if (messageKind == XIFeedbackMessage::eFeedbackEnd)
            return;
    }
}

} // namespace Quorin
