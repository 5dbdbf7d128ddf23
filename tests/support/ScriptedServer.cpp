// The library is a compiled one, built with OpenSSL, zlib and brotli; its declarations must see
// that build's configuration.
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#ifndef CPPHTTPLIB_ZLIB_SUPPORT
#define CPPHTTPLIB_ZLIB_SUPPORT
#endif
#ifndef CPPHTTPLIB_BROTLI_SUPPORT
#define CPPHTTPLIB_BROTLI_SUPPORT
#endif
#include <httplib.h>

#include "ScriptedServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

namespace quorin::test {

Reply htmlPage(int status) {
    return Reply{status,
                 "<!DOCTYPE html><html><head><title>Welcome</title></head><body><p>Sign in to the "
                 "network</p></body></html>",
                 "text/html"};
}

namespace {

// The character goes through unsigned char because `std::tolower` is undefined for negative values
// other than EOF.
std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Copies what the test may ask about later, since the record outlives the library's request
// object. Header names are lowered here, which `ReceivedRequest::header` relies on when it looks
// one up.
ReceivedRequest toReceived(const httplib::Request& request) {
    ReceivedRequest received{request.method, request.path, request.target, request.body, {}, {}};
    for (const auto& [name, value] : request.headers) {
        received.headers.emplace(lowerCase(name), value);
    }
    received.params.insert(request.params.begin(), request.params.end());
    return received;
}

} // namespace

std::string ReceivedRequest::header(const std::string& name) const {
    const auto found = headers.find(lowerCase(name));
    return found == headers.end() ? std::string() : found->second;
}

// State shared between the test's threads and the server's. `mutex` guards the routes, the
// recorded requests, the counters, the gates and the two flags; `changed` is notified after each
// change that can let a waiting reply go. `server`, `tls` and `port` are set up in the
// constructor, before the server thread starts.
struct ScriptedServer::Impl {
    explicit Impl(std::unique_ptr<httplib::Server> made, bool tls) : server(std::move(made)), tls(tls) {
        const auto dispatch = [this](const httplib::Request& request, httplib::Response& response) {
            answer(request, response);
        };
        // Each method gets one catch-all pattern, so that `answer` sees unrouted paths too and can
        // record them. It looks up the actual route itself, which lets a test add or replace
        // routes while the server runs.
        server->Get(".*", dispatch);
        server->Post(".*", dispatch);
        server->Put(".*", dispatch);
        server->Patch(".*", dispatch);
        server->Delete(".*", dispatch);
        // An unusable server, such as a TLS one whose certificate could not be loaded, keeps port
        // -1 and gets no thread.
        if (!server->is_valid()) {
            return;
        }
        // Binding happens here and not on the thread, so the port is known when the constructor
        // returns.
        port = server->bind_to_any_port("127.0.0.1");
        if (port > 0) {
            thread = std::thread([this] { server->listen_after_bind(); });
        }
    }

