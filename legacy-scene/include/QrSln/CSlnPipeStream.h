#pragma once

#include "QrSln/ISlnStream.h"
#include "QrSln/SlnExport.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace QrSln {

// Both stream interfaces on one object, so that code written for file streams can pass bytes
// from a producer thread to a consumer thread.
class ISlnPipeStream : public ISlnReadStream, public ISlnWriteStream {
public:
    virtual void writingIsDone() = 0;
    virtual void readingIsDone() = 0;
    [[nodiscard]] virtual bool isWritingDone() const = 0;
    [[nodiscard]] virtual bool isReadingDone() const = 0;

protected:
    ~ISlnPipeStream() = default;
};

// An in-memory pipe over a fixed ring of kRingSize bytes: exactly one thread writes and one reads,
// each waiting by polling (1 ms) while the other has not caught up. The reader may step back to
// kKeepBehind bytes behind its furthest position. No lock: each side writes only its own fields,
// and the positions carry release/acquire order so that bytes are in the ring before they are
// announced and read out before their room is given back.
class SLN_EXPORT CSlnPipeStream final : public ISlnPipeStream {
public:
    static constexpr int64_t kRingSize = 32768;
    static constexpr int64_t kKeepBehind = 1024;

    CSlnPipeStream();
    ~CSlnPipeStream();
    CSlnPipeStream(const CSlnPipeStream&) = delete;
    CSlnPipeStream& operator=(const CSlnPipeStream&) = delete;

    // Destroys the stream as the destructor does and frees it (for streams made with new).
    void destroy();

    // Stores all bytes, waiting for room; once the reader has stopped, what does not fit is
    // dropped.
    void write(const void* data, size_t size) override;
    // Reads size bytes, waiting for them; fewer only when the writer has finished.
    size_t read(void* buffer, size_t size) override;
    int64_t getPosition() override { return m_readPos.load(std::memory_order_relaxed); }
    // Steps to a position still kept (not below the furthest read minus kKeepBehind) and already
    // written; any other position prints "CSlnPipeStream::setPosition (Can't set pos)" and is
    // refused.
    void setPosition(int64_t position) override;

    void writingIsDone() override { m_writingDone.store(true, std::memory_order_release); }
    void readingIsDone() override { m_readingDone.store(true, std::memory_order_release); }
    [[nodiscard]] bool isWritingDone() const override {
        return m_writingDone.load(std::memory_order_acquire);
    }
    [[nodiscard]] bool isReadingDone() const override {
        return m_readingDone.load(std::memory_order_acquire);
    }

private:
    std::atomic<int64_t> m_readPos{0};
    std::atomic<int64_t> m_writePos{0};
    std::atomic<int64_t> m_keepFrom{0};
    unsigned char* m_ring;
    std::atomic<bool> m_readingDone{false};
    std::atomic<bool> m_writingDone{false};
};

} // namespace QrSln
