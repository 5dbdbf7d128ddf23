#pragma once

#include "foundation/buffer/DataBuffer.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

namespace quorin::foundation {

// The buffer cipher: AES-256 in CBC mode over whole blocks, with a stored layout of our own that
// project chunks and the saved sign-in file are written in:
//
//   bytes 0 .. P-1   ciphertext of the n plain bytes followed by P - n zero pad bytes, where
//                    P = n + 16 - (n mod 16), so the pad is 1 to 16 bytes
//   bytes P .. P+3   n, unsigned 32-bit little-endian
//
// No cipher-library padding, no header, no authentication: a wrong key is not detected and
// deciphers to garbage of the stored length. Each caller brings its own key material.

// The key material of one call: bytes 0-31 are the AES-256 key, bytes 32-47 the initialization
// vector. Each call works on its own copy, so the caller's block is never altered.
inline constexpr std::size_t kCipherKeyBlockSize = 48;
using CipherKeyBlock = std::span<const std::uint8_t, kCipherKeyBlockSize>;

// Raised for a buffer that cannot be enciphered or deciphered.
class CipherError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Enciphers `plain` into the layout above. Throws CipherError when the plain buffer is too long
// for the 32-bit length field (2^32 - 16 bytes or more) or the cipher library fails.
[[nodiscard]] DataBuffer encrypt(const DataBuffer& plain, CipherKeyBlock keyBlock);

// Deciphers a buffer in the layout above. Throws CipherError, reading nothing beyond the buffer,
// when it is shorter than one block and the length field, when its ciphertext is not a whole
// number of blocks, or when the stored length does not fit the ciphertext.
[[nodiscard]] DataBuffer decrypt(const DataBuffer& encrypted, CipherKeyBlock keyBlock);

} // namespace quorin::foundation
