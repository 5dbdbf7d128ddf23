/*
 * Runs encrypt() and decrypt() against each other, against fixed vectors and against malformed
 * buffers. The layout under test is whole 16-byte blocks followed by a four-byte little-endian
 * plain length, which decrypt() uses to cut off the padding. Keys and plain texts come from seeded
 * generators or counting bytes, so a failing case repeats exactly. The helpers hold no state;
 * every test builds its own key block and buffers.
 */
#include "foundation/buffer/BufferCipher.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <numeric>
#include <random>
#include <string_view>

namespace quorin::foundation {
namespace {

using KeyBlock = std::array<std::uint8_t, kCipherKeyBlockSize>;

// Key bytes 0x00..0x1f, initialization vector 0x20..0x2f.
KeyBlock countingKey() {
    KeyBlock key{};
    std::iota(key.begin(), key.end(), std::uint8_t{0});
    return key;
}

// mt19937 yields the same sequence on every platform for a given seed, and the cast keeps the low
// eight bits of each draw.
KeyBlock randomKey(std::uint32_t seed) {
    std::mt19937 random(seed);
    KeyBlock key{};
    for (auto& byte : key) {
        byte = static_cast<std::uint8_t>(random());
    }
    return key;
}

DataBuffer randomBuffer(std::size_t size, std::uint32_t seed) {
    std::mt19937 random(seed);
    DataBuffer buffer(size);
    for (auto& byte : buffer) {
        byte = static_cast<std::uint8_t>(random());
    }
    return buffer;
}

DataBuffer bytesOf(std::string_view text) {
    return DataBuffer(text.begin(), text.end());
}

// Needs at least four bytes, since the unsigned subtraction would wrap below that. The bytes 20,
// 0, 0, 0 read as 20; 1, 0, 1, 0 read as 65537.
std::uint32_t trailingLength(const DataBuffer& encrypted) {
    const std::size_t at = encrypted.size() - 4;
    return static_cast<std::uint32_t>(encrypted[at]) | static_cast<std::uint32_t>(encrypted[at + 1]) << 8 |
           static_cast<std::uint32_t>(encrypted[at + 2]) << 16 |
           static_cast<std::uint32_t>(encrypted[at + 3]) << 24;
}

TEST(BufferCipher, RoundTripsEveryShortLengthAndLargeBuffers) {
    const KeyBlock key = randomKey(7);
    std::vector<std::size_t> sizes(71);
    // Lengths 0 to 70 cross the block boundaries at 16, 32, 48 and 64. The lengths above 65535
    // also put a value in the third byte of the length field.
    std::iota(sizes.begin(), sizes.end(), std::size_t{0});
    sizes.insert(sizes.end(), {1000, 4096, 65537, (std::size_t{1} << 20) + 3});

    for (const std::size_t size : sizes) {
        SCOPED_TRACE(size);
        const DataBuffer plain = randomBuffer(size, static_cast<std::uint32_t>(size));
        const DataBuffer encrypted = encrypt(plain, key);
        // There is always between 1 and 16 bytes of padding: 20 gives 20 + 16 - 4 + 4 = 36, and 16
        // gives 16 + 16 - 0 + 4 = 36. An assertion, because trailingLength() relies on the size.
        ASSERT_EQ(encrypted.size(), size + 16 - size % 16 + 4);
        EXPECT_EQ(trailingLength(encrypted), size);
        EXPECT_EQ(decrypt(encrypted, key), plain);
    }
}

TEST(BufferCipher, PadsToTheNextWholeBlockPlusTheLengthField) {
    struct Case {
        std::size_t plainSize;
        std::size_t encryptedSize;
    };
    // A plain text that fills its last block gains a whole block of padding, hence the jump from
    // 20 to 36 between 15 and 16 bytes.
    const Case cases[] = {{0, 20}, {1, 20}, {15, 20}, {16, 36}, {17, 36}, {31, 36}, {32, 52}};
    const KeyBlock key = countingKey();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plainSize);
        EXPECT_EQ(encrypt(DataBuffer(c.plainSize, 0x5a), key).size(), c.encryptedSize);
    }
}

TEST(BufferCipher, EncryptsTheReferenceVectors) {
    // Computed with `openssl enc -aes-256-cbc -nopad` over the plain bytes followed by zero pad
    // bytes, key 000102..1f, IV 202122..2f; then the plain length, little-endian.
    const DataBuffer twentyBytes = {0x9a, 0xf4, 0xfe, 0xee, 0x95, 0xdc, 0x9b, 0x85, 0x0f, 0x8f, 0x73, 0xab,
                                    0x32, 0x9c, 0x1f, 0x38, 0xd4, 0x49, 0xbf, 0xf5, 0xc4, 0x60, 0x0b, 0xea,
                                    0x08, 0x8e, 0x6a, 0x3b, 0xb1, 0x57, 0x17, 0xf1, 20,   0,    0,    0};
    const DataBuffer empty = {0x61, 0xa6, 0x93, 0x6e, 0x4e, 0x8f, 0x10, 0x1c, 0x1c, 0xc1,
                              0xf9, 0x93, 0xb5, 0x42, 0xa0, 0xd4, 0,    0,    0,    0};
    const KeyBlock key = countingKey();

    EXPECT_EQ(encrypt(bytesOf("twenty bytes of text"), key), twentyBytes);
    EXPECT_EQ(encrypt({}, key), empty);
    EXPECT_EQ(decrypt(twentyBytes, key), bytesOf("twenty bytes of text"));
    EXPECT_EQ(decrypt(empty, key), DataBuffer{});
}

