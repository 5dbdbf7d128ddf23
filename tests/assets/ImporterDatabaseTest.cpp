/*
 * Checks how the importer database saves imports into a project's storage and loads them back, and
 * how it tracks them in memory. The fixture runs real texture imports on small images, saves them,
 * and reopens the project with an empty database to see what survives. Stored data is a list chunk
 * naming the imports, one record chunk per listed import, and asset chunks for imports with an
 * Embedded option. Several tests build these chunks byte by byte, so they fix the format as well
 * as the behaviour. The last tests check the option and descriptor records alone, without a
 * database.
 */
#include "support/Bytes.h"
#include "support/ImageFixtures.h"
#include "support/ScriptedImporter.h"
#include "support/TempDir.h"

#include "asset/AssetImporter.h"
#include "asset/ImporterDatabase.h"
#include "asset/ImporterRecord.h"
#include "io/StorageManagerImpl.h"
#include "io/snapshot/BinaryArchives.h"
#include "io/snapshot/ValueEncodings.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace quorin;
using namespace quorin::dawn;
using namespace quorin::test;

using Kind = ImporterOption::Kind;

// The chunk that lists the saved imports. It lies in the default table beside the records, so
// storedNames() returns it too.
const std::string kList = ImporterDatabase::chunkName;

// Sorting both sides of a comparison makes it independent of the order in which the storage gives
// its names.
std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

// Gives the buffer the type that Bytes().get() returns, so that the two can be compared directly.
std::vector<std::uint8_t> bytesOf(const foundation::DataBuffer& buffer) {
    return {buffer.begin(), buffer.end()};
}

std::unique_ptr<StorageManagerImpl> managerIn(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    return std::make_unique<StorageManagerImpl>(folder, nullptr);
}

// A project with its working copy in a temporary folder, and the importer database over it.
class ImporterDatabaseTest : public ::testing::Test {
protected:
    // The member initializers have already run here, so the database refers to the manager before
    // the project is made.
    ImporterDatabaseTest() { m_manager->newProject(); }

    // A small PNG in the fixture folder.
    std::filesystem::path writeImage(const std::string& name) {
        const std::filesystem::path path = m_dir.path() / name;
        EXPECT_TRUE(saveBitmap(patternBitmap(4, 3, 24), FIF_PNG, path));
        return path;
    }

    // A finished texture import of a new image.
    std::shared_ptr<AssetImporter> importImage(const std::string& name,
                                               const std::vector<ImporterOption>& options) {
        // create() only registers the import and returns its identifier; nothing is imported until
        // the steps run. Here they run to the end on the test's own thread, so the importer that
        // comes back is finished.
        const foundation::Uid id = m_database->create(writeImage(name), options);
        EXPECT_TRUE(id.isValid());
        std::shared_ptr<AssetImporter> importer = m_database->importer(id);
        EXPECT_TRUE(importer != nullptr && importer->runAllSteps());
        return importer;
    }

    std::vector<std::string> storedNames() {
        return sorted(m_manager->createStorage()->names(Storage::defaultTable));
    }

    // Puts raw bytes under a name, replacing what was there. Tests use it to plant damaged or
    // hand-made lists and records without going through the database.
    void writeChunk(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        foundation::DataBuffer data(bytes.begin(), bytes.end());
        m_manager->createStorage()->write(name, std::move(data), {}, Storage::defaultTable);
    }

    // Gives an empty optional for a chunk that is absent or marked deleted. Tests that dereference
    // the result directly rely on the chunk having been written before.
    std::optional<foundation::DataBuffer> chunk(const std::string& name) {
        return m_manager->createStorage()->loadChunk(name, Storage::defaultTable);
    }

