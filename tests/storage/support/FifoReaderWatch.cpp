/*
 * Watches a FIFO from a thread that keeps opening its write end, and ends that thread by acting as
 * the reader itself.
 */
#include "FifoReaderWatch.h"

#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace quorin::test {

FifoReaderWatch::FifoReaderWatch(std::filesystem::path fifo)
    : m_fifo(std::move(fifo)), m_thread([this] { watch(); }) {}

FifoReaderWatch::~FifoReaderWatch() {
    stop();
}

void FifoReaderWatch::stop() {
    // Lets the destructor follow an explicit stop.
    if (!m_thread.joinable()) {
        return;
    }
    // Set before the open below, so the thread it wakes does not count it.
    m_stopping = true;
    const int releaser = ::open(m_fifo.c_str(), O_RDONLY | O_NONBLOCK);
    m_thread.join();
    if (releaser >= 0) {
        ::close(releaser);
    }
}

void FifoReaderWatch::watch() {
    while (!m_stopping) {
        const int writer = ::open(m_fifo.c_str(), O_WRONLY);
        if (writer < 0) {
            return;
        }
        if (!m_stopping) {
            m_readerSeen = true;
        }
        ::close(writer);
    }
}

} // namespace quorin::test
