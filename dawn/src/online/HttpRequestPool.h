#pragma once

#include "foundation/net/HttpRequest.h"

#include <memory>
#include <string>

namespace quorin::foundation {
class HttpRequestTask;
class TaskList;
} // namespace quorin::foundation

namespace quorin::dawn {

// The request pool of an online client is a TaskList of its own, polled from the client's
// `update` with a budget of 0 seconds: each poll starts new transfers, runs the callbacks of
// those that ended (on the polling thread, under the pool's recursive lock, so a callback may
// add the next request) and releases ended tasks.

// Adds a task that performs a copy of `request` to `pool`, under the pool's lock, and returns
// it; the transfer starts at the pool's next poll.
std::shared_ptr<foundation::HttpRequestTask> createRequestTask(foundation::TaskList& pool,
                                                               const foundation::HttpRequest& request);

// The log text of a request: "[METHOD] baseUrl [..] endPoint [..] headers [..] params [..]
// contentType [..]", each header and parameter as "{name, value}" followed by two spaces. The
// body is never written, and the values of credentials (the "Authorization" header, and
// parameters such as "password", "client_secret" or "refresh_token") are written as
// "[redacted]", so that no token or password reaches a log.
[[nodiscard]] std::string describeRequest(const foundation::HttpRequest& request);

} // namespace quorin::dawn
