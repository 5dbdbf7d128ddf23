/*
 * Makes kit calls wait while another thread draws a background frame. The closed flag gives a fast
 * way through, while the mutex guards the drawer's identity and the waiting.
 */
#include "core/FrameGate.h"

#include <utility>

namespace RED::detail {

namespace {
// The thread whose call of the kit this thread works for; none for a thread of its own.
thread_local std::thread::id t_workingFor;
} // namespace

// The former value is kept, so nested WorkFor objects unwind correctly.
FrameGate::WorkFor::WorkFor(std::thread::id caller) : m_before(std::exchange(t_workingFor, caller)) {}

FrameGate::WorkFor::~WorkFor() {
    t_workingFor = m_before;
}

FrameGate& FrameGate::instance() {
    static FrameGate gate;
    return gate;
}

void FrameGate::pass() {
    if (!m_closed.load(std::memory_order_acquire)) {
        return;
    }
    std::unique_lock lock(m_mutex);
    // If the gate opened since the first check, no id matches and the wait below returns at once.
    if (m_drawer == std::this_thread::get_id() || (t_workingFor != std::thread::id() && m_drawer == t_workingFor)) {
        return;
    }
    m_opened.wait(lock, [this] { return !m_closed.load(std::memory_order_acquire); });
}

void FrameGate::close(std::thread::id drawer) {
    const std::lock_guard lock(m_mutex);
    m_drawer = drawer;
    m_closed.store(true, std::memory_order_release);
}

void FrameGate::open() {
    {
        const std::lock_guard lock(m_mutex);
        m_drawer = std::thread::id();
        m_closed.store(false, std::memory_order_release);
    }
    // Notified after unlocking, so woken threads need not queue behind this one.
    m_opened.notify_all();
}

} // namespace RED::detail
