// The task's requests go to the tests' scripted servers on 127.0.0.1.
#include "foundation/net/HttpRequestTask.h"
#include "foundation/net/TlsTrust.h"
#include "foundation/task/TaskList.h"
#include "support/ScriptedServer.h"
#include "support/TestCertificates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace quorin::foundation {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Method = HttpRequest::Method;
using test::Reply;
using test::ScriptedServer;

// What a task hands to its callbacks, and whether all of it came on the polling thread.
struct Outcome {
    std::vector<HttpResponse> responses;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> progress;
    // Taken when the Outcome is constructed, so it has to be created on the thread that will poll
    // the list.
    const std::thread::id pollingThread = std::this_thread::get_id();
    bool onPollingThread = true;

    // Once a callback has come on another thread the flag stays false, whatever later callbacks
    // do.
    void noteThread() { onPollingThread = onPollingThread && std::this_thread::get_id() == pollingThread; }
};

// The callbacks hold a reference to the outcome, and the task works from the request it is given.
// The outcome must therefore outlive the task, and observe() must run before the task is made from
// the request. Progress calls are recorded in order, so tests can compare neighbouring entries.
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

// The task delivered one response, which says that no reply came, with the library's name of
// the outcome.
void expectNoReply(const Outcome& outcome, const char* name) {
    // A failed ASSERT leaves only this helper, not the calling test; it is here to keep the index
    // below from reaching into an empty vector.
    ASSERT_EQ(outcome.responses.size(), 1u);
    EXPECT_EQ(outcome.responses[0].status, -2);
    EXPECT_EQ(toHttpError(outcome.responses[0]), HttpError::NoReply);
    EXPECT_EQ(outcome.responses[0].text, name);
    EXPECT_EQ(outcome.responses[0].data, "");
}

// Polls the list the way the program's tick does until it is empty. Gives up after a generous
// while, so that a hang fails the test instead of running into its time-out.
bool pollUntilEmpty(TaskList& list, const std::function<void()>& afterEachPoll = {}) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!list.empty()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        // Callbacks are expected to run inside this call, on the thread that polls. That is why
        // afterEachPoll can look at an Outcome without a lock right after it.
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
    // A time-out is recorded as a failure but does not stop the caller, which still gets the task
    // and can check its state. The list is local, so it is gone by the time the task is returned.
    EXPECT_TRUE(pollUntilEmpty(list, afterEachPoll)) << "the request did not end";
    return task;
}

// Polls until the server has received `count` requests in all.
bool pollUntilArrived(TaskList& list, const ScriptedServer& server, std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    // The list has to be updated while waiting, since a task makes no request before its first
    // poll. The count covers everything the server has received since it was created, not just
    // what arrives during this call.
    while (server.requestCount() < count) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        list.update(0.0);
        std::this_thread::yield();
    }
    return true;
}

std::vector<std::uint8_t> bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// A body of every byte value, sent in three parts of which the second and third wait for the
// test to release them.
const std::string kFile = [] {
    std::string file;
    for (int i = 0; i < 3000; ++i) {
        // Since 7 and 256 share no factor, i * 7 % 256 passes through all 256 values before
        // repeating: i = 36 gives 252 and i = 37 gives 3. The 3000 bytes thus include zeros, line
        // breaks and high bytes, which a text-minded transfer would damage.
        file.push_back(static_cast<char>(i * 7 % 256));
    }
    return file;
}();
// 3000 bytes in parts of 1000 make the three parts.
constexpr std::size_t kFilePart = 1000;

constexpr const char* kReply = R"({"ok":true})";

