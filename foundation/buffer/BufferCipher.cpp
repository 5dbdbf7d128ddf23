/*
 * Enciphers and deciphers whole buffers in the layout the header gives. encrypt() pads with zeros,
 * runs the blocks through runCipher() and appends the plain length; decrypt() checks that length
 * against the buffer before it runs the same function the other way. No state is kept between
 * calls, and the failures they detect are thrown as CipherError.
 */
#include "foundation/buffer/BufferCipher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>

namespace quorin::foundation {

namespace {

constexpr std::size_t kBlockSize = 16;
constexpr std::size_t kKeySize = 32;
constexpr std::size_t kLengthSize = 4;
// 2^30 is a multiple of the block size and below the int limit of 2^31 - 1; a new value must keep
// both.
constexpr std::size_t kMaxSlice = std::size_t{1} << 30;
// The largest plain size whose padded size still fits the 32-bit length arithmetic.
constexpr std::size_t kMaxPlainSize = std::numeric_limits<std::uint32_t>::max() - kBlockSize;

// A private copy of the caller's key material, wiped when the call ends.
class LocalKeyBlock {
public:
    explicit LocalKeyBlock(CipherKeyBlock source) {
        std::copy(source.begin(), source.end(), m_bytes.begin());
    }
    // A plain fill of memory about to die may be optimised away; OPENSSL_cleanse is not.
    ~LocalKeyBlock() { OPENSSL_cleanse(m_bytes.data(), m_bytes.size()); }
    LocalKeyBlock(const LocalKeyBlock&) = delete;
    LocalKeyBlock& operator=(const LocalKeyBlock&) = delete;

    [[nodiscard]] const unsigned char* key() const { return m_bytes.data(); }
    [[nodiscard]] const unsigned char* iv() const { return m_bytes.data() + kKeySize; }

private:
    std::array<unsigned char, kCipherKeyBlockSize> m_bytes{};
};

struct ContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, ContextDeleter>;

// The values are the ones EVP_CipherInit_ex takes as its direction argument.
enum class Direction { Encrypt = 1, Decrypt = 0 };

// Runs AES-256-CBC without library padding over `size` bytes (a multiple of the block size) from
// `input` into `output`.
void runCipher(Direction direction, CipherKeyBlock keyBlock, const std::uint8_t* input, std::size_t size,
               std::uint8_t* output) {
    if (size == 0) {
        return;
    }
    const LocalKeyBlock local(keyBlock);
    const CipherContext context(EVP_CIPHER_CTX_new());
    if (!context) {
        throw CipherError("Could not create the cipher context");
    }
    if (EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, local.key(), local.iv(),
                          static_cast<int>(direction)) != 1 ||
        EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1) {
        throw CipherError("Could not initialise the cipher");
    }
    // The library takes int sizes, so large buffers go through in whole-block slices.
    std::size_t done = 0;
    // The context carries the chaining from slice to slice: 2.5 GiB goes through as 1, 1 and 0.5
    // GiB with the same result as one call.
    while (done < size) {
        const std::size_t slice = std::min(size - done, kMaxSlice);
        int written = 0;
        if (EVP_CipherUpdate(context.get(), output + done, &written, input + done, static_cast<int>(slice)) !=
                1 ||
            static_cast<std::size_t>(written) != slice) {
            throw CipherError("The cipher failed");
        }
        done += slice;
    }
    // With padding off nothing is left to write here; the call fails if a partial block remains.
    int finalWritten = 0;
    if (EVP_CipherFinal_ex(context.get(), output + done, &finalWritten) != 1 || finalWritten != 0) {
        throw CipherError("The cipher failed");
    }
}

void writeLength(std::uint32_t length, std::uint8_t* target) {
    for (std::size_t i = 0; i < kLengthSize; ++i) {
        target[i] = static_cast<std::uint8_t>(length >> (8 * i));
    }
}

std::uint32_t readLength(const std::uint8_t* source) {
    std::uint32_t length = 0;
    for (std::size_t i = 0; i < kLengthSize; ++i) {
        // The cast comes before the shift, since a promoted int could not hold every top byte
        // shifted by 24.
        length |= static_cast<std::uint32_t>(source[i]) << (8 * i);
    }
    return length;
}

} // namespace

DataBuffer encrypt(const DataBuffer& plain, CipherKeyBlock keyBlock) {
    const std::size_t plainSize = plain.size();
    if (plainSize > kMaxPlainSize) {
        throw CipherError("The buffer is too large to encrypt");
    }
    // Adds a pad even when the size is a multiple of 16: 20 gives 32, 16 gives 32 and 0 gives 16.
    const std::size_t paddedSize = plainSize + kBlockSize - plainSize % kBlockSize;

    DataBuffer blocks(paddedSize, 0);
    std::copy(plain.begin(), plain.end(), blocks.begin());

    DataBuffer result(paddedSize + kLengthSize);
    runCipher(Direction::Encrypt, keyBlock, blocks.data(), paddedSize, result.data());
    writeLength(static_cast<std::uint32_t>(plainSize), result.data() + paddedSize);
    return result;
}

DataBuffer decrypt(const DataBuffer& encrypted, CipherKeyBlock keyBlock) {
    if (encrypted.size() < kLengthSize) {
        throw CipherError("The encrypted buffer has no length field");
    }
    const std::size_t cipherSize = encrypted.size() - kLengthSize;
    const std::size_t length = readLength(encrypted.data() + cipherSize);
    if (cipherSize < kBlockSize || cipherSize % kBlockSize != 0) {
        throw CipherError("The encrypted buffer is not a whole number of blocks");
    }
    // The subtraction cannot wrap because a size below one block was turned away above. For 32
    // cipher bytes, lengths 16 to 32 pass.
    if (length > cipherSize || length < cipherSize - kBlockSize) {
        throw CipherError("The encrypted buffer's length field does not fit its content");
    }

    // Only blocks that hold plain bytes are deciphered: length 20 needs 32 bytes, while 16 needs
    // 16 and leaves the block of pure padding unread. Length 0 gives an empty result.
    const std::size_t usedSize = (length + kBlockSize - 1) / kBlockSize * kBlockSize;
    DataBuffer result(usedSize);
    runCipher(Direction::Decrypt, keyBlock, encrypted.data(), usedSize, result.data());
    result.resize(length);
    return result;
}

} // namespace quorin::foundation
