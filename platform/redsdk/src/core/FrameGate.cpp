#include "core/FrameGate.h"

namespace RED::detail {

FrameGate& FrameGate::instance() {
    static FrameGate gate;
    return gate;
}

void FrameGate::pass() {
    if (!m_closed.load(std::memory_order_acquire)) {
        return;
    }
    std::unique_lock lock(m_mutex);
    if (m_drawer == std::this_thread::get_id()) {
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
    m_opened.notify_all();
}

} // namespace RED::detail
