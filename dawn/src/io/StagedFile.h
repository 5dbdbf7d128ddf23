#pragma once

#include <filesystem>

namespace quorin::dawn {

// A new file written beside a destination and then put in its place in one step, so that the
// destination is at every moment either its old complete self or the new complete file, even
// when the program stops half-way. The staged file is created empty, with the destination's
// permissions when it exists; it is removed again unless it replaced the destination.
class StagedFile {
public:
    // Throws std::filesystem::filesystem_error when no file can be created beside `destination`.
    explicit StagedFile(const std::filesystem::path& destination);
    ~StagedFile();

    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return m_path; }

    // Flushes the staged file to the disk: the longer part of putting it in place, which may run
    // on another thread before replaceDestination. Throws std::filesystem::filesystem_error.
    void flush() const;

    // Flushes the staged file to the disk and renames it over the destination, then flushes the
    // folder so that the rename itself survives a crash. Throws std::filesystem::filesystem_error.
    void replaceDestination();

private:
    std::filesystem::path m_destination;
    std::filesystem::path m_path;
    bool m_placed = false;
};

} // namespace quorin::dawn