    // Writes the project file and opens it in a new working copy with a new, empty database.
    void reopen() {
        const std::filesystem::path project = m_dir.path() / "project.qrp";
        m_manager->saveAs(project);
        // The database refers to the manager, so it has to go before the manager is replaced. The
        // new manager is created while the old one still exists, which is why it gets a folder of
        // its own, work2.
        m_database.reset();
        m_manager = managerIn(m_dir.path() / "work2");
        m_manager->open(project);
        m_database = std::make_unique<ImporterDatabase>(nullptr, *m_manager);
    }

    // The order of these members matters: the manager's initializer needs the folder and the
    // database's needs the manager. They are destroyed in reverse, so the folder outlives both
    // users.
    TempDir m_dir;
    std::unique_ptr<StorageManagerImpl> m_manager = managerIn(m_dir.path() / "work");
    std::unique_ptr<ImporterDatabase> m_database = std::make_unique<ImporterDatabase>(nullptr, *m_manager);
};

TEST_F(ImporterDatabaseTest, EmbeddedImportRoundTripsWithItsAssets) {
    // An Embedded option whose value is false embeds all the same: its presence decides.
    const auto importer = importImage("wall.png", {ImporterOption(Kind::Embedded, 1, true, 0),
                                                   ImporterOption(Kind::Scale, 2, false, 2.5f)});
    ASSERT_EQ(importer->assets().size(), 1u);
    const std::string id = importer->descriptor().id.toString();
    const std::string assetName = importer->assets().front()->descriptor().uri.toString();
    // This writes the asset chunk under the text of the asset's address. After save() the table
    // also holds the list and the import's record, three chunks in all.
    importer->writeEmbeddedAssets(*m_manager->createStorage());
    m_database->save();

    EXPECT_EQ(storedNames(), sorted({kList, id, assetName}));
    const auto list = chunk(kList);
    ASSERT_TRUE(list);
    // The list is a 32-bit version, a 64-bit count and then the names. Here that is version 1, one
    // name, and the import's identifier as text.
    EXPECT_EQ(bytesOf(*list), Bytes().u32(1).u64(1).str(id).get());

    const ImporterDescriptor saved = importer->descriptor();
    const std::vector<std::filesystem::path> folders = importer->searchPaths();
    reopen();
    // No step is run after loading: an embedded import comes back finished, with its asset read
    // from storage.
    ASSERT_TRUE(m_database->load());
    const auto loaded = m_database->importer(saved.id);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->isFinished());
    EXPECT_EQ(loaded->descriptor().path, saved.path);
    EXPECT_EQ(loaded->descriptor().type, ImporterType::Texture);
    EXPECT_EQ(loaded->descriptor().lastWriteTime, saved.lastWriteTime);
    EXPECT_EQ(loaded->descriptor().options, saved.options);
    EXPECT_EQ(loaded->searchPaths(), folders);
    ASSERT_EQ(loaded->assets().size(), 1u);
    EXPECT_EQ(loaded->assets().front()->descriptor().uri.toString(), assetName);
}

TEST_F(ImporterDatabaseTest, ImportWithoutEmbeddedOptionRunsAgainAfterLoading) {
    const auto importer = importImage("floor.png", {});
    // Gives the texture one use, so the test can tell that the count is saved with the record even
    // though the texture itself is not.
    importer->incrementUseCount(importer->assets().front()->descriptor().uri);
    importer->writeEmbeddedAssets(*m_manager->createStorage());
    m_database->save();
    const std::string id = importer->descriptor().id.toString();
    EXPECT_EQ(storedNames(), sorted({kList, id}));

    const Uri texture = importer->assets().front()->descriptor().uri;
    reopen();
    std::vector<std::shared_ptr<AssetImporter>> resumed;
    // The handler belongs to the new database and must be set before load(), which hands over the
    // unfinished imports before it returns.
    m_database->setResumeHandler(
        [&](const std::shared_ptr<AssetImporter>& each) { resumed.push_back(each); });
    ASSERT_TRUE(m_database->load());
    ASSERT_EQ(resumed.size(), 1u);
    // The first importer is still valid although its database is gone, because the test holds a
    // shared pointer to it.
    EXPECT_EQ(resumed.front(), m_database->importer(importer->descriptor().id));
    EXPECT_FALSE(resumed.front()->isFinished());
    EXPECT_TRUE(resumed.front()->assets().empty());
    // The count can be looked up before the texture exists again, since it is kept by address and
    // the address was taken before reopening.
    EXPECT_EQ(resumed.front()->useCount(texture), 1u);

    ASSERT_TRUE(resumed.front()->runAllSteps());
    EXPECT_EQ(resumed.front()->assets().size(), 1u);
}

