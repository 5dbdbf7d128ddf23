/*
 * Checks where a storage manager puts its working copy, when it shares that place and what it
 * removes, and how temporary names are filled in. The order of construction matters: over one
 * temporary directory the first manager takes the shared folder, and a second gets one of its own
 * while the first lives. Managers are held by pointer so that a test can end one at a chosen
 * moment and look at what is left on disk.
 */
#include "io/SqlStorage.h"
#include "io/StorageManagerImpl.h"
#include "io/TemporaryPath.h"
#include "io/WorkingCopyLocation.h"

#include "storage/support/RawDatabase.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorin::dawn {
namespace {

namespace fs = std::filesystem;
using test::bytesOf;

const std::string kCopyDefault = Storage::defaultTable;
constexpr std::string_view kName = "slvnox-e335d9e335d9e335d9";

std::unique_ptr<StorageManagerImpl> makeManager(const fs::path& temporary) {
    return std::make_unique<StorageManagerImpl>(temporary, StorageManagerImpl::PartStateCallback{});
}

fs::perms permissionsOf(const fs::path& path) {
    // symlink_status does not follow a link, so a link in place of the folder is judged as itself.
    // The mask drops the set-id and sticky bits, leaving only the nine that owner_all is compared
    // with.
    return fs::symlink_status(path).permissions() & fs::perms::all;
}

TEST(TemporaryPath, ReplacesEveryDollarByARandomCharacter) {
    const fs::path folder = "/some/folder";
    // A name without a dollar comes back unchanged.
    EXPECT_EQ(makeTemporaryPath(kName, folder), folder / kName);
    const fs::path first = makeTemporaryPath("x-$$$$$$$$-y", folder);
    const fs::path second = makeTemporaryPath("x-$$$$$$$$-y", folder);
    // Eight places of 36 characters allow about 2.8 million million names, so two equal ones by
    // chance are not a concern.
    EXPECT_NE(first, second);
    const std::string name = first.filename().string();
    // 2 + 8 + 2 characters. This has to be an ASSERT, as substr(10) throws on a name shorter than
    // ten.
    ASSERT_EQ(name.size(), 12u);
    EXPECT_EQ(name.substr(0, 2), "x-");
    EXPECT_EQ(name.substr(10), "-y");
    EXPECT_EQ(name.substr(2, 8).find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz"), std::string::npos);
}

TEST(WorkingCopy, LivesUnderItsFixedNameInAFolderOnlyTheUserCanEnter) {
    const test::TempDir temporary;
    auto manager = makeManager(temporary.path());
    const fs::path workingCopy = manager->workingCopyPath();
    EXPECT_EQ(workingCopy.filename(), kName);
    EXPECT_EQ(workingCopy.parent_path(), WorkingCopyLocation::sharedFolder(temporary.path()));
    EXPECT_EQ(permissionsOf(workingCopy.parent_path()), fs::perms::owner_all);
}

TEST(WorkingCopy, TwoRunningInstancesNeverShareOneAndEachRemovesOnlyItsOwn) {
    const test::TempDir temporary;
    auto first = makeManager(temporary.path());
    auto second = makeManager(temporary.path());
    const fs::path firstCopy = first->workingCopyPath();
    const fs::path secondCopy = second->workingCopyPath();

    ASSERT_NE(firstCopy, secondCopy);
    EXPECT_EQ(secondCopy.filename(), kName);
    EXPECT_EQ(permissionsOf(secondCopy.parent_path()), fs::perms::owner_all);

    // Only the first manager writes. The second must neither see the chunk nor wipe it when it
    // starts a new project.
    first->createStorage()->write("mine", bytesOf("first"), {}, kCopyDefault);
    EXPECT_EQ(second->createStorage()->loadChunk("mine", kCopyDefault), std::nullopt);
    second->newProject();
    EXPECT_EQ(first->createStorage()->loadChunk("mine", kCopyDefault), bytesOf("first"));

    // The second goes while the first still lives, which shows that its cleanup stops at its own
    // folder. The first's file is then opened straight from disk, past its manager.
    second.reset();
    EXPECT_FALSE(fs::exists(secondCopy.parent_path()));
    EXPECT_EQ(SqlStorage(firstCopy, SqlStorage::Mode::ReadOnly, false).loadChunk("mine", kCopyDefault),
              bytesOf("first"));

    first.reset();
    EXPECT_FALSE(fs::exists(firstCopy));
    // Made only after the first is gone; any earlier it would be given another folder, as the
    // second was.
    auto third = makeManager(temporary.path());
    EXPECT_EQ(third->workingCopyPath(), firstCopy) << "the shared place is free again";
}

// A process that ends without cleaning up leaves its working copy for the next run, and its
// claim on it ends with it.
TEST(WorkingCopy, AfterACrashTheNextRunFindsTheWorkAsABackup) {
    const test::TempDir temporary;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Made after the fork, so that the claim belongs to the child and not to the parent, which
        // makes its own manager below.
        auto manager = makeManager(temporary.path());
        manager->createStorage()->write("unsaved", bytesOf("work"), Storage::Option::Encrypted, kCopyDefault);
        _exit(0); // no destructors: the working copy stays as a crash leaves it
    }
    int status = 0;
    // The child must be gone before the next manager is made, or its claim could still hold.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // False when a signal killed the child, so a real crash is not taken for the staged one.
    ASSERT_TRUE(WIFEXITED(status));

    auto manager = makeManager(temporary.path());
    EXPECT_TRUE(manager->hasWorkingContent());
    EXPECT_EQ(manager->createStorage()->loadChunk("unsaved", kCopyDefault), bytesOf("work"));
}

TEST(WorkingCopy, ASharedFolderThatIsNotPrivateIsNotUsed) {
    const test::TempDir temporary;
    const test::TempDir elsewhere;
    const fs::path shared = WorkingCopyLocation::sharedFolder(temporary.path());
    struct Trap {
        const char* what;
        void (*make)(const fs::path& shared, const fs::path& elsewhere);
    };
    // Lambdas without captures convert to plain function pointers, so each row can carry the code
    // that occupies the shared path.
    const Trap traps[] = {
        {"a link to another folder",
         [](const fs::path& s, const fs::path& e) {
             fs::create_directory_symlink(e, s);
         }},
        {"a folder others can enter",
         [](const fs::path& s, const fs::path&) {
             fs::create_directory(s);
             // Set in a separate step because the umask limits the mode that create_directory
             // gives.
             fs::permissions(s, fs::perms::all);
         }},
        {"a file",
         [](const fs::path& s, const fs::path&) {
             test::writeFileBytes(s, "x");
         }},
    };
    for (const Trap& trap : traps) {
        SCOPED_TRACE(trap.what);
        trap.make(shared, elsewhere.path());
        {
            // The inner scope ends the manager before its trap is cleared away.
            auto manager = makeManager(temporary.path());
            EXPECT_NE(manager->workingCopyPath().parent_path(), shared);
            EXPECT_EQ(permissionsOf(manager->workingCopyPath().parent_path()), fs::perms::owner_all);
            // Nothing may have been written through the link into its target.
            EXPECT_TRUE(fs::is_empty(elsewhere.path()));
        }
        // Removes a link itself and not what it points to, so `elsewhere` is still there for the
        // next trap.
        fs::remove_all(shared);
    }
}

} // namespace
} // namespace quorin::dawn
