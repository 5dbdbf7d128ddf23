#pragma once

#include <filesystem>

namespace quorin::test {

// A fresh folder below the test run's temporary root, removed with everything in it when the
// object goes out of scope.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// The temporary root of this test program's run; HOME points at it.
[[nodiscard]] const std::filesystem::path& testRoot();

} // namespace quorin::test
