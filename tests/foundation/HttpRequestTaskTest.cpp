// The task's requests go to servers of cpp-httplib run by the tests on 127.0.0.1. The library is
// a compiled one, built with OpenSSL, zlib and brotli; its declarations must see that build's
// configuration.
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

#include "foundation/net/HttpRequestTask.h"
#include "foundation/net/TlsTrust.h"
#include "foundation/task/TaskList.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace quorin::foundation {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Method = HttpRequest::Method;

// Lets a test server send the next part of a reply only when the test says so.
class Gate {
public:
    void release() {
        {
            std::lock_guard lock(m_mutex);
            ++m_released;
        }
        m_changed.notify_all();
    }

    void openAll() {
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_changed.notify_all();
    }

    // Blocks the server until `count` releases were given or the gate was opened for good.
    void waitFor(int count) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_open || m_released >= count; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_released = 0;
    bool m_open = false;
};

// Runs a server on an ephemeral port of 127.0.0.1 on its own thread, and stops it.
class ServerThread {
public:
    explicit ServerThread(httplib::Server& server) : m_server(server) {
        m_port = m_server.bind_to_any_port("127.0.0.1");
        if (m_port > 0) {
            m_thread = std::thread([this] { m_server.listen_after_bind(); });
        }
    }

    ~ServerThread() { stop(); }
    ServerThread(const ServerThread&) = delete;
    ServerThread& operator=(const ServerThread&) = delete;

    [[nodiscard]] int port() const { return m_port; }

    void stop() {
        if (!m_thread.joinable()) {
            return;
        }
        // `stop` only acts on a server whose accept loop has begun.
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!m_server.is_running() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
        m_server.stop();
        m_thread.join();
    }

private:
    httplib::Server& m_server;
    int m_port = -1;
    std::thread m_thread;
};

// A port of 127.0.0.1 that is bound but not listening: a connection to it is refused.
class RefusingPort {
public:
    RefusingPort() : m_socket(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(address);
        if (m_socket >= 0 && ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
            ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
            m_port = ntohs(address.sin_port);
        }
    }

    ~RefusingPort() {
        if (m_socket >= 0) {
            ::close(m_socket);
        }
    }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    [[nodiscard]] int port() const { return m_port; }

private:
    int m_socket;
    int m_port = -1;
};

// What a task hands to its callbacks, and whether all of it came on the polling thread.
struct Outcome {
    std::vector<HttpResponse> responses;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> progress;
    const std::thread::id pollingThread = std::this_thread::get_id();
    bool onPollingThread = true;

    void noteThread() { onPollingThread = onPollingThread && std::this_thread::get_id() == pollingThread; }
};

void observe(HttpRequest& request, Outcome& outcome) {
    request.onResponse = [&outcome](const HttpResponse& response) {
        outcome.noteThread();
        outcome.responses.push_back(response);
    };
    request.onProgress = [&outcome](std::uint64_t current, std::uint64_t total) {
        outcome.noteThread();
        outcome.progress.emplace_back(current, total);
    };
}

// Polls the list the way the program's tick does until it is empty. Gives up after a generous
// while, so that a hang fails the test instead of running into its time-out.
bool pollUntilEmpty(TaskList& list, const std::function<void()>& afterEachPoll = {}) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!list.empty()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        list.update(0.0);
        if (afterEachPoll) {
            afterEachPoll();
        }
        std::this_thread::yield();
    }
    return true;
}

// Adds the request's task to a list and polls the list until the task has ended.
std::shared_ptr<HttpRequestTask> runToEnd(const HttpRequest& request,
                                          const std::function<void()>& afterEachPoll = {}) {
    TaskList list;
    auto task = std::make_shared<HttpRequestTask>(request);
    list.append(task);
    EXPECT_TRUE(pollUntilEmpty(list, afterEachPoll)) << "the request did not end";
    return task;
}

std::vector<std::uint8_t> bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// A body of every byte value, sent in three parts of which the second and third wait for the
// test to release them.
const std::string kFile = [] {
    std::string file;
    for (int i = 0; i < 3000; ++i) {
        file.push_back(static_cast<char>(i * 7 % 256));
    }
    return file;
}();
constexpr std::size_t kFilePart = 1000;

constexpr const char* kReply = R"({"ok":true})";

