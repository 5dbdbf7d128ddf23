/*
 * Composes the expected bytes of a chunk from small pieces. The wider numbers, identifiers and
 * counts all go through u32, so the byte order is settled there alone, and the pool and snapshot
 * builders join such pieces into whole chunks.
 */
#include "storage/support/ChunkBytes.h"

#include <cstring>

namespace quorin::test {

Bytes hex(std::initializer_list<std::uint8_t> bytes) {
    return Bytes(bytes);
}

Bytes u8(std::uint8_t value) {
    return {value};
}

// Spelled out byte by byte so that the expected order does not depend on the machine.
Bytes u32(std::uint32_t value) {
    // Each cast keeps the lowest eight bits after the shift: 0x01020304 gives 04 03 02 01.
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

Bytes i32(std::int32_t value) {
    // The conversion is modulo 2^32, so -1 gives FF FF FF FF.
    return u32(static_cast<std::uint32_t>(value));
}

Bytes u64(std::uint64_t value) {
    // The low half goes first: 1 gives 01 and then seven zero bytes.
    Bytes bytes = u32(static_cast<std::uint32_t>(value));
    const Bytes high = u32(static_cast<std::uint32_t>(value >> 32));
    bytes.insert(bytes.end(), high.begin(), high.end());
    return bytes;
}

Bytes f32(float value) {
    std::uint32_t bits = 0;
    // Copies the bit pattern where a cast would convert the value: 1.0f is 0x3F800000 and gives 00
    // 00 80 3F.
    std::memcpy(&bits, &value, sizeof bits);
    return u32(bits);
}

Bytes f64(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return u64(bits);
}

Bytes str(std::string_view text) {
    // "ab" takes ten bytes: the count 2 in eight, then 61 62.
    Bytes bytes = u64(text.size());
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

Bytes strList(std::initializer_list<std::string_view> texts) {
    Bytes bytes = u64(texts.size());
    for (const std::string_view text : texts) {
        const Bytes one = str(text);
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    return bytes;
}

Bytes id(entt::entity entity) {
    return u32(entt::to_integral(entity));
}

Bytes vw() {
    return u32(1);
}

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes bytes;
    for (const Bytes& part : parts) {
        bytes.insert(bytes.end(), part.begin(), part.end());
    }
    return bytes;
}

Bytes tagPool(std::initializer_list<entt::entity> entities) {
    Bytes bytes = u32(static_cast<std::uint32_t>(entities.size()));
    for (const entt::entity entity : entities) {
        // Five bytes a record, so a pool of two entities takes 4 + 2 * 5 = 14.
        const Bytes record = cat({id(entity), u8(0)});
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    return bytes;
}

Bytes snapshotChunk(const std::map<int, Bytes>& pools) {
    Bytes bytes = u32(1);
    for (int pool = 1; pool <= 71; ++pool) {
        const auto found = pools.find(pool);
        // A given pool is inserted as it is and must bring its own count, as tagPool's result
        // does. With no pools given the chunk is 4 + 71 * 4 = 288 bytes; a key outside 1 to 71 is
        // not looked up.
        const Bytes part = found == pools.end() ? u32(0) : found->second;
        bytes.insert(bytes.end(), part.begin(), part.end());
    }
    return bytes;
}

entt::entity entityAt(std::uint32_t index) {
    return entt::entity{index};
}

} // namespace quorin::test