    ~Impl() {
        {
            // Both flags are needed to wake every waiter: held replies, gates and parts wait for
            // `open`, while a `Never` reply waits for `stopping` alone. A handler left waiting
            // would keep the join below from finishing.
            std::lock_guard lock(mutex);
            stopping = true;
            open = true;
        }
        changed.notify_all();
        if (!thread.joinable()) {
            return;
        }
        // `stop` only acts on a server whose accept loop has begun.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The deadline keeps this loop from spinning forever when the accept loop never gets to
        // run.
        while (!server->is_running() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
        server->stop();
        thread.join();
    }

    // Records the request, finds its route, runs the handler and then holds the reply as long as
    // its gate and timing demand. The request is recorded before any waiting, so a test can see
    // that it arrived while its answer is still held.
    void answer(const httplib::Request& request, httplib::Response& response) {
        const ReceivedRequest received = toReceived(request);
        // The handler is copied under the lock and called after it is released. It may therefore
        // call the server's own methods, which take the same mutex, and a slow one does not hold
        // up other requests.
        Handler handler;
        {
            std::lock_guard lock(mutex);
            seen.push_back(received);
            const auto found = routes.find({received.method, received.path});
            if (found != routes.end()) {
                handler = found->second;
            }
        }
        if (!handler) {
            response.status = 404;
            return;
        }
        const Reply reply = handler(received);
        // The gate comes first: a `Held` reply behind a closed gate uses up no release until that
        // gate opens.
        if (!waitForGate(reply.gate) || !waitFor(reply.timing)) {
            // The server is stopping: the request goes without an answer worth reading.
            response.status = 503;
            return;
        }
        response.status = reply.status;
        for (const auto& [name, value] : reply.headers) {
            response.set_header(name, value);
        }
        // Chunked wins over parts: with both set, `partSize` is just the chunk size and no chunk
        // waits for a release.
        if (reply.chunked) {
            respondChunked(reply, response);
        } else if (reply.partSize > 0) {
            respondInParts(reply, response);
        } else {
            response.set_content(reply.body, reply.contentType);
        }
    }

    // False when the server stops before the gate opens.
    bool waitForGate(const std::string& gate) {
        if (gate.empty()) {
            return true;
        }
        std::unique_lock lock(mutex);
        // Gate names are never taken out of the set, so a gate once opened lets later replies
        // through without waiting.
        changed.wait(lock, [&] { return open || openGates.contains(gate); });
        return !stopping;
    }

    // False when the server stops before the reply may go.
    bool waitFor(Reply::Timing timing) {
        std::unique_lock lock(mutex);
        switch (timing) {
        case Reply::Timing::Now:
            return true;
        case Reply::Timing::Held:
            // Releases are counted, so they can come before the request. After two early calls of
            // `release`, `releases` is 2 and `heldLetGo` 0: two held replies pass at once, and a
            // third waits until `releases` is 3.
            changed.wait(lock, [&] { return open || releases > heldLetGo; });
            ++heldLetGo;
            return !stopping;
        case Reply::Timing::Never:
            // `open` is left out on purpose: `openAll` does not answer these replies, and just the
            // server's stop ends the wait.
            changed.wait(lock, [&] { return stopping; });
            return false;
        }
        return true;
    }

    // Compares the running total without using it up, so one release moves every reply sent in
    // parts forward. It also returns when the server stops, because the destructor sets `open`.
    void waitForReleases(std::size_t count) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return open || releases >= count; });
    }

    void respondInParts(const Reply& reply, httplib::Response& response) {
        const std::size_t part = reply.partSize;
        response.set_content_provider(
            reply.body.size(), reply.contentType,
            [this, body = reply.body, part](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                waitForReleases(offset / part);
                return sink.write(body.data() + offset, std::min(length, part));
            });
    }

    static void respondChunked(const Reply& reply, httplib::Response& response) {
        // At least 1, so that a reply without a part size goes out byte by byte instead of never
        // advancing.
        const std::size_t part = std::max<std::size_t>(reply.partSize, 1);
        response.set_chunked_content_provider(
            reply.contentType,
            [body = reply.body, part, offset = std::size_t{0}](std::size_t, httplib::DataSink& sink) mutable {
                if (offset >= body.size()) {
                    sink.done();
                    return true;
                }
                const std::size_t length = std::min(part, body.size() - offset);
                const bool written = sink.write(body.data() + offset, length);
                offset += length;
                return written;
            });
    }

    std::unique_ptr<httplib::Server> server;
    const bool tls;
    int port = -1;
    std::thread thread;

    mutable std::mutex mutex;
    std::condition_variable changed;
    std::map<std::pair<std::string, std::string>, Handler> routes;
    std::vector<ReceivedRequest> seen;
    // Calls of `release` so far. It never goes down, and held replies and parts both read it.
    std::size_t releases = 0;
    std::size_t heldLetGo = 0;
    std::set<std::string> openGates;
    bool open = false;
    bool stopping = false;
};

ScriptedServer::ScriptedServer()
    : m_impl(std::make_unique<Impl>(std::make_unique<httplib::Server>(), false)) {}

ScriptedServer::ScriptedServer(const std::filesystem::path& certificate, const std::filesystem::path& key)
    : m_impl(std::make_unique<Impl>(std::make_unique<httplib::SSLServer>(certificate.c_str(), key.c_str()),
                                    true)) {}