TEST_F(ImporterDatabaseTest, SaveLeavesOutInactiveAndRunningImports) {
    const auto done = importImage("done.png", {ImporterOption(Kind::Embedded, 1, true, std::nullopt)});
    m_database->save();
    const std::string doneName = done->descriptor().id.toString();
    ASSERT_TRUE(m_manager->createStorage()->contains(doneName, Storage::defaultTable));

    // Created but never run, so this import still has steps pending when save() is called.
    const foundation::Uid running = m_database->create(writeImage("running.png"), {});
    ASSERT_TRUE(running.isValid());
    ASSERT_TRUE(m_database->setActive(done->descriptor().id, false));
    m_database->save();

    // The first save wrote this record, so the second one has to remove it; leaving the name out
    // of the list would not be enough.
    EXPECT_FALSE(chunk(doneName));
    EXPECT_FALSE(chunk(running.toString()));
    const auto list = chunk(kList);
    ASSERT_TRUE(list);
    EXPECT_EQ(bytesOf(*list), Bytes().u32(1).u64(0).get());
    // The inactive import stays in memory.
    EXPECT_EQ(m_database->size(), 2u);
}

TEST_F(ImporterDatabaseTest, LoadingRegistersUnderTheStoredIdentifier) {
    const auto importer = importImage("a.png", {ImporterOption(Kind::Embedded, 1, true, std::nullopt)});
    importer->writeEmbeddedAssets(*m_manager->createStorage());
    m_database->save();
    const std::string id = importer->descriptor().id.toString();
    const auto record = chunk(id);
    ASSERT_TRUE(record);
    // The same record now lies under a name that is not its identifier, and the list points there.
    // Loading must find the chunk by the listed name but register the import under the identifier
    // inside the record.
    writeChunk("another-name", bytesOf(*record));
    writeChunk(kList, Bytes().u32(1).u64(1).str("another-name").get());

    reopen();
    ASSERT_TRUE(m_database->load());
    EXPECT_EQ(m_database->size(), 1u);
    EXPECT_NE(m_database->importer(importer->descriptor().id), nullptr);
}

