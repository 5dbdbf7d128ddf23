#include "foundation/net/HttpRequestTask.h"

#include "foundation/net/TlsTrust.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <exception>
#include <iostream>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace quorin::foundation {
namespace {

using namespace std::string_view_literals;

HttpResponse requestFailed() {
    return HttpResponse{-1, {}, {}};
}

HttpResponse cancelled() {
    return HttpResponse{-2, {}, "Canceled"};
}

bool isPerformed(HttpRequest::Method method) {
    return method == HttpRequest::Method::POST || method == HttpRequest::Method::GET ||
           method == HttpRequest::Method::PUT;
}

// Line breaks or NULs in anything that ends up in the request line or a header would let the
// text smuggle in headers or whole requests of its own.
bool isSafeHeaderText(std::string_view text) {
    return text.find_first_of("\r\n\0"sv) == std::string_view::npos;
}

bool isSafeToSend(const HttpRequest& request) {
    if (!isSafeHeaderText(request.baseUrl) || !isSafeHeaderText(request.endPoint) ||
        !isSafeHeaderText(request.contentType)) {
        return false;
    }
    return std::all_of(request.headers.begin(), request.headers.end(), [](const auto& header) {
        return isSafeHeaderText(header.first) && isSafeHeaderText(header.second);
    });
}

httplib::Headers toLibraryHeaders(const HttpRequest::Headers& headers) {
    return httplib::Headers(headers.begin(), headers.end());
}

httplib::Params toLibraryParams(const HttpRequest::Params& params) {
    return httplib::Params(params.begin(), params.end());
}

// The server a request goes to: "http" or "https", a host and a port.
struct Server {
    std::string scheme;
    std::string host;
    int port = 0;

    [[nodiscard]] std::string url() const { return scheme + "://" + host + ":" + std::to_string(port); }
};

// Reads `baseUrl` as "[scheme://]host[:port][/]". Only the scheme chooses between a plain and a
// TLS connection, and no scheme means TLS: a port alone never turns encryption off. A port given
// with the request replaces the address's own. Nothing when the address is not of that form.
std::optional<Server> serverOf(const HttpRequest& request) {
    std::string_view rest = request.baseUrl;
    Server server{"https", {}, 0};
    if (const std::size_t separator = rest.find("://"); separator != std::string_view::npos) {
        server.scheme.assign(rest.substr(0, separator));
        std::transform(server.scheme.begin(), server.scheme.end(), server.scheme.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        rest.remove_prefix(separator + 3);
    }
    if (server.scheme != "http" && server.scheme != "https") {
        return std::nullopt;
    }
    if (!rest.empty() && rest.back() == '/') {
        rest.remove_suffix(1);
    }
    // An IPv6 address stands between brackets; its colons are not the port's.
    const std::size_t hostEnd = rest.starts_with('[') ? rest.find(']') : rest.find(':');
    std::size_t portStart = std::string_view::npos;
    if (rest.starts_with('[')) {
        if (hostEnd == std::string_view::npos) {
            return std::nullopt;
        }
        server.host.assign(rest.substr(0, hostEnd + 1));
        if (hostEnd + 1 < rest.size()) {
            if (rest[hostEnd + 1] != ':') {
                return std::nullopt;
            }
            portStart = hostEnd + 2;
        }
    } else {
        server.host.assign(rest.substr(0, hostEnd));
        portStart = hostEnd == std::string_view::npos ? hostEnd : hostEnd + 1;
    }
    if (server.host.empty() || server.host.find_first_of("/?#@ "sv) != std::string::npos) {
        return std::nullopt;
    }
    server.port = server.scheme == "https" ? 443 : 80;
    if (portStart != std::string_view::npos) {
        const std::string_view digits = rest.substr(portStart);
        if (digits.empty() || digits.size() > 5 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return std::nullopt;
        }
        server.port = std::stoi(std::string(digits));
    }
    if (request.port > 0) {
        server.port = request.port;
    }
    if (server.port <= 0 || server.port > 65535) {
        return std::nullopt;
    }
    return server;
}

std::unique_ptr<httplib::Client> makeClient(const HttpRequest& request, const Server& server,
                                            const std::string& caBundle) {
    auto client = std::make_unique<httplib::Client>(server.url());
    // Server verification stays on; only the trusted roots are ours.
    client->enable_server_certificate_verification(true);
    if (!caBundle.empty()) {
        client->set_ca_cert_path(caBundle);
    }
    client->set_connection_timeout(request.connectTimeout);
    client->set_read_timeout(request.readTimeout);
    client->set_write_timeout(request.readTimeout);
    return client;
}

void printError(const std::exception& error) {
    std::cout << "HttpRequestTask Error : " << error.what() << std::endl;
}

} // namespace

// The state shared by the polling thread and the worker. The worker reads the request and
// touches the atomics, the receive buffer and the response; the polling thread reads the
// response only once `done` is set. It lives as long as either side still needs it.
struct HttpRequestTask::Transfer {
    explicit Transfer(const HttpRequest& request) : request(request) {}