// What the server saw of the last request to "/echo".
struct SeenRequest {
    std::string method;
    std::string body;
    std::string contentType;
    std::string token;
    httplib::Params params;
};

class HttpRequestTaskTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_server.set_pre_routing_handler([this](const httplib::Request&, httplib::Response&) {
            ++m_requests;
            return httplib::Server::HandlerResponse::Unhandled;
        });
        m_server.Get("/file", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content_provider(
                kFile.size(), "application/octet-stream",
                [this](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                    m_gate.waitFor(static_cast<int>(offset / kFilePart));
                    return sink.write(kFile.data() + offset, std::min(length, kFilePart));
                });
        });
        m_server.Get("/stream", [](const httplib::Request&, httplib::Response& response) {
            response.set_chunked_content_provider(
                "application/octet-stream", [part = 0](std::size_t, httplib::DataSink& sink) mutable {
                    static const char* const parts[] = {"alpha-", "beta-", "gamma"};
                    if (part == 3) {
                        sink.done();
                        return true;
                    }
                    const char* text = parts[part++];
                    return sink.write(text, std::strlen(text));
                });
        });
        m_server.Get("/slow", [this](const httplib::Request&, httplib::Response& response) {
            m_gate.waitFor(1);
            response.set_content("done", "text/plain");
        });
        m_server.Get("/not-found", [](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
            response.set_content("no such thing", "text/plain");
        });
        m_server.Post("/broken", [](const httplib::Request&, httplib::Response& response) {
            response.status = 500;
            response.set_content("it broke", "text/plain");
        });
        const auto echo = [this](const httplib::Request& request, httplib::Response& response) {
            {
                std::lock_guard lock(m_seenMutex);
                m_seen = SeenRequest{request.method, request.body, request.get_header_value("Content-Type"),
                                     request.get_header_value("X-Token"), request.params};
            }
            response.set_content(kReply, "application/json");
        };
        m_server.Get("/echo", echo);
        m_server.Post("/echo", echo);
        m_server.Put("/echo", echo);
        m_thread = std::make_unique<ServerThread>(m_server);
        ASSERT_GT(m_thread->port(), 0);
    }

    void TearDown() override {
        m_gate.openAll();
        m_thread.reset();
    }

    [[nodiscard]] std::string baseUrl() const {
        return "http://127.0.0.1:" + std::to_string(m_thread->port());
    }

    [[nodiscard]] HttpRequest request(Method method, std::string endPoint) const {
        HttpRequest request;
        request.method = method;
        request.baseUrl = baseUrl();
        request.endPoint = std::move(endPoint);
        return request;
    }

    void expectDownloadAbandoned(bool withProgress);

    SeenRequest seen() {
        std::lock_guard lock(m_seenMutex);
        return m_seen;
    }

    Gate m_gate;
    std::atomic<int> m_requests{0};
    std::mutex m_seenMutex;
    SeenRequest m_seen;
    httplib::Server m_server;
    std::unique_ptr<ServerThread> m_thread;
};

TEST_F(HttpRequestTaskTest, GetWithALengthReportsProgressThenDeliversTheBody) {
    HttpRequest get = request(Method::GET, "/file");
    Outcome outcome;
    observe(get, outcome);
    // The server sends its next part only after a poll has reported the bytes of the last one.
    std::size_t reported = 0;
    const auto task = runToEnd(get, [&] {
        if (outcome.progress.size() > reported) {
            reported = outcome.progress.size();
            m_gate.release();
        }
    });

    EXPECT_EQ(task->state(), Task::Code::Finished);
    ASSERT_EQ(outcome.responses.size(), 1u);
    EXPECT_EQ(outcome.responses[0].status, 200);
    EXPECT_EQ(outcome.responses[0].data.size(), kFile.size());
    EXPECT_TRUE(outcome.responses[0].data == kFile);
    EXPECT_EQ(outcome.responses[0].text, "");
    ASSERT_GE(outcome.progress.size(), 3u);
    EXPECT_EQ(outcome.progress[0], std::make_pair(std::uint64_t{0}, std::uint64_t{kFile.size()}));
    for (std::size_t i = 1; i < outcome.progress.size(); ++i) {
        EXPECT_GT(outcome.progress[i].first, outcome.progress[i - 1].first);
        EXPECT_LE(outcome.progress[i].first, kFile.size());
        EXPECT_EQ(outcome.progress[i].second, kFile.size());
    }
    EXPECT_TRUE(outcome.onPollingThread);
}