// Defined here because destroying the `unique_ptr` needs the complete `Impl`.
ScriptedServer::~ScriptedServer() = default;

void ScriptedServer::route(const std::string& method, const std::string& path, Handler handler) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->routes[{method, path}] = std::move(handler);
}

void ScriptedServer::route(const std::string& method, const std::string& path, Reply reply) {
    // The handler returns a fresh copy each time, so one reply serves any number of requests.
    route(method, path, [reply = std::move(reply)](const ReceivedRequest&) { return reply; });
}

bool ScriptedServer::isRunning() const {
    return m_impl->port > 0;
}

int ScriptedServer::port() const {
    return m_impl->port;
}

std::string ScriptedServer::baseUrl() const {
    return std::string(m_impl->tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_impl->port);
}

std::vector<ReceivedRequest> ScriptedServer::requests() const {
    std::lock_guard lock(m_impl->mutex);
    // A copy taken under the lock, since server threads may append while the caller reads.
    return m_impl->seen;
}

std::size_t ScriptedServer::count(const std::string& method, const std::string& path) const {
    std::lock_guard lock(m_impl->mutex);
    return static_cast<std::size_t>(
        std::count_if(m_impl->seen.begin(), m_impl->seen.end(),
                      [&](const auto& r) { return r.method == method && r.path == path; }));
}

std::optional<ReceivedRequest> ScriptedServer::last(const std::string& method,
                                                    const std::string& path) const {
    std::lock_guard lock(m_impl->mutex);
    // Searches from the back, so the newest match is found first.
    const auto found = std::find_if(m_impl->seen.rbegin(), m_impl->seen.rend(),
                                    [&](const auto& r) { return r.method == method && r.path == path; });
    if (found == m_impl->seen.rend()) {
        return std::nullopt;
    }
    return *found;
}

std::size_t ScriptedServer::requestCount() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->seen.size();
}

void ScriptedServer::holdRoute(const std::string& method, const std::string& path, const std::string& gate,
                               std::function<bool(const ReceivedRequest&)> which) {
    std::lock_guard lock(m_impl->mutex);
    Handler& handler = m_impl->routes[{method, path}];
    // Wraps a copy of the present handler. If there was no route, the copy is empty and the
    // wrapper answers 404, still held if picked. Holding a route twice nests the wrappers, and the
    // later gate replaces the earlier one where both pick a request. A later `route` call removes
    // the hold.
    handler = [answer = handler, gate, which = std::move(which)](const ReceivedRequest& request) {
        Reply reply = answer ? answer(request) : Reply{404, ""};
        if (!which || which(request)) {
            reply.gate = gate;
        }
        return reply;
    };
}

void ScriptedServer::openGate(const std::string& gate) {
    {
        // Changing the state under the lock keeps a waiter from missing the change between its
        // check and its sleep.
        std::lock_guard lock(m_impl->mutex);
        m_impl->openGates.insert(gate);
    }
    m_impl->changed.notify_all();
}

void ScriptedServer::release() {
    {
        std::lock_guard lock(m_impl->mutex);
        ++m_impl->releases;
    }
    m_impl->changed.notify_all();
}

void ScriptedServer::openAll() {
    {
        std::lock_guard lock(m_impl->mutex);
        m_impl->open = true;
    }
    m_impl->changed.notify_all();
}

void ScriptedServer::closeAll() {
    // Nobody is notified, because closing can only make the waiting conditions stricter.
    std::lock_guard lock(m_impl->mutex);
    m_impl->open = false;
}

// The zeroed address asks for port 0, so the system picks a free one and `getsockname` reads it
// back. The socket stays open for the object's lifetime to keep that port taken. If a step fails,
// the port stays -1.
RefusingPort::RefusingPort() : m_socket(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    if (m_socket >= 0 && ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
        m_port = ntohs(address.sin_port);
    }
}

RefusingPort::~RefusingPort() {
    if (m_socket >= 0) {
        ::close(m_socket);
    }
}

} // namespace quorin::test
