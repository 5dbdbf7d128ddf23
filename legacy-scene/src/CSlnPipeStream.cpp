// The in-memory pipe between one writing and one reading thread.
#include "QrSln/CSlnPipeStream.h"
#include "QrSln/SlnDiagnostics.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace QrSln {
namespace {

// Both sides wait by polling with this short sleep; neither wakes the other.
void pause() {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Stored positions count bytes from the start of the stream and are not wrapped; they become
// places in the ring only here.
int64_t ringOffset(int64_t position) {
    return position % CSlnPipeStream::kRingSize;
}

} // namespace

CSlnPipeStream::CSlnPipeStream() : m_ring(new unsigned char[kRingSize]) {}

CSlnPipeStream::~CSlnPipeStream() {
    Quorin::debugPrint("CSlnPipeStream::~CSlnPipeStream called\n");
    delete[] m_ring;
}

// The object must have been created with new and must not be touched after this call.
void CSlnPipeStream::destroy() {
    Quorin::debugPrint("CSlnPipeStream::destroy - called\n");
    delete this;
}

// Blocks while the ring is full. If the reader has finished by then, the rest is dropped and the
// caller is not told.
void CSlnPipeStream::write(const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    size_t done = 0;
    while (done < size) {
        const int64_t writePos = m_writePos.load(std::memory_order_relaxed);
        const int64_t keepFrom = m_keepFrom.load(std::memory_order_acquire);
        // The smaller of the run up to the ring's end and the free space. In a ring of 100 bytes
        // with writePos 130 and keepFrom 50: min(100 - 30, 50 + 100 - 130) = 20.
        const int64_t room = std::min(kRingSize - ringOffset(writePos), keepFrom + kRingSize - writePos);
        if (room <= 0) {
            if (m_readingDone.load(std::memory_order_acquire))
                return;
            pause();
            continue;
        }
        const size_t piece = std::min(static_cast<size_t>(room), size - done);
        std::memcpy(m_ring + ringOffset(writePos), bytes + done, piece);
        // Published after the copy, so a reader that sees the new position also sees the bytes.
        m_writePos.store(writePos + static_cast<int64_t>(piece), std::memory_order_release);
        done += piece;
    }
}

// Blocks until size bytes have arrived; a smaller result means that the writer finished and the
// ring ran dry.
size_t CSlnPipeStream::read(void* buffer, size_t size) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    bool sawEnd = false;
    while (done < size) {
        const int64_t readPos = m_readPos.load(std::memory_order_relaxed);
        const int64_t available =
            std::min(kRingSize - ringOffset(readPos), m_writePos.load(std::memory_order_acquire) - readPos);
        if (available > 0) {
            const size_t piece = std::min(static_cast<size_t>(available), size - done);
            std::memcpy(bytes + done, m_ring + ringOffset(readPos), piece);
            const int64_t next = readPos + static_cast<int64_t>(piece);
            m_readPos.store(next, std::memory_order_relaxed);
            // Moves only forward, also after a step back by setPosition. The last kKeepBehind
            // bytes read stay protected from the writer.
            if (next - kKeepBehind > m_keepFrom.load(std::memory_order_relaxed))
                m_keepFrom.store(next - kKeepBehind, std::memory_order_release);
            done += piece;
            sawEnd = false;
            continue;
        }
        if (m_writingDone.load(std::memory_order_acquire)) {
            // The writer may have added its last bytes just before it finished: look once more.
            if (sawEnd)
                break;
            sawEnd = true;
            continue;
        }
        pause();
    }
    return done;
}

// Belongs to the reading thread, like read. A position outside the kept and written range leaves
// the current one unchanged.
void CSlnPipeStream::setPosition(int64_t position) {
    if (position < m_keepFrom.load(std::memory_order_relaxed) ||
        position > m_writePos.load(std::memory_order_acquire)) {
        Quorin::debugPrint("CSlnPipeStream::setPosition (Can't set pos)");
        return;
    }
    m_readPos.store(position, std::memory_order_relaxed);
}

} // namespace QrSln
