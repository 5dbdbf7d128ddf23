// The recursive lock of the library.
#include "QrSln/XCMutexRecursive.h"

#include <unistd.h>

namespace Quorin {
namespace {

// Lets one thread take the same lock repeatedly. The first entry takes m_mutex and records the
// thread's id; nested entries only raise m_count. The underlying mutex is released when the count
// returns to zero, so each lock needs its unlock.
uint32_t currentThreadId() {
    return static_cast<uint32_t>(gettid());
}

} // namespace

XCMutexRecursive::CLock::CLock(XCMutexRecursive& mutex) : m_mutex(&mutex) {
    m_mutex->lock();
}

XCMutexRecursive::CLock::~CLock() {
    m_mutex->unlock();
}

void XCMutexRecursive::lock() {
    const uint32_t self = currentThreadId();
    if (m_owner.load() != self) {
        m_mutex.lock();
        m_owner.store(self);
    }
    ++m_count;
}

bool XCMutexRecursive::try_lock() {
    const uint32_t self = currentThreadId();
    if (m_owner.load() != self) {
        if (!m_mutex.try_lock())
            return false;
        m_owner.store(self);
    }
    ++m_count;
    return true;
}

void XCMutexRecursive::unlock() {
    if (m_owner.load() != currentThreadId() || m_count == 0) {
        reportError("XCMutexRecursive::unlock - not locked by this thread");
        return;
    }
    if (--m_count == 0) {
        // Cleared before the mutex is released; afterwards it could wipe out the next owner's id.
        m_owner.store(0);
        m_mutex.unlock();
    }
}

void XCMutexRecursive::reportError(const char* /*text*/) {}

} // namespace Quorin
