#pragma once

#include "foundation/net/HttpRequest.h"
#include "foundation/task/Task.h"

#include <memory>

namespace quorin::foundation {

// One HTTP request run as a deferred task: the transfer runs on a worker thread while each poll,
// on the polling thread, reports download progress, passes the owner's wish to go on to the
// transfer, and finally hands the response to the request's `onResponse`, exactly once.
// Cancelling the task does not stop the transfer; only `shouldContinue` abandons a download.
class HttpRequestTask : public Task {
public:
    explicit HttpRequestTask(const HttpRequest& request);
    // Waits for a transfer that is still running.
    ~HttpRequestTask() override;

protected:
    Code run(double seconds) override;

private:
    struct Transfer;

    void start();
    void reportProgress();
    Code deliver();

    std::unique_ptr<Transfer> m_transfer;
};

} // namespace quorin::foundation