// GoogleTest builds a new fixture for each test, so every test starts with its own server, the
// routes below and a request count of zero. The Held reply waits for a release by the test, while
// the Never reply gives a transfer that can end only from the client's side.
class HttpRequestTaskTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_server.isRunning());
        // The reply is split into parts of kFilePart bytes but announces its length, which is what
        // makes progress reports possible. "/stream" sets the last field and so goes out in chunks
        // with no length.
        m_server.route("GET", "/file",
                       Reply{200, kFile, "application/octet-stream", Reply::Timing::Now, kFilePart});
        m_server.route(
            "GET", "/stream",
            Reply{200, "alpha-beta-gamma", "application/octet-stream", Reply::Timing::Now, 6, true});
        m_server.route("GET", "/slow", Reply{200, "done", "text/plain", Reply::Timing::Held});
        m_server.route("GET", "/silent", Reply{200, "never", "text/plain", Reply::Timing::Never});
        m_server.route("GET", "/not-found", Reply{404, "no such thing", "text/plain"});
        m_server.route("POST", "/broken", Reply{500, "it broke", "text/plain"});
        for (const char* method : {"GET", "POST", "PUT"}) {
            m_server.route(method, "/echo", Reply{200, kReply});
        }
    }

    // Leaves the port, body, time-outs and callbacks at their defaults; the server's port is
    // already part of the base address. Tests change the returned copy before making a task from
    // it.
    [[nodiscard]] HttpRequest request(Method method, std::string endPoint) const {
        HttpRequest request;
        request.method = method;
        request.baseUrl = m_server.baseUrl();
        request.endPoint = std::move(endPoint);
        return request;
    }

    void expectDownloadAbandoned(bool withProgress);

    ScriptedServer m_server;
};
TEST_F(HttpRequestTaskTest, GetWithALengthReportsProgressThenDeliversTheBody) {
    HttpRequest get = request(Method::GET, "/file");
    Outcome outcome;
    observe(get, outcome);
    // The server sends its next part only after a poll has reported the bytes of the last one.
    std::size_t reported = 0;
    // A release is given only when the number of reports has grown, so polls that bring nothing
    // new do not let the server run ahead. The report of 0 bytes counts as the first one and frees
    // the second part.
    const auto task = runToEnd(get, [&] {
        if (outcome.progress.size() > reported) {
            reported = outcome.progress.size();
            m_server.release();
        }
    });

    EXPECT_EQ(task->state(), Task::Code::Finished);
    ASSERT_EQ(outcome.responses.size(), 1u);
    EXPECT_EQ(outcome.responses[0].status, 200);
    EXPECT_EQ(outcome.responses[0].data.size(), kFile.size());
    // Compared as a condition, so that a mismatch does not print 3000 binary bytes.
    EXPECT_TRUE(outcome.responses[0].data == kFile);
    EXPECT_EQ(outcome.responses[0].text, "");
    // The first report is 0 of 3000, before any body byte. After it the count must strictly rise,
    // so a poll without new bytes may not repeat a report. How many reports there are beyond three
    // depends on how the bytes arrive.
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
        // The comma operator counts the question and then answers yes. The answer would let the
        // transfer go on, so the count of zero below is the only sign of whether the question was
        // asked.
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
        // Without a progress callback the task must still ask whether to continue; the question
        // may not hang on someone listening to progress.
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
            m_server.openAll();
        }
    });

    EXPECT_EQ(task->state(), Task::Code::Failed);
    expectNoReply(outcome, "Canceled");
    // The number of questions is left open, since polls can go on between the first no and the end
    // of the transfer.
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
    // The length is given because construction from a plain C string would stop at the leading
    // zero byte. The zero, the high byte and the line break check that a body is sent as raw
    // bytes.
    const std::string binary("\x00\xff\r\nend", 6);
    // The second row shows the order of precedence: when a POST has parameters, they become the
    // body as a form, and both the JSON body and its content type are dropped. The space in "Ada
    // Lovelace" is sent as %20. For a GET the same field becomes the query.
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
        {"PUT of bytes with the port apart",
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
            // The scheme stays in the address while the port moves to its own field, so the
            // request goes over plain HTTP to the same server.
            sent.baseUrl = "http://127.0.0.1";
            sent.port = m_server.port();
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

        const auto server = m_server.last(c.expectedMethod, "/echo");
        ASSERT_TRUE(server.has_value());
        EXPECT_EQ(server->body, c.expectedBody);
        EXPECT_EQ(server->header("Content-Type"), c.expectedContentType);
        // A multimap sorts by key, so "q" before "page" in the request and the reverse on the
        // server compare equal. The server's values are already decoded: "a b", not its escaped
        // form.
        const std::multimap<std::string, std::string> params(c.params.begin(), c.params.end());
        EXPECT_EQ(server->params, params);
        // The rows write the name as "x-token" and "X-TOKEN" and it is looked up as "X-Token", so
        // the match may not depend on case. Rows without headers expect the empty string.
        EXPECT_EQ(server->header("X-Token"), c.headers.empty() ? "" : "abc");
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
        // An error status is itself the error value: 404 converts to the HttpError with the number
        // 404, unlike the negative codes used when no usable reply exists.
        EXPECT_EQ(toHttpError(outcome.responses[0]), static_cast<HttpError>(c.status));
        EXPECT_EQ(outcome.responses[0].data, "");
        // The text names the library's outcome, and the exchange itself did succeed even though
        // the status is an error. The server's own body, such as "it broke", is delivered in
        // neither field.
        EXPECT_EQ(outcome.responses[0].text, "Success");
    }
}

