/*
 * Makes pool tasks out of requests and renders requests as log text. The two jobs share no state:
 * one hands a new task to the pool, the other passes headers and parameters through the same
 * template, each with its own test for which values to mask.
 */
#include "online/HttpRequestPool.h"

#include "foundation/net/HttpRequestTask.h"
#include "foundation/task/TaskList.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace quorin::dawn {
namespace {

using foundation::HttpRequest;

constexpr std::string_view kRedacted = "[redacted]";

bool equalsIgnoringCase(std::string_view left, std::string_view right) {
    // Giving both ends makes ranges of different length unequal instead of reading past the
    // shorter one: "cookie" matches "Cookie", "Cookies" does not. The bytes are taken as unsigned
    // char because std::tolower is undefined for negative values.
    return std::equal(left.begin(), left.end(), right.begin(), right.end(),
                      [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); });
}

bool isSecretHeader(std::string_view name) {
    return equalsIgnoringCase(name, "Authorization") || equalsIgnoringCase(name, "Proxy-Authorization") ||
           equalsIgnoringCase(name, "Cookie");
}

bool isSecretParameter(std::string_view name) {
    static constexpr std::array<std::string_view, 7> kSecrets{
        "password", "client_secret", "refresh_token", "access_token", "token", "id_token", "code"};
    return std::any_of(kSecrets.begin(), kSecrets.end(),
                       [&](std::string_view secret) { return equalsIgnoringCase(name, secret); });
}

// Entries come in the map's own order, and an empty map adds nothing, leaving "headers []".
template <typename Map, typename IsSecret>
void appendEntries(std::string& text, const Map& entries, IsSecret isSecret) {
    for (const auto& [name, value] : entries) {
        text += "{";
        text += name;
        text += ", ";
        text += isSecret(name) ? kRedacted : std::string_view(value);
        text += "}  ";
    }
}

} // namespace

std::shared_ptr<foundation::HttpRequestTask> createRequestTask(foundation::TaskList& pool,
                                                               const HttpRequest& request) {
    auto task = std::make_shared<foundation::HttpRequestTask>(request);
    pool.append(task);
    return task;
}

std::string describeRequest(const HttpRequest& request) {
    std::string text = "[";
    text += foundation::methodName(request.method);
    text += "] baseUrl [" + request.baseUrl + "] endPoint [" + request.endPoint + "] headers [";
    // A "Cookie" header gives "{Cookie, [redacted]}": the name stays readable, only the value is
    // masked.
    appendEntries(text, request.headers, isSecretHeader);
    text += "] params [";
    appendEntries(text, request.params, isSecretParameter);
    text += "] contentType [" + request.contentType + "]";
    return text;
}

} // namespace quorin::dawn
