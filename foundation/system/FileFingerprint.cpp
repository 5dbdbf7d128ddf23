/*
 * Records the status and SHA-256 digest of a regular file, and later decides whether a path still
 * holds the same bytes. Both public entry points open the path through ReadDescriptor and do all
 * their work on that one descriptor, so status and digest belong to the same file even if the path
 * is replaced meanwhile. A comparison goes from cheap to costly: equal status settles it, then a
 * different size, and only then are the bytes read and hashed. A failure to open, read or hash
 * yields no fingerprint, or false from a comparison.
 */
#include "foundation/system/FileFingerprint.h"

#include <openssl/evp.h>

#include <cerrno>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorin::foundation {

namespace {

constexpr std::size_t kReadBlock = 1 << 20;

// A descriptor open for reading a regular file, closed with it; -1 when the file could not be
// opened so. A FIFO does not keep the open waiting.
class ReadDescriptor {
public:
    explicit ReadDescriptor(const std::filesystem::path& path)
        : m_value(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {
        struct stat status {};
        if (m_value >= 0 && (::fstat(m_value, &status) != 0 || !S_ISREG(status.st_mode))) {
            ::close(m_value);
            // Keeps the destructor from closing the same number again, when it might already
            // belong to another open file.
            m_value = -1;
        }
    }
    ~ReadDescriptor() {
        if (m_value >= 0) {
            ::close(m_value);
        }
    }
    ReadDescriptor(const ReadDescriptor&) = delete;
    ReadDescriptor& operator=(const ReadDescriptor&) = delete;

    [[nodiscard]] int value() const { return m_value; }

private:
    int m_value;
};

struct DigestContextFree {
    void operator()(EVP_MD_CTX* context) const noexcept { EVP_MD_CTX_free(context); }
};

std::int64_t nanoseconds(const timespec& time) {
    // 2 s and 5 ns become 2'000'000'005, so two times within the same second still differ.
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

} // namespace

FileFingerprint::Status FileFingerprint::statusOf(const struct stat& status) {
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
            static_cast<std::uint64_t>(status.st_size), nanoseconds(status.st_mtim),
            nanoseconds(status.st_ctim)};
}

std::optional<FileFingerprint> FileFingerprint::of(const std::filesystem::path& path) {
    const ReadDescriptor descriptor(path);
    if (descriptor.value() < 0) {
        return std::nullopt;
    }
    return ofDescriptor(descriptor.value());
}

bool FileFingerprint::matches(const std::filesystem::path& path) const {
    const ReadDescriptor descriptor(path);
    struct stat status {};
    if (descriptor.value() < 0 || ::fstat(descriptor.value(), &status) != 0) {
        return false;
    }
    const Status now = statusOf(status);
    if (now == m_status) {
        return true;
    }
    if (now.size != m_status.size) {
        return false;
    }
    // Same size but another status, as after a touch: the digest decides. m_status stays as
    // recorded, so later calls on the touched file hash it again.
    const std::optional<FileFingerprint> current = ofDescriptor(descriptor.value());
    return current && current->m_digest == m_digest;
}

// The status is read before the bytes: a write while they are read leaves a status that the next
// comparison does not take as unchanged, so the bytes are compared then.
std::optional<FileFingerprint> FileFingerprint::ofDescriptor(int descriptor) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        return std::nullopt;
    }
    FileFingerprint fingerprint;
    fingerprint.m_status = statusOf(status);
    const std::unique_ptr<EVP_MD_CTX, DigestContextFree> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
        return std::nullopt;
    }
    std::vector<unsigned char> block(kReadBlock);
    off_t offset = 0;
    for (;;) {
        // The position comes from `offset`, not from the descriptor: a short read advances it by
        // less, and an interrupted one is repeated at the same place.
        const ssize_t read = ::pread(descriptor, block.data(), block.size(), offset);
        if (read < 0 && errno == EINTR) {
            continue;
        }
        if (read < 0) {
            return std::nullopt;
        }
        if (read == 0) {
            break;
        }
        if (EVP_DigestUpdate(context.get(), block.data(), static_cast<std::size_t>(read)) != 1) {
            return std::nullopt;
        }
        offset += read;
    }
    unsigned int length = 0;
    // SHA-256 gives 32 bytes, exactly what m_digest holds.
    if (EVP_DigestFinal_ex(context.get(), fingerprint.m_digest.data(), &length) != 1 ||
        length != fingerprint.m_digest.size()) {
        return std::nullopt;
    }
    return fingerprint;
}

} // namespace quorin::foundation