    // The whole transfer, on the worker thread.
    void perform() {
        HttpResponse outcome;
        try {
            outcome = send();
        } catch (const std::exception&) {
            outcome = requestFailed();
        }
        {
            std::lock_guard lock(mutex);
            response = std::move(outcome);
        }
        done = true;
    }

    HttpResponse send() {
        const std::optional<Server> server = serverOf(request);
        if (!server) {
            return requestFailed();
        }
        {
            std::lock_guard lock(mutex);
            client = makeClient(request, *server, caBundle);
        }
        if (!client->is_valid()) {
            return requestFailed();
        }
        return toResponse(request.method == HttpRequest::Method::GET ? get(*client) : upload(*client));
    }

    // Keeps the bytes of a reply as they arrive, whatever its method and status, up to the
    // request's bound: past it the transfer is abandoned.
    bool receive(const char* data, std::size_t length) {
        if (isBeyondBound(received.size() + length)) {
            tooLarge = true;
            return false;
        }
        received.append(data, length);
        return keepGoing.load();
    }

    [[nodiscard]] bool isBeyondBound(std::uint64_t length) const {
        return request.maxResponseBytes > 0 && length > request.maxResponseBytes;
    }

    httplib::Result get(httplib::Client& library) {
        const httplib::ContentReceiver receiver = [this](const char* data, std::size_t length) {
            return receive(data, length);
        };
        const httplib::Progress progress = [this](std::uint64_t now, std::uint64_t announced) {
            current = now;
            total = announced;
            if (isBeyondBound(announced)) {
                tooLarge = true;
                return false;
            }
            return keepGoing.load();
        };
        return library.Get(request.endPoint, toLibraryParams(request.params),
                           toLibraryHeaders(request.headers), receiver, progress);
    }

    // POST or PUT. Parameters go as a form-encoded body in place of `body`. The reply goes
    // through `receive`, so that its bound holds as for a GET.
    httplib::Result upload(httplib::Client& library) {
        httplib::Request sent;
        sent.method = request.method == HttpRequest::Method::POST ? "POST" : "PUT";
        sent.path = request.endPoint;
        sent.headers = toLibraryHeaders(request.headers);
        if (!request.params.empty()) {
            sent.body = httplib::detail::params_to_query_str(toLibraryParams(request.params));
            sent.headers.emplace("Content-Type", "application/x-www-form-urlencoded");
        } else {
            // Never declare more than `body` holds: the provider must not read past its end.
            sent.content_length_ =
                static_cast<std::size_t>(std::min<std::uint64_t>(request.contentLength, request.body.size()));
            sent.content_provider_ = [this](std::size_t offset, std::size_t count, httplib::DataSink& sink) {
                sink.write(reinterpret_cast<const char*>(request.body.data()) + offset, count);
                return keepGoing.load();
            };
            if (!request.contentType.empty()) {
                sent.headers.emplace("Content-Type", request.contentType);
            }
        }
        sent.content_receiver = [this](const char* data, std::size_t length, std::uint64_t /*offset*/,
                                       std::uint64_t /*total*/) {
            return receive(data, length);
        };
        return library.send(sent);
    }

    HttpResponse toResponse(const httplib::Result& result) {
        if (tooLarge) {
            return HttpResponse{-2, {}, std::string(kResponseTooLarge)};
        }
        if (!result) {
            return HttpResponse{-2, {}, httplib::to_string(result.error())};
        }
        if (result->status != 200) {
            return HttpResponse{result->status, {}, httplib::to_string(result.error())};
        }
        if (request.method == HttpRequest::Method::GET) {
            return HttpResponse{200, std::move(received), {}};
        }
        return HttpResponse{200, {}, std::move(received)};
    }

    // Breaks off a transfer in flight; used only where waiting is harmless (at exit), because
    // the library may hold its connection lock while it connects.
    void stop() {
        std::lock_guard lock(mutex);
        if (client) {
            client->stop();
        }
    }

    const HttpRequest request;
    // The certificate bundle in force when the transfer started.
    std::string caBundle;

    std::atomic<bool> keepGoing{true};
    // Set when the reply was abandoned for going past the request's bound.
    bool tooLarge = false;
    std::atomic<std::uint64_t> current{0};
    std::atomic<std::uint64_t> total{0};
    std::string received;

    std::mutex mutex;
    std::unique_ptr<httplib::Client> client;
    HttpResponse response;
    std::atomic<bool> done{false};
};

namespace {

using Transfer = HttpRequestTask::Transfer;

// The workers of the process. Each is joined once its transfer has ended, the next time a
// worker is added, and every one that remains when the process exits, after its transfer was
// told to stop: no worker outlives the libraries it uses.
class Workers {
public:
    static Workers& instance() {
        static Workers workers;
        return workers;
    }