TEST_F(HttpRequestTaskTest, GetWithoutALengthReportsNoProgressAndNeverAsksToContinue) {
    HttpRequest get = request(Method::GET, "/stream");
    Outcome outcome;
    observe(get, outcome);
    int asked = 0;
    get.shouldContinue = [&] {
        return ++asked, true;
    };
    const auto task = runToEnd(get);

    EXPECT_EQ(task->state(), Task::Code::Finished);
    ASSERT_EQ(outcome.responses.size(), 1u);
    EXPECT_EQ(outcome.responses[0].status, 200);
    EXPECT_EQ(outcome.responses[0].data, "alpha-beta-gamma");
    EXPECT_TRUE(outcome.progress.empty());
    EXPECT_EQ(asked, 0);
}

// A GET of "/file" whose owner answers no when first asked whether to go on.
void HttpRequestTaskTest::expectDownloadAbandoned(bool withProgress) {
    HttpRequest get = request(Method::GET, "/file");
    Outcome outcome;
    observe(get, outcome);
    if (!withProgress) {
        get.onProgress = nullptr;
    }
    int asked = 0;
    get.shouldContinue = [&] {
        outcome.noteThread();
        ++asked;
        return false;
    };
    // The rest of the body comes only once the owner has said no, so the transfer sees the no.
    const auto task = runToEnd(get, [&] {
        if (asked > 0) {
            m_gate.openAll();
        }
    });

    EXPECT_EQ(task->state(), Task::Code::Failed);
    ASSERT_EQ(outcome.responses.size(), 1u);
    EXPECT_EQ(outcome.responses[0].status, -2);
    EXPECT_EQ(outcome.responses[0].text, "Canceled");
    EXPECT_TRUE(outcome.responses[0].data.empty()) << outcome.responses[0].data.size() << " bytes";
    EXPECT_GE(asked, 1);
    EXPECT_TRUE(outcome.onPollingThread);
}

TEST_F(HttpRequestTaskTest, ShouldContinueFalseAbandonsTheDownload) {
    expectDownloadAbandoned(true);
}

TEST_F(HttpRequestTaskTest, ShouldContinueIsAskedWithoutAProgressCallback) {
    expectDownloadAbandoned(false);
}

