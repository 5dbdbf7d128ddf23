#include "foundation/net/HttpRequestTask.h"

#include "foundation/net/TlsTrust.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <future>
#include <iostream>
#include <optional>
#include <string_view>
#include <utility>

namespace quorin::foundation {
namespace {

using namespace std::string_view_literals;

HttpResponse requestFailed() {
    return HttpResponse{-1, {}, {}};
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

std::unique_ptr<httplib::Client> makeClient(const HttpRequest& request, const std::string& caBundle) {
    auto client = request.port > 0 ? std::make_unique<httplib::Client>(request.baseUrl, request.port)
                                   : std::make_unique<httplib::Client>(request.baseUrl);
    // Server verification stays on (the library's default); only the trusted roots are ours.
    if (!caBundle.empty()) {
        client->set_ca_cert_path(caBundle);
    }
    return client;
}

void printError(const std::exception& error) {
    std::cout << "HttpRequestTask Error : " << error.what() << std::endl;
}

} // namespace

// The state shared by the polling thread and the worker. The worker reads the request and
// touches only the atomics and the receive buffer; the polling thread reads the buffer only once
// the transfer is ready.
struct HttpRequestTask::Transfer {
    explicit Transfer(const HttpRequest& request) : request(request) {}

    // The whole transfer, on the worker thread.
    HttpResponse perform() {
        try {
            return send();
        } catch (const std::exception&) {
            return requestFailed();
        }
    }

    HttpResponse send() {
        if (!isPerformed(request.method) || !isSafeToSend(request)) {
            return requestFailed();
        }
        const std::unique_ptr<httplib::Client> client = makeClient(request, caBundle);
        if (!client->is_valid()) {
            return requestFailed();
        }
        return toResponse(request.method == HttpRequest::Method::GET ? get(*client) : upload(*client));
    }

    httplib::Result get(httplib::Client& client) {
        const httplib::ContentReceiver receive = [this](const char* data, std::size_t length) {
            received.append(data, length);
            return keepGoing.load();
        };
        const httplib::Progress progress = [this](std::uint64_t now, std::uint64_t announced) {
            current = now;
            total = announced;
            return keepGoing.load();
        };
        return client.Get(request.endPoint, toLibraryParams(request.params),
                          toLibraryHeaders(request.headers), receive, progress);
    }

    // POST or PUT. Parameters go as a form-encoded body in place of `body`.
    httplib::Result upload(httplib::Client& client) {
        const bool post = request.method == HttpRequest::Method::POST;
        const httplib::Headers headers = toLibraryHeaders(request.headers);
        if (!request.params.empty()) {
            const httplib::Params params = toLibraryParams(request.params);
            return post ? client.Post(request.endPoint, headers, params)
                        : client.Put(request.endPoint, headers, params);
        }
        // Never declare more than `body` holds: the provider must not read past its end.
        const std::size_t length =
            static_cast<std::size_t>(std::min<std::uint64_t>(request.contentLength, request.body.size()));
        const httplib::ContentProvider provide = [this](std::size_t offset, std::size_t count,
                                                        httplib::DataSink& sink) {
            sink.write(reinterpret_cast<const char*>(request.body.data()) + offset, count);
            return keepGoing.load();
        };
        return post ? client.Post(request.endPoint, headers, length, provide, request.contentType)
                    : client.Put(request.endPoint, headers, length, provide, request.contentType);
    }

    HttpResponse toResponse(const httplib::Result& result) {
        if (!result) {
            return HttpResponse{-2, {}, httplib::to_string(result.error())};
        }
        if (result->status == 200) {
            return HttpResponse{200, std::move(received), result->body};
        }
        return HttpResponse{result->status, {}, httplib::to_string(result.error())};
    }

    const HttpRequest request;
    // The certificate bundle in force when the transfer started.
    std::string caBundle;
    bool started = false;
    // What the task ended with once the response was delivered.
    Code endCode = Code::Idle;
    bool progressStarted = false;
    // Low 32 bits of the progress last reported.
    std::uint32_t lastReported = 0;

    std::atomic<bool> keepGoing{true};
    std::atomic<std::uint64_t> current{0};
    std::atomic<std::uint64_t> total{0};
    std::string received;

    // Declared last so that it is destroyed first: the future of a running transfer waits for
    // the worker, which uses everything above.
    std::optional<std::future<HttpResponse>> pending;
};

HttpRequestTask::HttpRequestTask(const HttpRequest& request)
    : Task(Policy::Deferred), m_transfer(std::make_unique<Transfer>(request)) {}

HttpRequestTask::~HttpRequestTask() = default;

Task::Code HttpRequestTask::run(double /*seconds*/) {
    // The first run starts the transfer whatever the state: a cancel does not stop a request,
    // and the owner is promised its response.
    if (!m_transfer->started) {
        start();
    }
    // Only a cancel after the task ended brings it here again: end once more, without a second
    // request or a second response.
    if (!m_transfer->pending) {
        return m_transfer->endCode;
    }
    if (m_transfer->pending->wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        reportProgress();
        return Code::Running;
    }
    return deliver();
}

void HttpRequestTask::start() {
    Transfer& transfer = *m_transfer;
    transfer.started = true;
    transfer.caBundle = caBundlePath();
    try {
        transfer.pending = std::async(std::launch::async, [&transfer] { return transfer.perform(); });
    } catch (const std::system_error&) {
        // No worker could be had: the request fails like any other that could not be made.
        std::promise<HttpResponse> failed;
        failed.set_value(requestFailed());
        transfer.pending = failed.get_future();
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
    if (request.method != HttpRequest::Method::GET || total == 0 || low == transfer.lastReported) {
        return;
    }
    transfer.lastReported = low;
    if (request.onProgress) {
        if (!transfer.progressStarted) {
            transfer.progressStarted = true;
            request.onProgress(0, total);
        }
        request.onProgress(current, total);
    }
    transfer.keepGoing = request.shouldContinue ? request.shouldContinue() : true;
}

Task::Code HttpRequestTask::deliver() {
    Transfer& transfer = *m_transfer;
    const HttpRequest& request = transfer.request;
    std::future<HttpResponse> ready = std::move(*transfer.pending);
    transfer.pending.reset();
    try {
        const HttpResponse response = ready.get();
        transfer.endCode = response.status == 200 ? Code::Finished : Code::Failed;
        if (request.onResponse) {
            request.onResponse(response);
        }
    } catch (const std::exception& error) {
        printError(error);
        transfer.endCode = Code::Failed;
        if (request.onResponse) {
            try {
                request.onResponse(HttpResponse{-1, error.what(), {}});
            } catch (const std::exception& again) {
                printError(again);
            }
        }
    }
    return transfer.endCode;
}

} // namespace quorin::foundation
