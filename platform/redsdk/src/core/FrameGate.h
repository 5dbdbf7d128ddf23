#pragma once

// A window may draw a frame on a thread of the kit's own while the program goes on. The frame
// reads the scene, the render lists and the renderer's caches and writes the lists' pictures, so
// nothing may change them under it: every call of the kit passes this gate first, and waits
// there while such a frame is drawn. The thread drawing the frame passes (the frame calls the
// kit's own entries), and so do the threads that work for it (the tracer's workers: the frame
// waits for them, so they must never wait for the frame), and so does every call while no frame
// is drawn in the background, at the cost of one atomic load.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace RED::detail {

class FrameGate {
public:
    static FrameGate& instance();

    // Returns at once unless a frame is drawn in the background by another thread (neither the
    // caller nor the thread it works for); then waits for its end.
    void pass();
    // A frame is now drawn in the background by `drawer`: every other thread waits at `pass`.
    // Called by the thread that starts the frame, once it has passed the gate itself.
    void close(std::thread::id drawer);
    // The frame drawn in the background has ended.
    void open();
    [[nodiscard]] bool isClosed() const { return m_closed.load(std::memory_order_acquire); }

    // While it lives, the thread that makes it does part of the call of the kit under way on
    // `caller` and passes the gate wherever `caller` passes it. Made first by every worker thread
    // the kit starts (startWorker, core/Threads.h).
    class WorkFor {
    public:
        explicit WorkFor(std::thread::id caller);
        ~WorkFor();
        WorkFor(const WorkFor&) = delete;
        WorkFor& operator=(const WorkFor&) = delete;

    private:
        std::thread::id m_before;
    };

private:
    FrameGate() = default;

    std::atomic<bool> m_closed{false};
    std::mutex m_mutex;
    std::condition_variable m_opened;
    std::thread::id m_drawer;
};

} // namespace RED::detail

// The first statement of every public call of the kit.
#define RED_KIT_ENTRY() ::RED::detail::FrameGate::instance().pass()
