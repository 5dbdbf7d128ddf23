#pragma once

#include "QrSln/SlnExport.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace Quorin {

// A lock that its owner thread may take again; it is free once every lock has been unlocked.
class SLN_EXPORT XCMutexRecursive {
public:
    // Holds the mutex for its lifetime: the constructor locks, the destructor unlocks once.
    class SLN_EXPORT CLock {
    public:
        explicit CLock(XCMutexRecursive& mutex);
        virtual ~CLock();
        CLock(const CLock&) = delete;
        CLock& operator=(const CLock&) = delete;

    private:
        XCMutexRecursive* m_mutex;
    };

    XCMutexRecursive() = default;
    virtual ~XCMutexRecursive() = default;
    XCMutexRecursive(const XCMutexRecursive&) = delete;
    XCMutexRecursive& operator=(const XCMutexRecursive&) = delete;

    void lock();
    // As lock, but false at once when another thread holds the mutex.
    bool try_lock();
    void unlock();

private:
    void reportError(const char* text);

    uint32_t m_count = 0;
    // The owner's thread identifier, 0 when free. Other threads read it without the mutex.
    std::atomic<uint32_t> m_owner{0};
    std::mutex m_mutex;
};

} // namespace Quorin
