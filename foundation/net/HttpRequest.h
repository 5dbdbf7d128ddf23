#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quorin::foundation {

// The outcome of one HTTP request. `status` is the server's status, or -1 when the request
// could not be made at all (an unsupported method, a base address that is not "[http[s]://]host
// [:port]", text that would break the request, an exception), or -2 when no reply came (no
// connection, a TLS failure, a time-out, a download abandoned or a task cancelled by the owner).
struct HttpResponse {
    std::int32_t status = -1;
    // The body of a GET answered with 200; the message of an exception that broke the delivery
    // of the response; empty otherwise.
    std::string data;
    // The reply of a POST or PUT answered with 200; for every other status, and for -2, the
    // client library's name of its error ("Success" when the server answered with an error
    // status, "Connection", "Canceled", "SSLServerVerification", ...) or kResponseTooLarge;
    // empty for -1.
    std::string text;
};

// The `text` of a response abandoned because the reply went past the request's bound.
inline constexpr std::string_view kResponseTooLarge = "ResponseTooLarge";

// A failed reply's status, as the online-service clients hand it to their observers. Any status
// converts; the names cover the ones the clients look at.
enum class HttpError : std::int32_t {
    NoReply = -2,
    RequestFailed = -1,
    Ok = 200,
    BadRequest = 400,
    Unauthorized = 401,
    Forbidden = 403,
    NotFound = 404,
    Conflict = 409,
    TooManyRequests = 429,
    InternalServerError = 500,
    BadGateway = 502,
    ServiceUnavailable = 503,
    GatewayTimeout = 504,
};

[[nodiscard]] constexpr HttpError toHttpError(const HttpResponse& response) {
    return static_cast<HttpError>(response.status);
}

// Orders header names the way HTTP compares them: without regard to case.
struct CaseInsensitiveLess {
    bool operator()(const std::string& left, const std::string& right) const;
};

// One HTTP request, as the online-service clients describe it to an HttpRequestTask.
struct HttpRequest {
    // How long a transfer may wait for its connection (TLS handshake included), and for each
    // read or write once connected, before it ends with no reply.
    static constexpr std::chrono::milliseconds kDefaultConnectTimeout{10'000};
    static constexpr std::chrono::milliseconds kDefaultReadTimeout{30'000};

    // Only POST, GET and PUT are performed; PATCH and DEL end with status -1 and no traffic.
    enum class Method : std::uint32_t {
        POST = 0,
        GET = 1,
        PUT = 2,
        PATCH = 3,
        DEL = 4,
    };

    using Headers = std::multimap<std::string, std::string, CaseInsensitiveLess>;
    using Params = std::multimap<std::string, std::string>;
    using ResponseCallback = std::function<void(const HttpResponse&)>;
    using ProgressCallback = std::function<void(std::uint64_t received, std::uint64_t total)>;
    using ContinueCallback = std::function<bool()>;

    Method method = Method::GET;
    // The server as a URL ("https://host:port"), whose scheme chooses a plain or a TLS connection;
    // or only a host name, which is reached over TLS.
    std::string baseUrl;
    // The path on that server.
    std::string endPoint;
    // The payload of a POST or PUT without parameters.
    std::vector<std::uint8_t> body;
    // Above 0: the port to connect to, in place of the one of `baseUrl`. It never chooses the
    // kind of connection: that is the scheme's (TLS without one).
    std::int32_t port = 0;
    // Sent with every method.
    Headers headers;
    // The query of a GET; the form-encoded body of a POST or PUT, in place of `body`.
    Params params;
    // Called once with the outcome, on the polling thread.
    ResponseCallback onResponse;
    // Download progress of a GET whose length the server announced, on the polling thread.
    ProgressCallback onProgress;
    // Asked after each progress report; false abandons the download. Empty counts as true.
    ContinueCallback shouldContinue;
    // The number of `body` bytes to send; the builders set it to the size of `body`.
    std::uint64_t contentLength = 0;
    // Above 0: the most bytes the reply's body may have, whatever the method and the status; a
    // longer one is abandoned and ends with no reply (-2, kResponseTooLarge), so that a peer
    // cannot make the client hold an unbounded reply. 0 leaves the reply unbounded.
    std::uint64_t maxResponseBytes = 0;
    std::string contentType;
    std::chrono::milliseconds connectTimeout = kDefaultConnectTimeout;
    std::chrono::milliseconds readTimeout = kDefaultReadTimeout;
};

// "POST", "GET", "PUT", "PATCH", "DEL"; "Unknown" for any other value.
[[nodiscard]] std::string_view methodName(HttpRequest::Method method);

} // namespace quorin::foundation
