#pragma once

#include <filesystem>

namespace quorin::test {

// Points HOME and the XDG folders at the run's temporary root, so that nothing a test runs can
// read or write the real user's folders. Every test main calls it before the first case.
void isolateUserFolders();

// Removes the run's temporary root; every test main calls it after the last case.
void removeTestRoot();

// The folder where tests write pictures and reports meant for a person to look at; it is kept
// after the run (build/test/test-output/<subfolder>), created on demand.
[[nodiscard]] std::filesystem::path testOutputDir(const std::filesystem::path& subfolder);

} // namespace quorin::test
