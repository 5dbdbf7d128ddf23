#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorin::test {

// One request as a ScriptedServer received it.
struct ReceivedRequest {
    std::string method;
    std::string path;
    // The request target as sent: the path and query before any decoding.
    std::string target;
    std::string body;
    // Header names in lower case.
    std::multimap<std::string, std::string> headers;
    // The query of the target, or the fields of a form body.
    std::multimap<std::string, std::string> params;

    // The first value of the header, named in any case; empty when absent.
    [[nodiscard]] std::string header(const std::string& name) const;
};

// What a route of a ScriptedServer answers.
struct Reply {
    enum class Timing {
        // Answered at once.
        Now,
        // Held until the test lets it go with `release` (one held reply per release, in arrival
        // order) or `openAll`.
        Held,
        // Never answered while the server runs: the client's time-out is what ends the request.
        Never,
    };

    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    Timing timing = Timing::Now;
    // Above 0: the body goes out in parts of this size with its length announced, part k only
    // once the test has called `release` k times (or `openAll`).
    std::size_t partSize = 0;
    // Sent with chunked encoding, without a length.
    bool chunked = false;
    // Further response headers, such as "Location" of a redirect.
    std::multimap<std::string, std::string> headers = {};
    // Not empty: the reply is held, whatever its timing, until the test opens this gate with
    // `openGate` (or calls `openAll`), so that a test can hold one answer while others flow.
    std::string gate = {};
};

// An HTML page where JSON was expected, as a captive portal or a misrouted proxy sends it.
[[nodiscard]] Reply htmlPage(int status = 200);

// A web server on an ephemeral port of 127.0.0.1, plain or over TLS, whose answers the test
// scripts route by route and which records every request it receives. Unrouted requests get
// 404. Every test that needs a peer over HTTP uses it: the HTTP task's tests, the identity server
// of the account client, the media store and the update feed.
class ScriptedServer {
public:
    using Handler = std::function<Reply(const ReceivedRequest&)>;

    // A plain HTTP server.
    ScriptedServer();
    // A TLS server with the certificate chain and key of these PEM files.
    ScriptedServer(const std::filesystem::path& certificate, const std::filesystem::path& key);
    // Lets every held reply go, then stops the server and waits for it.
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    // Answers requests of `method` ("GET", "POST", ...) to exactly `path` (the query left out);
    // replaces an earlier route of the same method and path. The handler runs on a server thread.
    void route(const std::string& method, const std::string& path, Handler handler);
    void route(const std::string& method, const std::string& path, Reply reply);

    // Whether the server came up; false leaves port() at -1.
    [[nodiscard]] bool isRunning() const;
    [[nodiscard]] int port() const;
    // "http://127.0.0.1:<port>" or "https://127.0.0.1:<port>".
    [[nodiscard]] std::string baseUrl() const;

    // Every request received so far, in order of arrival (recorded before it is answered).
    [[nodiscard]] std::vector<ReceivedRequest> requests() const;
    [[nodiscard]] std::size_t count(const std::string& method, const std::string& path) const;
    [[nodiscard]] std::optional<ReceivedRequest> last(const std::string& method,
                                                      const std::string& path) const;
    [[nodiscard]] std::size_t requestCount() const;

    // Holds the answers of the route that `which` picks (every one when it is empty) behind
    // `gate`: the route answers as before once the gate is open.
    void holdRoute(const std::string& method, const std::string& path, const std::string& gate,
                   std::function<bool(const ReceivedRequest&)> which = {});
    // Lets the replies held behind the gate go, and those held behind it later.
    void openGate(const std::string& gate);

    // Lets one held reply go and one more part of replies sent in parts.
    void release();
    // Lets every held and every later reply go at once.
    void openAll();
    // Ends `openAll`: replies held from now on, and the parts of replies sent in parts, wait for
    // `release` again.
    void closeAll();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// A port of 127.0.0.1 that is bound but not listening: a connection to it is refused.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    [[nodiscard]] int port() const { return m_port; }

private:
    int m_socket;
    int m_port = -1;
};

} // namespace quorin::test
