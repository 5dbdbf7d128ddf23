#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace quorin::test {

// A small disk of the test's own: a tmpfs of a given size mounted on a folder, inside a mount
// namespace that the calling thread enters at the first use (with every process it starts from
// then on), so that neither the mount nor what fills it is seen outside the test, however the
// test ends. Needs the right to mount, which the test containers give.
class SmallDisk {
public:
    // Mounts a disk of `bytes` on `folder`, made when missing; what the folder held is hidden
    // until the disk is unmounted.
    SmallDisk(std::filesystem::path folder, std::size_t bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // Why the disk could not be mounted; empty when it is.
    [[nodiscard]] const std::string& failure() const { return m_failure; }
    [[nodiscard]] const std::filesystem::path& folder() const { return m_folder; }

    // Writes a file that takes every byte the disk has left; false when it left room.
    bool fill();
    // Removes that file again.
    void makeRoom();

private:
    std::filesystem::path m_folder;
    std::string m_failure;
    bool m_mounted = false;
};

} // namespace quorin::test