// Damaged or unknown stored data is reported and kept: the next save must not write over it.
TEST_F(ImporterDatabaseTest, UnreadableDataFailsTheLoadAndIsKeptBySaves) {
    const auto importer = importImage("kept.png", {ImporterOption(Kind::Embedded, 1, true, std::nullopt)});
    m_database->save();
    const std::string id = importer->descriptor().id.toString();
    const std::vector<std::uint8_t> record = bytesOf(*chunk(id));

    // The flag tells the two kinds of failure apart: true when the list itself cannot be read,
    // false when the list is good but the record it names is not.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> list;
        std::vector<std::uint8_t> record;
        bool listUnread;
    };
    // The first three cases break the list and keep a good record. The cut list gives a length of
    // 36 and ends before the characters, and the last bad list claims 2 to the power of 60 names
    // with none behind it, so a reader must not reserve memory on the count alone. The other two
    // keep a good list and break the record.
    const Case cases[] = {
        {"list of a newer version", Bytes().u32(2).u64(1).str(id).get(), record, true},
        {"list cut short", Bytes().u32(1).u64(1).u64(36).get(), record, true},
        {"list counting more names than it holds", Bytes().u32(1).u64(1ULL << 60).get(), record, true},
        {"record cut short", Bytes().u32(1).u64(1).str(id).get(),
         std::vector<std::uint8_t>(record.begin(), record.begin() + 20), false},
        {"record of an unknown type", Bytes().u32(1).u64(1).str(id).get(),
         Bytes().u32(1).u32(1).str("x").str("Hologram").str(id).get(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeChunk(kList, c.list);
        writeChunk(id, c.record);
        // A new database for each case starts with no imports and no memory of the previous
        // failure. The fixture's own database still holds the import but takes no part.
        ImporterDatabase database(nullptr, *m_manager);
        EXPECT_FALSE(database.load());
        EXPECT_EQ(database.size(), 0u);
        EXPECT_EQ(database.unread().list, c.listUnread);
        // When the list is unreadable no import is counted, because its names are unknown. With a
        // good list the one bad record counts as 1.
        EXPECT_EQ(database.unread().imports, c.listUnread ? 0U : 1U);
        // The database is empty, so a plain save would write a list with a count of zero over the
        // data it could not read.
        database.save();
        EXPECT_EQ(bytesOf(*chunk(kList)), c.list);
        EXPECT_EQ(bytesOf(*chunk(id)), c.record);
    }
}

// What one project held that could not be read is not carried into the next content: once the
// imports are emptied, a save writes the list of what is there.
TEST_F(ImporterDatabaseTest, EmptyingTheImportsForgetsWhatTheLastLoadCouldNotRead) {
    const std::string gone = foundation::Uid::generate().toString();
    writeChunk(kList, Bytes().u32(1).u64(1).u64(36).get());
    writeChunk(gone, Bytes().u32(1).get());
    ImporterDatabase database(nullptr, *m_manager);
    EXPECT_FALSE(database.load());
    ASSERT_TRUE(database.unread().list);

    // With nothing registered this succeeds at once, and it also clears what the failed load had
    // noted. Without that, the save below would go on protecting the damaged list.
    ASSERT_TRUE(database.removeStopped());
    EXPECT_FALSE(database.unread().list);
    EXPECT_EQ(database.unread().imports, 0U);
    database.save();
    EXPECT_EQ(bytesOf(*chunk(kList)), Bytes().u32(1).u64(0).get()) << "the list of the content that is there";
}

TEST_F(ImporterDatabaseTest, EmbeddedAssetChunksFollowTheImport) {
    const auto embedded = importImage("in.png", {ImporterOption(Kind::Embedded, 1, true, std::nullopt)});
    const auto referenced = importImage("out.png", {});
    const std::string inName = embedded->assets().front()->descriptor().uri.toString();
    const std::string outName = referenced->assets().front()->descriptor().uri.toString();
    // One storage does all the writing, while chunk() opens another for each read. The checks
    // therefore also show that the changes are seen from outside the storage that made them.
    const auto storage = m_manager->createStorage();

    embedded->writeEmbeddedAssets(*storage);
    referenced->writeEmbeddedAssets(*storage);
    const auto written = chunk(inName);
    ASSERT_TRUE(written);
    // Without an Embedded option the call writes nothing, so callers need not check the option
    // first.
    EXPECT_FALSE(storage->contains(outName, Storage::defaultTable));

    // Undoing the import marks the chunk deleted; redoing it restores the same bytes.
    embedded->removeEmbeddedAssets(*storage);
    EXPECT_FALSE(chunk(inName));
    embedded->writeEmbeddedAssets(*storage);
    ASSERT_TRUE(chunk(inName));
    EXPECT_EQ(bytesOf(*chunk(inName)), bytesOf(*written));
}

TEST_F(ImporterDatabaseTest, ProjectWithoutListLoadsNothing) {
    // False covers a project that has no list as well as one whose list is damaged.
    EXPECT_FALSE(m_database->load());
    EXPECT_EQ(m_database->size(), 0u);
}

// A listed import whose record is gone was saved once: the load says so, and a save keeps it listed
// rather than writing a list without it.
TEST_F(ImporterDatabaseTest, AListedChunkThatIsAbsentIsToldAndKeptListed) {
    // A well-formed list with one freshly generated identifier. No record is written under that
    // name, so the list is the only trace of the import.
    const auto listed = Bytes().u32(1).u64(1).str(foundation::Uid::generate().toString()).get();
    writeChunk(kList, listed);
    EXPECT_FALSE(m_database->load());
    EXPECT_EQ(m_database->size(), 0u);
    EXPECT_EQ(m_database->unread().imports, 1u);
    m_database->save();
    const auto list = chunk(kList);
    ASSERT_TRUE(list);
    EXPECT_EQ(bytesOf(*list), listed);
}

TEST_F(ImporterDatabaseTest, RegistersOneImportPerPath) {
    const auto importer = importImage("one.png", {});
    const std::filesystem::path path = importer->descriptor().path;
    // An inactive import still occupies its path, so the attempts below are refused although no
    // active import uses the file.
    ASSERT_TRUE(m_database->setActive(importer->descriptor().id, false));
    EXPECT_FALSE(m_database->create(path, {}).isValid());
    // insert() keeps the same rule for an importer built elsewhere: the path decides, and a clash
    // returns false and leaves the size at 1.
    EXPECT_FALSE(m_database->insert(createImporter(nullptr, descriptorOfType(ImporterType::Texture, path))));
    EXPECT_EQ(m_database->size(), 1u);
    EXPECT_FALSE(m_database->create(m_dir.path() / "notes.unknownformat", {}).isValid());
    EXPECT_FALSE(m_database->setActive(foundation::Uid::generate(), true));
    EXPECT_FALSE(m_database->remove(foundation::Uid::generate()));
}

TEST_F(ImporterDatabaseTest, MasksSelectActiveAndInactiveImports) {
    const auto active = importImage("active.png", {});
    const auto undone = importImage("undone.png", {});
    // Deactivating keeps the import and its assets registered; from here on the mask of each call
    // decides whether it is found.
    m_database->setActive(undone->descriptor().id, false);
    const auto& activeId = active->descriptor().id;
    const auto& undoneId = undone->descriptor().id;
    const auto& undonePath = undone->descriptor().path;

    EXPECT_FALSE(m_database->findByPath(undonePath, ImporterDatabase::Active).isValid());
    EXPECT_EQ(m_database->findByPath(undonePath, ImporterDatabase::Inactive), undoneId);
    EXPECT_EQ(m_database->findByPath(undonePath, ImporterDatabase::All), undoneId);
    EXPECT_FALSE(m_database->findByPath(active->descriptor().path, ImporterDatabase::Inactive).isValid());

    EXPECT_FALSE(m_database->descriptor(undoneId, ImporterDatabase::Active));
    EXPECT_TRUE(m_database->descriptor(undoneId, ImporterDatabase::Inactive));
    // Neither call is given a mask, and both still find the inactive import.
    EXPECT_TRUE(m_database->logger(undoneId));
    EXPECT_NE(m_database->importer(undoneId), nullptr);

    std::vector<foundation::Uid> visited;
    m_database->forEachImporter([&](const auto& each) { visited.push_back(each->descriptor().id); },
                                ImporterDatabase::Active);
    EXPECT_EQ(visited, std::vector<foundation::Uid>{activeId});

    const Uri texture = undone->assets().front()->descriptor().uri;
    EXPECT_EQ(m_database->asset(undoneId, texture), undone->assets().front());
    // The address alone is not enough: the lookup searches only the import that is named, so the
    // active import does not give out the other one's texture.
    EXPECT_EQ(m_database->asset(activeId, texture), nullptr);
    EXPECT_TRUE(m_database->assetDescriptor(undoneId, texture));
    EXPECT_FALSE(m_database->assetDescriptor(foundation::Uid::generate(), texture));
}

TEST_F(ImporterDatabaseTest, SettledAndIdleFollowPendingSteps) {
    const foundation::Uid id = m_database->create(writeImage("pending.png"), {});
    // Three states are compared. A pending import is neither settled nor idle; once cancelled it
    // is idle but not settled, as its steps have not run out; once inactive it no longer counts
    // against either.
    EXPECT_FALSE(m_database->allSettled());
    EXPECT_FALSE(m_database->isIdle());

    ASSERT_TRUE(m_database->cancel(id));
    EXPECT_FALSE(m_database->allSettled());
    EXPECT_TRUE(m_database->isIdle());

    m_database->setActive(id, false);
    EXPECT_TRUE(m_database->allSettled());
    EXPECT_TRUE(m_database->isIdle());
}

TEST_F(ImporterDatabaseTest, RemoveStoppedForgetsEndedImportsAndCancelsRunningOnes) {
    const auto ended = importImage("ended.png", {});
    const foundation::Uid running = m_database->create(writeImage("running.png"), {});
    // False means that something is still registered. The finished import is dropped at once,
    // while the running one is only cancelled and has to reach its end before a later call can
    // drop it.
    EXPECT_FALSE(m_database->removeStopped());
    // The test's own pointer keeps the importer alive, yet its assets are gone: removal clears
    // them and does not wait for the last owner.
    EXPECT_TRUE(ended->assets().empty());
    EXPECT_EQ(m_database->size(), 1u);
    EXPECT_TRUE(m_database->importer(running)->isCancelled());

    // A cancelled import's steps still run to their end, each giving up early.
    const auto cancelled = m_database->importer(running);
    while (!cancelled->isFinished()) {
        (void)cancelled->runNextStep();
    }
    EXPECT_TRUE(m_database->removeStopped());
    EXPECT_EQ(m_database->size(), 0u);
}

// One option with the bytes expected for its value alone. The fields in front of the value are
// built in the test from the option itself.
struct OptionCase {
    const char* name;
    ImporterOption option;
    std::vector<std::uint8_t> value;
};

// The value starts with a byte that is 1 when there is none and 0 when one follows. After a 0
// comes a signed 32-bit index for the type, 0 for integer, 1 for real and 2 for text, and then the
// value. The integer 2 is thus written as 0, index 0, 2.
const OptionCase kOptions[] = {
    {"NoValue", ImporterOption(Kind::Up, 3, true, std::nullopt), Bytes().u8(1).get()},
    {"Integer", ImporterOption(Kind::Up, 3, true, 2),
     Bytes().u8(0).num<std::int32_t>(0).num<std::int32_t>(2).get()},
    {"Real", ImporterOption(Kind::Scale, 4, false, 0.5f), Bytes().u8(0).num<std::int32_t>(1).f32(0.5f).get()},
    {"Text", ImporterOption(Kind::Views, 6, true, std::string("top")),
     Bytes().u8(0).num<std::int32_t>(2).str("top").get()},
};

class ImporterOptionRecord : public ::testing::TestWithParam<OptionCase> {};

TEST_P(ImporterOptionRecord, MatchesItsLayoutAndReadsBack) {
    const OptionCase& c = GetParam();
    foundation::DataBuffer buffer;
    {
        OutputArchive out(buffer);
        saveImporterOption(c.option, out);
    }
    // The kind is stored by its name and not by its number, so renaming a kind changes the format
    // while reordering the enumeration does not.
    const auto expected = Bytes()
                              .u32(1)
                              .str(importerOptionKindName(c.option.kind))
                              .u32(c.option.order)
                              .u8(c.option.visible ? 1 : 0)
                              .raw(c.value)
                              .get();
    EXPECT_EQ(bytesOf(buffer), expected);

    ImporterOption read;
    InputArchive in(buffer);
    loadImporterOption(read, in);
    EXPECT_EQ(read, c.option);
}

// The case name becomes part of the test's name, where GoogleTest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Values, ImporterOptionRecord, ::testing::ValuesIn(kOptions),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ImporterOptionRecordErrors, InvalidValueIndexesThrow) {
    struct Case {
        std::int32_t index;
        const char* message;
    };
    // Valid indexes run from 0 to 2, so 3 is the first one past the end and -1 lies before the
    // start. For -1 just the exception type is checked, which the null message stands for.
    for (const Case c :
         {Case{3, "Invalid 'index' selector when deserializing std::variant"}, Case{-1, nullptr}}) {
        const auto bytes =
            Bytes().u32(1).str("Up").u32(1).u8(1).u8(0).num<std::int32_t>(c.index).u32(0).get();
        const foundation::DataBuffer buffer(bytes.begin(), bytes.end());
        InputArchive in(buffer);
        ImporterOption option;
        try {
            loadImporterOption(option, in);
            ADD_FAILURE() << "no exception for index " << c.index;
        } catch (const cereal::Exception& error) {
            if (c.message != nullptr) {
                EXPECT_STREQ(error.what(), c.message);
            }
        }
    }
}

