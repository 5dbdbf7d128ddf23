#include "foundation/system/OwnFile.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorin::foundation {

namespace {

namespace fs = std::filesystem;

// Why what stands at a place cannot be the own file; empty when it can (or nothing stands there).
std::string faultOfEntry(const struct stat& status, std::uint64_t maxBytes) {
    if (S_ISLNK(status.st_mode)) {
        return "it is a symbolic link";
    }
    if (!S_ISREG(status.st_mode)) {
        return faultText(FileFault::NotRegular, maxBytes);
    }
    if (static_cast<std::uint64_t>(status.st_size) > maxBytes) {
        return faultText(FileFault::TooLarge, maxBytes);
    }
    return {};
}

std::string setAside(const fs::path& path, const std::string& fault) {
    const fs::path aside(path.string() + std::string(kSetAsideSuffix));
    if (::rename(path.c_str(), aside.c_str()) != 0) {
        return "'" + path.string() + "' is not used (" + fault + ") and could not be set aside: " +
               std::strerror(errno);
    }
    return "'" + path.string() + "' was set aside as '" + aside.string() + "': " + fault;
}

// A folder is left where it is: nothing reads or writes through it (an open fails at once and no
// rename replaces it), and it may hold what someone keeps.
std::string refuseOrSetAside(const fs::path& path, const struct stat& status, const std::string& fault) {
    if (S_ISDIR(status.st_mode)) {
        return "'" + path.string() + "' is not used: it is a folder";
    }
    return setAside(path, fault);
}

} // namespace

std::string clearOwnFilePlace(const fs::path& path, std::uint64_t maxBytes) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        return {};
    }
    const std::string fault = faultOfEntry(status, maxBytes);
    return fault.empty() ? std::string() : refuseOrSetAside(path, status, fault);
}

OwnFileContents readOwnFile(const fs::path& path, std::uint64_t maxBytes) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        return {errno == ENOENT || errno == ENOTDIR ? FileFault::Missing : FileFault::Unreadable, {},
                errno == ENOENT || errno == ENOTDIR ? std::string() : "'" + path.string() + "' cannot be read"};
    }
    if (const std::string fault = faultOfEntry(status, maxBytes); !fault.empty()) {
        const FileFault kind = S_ISREG(status.st_mode) ? FileFault::TooLarge : FileFault::NotRegular;
        return {kind, {}, refuseOrSetAside(path, status, fault)};
    }
    // Opened without following a link and without waiting: what was swapped in since the look
    // above is refused as well.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return {FileFault::Unreadable, {}, "'" + path.string() + "' cannot be opened: " + std::strerror(errno)};
    }
    struct Closer {
        int descriptor;
        ~Closer() { ::close(descriptor); }
    } const closer{descriptor};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        return {FileFault::NotRegular, {}, "'" + path.string() + "' changed while it was opened"};
    }
    std::string bytes;
    char block[64 * 1024];
    while (true) {
        const ssize_t read = ::read(descriptor, block, sizeof block);
        if (read < 0 && errno == EINTR) {
            continue;
        }
        if (read < 0) {
            return {FileFault::Unreadable, {}, "'" + path.string() + "' cannot be read: " + std::strerror(errno)};
        }
        if (read == 0) {
            break;
        }
        if (bytes.size() + static_cast<std::size_t>(read) > maxBytes) {
            return {FileFault::TooLarge, {}, setAside(path, faultText(FileFault::TooLarge, maxBytes))};
        }
        bytes.append(block, static_cast<std::size_t>(read));
    }
    return {FileFault::None, std::move(bytes), {}};
}

bool writeOwnFile(const fs::path& path, std::string_view bytes, fs::perms permissions) {
    std::string temporary = path.string() + ".XXXXXX";
    // mkstemp makes a new regular file (O_EXCL): nothing that stood under that name is followed.
    const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    bool written = ::fchmod(descriptor, static_cast<mode_t>(permissions)) == 0;
    for (std::size_t done = 0; written && done < bytes.size();) {
        const ssize_t wrote = ::write(descriptor, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        written = wrote > 0;
        done += written ? static_cast<std::size_t>(wrote) : 0;
    }
    written = ::close(descriptor) == 0 && written;
    // The rename replaces the entry at the place, a link or a FIFO included, never what it leads to.
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace quorin::foundation