// The first 16 cipher bytes equal those of the zero-padded vector, because that block holds text
// alone; the pad bytes change just the second block.
TEST(BufferCipher, DecryptIgnoresThePadBytes) {
    // The same text enciphered with pad bytes of 0xab instead of zeros, as another writer might.
    const DataBuffer encrypted = {0x9a, 0xf4, 0xfe, 0xee, 0x95, 0xdc, 0x9b, 0x85, 0x0f, 0x8f, 0x73, 0xab,
                                  0x32, 0x9c, 0x1f, 0x38, 0xaf, 0xe9, 0x0f, 0xf8, 0x13, 0xaf, 0x40, 0x1c,
                                  0x3a, 0x88, 0x19, 0xbe, 0xb0, 0x29, 0x27, 0x39, 20,   0,    0,    0};
    EXPECT_EQ(decrypt(encrypted, countingKey()), bytesOf("twenty bytes of text"));
}

TEST(BufferCipher, DecryptReturnsAsManyBytesAsTheLengthFieldSays) {
    const KeyBlock key = randomKey(3);
    const DataBuffer plain = randomBuffer(20, 3);
    DataBuffer encrypted = encrypt(plain, key);
    ASSERT_EQ(encrypted.size(), 36u);
    // Index 32 is the low byte of the length field; the other three are zero, so the stored length
    // drops from 20 to 16, the least that 36 bytes allow.
    encrypted[32] = 16; // still within [size - 20, size - 4]

    EXPECT_EQ(decrypt(encrypted, key), DataBuffer(plain.begin(), plain.begin() + 16));
}

TEST(BufferCipher, RejectsInconsistentBuffers) {
    struct Case {
        const char* name;
        std::size_t size;
        std::uint32_t length;
    };
    // Each row breaks a rule of the layout. With 36 bytes the ciphertext is 32 long, so a length
    // of 15 would leave more than one block of padding. With 21 bytes the length matches the 17
    // cipher bytes, yet 17 is not a multiple of 16.
    const Case cases[] = {
        {"no length field", 3, 0},
        {"only the length field", 4, 0},
        {"less than one block", 19, 0},
        {"less than one block, matching length", 19, 15},
        {"length beyond the ciphertext", 20, 17},
        {"length far beyond the ciphertext", 20, 0xffffffff},
        {"length short of the last block", 36, 15},
        {"ciphertext not whole blocks", 28, 20},
        {"ciphertext not whole blocks, length at its end", 21, 17},
    };
    const KeyBlock key = countingKey();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataBuffer buffer(c.size, 0x11);
        // A buffer of three bytes has no room for the field, and c.size - 4 would wrap.
        if (c.size >= 4) {
            for (std::size_t i = 0; i < 4; ++i) {
                buffer[c.size - 4 + i] = static_cast<std::uint8_t>(c.length >> (8 * i));
            }
        }
        EXPECT_THROW((void)decrypt(buffer, key), CipherError);
    }
    // The smallest buffer is one block plus the field, 20 bytes, so every shorter size must throw,
    // the empty buffer included.
    for (std::size_t size = 0; size < 20; ++size) {
        SCOPED_TRACE(size);
        EXPECT_THROW((void)decrypt(DataBuffer(size, 0), key), CipherError);
    }
}

TEST(BufferCipher, WrongKeyGivesGarbageOfTheStoredLength) {
    const DataBuffer plain = randomBuffer(45, 11);
    const DataBuffer encrypted = encrypt(plain, randomKey(1));

    DataBuffer deciphered;
    // The length field is stored outside the ciphertext and the pad bytes are not checked, so
    // another key still yields 45 bytes and no exception.
    ASSERT_NO_THROW(deciphered = decrypt(encrypted, randomKey(2)));
    EXPECT_EQ(deciphered.size(), plain.size());
    EXPECT_NE(deciphered, plain);
}

TEST(BufferCipher, LeavesTheCallersKeyBlockUnchanged) {
    const KeyBlock original = randomKey(5);
    KeyBlock key = original;
    // The same seed is used again below to rebuild this plain text for the comparison.
    const DataBuffer encrypted = encrypt(randomBuffer(100, 5), key);
    EXPECT_EQ(key, original);
    (void)decrypt(encrypted, key);
    EXPECT_EQ(key, original);
    // The same key block enciphers the same way each time: no state carries over between calls.
    EXPECT_EQ(encrypt(randomBuffer(100, 5), key), encrypted);
}

} // namespace
} // namespace quorin::foundation