TEST(ImporterOptionRecordErrors, OtherVersionKeepsTheOptionAndConsumesOnlyTheVersionWord) {
    const auto bytes = Bytes().u32(2).str("Up").get();
    const foundation::DataBuffer buffer(bytes.begin(), bytes.end());
    InputArchive in(buffer);
    ImporterOption option;
    loadImporterOption(option, in);
    EXPECT_EQ(option, ImporterOption());
    // Only the four bytes of the version were read. The kind's name is still in the archive, and
    // the option keeps its default values.
    EXPECT_EQ(in.remaining(), bytes.size() - 4);
}

TEST(ImporterDescriptorRecord, UnknownNamesReadAsNone) {
    ImporterDescriptor source = descriptorOfType(ImporterType::Medx, "/data/pack.medx");
    source.options = {ImporterOption(Kind::Hierarchy, 2, true, std::nullopt)};
    foundation::DataBuffer buffer;
    {
        OutputArchive out(buffer);
        saveImporterDescriptor(source, out);
    }
    ImporterDescriptor read = defaultImporterDescriptor();
    {
        InputArchive in(buffer);
        loadImporterDescriptor(read, in);
    }
    EXPECT_EQ(read.name, source.name);
    EXPECT_EQ(read.type, source.type);
    EXPECT_EQ(read.id, source.id);
    EXPECT_EQ(read.path, source.path);
    EXPECT_EQ(read.options, source.options);

    // A descriptor with an unknown type, a malformed identifier and one option of an unknown kind.
    // The time 7 and the order 9 come after those texts, so reading them correctly shows that an
    // unknown name is consumed in full and does not shift the fields behind it.
    const auto unknown = Bytes()
                             .u32(1)
                             .str("n")
                             .str("Hologram")
                             .str("not an id")
                             .u8(0)
                             .str("/p")
                             .num<std::int64_t>(7)
                             .u32(1)
                             .u64(1)
                             .u32(1)
                             .str("Sparkle")
                             .u32(9)
                             .u8(0)
                             .u8(1)
                             .get();
    const foundation::DataBuffer damaged(unknown.begin(), unknown.end());
    ImporterDescriptor other = defaultImporterDescriptor();
    InputArchive in(damaged);
    loadImporterDescriptor(other, in);
    EXPECT_EQ(other.type, ImporterType::None);
    EXPECT_FALSE(other.id.isValid());
    EXPECT_EQ(other.state, 0);
    EXPECT_EQ(other.lastWriteTime, 7);
    ASSERT_EQ(other.options.size(), 1u);
    EXPECT_EQ(other.options.front().kind, ImporterOption::Kind::None);
    EXPECT_EQ(other.options.front().order, 9u);
}

} // namespace
