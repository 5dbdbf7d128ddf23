#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>

struct stat;

namespace quorin::foundation {

// What a file held at one moment, to tell later whether anyone changed it since. A file whose
// identity, size, modification time and status-change time are all as recorded is taken as the
// same without reading it (no writer can keep all of them). Otherwise its bytes decide: a file
// only touched, or copied back with the same content, is the same; one written with the same
// size and its old modification time set again (as a sync client may do) is not.
class FileFingerprint {
public:
    // The fingerprint of the regular file at `path`; empty when it cannot be read whole.
    [[nodiscard]] static std::optional<FileFingerprint> of(const std::filesystem::path& path);

    // Whether the file at `path` holds what was recorded. False when its bytes differ, and when
    // it is missing, no regular file or cannot be read.
    [[nodiscard]] bool matches(const std::filesystem::path& path) const;

private:
    // What the system keeps of a file besides its bytes; the times to the nanosecond.
    struct Status {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::uint64_t size = 0;
        std::int64_t modified = 0;
        std::int64_t changed = 0;
        bool operator==(const Status&) const = default;
    };
    using Digest = std::array<unsigned char, 32>;

    [[nodiscard]] static Status statusOf(const struct stat& status);
    // The status and the digest of the file open as `descriptor`; empty when it cannot be read.
    [[nodiscard]] static std::optional<FileFingerprint> ofDescriptor(int descriptor);

    Status m_status;
    Digest m_digest{};
};

} // namespace quorin::foundation