    ~Workers() {
        std::vector<Worker> remaining;
        {
            std::lock_guard lock(m_mutex);
            remaining.swap(m_workers);
        }
        for (Worker& worker : remaining) {
            worker.transfer->keepGoing = false;
            // A stop that comes before the transfer has its connection does nothing: repeat it
            // until the transfer has ended.
            while (!worker.transfer->done) {
                worker.transfer->stop();
                std::this_thread::yield();
            }
            worker.thread.join();
        }
    }

    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    // Throws std::system_error when no thread can be had.
    void start(const std::shared_ptr<Transfer>& transfer) {
        std::lock_guard lock(m_mutex);
        joinEnded();
        std::thread thread([transfer] { transfer->perform(); });
        m_workers.push_back(Worker{std::move(thread), transfer});
    }

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<Transfer> transfer;
    };

    Workers() = default;

    // A worker whose transfer is done has nothing left to do but return: joining it is quick.
    void joinEnded() {
        const auto ended = std::partition(m_workers.begin(), m_workers.end(),
                                          [](const Worker& worker) { return !worker.transfer->done; });
        for (auto it = ended; it != m_workers.end(); ++it) {
            it->thread.join();
        }
        m_workers.erase(ended, m_workers.end());
    }

    std::mutex m_mutex;
    std::vector<Worker> m_workers;
};

} // namespace

HttpRequestTask::HttpRequestTask(const HttpRequest& request)
    : Task(Policy::Deferred), m_transfer(std::make_shared<Transfer>(request)) {
    // Made now, so that the list of workers is destroyed after anything that holds a task.
    static_cast<void>(Workers::instance());
}

// A transfer still running is told to stop and left to its worker.
HttpRequestTask::~HttpRequestTask() {
    m_transfer->keepGoing = false;
}

Task::Code HttpRequestTask::run(double /*seconds*/) {
    // Once ended, a later run (a cancel after the end) ends again, without a second request or
    // a second response.
    if (m_endCode != Code::Idle) {
        return m_endCode;
    }
    if (state() == Code::CancelRequested) {
        return deliverCancelled();
    }
    if (!m_started) {
        start();
    }
    if (!m_transfer->done) {
        reportProgress();
        return Code::Running;
    }
    // The bytes that arrived since the last poll are reported before the response, so that the
    // progress the owner shows ends at the whole transfer however the polls fell.
    reportProgress();
    return deliver();
}

void HttpRequestTask::start() {
    m_started = true;
    m_transfer->caBundle = caBundlePath();
    const HttpRequest& request = m_transfer->request;
    // A request that cannot be made fails at once, without a worker.
    if (!isPerformed(request.method) || !isSafeToSend(request) || !serverOf(request)) {
        m_transfer->response = requestFailed();
        m_transfer->done = true;
        return;
    }
    try {
        Workers::instance().start(m_transfer);
    } catch (const std::system_error&) {
        // No worker could be had: the request fails like any other that could not be made.
        m_transfer->response = requestFailed();
        m_transfer->done = true;
    }
}

// On the polling thread, while the transfer runs: progress of a GET whose length is known, each
// time new bytes arrived, then the owner's answer whether to go on.
void HttpRequestTask::reportProgress() {
    Transfer& transfer = *m_transfer;
    const HttpRequest& request = transfer.request;
    const std::uint64_t total = transfer.total;
    const std::uint64_t current = transfer.current;
    const auto low = static_cast<std::uint32_t>(current);
    if (request.method != HttpRequest::Method::GET || total == 0 || low == m_lastReported) {
        return;
    }
    m_lastReported = low;
    if (request.onProgress) {
        if (!m_progressStarted) {
            m_progressStarted = true;
            request.onProgress(0, total);
        }
        request.onProgress(current, total);
    }
    if (request.shouldContinue && !request.shouldContinue()) {
        transfer.keepGoing = false;
    }
}

// The owner's cancel: the transfer is told to stop and the owner hears at once that its request
// was abandoned.
Task::Code HttpRequestTask::deliverCancelled() {
    m_transfer->keepGoing = false;
    m_endCode = Code::Cancelled;
    const HttpRequest& request = m_transfer->request;
    if (request.onResponse) {
        try {
            request.onResponse(cancelled());
        } catch (const std::exception& error) {
            printError(error);
        }
    }
    return m_endCode;
}

Task::Code HttpRequestTask::deliver() {
    const HttpRequest& request = m_transfer->request;
    HttpResponse response;
    {
        std::lock_guard lock(m_transfer->mutex);
        response = std::move(m_transfer->response);
    }
    m_endCode = response.status == 200 ? Code::Finished : Code::Failed;
    if (!request.onResponse) {
        return m_endCode;
    }
    try {
        request.onResponse(response);
    } catch (const std::exception& error) {
        printError(error);
        m_endCode = Code::Failed;
        try {
            request.onResponse(HttpResponse{-1, error.what(), {}});
        } catch (const std::exception& again) {
            printError(again);
        }
    }
    return m_endCode;
}

} // namespace quorin::foundation
