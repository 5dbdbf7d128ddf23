#pragma once

#include <atomic>
#include <filesystem>
#include <thread>

namespace quorin::test {

// Notes whether anything opened a FIFO for reading while it watched. Its thread waits in a
// blocking open of the write end, which returns once a reader comes, and closes it again at once;
// a reader that came is thus let go (it reads an end of file), so a fault shows as a failure
// instead of a hang, however often the reader opens. `stop` releases the thread with a read end
// of its own, which is not counted.
class FifoReaderWatch {
public:
    explicit FifoReaderWatch(std::filesystem::path fifo);
    ~FifoReaderWatch();
    FifoReaderWatch(const FifoReaderWatch&) = delete;
    FifoReaderWatch& operator=(const FifoReaderWatch&) = delete;

    void stop();
    [[nodiscard]] bool readerSeen() const { return m_readerSeen; }

private:
    void watch();

    std::filesystem::path m_fifo;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_readerSeen{false};
    std::thread m_thread;
};

} // namespace quorin::test