TEST_F(HttpRequestTaskTest, SendsTheRequestAsDescribed) {
    struct Case {
        const char* name;
        Method method;
        std::string body;
        std::string contentType;
        HttpRequest::Params params;
        HttpRequest::Headers headers;
        bool plainPort;
        std::string expectedMethod;
        std::string expectedBody;
        std::string expectedContentType;
    };
    const std::string json = R"({"name":"Ada"})";
    const std::string binary("\x00\xff\r\nend", 6);
    const Case cases[] = {
        {"POST with a JSON body",
         Method::POST,
         json,
         "application/json",
         {},
         {{"x-token", "abc"}},
         false,
         "POST",
         json,
         "application/json"},
        {"POST with a parameter sends a form",
         Method::POST,
         json,
         "application/json",
         {{"name", "Ada Lovelace"}},
         {},
         false,
         "POST",
         "name=Ada%20Lovelace",
         "application/x-www-form-urlencoded"},
        {"PUT of bytes on a plain port",
         Method::PUT,
         binary,
         "application/octet-stream",
         {},
         {},
         true,
         "PUT",
         binary,
         "application/octet-stream"},
        {"GET with a query",
         Method::GET,
         "",
         "",
         {{"q", "a b"}, {"page", "2"}},
         {{"X-TOKEN", "abc"}},
         false,
         "GET",
         "",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpRequest sent = request(c.method, "/echo");
        if (c.plainPort) {
            sent.baseUrl = "127.0.0.1";
            sent.port = m_thread->port();
        }
        sent.body = bytes(c.body);
        sent.contentLength = sent.body.size();
        sent.contentType = c.contentType;
        sent.params = c.params;
        sent.headers = c.headers;
        Outcome outcome;
        observe(sent, outcome);
        const auto task = runToEnd(sent);

        EXPECT_EQ(task->state(), Task::Code::Finished);
        ASSERT_EQ(outcome.responses.size(), 1u);
        const HttpResponse& response = outcome.responses[0];
        EXPECT_EQ(response.status, 200);
        // A GET's reply streams into `data`; a POST's or PUT's stays with the library, in `text`.
        EXPECT_EQ(response.data, c.method == Method::GET ? kReply : "");
        EXPECT_EQ(response.text, c.method == Method::GET ? "" : kReply);

        const SeenRequest server = seen();
        EXPECT_EQ(server.method, c.expectedMethod);
        EXPECT_EQ(server.body, c.expectedBody);
        EXPECT_EQ(server.contentType, c.expectedContentType);
        EXPECT_EQ(server.params, httplib::Params(c.params.begin(), c.params.end()));
        EXPECT_EQ(server.token, c.headers.empty() ? "" : "abc");
    }
}

TEST_F(HttpRequestTaskTest, ErrorStatusesEndFailedWithoutTheirBody) {
    struct Case {
        Method method;
        const char* endPoint;
        int status;
    };
    for (const Case& c : {Case{Method::GET, "/not-found", 404}, Case{Method::POST, "/broken", 500}}) {
        SCOPED_TRACE(c.endPoint);
        HttpRequest sent = request(c.method, c.endPoint);
        Outcome outcome;
        observe(sent, outcome);
        const auto task = runToEnd(sent);

        EXPECT_EQ(task->state(), Task::Code::Failed);
        ASSERT_EQ(outcome.responses.size(), 1u);
        EXPECT_EQ(outcome.responses[0].status, c.status);
        EXPECT_EQ(toHttpError(outcome.responses[0]), static_cast<HttpError>(c.status));
        EXPECT_EQ(outcome.responses[0].data, "");
        EXPECT_EQ(outcome.responses[0].text, "Success");
    }
}

TEST_F(HttpRequestTaskTest, RefusedConnectionEndsFailedWithTheLibrarysErrorName) {
    const RefusingPort refusing;
    ASSERT_GT(refusing.port(), 0);
    struct Case {
        const char* name;
        std::string baseUrl;
        int port;
    };
    const Case cases[] = {
        {"URL", "http://127.0.0.1:" + std::to_string(refusing.port()), 0},
        {"host and port", "127.0.0.1", refusing.port()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpRequest sent = request(Method::GET, "/echo");
        sent.baseUrl = c.baseUrl;
        sent.port = c.port;
        Outcome outcome;
        observe(sent, outcome);
        const auto task = runToEnd(sent);

        EXPECT_EQ(task->state(), Task::Code::Failed);
        ASSERT_EQ(outcome.responses.size(), 1u);
        EXPECT_EQ(outcome.responses[0].status, -2);
        EXPECT_EQ(toHttpError(outcome.responses[0]), HttpError::NoReply);
        EXPECT_EQ(outcome.responses[0].text, "Connection");
        EXPECT_EQ(outcome.responses[0].data, "");
    }
}

TEST_F(HttpRequestTaskTest, RequestsThatCannotBeMadeFailWithoutTraffic) {
    struct Case {
        const char* name;
        std::function<void(HttpRequest&)> change;
    };
    const Case cases[] = {
        {"PATCH",
         [](HttpRequest& r) {
             r.method = Method::PATCH;
         }},
        {"DEL",
         [](HttpRequest& r) {
             r.method = Method::DEL;
         }},
        {"unknown method",
         [](HttpRequest& r) {
             r.method = static_cast<Method>(7);
         }},
        {"line break in a header value",
         [](HttpRequest& r) {
             r.headers.emplace("X-Token", "a\r\nX-Evil: 1");
         }},
        {"line break in a header name",
         [](HttpRequest& r) {
             r.headers.emplace("X-Evil\n", "a");
         }},
        {"line break in the end point",
         [](HttpRequest& r) {
             r.endPoint = "/echo HTTP/1.1\r\nX-Evil: 1\r\n";
         }},
        {"line break in the content type",
         [](HttpRequest& r) {
             r.contentType = "text/plain\r\nX-Evil: 1";
         }},
        {"unsupported scheme",
         [](HttpRequest& r) {
             r.baseUrl.replace(0, 4, "ftp");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpRequest sent = request(Method::POST, "/echo");
        sent.body = bytes("payload");
        sent.contentLength = sent.body.size();
        c.change(sent);
        Outcome outcome;
        observe(sent, outcome);
        const auto task = runToEnd(sent);

        EXPECT_EQ(task->state(), Task::Code::Failed);
        ASSERT_EQ(outcome.responses.size(), 1u);
        EXPECT_EQ(outcome.responses[0].status, -1);
        EXPECT_EQ(toHttpError(outcome.responses[0]), HttpError::RequestFailed);
        EXPECT_EQ(outcome.responses[0].data, "");
        EXPECT_EQ(outcome.responses[0].text, "");
    }
    EXPECT_EQ(m_requests, 0);
}

TEST_F(HttpRequestTaskTest, CancelDoesNotStopARunningTransfer) {
    HttpRequest get = request(Method::GET, "/slow");
    Outcome outcome;
    observe(get, outcome);
    TaskList list;
    const auto task = std::make_shared<HttpRequestTask>(get);
    list.append(task);
    // Poll until the server holds the request, then cancel while it waits for the gate.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (m_requests == 0 && std::chrono::steady_clock::now() < deadline) {
        list.update(0.0);
        std::this_thread::yield();
    }
    ASSERT_EQ(m_requests, 1);
    list.update(0.0);
    EXPECT_EQ(task->state(), Task::Code::Running);
    task->cancel();
    m_gate.release();
    ASSERT_TRUE(pollUntilEmpty(list));

    EXPECT_EQ(task->state(), Task::Code::Finished);
    ASSERT_EQ(outcome.responses.size(), 1u);
    EXPECT_EQ(outcome.responses[0].status, 200);
    EXPECT_EQ(outcome.responses[0].data, "done");
}

TEST_F(HttpRequestTaskTest, CancelBeforeTheFirstPollStillMakesTheRequestOnce) {
    HttpRequest get = request(Method::GET, "/echo");
    Outcome outcome;
    observe(get, outcome);
    TaskList list;
    const auto task = std::make_shared<HttpRequestTask>(get);
    list.append(task);
    task->cancel();
    ASSERT_TRUE(pollUntilEmpty(list));

    EXPECT_EQ(task->state(), Task::Code::Finished);
    ASSERT_EQ(outcome.responses.size(), 1u);
    EXPECT_EQ(outcome.responses[0].status, 200);
    EXPECT_EQ(m_requests, 1);
}

TEST_F(HttpRequestTaskTest, CancelAllWaitsForTheTransferAndDeliversItsResponse) {
    HttpRequest get = request(Method::GET, "/echo");
    Outcome outcome;
    observe(get, outcome);
    TaskList list;
    const auto task = std::make_shared<HttpRequestTask>(get);
    list.append(task);
    list.update(0.0);
    list.cancelAll();

    EXPECT_EQ(task->state(), Task::Code::Finished);
    ASSERT_EQ(outcome.responses.size(), 1u);
    EXPECT_EQ(outcome.responses[0].data, kReply);
}

TEST_F(HttpRequestTaskTest, RunningAgainAfterTheResponseEndsAgainWithoutRepeatingIt) {
    struct Case {
        const char* endPoint;
        Task::Code end;
    };
    for (const Case& c : {Case{"/echo", Task::Code::Finished}, Case{"/not-found", Task::Code::Failed}}) {
        SCOPED_TRACE(c.endPoint);
        const int requestsBefore = m_requests;
        HttpRequest get = request(Method::GET, c.endPoint);
        Outcome outcome;
        observe(get, outcome);
        const auto task = runToEnd(get);
        ASSERT_EQ(task->state(), c.end);

        task->cancel();
        EXPECT_EQ(task->poll(0.0), c.end);
        EXPECT_EQ(outcome.responses.size(), 1u);
        EXPECT_EQ(m_requests, requestsBefore + 1);
    }
}

TEST_F(HttpRequestTaskTest, ThrowingOnResponseIsPrintedAndAnsweredWithAFailure) {
    HttpRequest get = request(Method::GET, "/echo");
    std::vector<HttpResponse> responses;
    get.onResponse = [&](const HttpResponse& response) {
        responses.push_back(response);
        if (responses.size() == 1) {
            throw std::runtime_error("unreadable reply");
        }
    };
    ::testing::internal::CaptureStdout();
    const auto task = runToEnd(get);
    const std::string printed = ::testing::internal::GetCapturedStdout();

    EXPECT_EQ(task->state(), Task::Code::Failed);
    EXPECT_EQ(printed, "HttpRequestTask Error : unreadable reply\n");
    ASSERT_EQ(responses.size(), 2u);
    EXPECT_EQ(responses[0].status, 200);
    EXPECT_EQ(responses[1].status, -1);
    EXPECT_EQ(responses[1].data, "unreadable reply");
    EXPECT_EQ(responses[1].text, "");
}

TEST(HttpRequest, NamesItsMethodsAndComparesHeaderNamesWithoutCase) {
    const std::pair<Method, const char*> names[] = {
        {Method::POST, "POST"},   {Method::GET, "GET"}, {Method::PUT, "PUT"},
        {Method::PATCH, "PATCH"}, {Method::DEL, "DEL"}, {static_cast<Method>(9), "Unknown"},
    };
    for (const auto& [method, name] : names) {
        EXPECT_EQ(methodName(method), name);
    }
    HttpRequest::Headers headers{{"Content-Type", "text/plain"}, {"accept", "a"}, {"ACCEPT", "b"}};
    EXPECT_EQ(headers.count("content-type"), 1u);
    EXPECT_EQ(headers.count("Accept"), 2u);
}

// --- HTTPS -------------------------------------------------------------------------------------

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateFree {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Certificate = std::unique_ptr<X509, CertificateFree>;

void addExtension(X509* certificate, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    ASSERT_NE(extension, nullptr) << value;
    EXPECT_EQ(X509_add_ext(certificate, extension, -1), 1);
    X509_EXTENSION_free(extension);
}

// A certificate for `key`, signed by `issuerKey`; self-signed when `issuer` is null.
void makeCertificate(Certificate& out, const char* commonName, EVP_PKEY* key, X509* issuer,
                     EVP_PKEY* issuerKey, long serial,
                     const std::vector<std::pair<int, const char*>>& extensions) {
    Certificate certificate(X509_new());
    ASSERT_NE(certificate, nullptr);
    X509* raw = certificate.get();
    ASSERT_EQ(X509_set_version(raw, 2), 1);
    ASSERT_EQ(ASN1_INTEGER_set(X509_get_serialNumber(raw), serial), 1);
    ASSERT_NE(X509_gmtime_adj(X509_getm_notBefore(raw), -3600), nullptr);
    ASSERT_NE(X509_gmtime_adj(X509_getm_notAfter(raw), 24 * 3600), nullptr);
    X509_NAME* name = X509_get_subject_name(raw);
    ASSERT_EQ(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                         reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0),
              1);
    ASSERT_EQ(X509_set_issuer_name(raw, issuer ? X509_get_subject_name(issuer) : name), 1);
    ASSERT_EQ(X509_set_pubkey(raw, key), 1);
    for (const auto& [nid, value] : extensions) {
        ASSERT_NO_FATAL_FAILURE(addExtension(raw, issuer ? issuer : raw, nid, value));
    }
    ASSERT_GT(X509_sign(raw, issuerKey, EVP_sha256()), 0);
    out = std::move(certificate);
}

void writePem(const fs::path& path, X509* certificate, EVP_PKEY* key) {
    BIO* file = BIO_new_file(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    const bool written =
        certificate ? PEM_write_bio_X509(file, certificate) == 1
                    : PEM_write_bio_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    BIO_free(file);
    ASSERT_TRUE(written) << path;
}

// Puts the CA bundle setting back as it was.
class CaBundleRestorer {
public:
    CaBundleRestorer() : m_saved(caBundlePath()) {}
    ~CaBundleRestorer() { setCaBundlePath(m_saved); }
    CaBundleRestorer(const CaBundleRestorer&) = delete;
    CaBundleRestorer& operator=(const CaBundleRestorer&) = delete;

private:
    std::string m_saved;
};

// A certificate authority of the test's own, a server certificate it signed for 127.0.0.1 and
// localhost, and one it signed for another host, all written as PEM files into a fresh folder.
class HttpsRequestTaskTest : public ::testing::Test {
protected:
    void SetUp() override {
        Key caKey(EVP_EC_gen("P-256"));
        Key serverKey(EVP_EC_gen("P-256"));
        ASSERT_TRUE(caKey && serverKey);
        Certificate ca;
        ASSERT_NO_FATAL_FAILURE(makeCertificate(ca, "Test Root", caKey.get(), nullptr, caKey.get(), 1,
                                                {{NID_basic_constraints, "critical,CA:TRUE"},
                                                 {NID_key_usage, "critical,keyCertSign,cRLSign"},
                                                 {NID_subject_key_identifier, "hash"}}));
        const auto serverCertificate = [&](Certificate& out, const char* names, long serial) {
            makeCertificate(out, "Test Server", serverKey.get(), ca.get(), caKey.get(), serial,
                            {{NID_basic_constraints, "critical,CA:FALSE"},
                             {NID_key_usage, "critical,digitalSignature"},
                             {NID_ext_key_usage, "serverAuth"},
                             {NID_subject_alt_name, names},
                             {NID_authority_key_identifier, "keyid:always"}});
        };
        Certificate local;
        Certificate elsewhere;
        ASSERT_NO_FATAL_FAILURE(serverCertificate(local, "IP:127.0.0.1,DNS:localhost", 2));
        ASSERT_NO_FATAL_FAILURE(serverCertificate(elsewhere, "DNS:elsewhere.invalid", 3));
        ASSERT_NO_FATAL_FAILURE(writePem(caPath(), ca.get(), nullptr));
        ASSERT_NO_FATAL_FAILURE(writePem(keyPath(), nullptr, serverKey.get()));
        ASSERT_NO_FATAL_FAILURE(writePem(localPath(), local.get(), nullptr));
        ASSERT_NO_FATAL_FAILURE(writePem(elsewherePath(), elsewhere.get(), nullptr));
    }

    [[nodiscard]] fs::path caPath() const { return m_folder.path() / "ca.pem"; }
    [[nodiscard]] fs::path keyPath() const { return m_folder.path() / "server-key.pem"; }
    [[nodiscard]] fs::path localPath() const { return m_folder.path() / "local.pem"; }
    [[nodiscard]] fs::path elsewherePath() const { return m_folder.path() / "elsewhere.pem"; }

    test::TempDir m_folder;
    CaBundleRestorer m_restorer;
};

TEST_F(HttpsRequestTaskTest, DefaultsToTheSystemBundle) {
    EXPECT_EQ(caBundlePath(), "/etc/ssl/certs/ca-certificates.crt");
    EXPECT_EQ(caBundlePath(), kDefaultCaBundlePath);
}

TEST_F(HttpsRequestTaskTest, VerifiesTheServerAgainstTheTrustedBundle) {
    struct Case {
        const char* name;
        fs::path serverCertificate;
        std::string bundle;
        int status;
        std::string text;
        std::string data;
    };
    const Case cases[] = {
        {"server signed by the trusted authority", localPath(), caPath().string(), 200, "", "over tls"},
        {"authority missing from the system bundle", localPath(), kDefaultCaBundlePath, -2,
         "SSLServerVerification", ""},
        {"certificate for another host", elsewherePath(), caPath().string(), -2, "SSLServerVerification", ""},
        {"bundle that cannot be read", localPath(), (m_folder.path() / "missing.pem").string(), -2,
         "SSLLoadingCerts", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        httplib::SSLServer server(c.serverCertificate.c_str(), keyPath().c_str());
        ASSERT_TRUE(server.is_valid());
        std::atomic<int> served{0};
        server.Get("/hello", [&](const httplib::Request&, httplib::Response& response) {
            ++served;
            response.set_content("over tls", "text/plain");
        });
        ServerThread thread(server);
        ASSERT_GT(thread.port(), 0);
        setCaBundlePath(c.bundle);

        HttpRequest get;
        get.method = Method::GET;
        get.baseUrl = "https://127.0.0.1:" + std::to_string(thread.port());
        get.endPoint = "/hello";
        Outcome outcome;
        observe(get, outcome);
        const auto task = runToEnd(get);

        EXPECT_EQ(task->state(), c.status == 200 ? Task::Code::Finished : Task::Code::Failed);
        ASSERT_EQ(outcome.responses.size(), 1u);
        EXPECT_EQ(outcome.responses[0].status, c.status);
        EXPECT_EQ(outcome.responses[0].text, c.text);
        EXPECT_EQ(outcome.responses[0].data, c.data);
        EXPECT_EQ(served, c.status == 200 ? 1 : 0);
    }
}

} // namespace
} // namespace quorin::foundation
