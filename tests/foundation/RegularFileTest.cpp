/*
 * Runs checkRegularFile, openRegularFile and readRegularFile against different kinds of file
 * system entries and requires all three to report the same fault for each. Every case builds its
 * entry in a shared temporary folder and returns the path to try. A second test covers the size
 * bound, which concerns reading alone.
 */
#include "foundation/system/RegularFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <sys/stat.h>

namespace quorin::foundation {
namespace {

namespace fs = std::filesystem;

struct NamedFile {
    const char* what;
    // Returns the path to test, which need not be something it created: the device case ignores
    // the folder and the "nothing" case creates no entry.
    std::function<fs::path(const fs::path& folder)> make;
    FileFault fault;
};

// Every kind of file outside input may name: only a regular file is read, none of the others
// makes the reader wait (a FIFO without writer, a device without end), and the bound holds.
TEST(RegularFile, OnlyARegularFileWithinTheBoundIsReadAndNothingWaits) {
    const test::TempDir dir;
    // Links are followed, so a link gets the fault of its target: None for a regular file,
    // NotRegular for a device, Missing when the target does not exist. The cases share one folder,
    // so their file names must differ.
    const std::vector<NamedFile> cases = {
        {"a regular file",
         [](const fs::path& folder) {
             std::ofstream(folder / "plain.mtl") << "newmtl wood\n";
             return folder / "plain.mtl";
         },
         FileFault::None},
        {"a link to a regular file",
         [](const fs::path& folder) {
             std::ofstream(folder / "target.mtl") << "newmtl wood\n";
             fs::create_symlink(folder / "target.mtl", folder / "link.mtl");
             return folder / "link.mtl";
         },
         FileFault::None},
        {"a FIFO",
         [](const fs::path& folder) {
             // An ordinary open for reading blocks until a writer appears, and none ever does
             // here, so a reader that waits would hang the test instead of failing it.
             EXPECT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
             return folder / "pipe";
         },
         FileFault::NotRegular},
        {"a link to a device",
         [](const fs::path& folder) {
             fs::create_symlink("/dev/zero", folder / "zero");
             return folder / "zero";
         },
         FileFault::NotRegular},
        {"a device", [](const fs::path&) { return fs::path("/dev/zero"); }, FileFault::NotRegular},
        {"a folder",
         [](const fs::path& folder) {
             fs::create_directory(folder / "maps");
             return folder / "maps";
         },
         FileFault::NotRegular},
        {"nothing", [](const fs::path& folder) { return folder / "gone.mtl"; }, FileFault::Missing},
        {"a link to nothing",
         [](const fs::path& folder) {
             fs::create_symlink(folder / "nowhere", folder / "dangling");
             return folder / "dangling";
         },
         FileFault::Missing},
    };
    for (const NamedFile& each : cases) {
        SCOPED_TRACE(each.what);
        const fs::path path = each.make(dir.path());
        EXPECT_EQ(checkRegularFile(path), each.fault);
        const OpenedFile opened = openRegularFile(path);
        EXPECT_EQ(opened.fault, each.fault);
        // The handle is set exactly when there is no fault.
        EXPECT_EQ(opened.file != nullptr, each.fault == FileFault::None);
        const FileContents read = readRegularFile(path, 1024);
        EXPECT_EQ(read.fault, each.fault);
        // Both readable cases hold the same 12 bytes, well within the bound of 1024.
        EXPECT_EQ(read.bytes, each.fault == FileFault::None ? "newmtl wood\n" : "");
    }
}

TEST(RegularFile, AFileLongerThanTheBoundIsRefusedWhole) {
    const test::TempDir dir;
    const fs::path path = dir.path() / "long.mtl";
    std::ofstream(path) << std::string(4096, 'x');
    // The bound is inclusive: 4096 bytes pass a bound of 4096. With 4095 the result is TooLarge
    // and empty, not the first 4095 bytes.
    EXPECT_EQ(readRegularFile(path, 4096).bytes.size(), 4096u);
    const FileContents over = readRegularFile(path, 4095);
    EXPECT_EQ(over.fault, FileFault::TooLarge);
    EXPECT_TRUE(over.bytes.empty());
    // A sparse file far beyond the bound is refused by its size, without reading it.
    const fs::path sparse = dir.path() / "sparse.mtl";
    std::ofstream(sparse).put('x');
    // Extends the one-byte file to 64 GiB, 1024 times the 64 MiB bound used below, with a hole
    // that takes up almost no disk space where the file system supports it. The 64-bit type is
    // needed because shifting a 32-bit int by 36 is undefined.
    fs::resize_file(sparse, std::uint64_t{1} << 36);
    EXPECT_EQ(readRegularFile(sparse, std::uint64_t{64} << 20).fault, FileFault::TooLarge);
}

} // namespace
} // namespace quorin::foundation
