#pragma once

#include "foundation/net/HttpRequest.h"
#include "foundation/task/Task.h"

#include <memory>

namespace quorin::foundation {

// One HTTP request run as a deferred task: the transfer runs on a worker thread while each poll,
// on the polling thread, reports download progress, passes the owner's wish to go on to the
// transfer, and finally hands the response to the request's `onResponse`, exactly once.
//
// Nothing here waits for the network on the polling thread. Cancelling the task ends it at its
// next poll with status -2 and "Canceled" (before the first poll: without any traffic); the
// transfer is told to stop, which a download does at its next bytes and anything else at the
// latest when its connection or read time-out runs out. Destroying the task never waits for its
// transfer either: a worker that outlives its task is joined when it ends, or when the process
// exits.
class HttpRequestTask : public Task {
public:
    explicit HttpRequestTask(const HttpRequest& request);
    ~HttpRequestTask() override;

    struct Transfer;

protected:
    Code run(double seconds) override;

private:
    void start();
    void reportProgress();
    Code deliver();
    Code deliverCancelled();

    std::shared_ptr<Transfer> m_transfer;
    bool m_started = false;
    // What the task ended with once the response was delivered.
    Code m_endCode = Code::Idle;
    bool m_progressStarted = false;
    // Low 32 bits of the progress last reported.
    std::uint32_t m_lastReported = 0;
};

} // namespace quorin::foundation
