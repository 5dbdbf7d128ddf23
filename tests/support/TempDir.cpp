/*
 * Hands out uniquely named folders below one root that is created at the first call of `testRoot`.
 * A TempDir removes its own folder but leaves the root in place.
 */
#include "TempDir.h"

#include <atomic>
#include <random>
#include <string>

namespace quorin::test {

namespace {
std::string randomSuffix() {
    // The counter keeps names within one process apart even if the random number repeats.
    static std::atomic<unsigned> counter{0};
    std::random_device device;
    return std::to_string(device()) + "-" + std::to_string(counter++);
}
} // namespace

TempDir::TempDir() : m_path(testRoot() / ("tmp-" + randomSuffix())) {
    std::filesystem::create_directories(m_path);
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_path, ignored);
}

const std::filesystem::path& testRoot() {
    static const std::filesystem::path root = [] {
        auto path = std::filesystem::temp_directory_path() / ("solvane-test-" + randomSuffix());
        std::filesystem::create_directories(path);
        return path;
    }();
    return root;
}

} // namespace quorin::test