// Every reply is held to the request's bound, whatever its method, its status and whether its
// length was announced: a reply of the bound's size arrives whole, one byte more ends as no reply.
TEST_F(HttpRequestTaskTest, RepliesLongerThanTheirBoundEndAsNoReplyForEveryMethod) {
    constexpr std::size_t kBound = 4096;
    struct Case {
        const char* name;
        Method method;
        std::size_t size;
        bool chunked;
        int status;
    };
    // The rows pair each size with a way of sending it. 4097 bytes is the smallest reply over the
    // bound and 4096 the largest within it. The refused POST shows that the bound outranks the
    // status: it ends as ResponseTooLarge with -2, not as 500.
    const Case cases[] = {
        {"GET with a length", Method::GET, kBound + 1, false, 200},
        {"GET in chunks", Method::GET, kBound + 1, true, 200},
        {"POST with a length", Method::POST, kBound + 1, false, 200},
        {"POST in chunks", Method::POST, kBound + 1, true, 200},
        {"PUT", Method::PUT, kBound + 1, false, 200},
        {"POST refused", Method::POST, kBound + 1, false, 500},
        {"GET of the bound's size", Method::GET, kBound, true, 200},
        {"POST of the bound's size", Method::POST, kBound, false, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string body(c.size, 'x');
        const char* method = c.method == Method::GET ? "GET" : c.method == Method::POST ? "POST" : "PUT";
        // Several rows share a method and the path, so a later route has to take the place of the
        // earlier one. Chunked rows use parts of 1024 bytes: 4097 bytes make four full parts and
        // one of a single byte, so the bound is passed only by the last.
        m_server.route(
            method, "/large",
            Reply{c.status, body, "text/plain", Reply::Timing::Now, c.chunked ? 1024U : 0U, c.chunked});
        HttpRequest sent = request(c.method, "/large");
        sent.maxResponseBytes = kBound;
        Outcome outcome;
        observe(sent, outcome);
        runToEnd(sent);

        if (c.size > kBound) {
            expectNoReply(outcome, "ResponseTooLarge");
            continue;
        }
        ASSERT_EQ(outcome.responses.size(), 1u);
        EXPECT_EQ(outcome.responses[0].status, 200);
        // The body is looked for where its method puts it: `data` for a GET, `text` otherwise.
        EXPECT_EQ(c.method == Method::GET ? outcome.responses[0].data : outcome.responses[0].text, body);
    }
}

TEST_F(HttpRequestTaskTest, RefusedConnectionEndsFailedWithTheLibrarysErrorName) {
    const test::RefusingPort refusing;
    ASSERT_GT(refusing.port(), 0);
    struct Case {
        const char* name;
        std::string baseUrl;
        int port;
    };
    // The second row has no scheme and so would use TLS, but the connection is refused before any
    // handshake. Both rows therefore end with the same name, "Connection".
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
        expectNoReply(outcome, "Connection");
    }
}

