/*
 * Keeps one process-wide setting of key material behind a mutex, handing out and taking in whole
 * copies.
 */
#include "io/ChunkKey.h"

#include <mutex>

namespace quorin::dawn {

namespace {

// Changing these bytes makes every encrypted chunk of every saved project unreadable.
constexpr ChunkKeyMaterial kDefaultChunkKeyMaterial{
    0xb2, 0x44, 0x16, 0xe5, 0xec, 0x93, 0xb5, 0x05, 0xb8, 0x24, 0x2d, 0x0b, //
    0x40, 0xc5, 0xc0, 0x4a, 0x79, 0x1a, 0x19, 0xb1, 0x93, 0x88, 0xac, 0x53, //
    0x1a, 0xb2, 0x1e, 0x38, 0x2a, 0xf0, 0xef, 0x37, 0x1b, 0xbf, 0xdd, 0xf9, //
    0x2d, 0x6e, 0x42, 0xc0, 0xd8, 0xbd, 0xf4, 0xa4, 0x08, 0x70, 0xb3, 0x2c, //
};

struct KeySetting {
    std::mutex mutex;
    ChunkKeyMaterial material = kDefaultChunkKeyMaterial;
};

// Built on the first call, so code running during static initialisation can use it too.
KeySetting& setting() {
    static KeySetting instance;
    return instance;
}

} // namespace

// The copy is made before the lock is released, so no caller sees half of a change.
ChunkKeyMaterial chunkKeyMaterial() {
    KeySetting& current = setting();
    const std::lock_guard lock(current.mutex);
    return current.material;
}

void setChunkKeyMaterial(const ChunkKeyMaterial& material) {
    KeySetting& current = setting();
    const std::lock_guard lock(current.mutex);
    current.material = material;
}

// Takes no lock itself: the setter does, and the mutex is not recursive.
void resetChunkKeyMaterial() {
    setChunkKeyMaterial(kDefaultChunkKeyMaterial);
}

} // namespace quorin::dawn
