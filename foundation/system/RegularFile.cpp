#include "foundation/system/RegularFile.h"

#include <cerrno>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorin::foundation {

namespace {

FileFault faultOfOpenError(int error) {
    return error == ENOENT || error == ENOTDIR || error == ELOOP ? FileFault::Missing : FileFault::Unreadable;
}

} // namespace

std::string faultText(FileFault fault, std::uint64_t maxBytes) {
    switch (fault) {
    case FileFault::None:
        return {};
    case FileFault::Missing:
        return "there is no such file";
    case FileFault::NotRegular:
        return "it is no regular file (a folder, a FIFO, a device or a socket)";
    case FileFault::TooLarge:
        return "it is longer than " + std::to_string(maxBytes) + " bytes";
    case FileFault::Unreadable:
        break;
    }
    return "the system refused to read it";
}

FileFault checkRegularFile(const std::filesystem::path& path) noexcept {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status)) {
        return FileFault::Missing;
    }
    return std::filesystem::is_regular_file(status) ? FileFault::None : FileFault::NotRegular;
}

OpenedFile openRegularFile(const std::filesystem::path& path) noexcept {
    // What is no regular file is not opened at all: a writer waiting at a FIFO would take even a
    // brief open for its reader.
    if (const FileFault fault = checkRegularFile(path); fault != FileFault::None) {
        return {fault, nullptr};
    }
    // A file swapped for a FIFO since the check must not keep the open waiting for a writer:
    // without O_NONBLOCK it would. A regular file reads the same with or without it.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return {faultOfOpenError(errno), nullptr};
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return {FileFault::NotRegular, nullptr};
    }
    FileHandle file(::fdopen(descriptor, "rb"));
    if (file == nullptr) {
        ::close(descriptor);
        return {FileFault::Unreadable, nullptr};
    }
    return {FileFault::None, std::move(file)};
}

FileContents readRegularFile(const std::filesystem::path& path, std::uint64_t maxBytes) {
    OpenedFile opened = openRegularFile(path);
    if (opened.fault != FileFault::None) {
        return {opened.fault, {}};
    }
    struct stat status {};
    if (::fstat(::fileno(opened.file.get()), &status) == 0 &&
        static_cast<std::uint64_t>(status.st_size) > maxBytes) {
        return {FileFault::TooLarge, {}};
    }
    std::string bytes;
    char block[64 * 1024];
    while (true) {
        const std::size_t read = std::fread(block, 1, sizeof block, opened.file.get());
        if (bytes.size() + read > maxBytes) {
            return {FileFault::TooLarge, {}};
        }
        bytes.append(block, read);
        if (read < sizeof block) {
            break;
        }
    }
    if (std::ferror(opened.file.get()) != 0) {
        return {FileFault::Unreadable, {}};
    }
    return {FileFault::None, std::move(bytes)};
}

} // namespace quorin::foundation