TEST_F(HttpRequestTaskTest, RequestsThatCannotBeMadeFailWithoutTraffic) {
    struct Case {
        const char* name;
        std::function<void(HttpRequest&)> change;
    };
    // Each row spoils one thing in a POST that would otherwise succeed, so the failure can only
    // come from that change. These requests end with -1 and empty texts, which sets them apart
    // from the -2 of a request that was tried and got no reply.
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
             // A value outside the enumeration must be turned down like the unsupported methods,
             // not fall through to one of the others.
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
        {"no base address",
         [](HttpRequest& r) {
             r.baseUrl.clear();
         }},
        {"base address with a path",
         [](HttpRequest& r) {
             // A path belongs in endPoint; the base address may hold only the scheme, host and
             // port.
             r.baseUrl += "/api";
         }},
        {"port out of range",
         [](HttpRequest& r) {
             // Port numbers have 16 bits, so 65535 is the highest.
             r.port = 70000;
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
    // Checked after the loop, so a single request from any of the rows would show.
    EXPECT_EQ(m_server.requestCount(), 0u);
}

TEST_F(HttpRequestTaskTest, CancelEndsARunningTransferAtItsNextPollWithoutWaitingForTheServer) {
    HttpRequest get = request(Method::GET, "/slow");
    Outcome outcome;
    observe(get, outcome);
    TaskList list;
    const auto task = std::make_shared<HttpRequestTask>(get);
    list.append(task);
    // Poll until the server holds the request, then cancel while it waits for the release.
    ASSERT_TRUE(pollUntilArrived(list, m_server, 1));
    // One more poll with the reply still held back shows that the task neither blocks nor ends by
    // itself.
    list.update(0.0);
    EXPECT_EQ(task->state(), Task::Code::Running);
    // The cancellation takes effect in the next update, which must end the task without the
    // server's release. The list is required to be empty only after one further update, and the
    // owner still gets one response, named "Canceled".
    task->cancel();
    list.update(0.0);

    EXPECT_EQ(task->state(), Task::Code::Cancelled);
    list.update(0.0);
    EXPECT_TRUE(list.empty());
    expectNoReply(outcome, "Canceled");
    // The late reply reaches no one.
    m_server.release();
}

TEST_F(HttpRequestTaskTest, CancelBeforeTheFirstPollMakesNoRequest) {
    HttpRequest get = request(Method::GET, "/echo");
    Outcome outcome;
    observe(get, outcome);
    TaskList list;
    const auto task = std::make_shared<HttpRequestTask>(get);
    list.append(task);
    // Even with nothing sent, the owner is told through onResponse, so code waiting for an answer
    // is not left hanging.
    task->cancel();
    ASSERT_TRUE(pollUntilEmpty(list));

    EXPECT_EQ(task->state(), Task::Code::Cancelled);
    expectNoReply(outcome, "Canceled");
    EXPECT_EQ(m_server.requestCount(), 0u);
}

TEST_F(HttpRequestTaskTest, DestroyingTheListEndsAHeldTransferAtOnce) {
    HttpRequest get = request(Method::GET, "/silent");
    Outcome outcome;
    observe(get, outcome);
    {
        TaskList list;
        // The test keeps no pointer to the task, so the end of this block ends the task along with
        // the list. The response is delivered during that destruction, which is why the outcome is
        // declared outside the block. "/silent" never replies, so waiting for the server here
        // would hang.
        list.append(std::make_shared<HttpRequestTask>(get));
        ASSERT_TRUE(pollUntilArrived(list, m_server, 1));
    }
    expectNoReply(outcome, "Canceled");
}

TEST_F(HttpRequestTaskTest, AServerThatNeverAnswersEndsTheRequestAtTheReadTimeout) {
    HttpRequest get = request(Method::GET, "/silent");
    get.readTimeout = 50ms;
    Outcome outcome;
    observe(get, outcome);
    const auto task = runToEnd(get);

    EXPECT_EQ(task->state(), Task::Code::Failed);
    expectNoReply(outcome, "Read");
    // Exactly one arrival shows that the time-out does not lead to a second attempt.
    EXPECT_EQ(m_server.count("GET", "/silent"), 1u);
}

TEST_F(HttpRequestTaskTest, APortNeverTurnsOffTls) {
    // A host name with a port is reached over TLS, which a plain server cannot speak.
    HttpRequest get = request(Method::GET, "/echo");
    get.baseUrl = "127.0.0.1";
    get.port = m_server.port();
    get.readTimeout = 2s;
    Outcome outcome;
    observe(get, outcome);
    const auto task = runToEnd(get);

    EXPECT_EQ(task->state(), Task::Code::Failed);
    expectNoReply(outcome, "SSLConnection");
    EXPECT_EQ(m_server.count("GET", "/echo"), 0u);
}

TEST_F(HttpRequestTaskTest, RunningAgainAfterTheResponseEndsAgainWithoutRepeatingIt) {
    struct Case {
        const char* endPoint;
        Task::Code end;
    };
    for (const Case& c : {Case{"/echo", Task::Code::Finished}, Case{"/not-found", Task::Code::Failed}}) {
        SCOPED_TRACE(c.endPoint);
        // Both rows use the same server, so its count carries over from one to the next.
        const std::size_t requestsBefore = m_server.requestCount();
        HttpRequest get = request(Method::GET, c.endPoint);
        Outcome outcome;
        observe(get, outcome);
        const auto task = runToEnd(get);
        ASSERT_EQ(task->state(), c.end);

        // Cancelling after the end must not turn Finished or Failed into Cancelled. Polling again
        // returns the same end, without a second response or a second request.
        task->cancel();
        EXPECT_EQ(task->poll(0.0), c.end);
        EXPECT_EQ(outcome.responses.size(), 1u);
        EXPECT_EQ(m_server.requestCount(), requestsBefore + 1);
    }
}

TEST_F(HttpRequestTaskTest, ThrowingOnResponseIsPrintedAndAnsweredWithAFailure) {
    HttpRequest get = request(Method::GET, "/echo");
    std::vector<HttpResponse> responses;
    get.onResponse = [&](const HttpResponse& response) {
        responses.push_back(response);
        // Only the first call throws. The second brings the failure report, which has to be
        // accepted for the test to see it; it carries status -1 and the exception's message in
        // `data`.
        if (responses.size() == 1) {
            throw std::runtime_error("unreadable reply");
        }
    };
    ::testing::internal::CaptureStdout();
    const auto task = runToEnd(get);
    // Fetching the text also ends the capture, so it comes before the checks, whose own messages
    // then reach the real output.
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
    // The headers form a multimap: "accept" and "ACCEPT" are equal keys, yet both entries are
    // kept.
    HttpRequest::Headers headers{{"Content-Type", "text/plain"}, {"accept", "a"}, {"ACCEPT", "b"}};
    EXPECT_EQ(headers.count("content-type"), 1u);
    EXPECT_EQ(headers.count("Accept"), 2u);
}

// --- HTTPS -------------------------------------------------------------------------------------

TEST(HttpsRequestTask, DefaultsToTheSystemBundle) {
    // Compared with the literal path as well as the constant, so a change to the constant alone is
    // noticed. It expects that no ScopedCaBundle is in effect.
    EXPECT_EQ(caBundlePath(), "/etc/ssl/certs/ca-certificates.crt");
    EXPECT_EQ(caBundlePath(), kDefaultCaBundlePath);
}

TEST(HttpsRequestTask, VerifiesTheServerAgainstTheTrustedBundle) {
    // Shared by all rows and declared outside the loop, so the certificate and key files are there
    // for every server made from them.
    const test::TestCertificates certificates;
    struct Case {
        const char* name;
        fs::path serverCertificate;
        std::string bundle;
        // The base address without its port; the port goes apart when `portApart` holds.
        std::string address;
        bool portApart;
        int status;
        std::string text;
        std::string data;
    };
    // Each failing row differs from the first in one respect: the bundle or the server's
    // certificate. An unreadable bundle has its own name, SSLLoadingCerts, so it can be told from
    // a certificate that was examined and turned down.
    const Case cases[] = {
        {"server signed by the trusted authority", certificates.localPath(), certificates.caPath().string(),
         "https://127.0.0.1", false, 200, "", "over tls"},
        {"host name and port go over TLS", certificates.localPath(), certificates.caPath().string(),
         "127.0.0.1", true, 200, "", "over tls"},
        {"authority missing from the system bundle", certificates.localPath(), kDefaultCaBundlePath,
         "https://127.0.0.1", false, -2, "SSLServerVerification", ""},
        {"certificate for another host", certificates.elsewherePath(), certificates.caPath().string(),
         "https://127.0.0.1", false, -2, "SSLServerVerification", ""},
        {"certificate whose validity ended", certificates.expiredPath(), certificates.caPath().string(),
         "https://127.0.0.1", false, -2, "SSLServerVerification", ""},
        {"certificate that signs itself", certificates.selfSignedPath(), certificates.caPath().string(),
         "https://127.0.0.1", false, -2, "SSLServerVerification", ""},
        {"bundle that cannot be read", certificates.localPath(), "/nonexistent/missing.pem",
         "https://127.0.0.1", false, -2, "SSLLoadingCerts", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server(c.serverCertificate, certificates.keyPath());
        ASSERT_TRUE(server.isRunning());
        server.route("GET", "/hello", Reply{200, "over tls", "text/plain"});
        // Must be in place before the task runs. It lives for one round of the loop, so each row
        // sets its own bundle.
        const test::ScopedCaBundle bundle(c.bundle);

        HttpRequest get;
        get.method = Method::GET;
        get.baseUrl = c.portApart ? c.address : c.address + ":" + std::to_string(server.port());
        get.port = c.portApart ? server.port() : 0;
        get.endPoint = "/hello";
        Outcome outcome;
        observe(get, outcome);
        const auto task = runToEnd(get);

        EXPECT_EQ(task->state(), c.status == 200 ? Task::Code::Finished : Task::Code::Failed);
        ASSERT_EQ(outcome.responses.size(), 1u);
        EXPECT_EQ(outcome.responses[0].status, c.status);
        EXPECT_EQ(outcome.responses[0].text, c.text);
        EXPECT_EQ(outcome.responses[0].data, c.data);
        // A failed check ends the connection during the handshake, so the GET, with its headers
        // and path, never reaches the server.
        EXPECT_EQ(server.count("GET", "/hello"), c.status == 200 ? 1u : 0u);
    }
}

} // namespace
} // namespace quorin::foundation
