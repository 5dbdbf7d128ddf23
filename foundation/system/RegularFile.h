#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace quorin::foundation {

// The rule for every file that outside input names (a project the user opens, the material files
// and textures a model names): only a regular file is read. A FIFO would keep the read waiting
// for a writer for good, a device such as /dev/zero never ends, and a folder holds nothing to
// read. Symbolic links are followed: what counts is the file they lead to.

// Why a file is not read.
enum class FileFault {
    None,
    // Nothing of that name, or a folder on the way that cannot be searched.
    Missing,
    // A folder, a FIFO, a device or a socket.
    NotRegular,
    // Longer than the reader's bound.
    TooLarge,
    // The system refused to open or read it.
    Unreadable,
};

// Why a file of at most `maxBytes` bytes was not read, as a message says it after the file's
// name ("it is no regular file ..."); empty for None.
[[nodiscard]] std::string faultText(FileFault fault, std::uint64_t maxBytes);

// None for a regular file; Missing or NotRegular otherwise.
[[nodiscard]] FileFault checkRegularFile(const std::filesystem::path& path) noexcept;

struct FileCloser {
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

struct OpenedFile {
    FileFault fault = FileFault::None;
    // Open for binary reading when fault is None.
    FileHandle file;
};

// Opens a regular file for reading; what is no regular file is not opened. The open never waits:
// the kind of file is checked again on the opened descriptor, so that a file swapped for a FIFO
// after the first check is refused as well.
[[nodiscard]] OpenedFile openRegularFile(const std::filesystem::path& path) noexcept;

struct FileContents {
    FileFault fault = FileFault::None;
    std::string bytes;
};

// The whole of a regular file of at most `maxBytes` bytes; a longer one, also one that grows
// past the bound while it is read, is TooLarge and none of it is kept.
[[nodiscard]] FileContents readRegularFile(const std::filesystem::path& path, std::uint64_t maxBytes);

} // namespace quorin::foundation
