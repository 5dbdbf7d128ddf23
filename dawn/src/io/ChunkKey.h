#pragma once

#include "foundation/buffer/BufferCipher.h"

#include <array>
#include <cstdint>

namespace quorin::dawn {

// The key material of encrypted chunks: 32 bytes of AES-256 key, then 16 bytes of
// initialisation vector.
using ChunkKeyMaterial = std::array<std::uint8_t, foundation::kCipherKeyBlockSize>;

// The key material every chunk store of the process enciphers and deciphers encrypted chunks
// with. It starts as the built-in default, under which every project file so far was written,
// and stays so unless the program's configuration supplies another one before any store is used.
[[nodiscard]] ChunkKeyMaterial chunkKeyMaterial();
void setChunkKeyMaterial(const ChunkKeyMaterial& material);
// Returns to the built-in default.
void resetChunkKeyMaterial();

} // namespace quorin::dawn
