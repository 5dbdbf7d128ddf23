#include "document/DocumentImpl.h"

#include "api/ProjectSettings.h"
#include "asset/AssetLibrary.h"
#include "asset/AssetLibraryImpl.h"
#include "asset/ImporterDatabase.h"
#include "document/Archetypes.h"
#include "document/Camera.h"
#include "document/MetadataImpl.h"
#include "document/Registry.h"
#include "document/SelectionContext.h"
#include "document/SelectionManager.h"
#include "document/SelectionManagerImpl.h"
#include "io/RegistrySnapshot.h"
#include "io/SqlStorage.h"
#include "io/StorageManagerImpl.h"
#include "log/JournalEntry.h"
#include "log/LogFile.h"
#include "storage/support/DocumentSystem.h"
#include "storage/support/ProjectFiles.h"
#include "storage/support/RawDatabase.h"
#include "storage/support/SmallDisk.h"
#include "storage/support/SnapshotScene.h"
#include "support/ObjFixtures.h"
#include "system/SystemImpl.h"

#include "document/ImporterDescriptor.h"

#include "foundation/command/CommandStack.h"
#include "foundation/task/TaskList.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quorin::dawn {
namespace {

namespace fs = std::filesystem;
using foundation::DataBuffer;
using test::DocumentEvents;
using test::DocumentSystem;
using Strings = std::vector<std::string>;
using Type = Archetype::Type;

constexpr auto kCamera = static_cast<std::uint64_t>(SelectionContext::Camera);
constexpr auto kSceneGraph = static_cast<std::uint64_t>(SelectionContext::SceneGraph);
constexpr auto kAssets = static_cast<std::uint64_t>(SelectionContext::AssetManager);

std::string nameOf(Document& document, entt::entity entity) {
    return archetypeName(document, entity);
}

// Every saved entity with all its saved components, as the project's snapshot holds them. A
// loaded registry lists its entities in the reverse order of the one saved, so a dump equals
// that of the original after two save and open cycles.
foundation::DataBuffer dump(const Registry& registry) {
    return writeRegistrySnapshot(registry);
}

std::vector<entt::entity> sortedSaved(const Registry& registry) {
    std::vector<entt::entity> saved = savedEntities(registry);
    std::sort(saved.begin(), saved.end());
    return saved;
}

// The same saved entities under the same ids, and snapshots of the same size.
void expectSameContent(const Registry& actual, const Registry& expected) {
    EXPECT_EQ(sortedSaved(actual), sortedSaved(expected));
    EXPECT_EQ(dump(actual).size(), dump(expected).size());
}

// Opens `file` in a fresh System and waits until the open has ended.
void openIn(DocumentSystem& system, const fs::path& file) {
    system.start();
    ASSERT_TRUE(system.document().open(file));
    ASSERT_TRUE(system.settle());
}

// Every error entry the System's observers hear in full: "<code>:<source file name>:<message>".
class ErrorReports final : public SystemObserver {
public:
    explicit ErrorReports(System& system) : SystemObserver(system) {}
    ~ErrorReports() = default;
    void errorReported(const JournalEntry& entry, const ImporterDescriptor& source) override {
        heard.push_back(std::to_string(entry.code) + ":" + source.path.filename().string() + ":" +
                        entry.message);
        levels.push_back(entry.level);
    }
    Strings heard;
    std::vector<LogLevel> levels;
};

std::string readText(const fs::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class DocumentLifecycle : public ::testing::Test {
protected:
    DocumentLifecycle() : m_events(m_project.document()) {}

    DocumentImpl& document() { return m_project.document(); }
    [[nodiscard]] std::string journal() { return readText(m_project.system().logFile().filePath()); }
    // Saves a project of the default content with `selected` also selected among the assets.
    fs::path saveProjectSelecting(const std::string& name, const std::vector<entt::entity>& selected) {
        const fs::path file = m_project.file(name);
        EXPECT_TRUE(
            document().selectionManager().select(selected, kAssets, SelectionManager::Replace).has_value());
        EXPECT_TRUE(document().saveAs(file));
        return file;
    }

    DocumentSystem m_project;
    DocumentEvents m_events;
};

TEST_F(DocumentLifecycle, TheEngineGivesANewDocumentItsDefaultContent) {
    EXPECT_FALSE(document().isReady());
    EXPECT_TRUE(document().registry().storage<ArchetypeComponent>().empty());
    m_project.start();

    EXPECT_TRUE(document().isReady());
    EXPECT_EQ(m_events.events(), (Strings{"nameChanged:My Project", "defaultsCreated"}));
    EXPECT_EQ(document().modifiedFlags() & DocumentImpl::entitiesModified, 0U);

    const std::vector<entt::entity> cameras = document().entitiesOfType(Type::Camera);
    ASSERT_EQ(cameras.size(), 2U);
    EXPECT_EQ(nameOf(document(), cameras[0]), "Default");
    const entt::entity freeCamera = dawn::freeCamera(document());
    EXPECT_EQ(cameras[1], freeCamera);

    struct Expected {
        Type type;
        std::string name;
    };
    for (const Expected& expected : {Expected{Type::Environment, "Default"}, Expected{Type::Baking, "Baking Demo"},
                                     Expected{Type::VisibilityConfig, "Default"}}) {
        const std::vector<entt::entity> found = document().entitiesOfType(expected.type);
        ASSERT_EQ(found.size(), 1U) << expected.name;
        EXPECT_EQ(nameOf(document(), found[0]), expected.name);
    }
    EXPECT_EQ(document().entitiesOfType(Type::ProjectSettings).size(), 1U);
    EXPECT_EQ(document().entitiesOfType(Type::Ground).size(), 1U);

    SelectionManager& selection = document().selectionManager();
    EXPECT_EQ(selection.selection(kCamera), std::vector<entt::entity>{freeCamera});
    EXPECT_EQ(selection.selection(static_cast<std::uint64_t>(SelectionContext::Environment)),
              document().entitiesOfType(Type::Environment));
    EXPECT_EQ(selection.selection(static_cast<std::uint64_t>(SelectionContext::VisibilityConfig)),
              document().entitiesOfType(Type::VisibilityConfig));
    EXPECT_EQ(document().currentCameraEntity(), freeCamera);
    EXPECT_FALSE(document().canUndo());
}

// A document with an entity of every kind, a selection and a preview, saved to a project file,
// opens in a fresh System with the same entities under the same ids, the selection and the
// metadata.
TEST(DocumentRoundTrip, ASavedProjectOpensAgainInAFreshSystemWithEverything) {
    DocumentSystem writer;
    DocumentImpl& source = writer.document();
    const test::SnapshotScene scene = test::buildSnapshotScene(source.registry());
    ASSERT_TRUE(source.selectionManager()
                    .select({scene.objectInstance, scene.group}, kSceneGraph, SelectionManager::Replace)
                    .has_value());
    source.metadata().setThumbnail(ThumbnailImpl(2, 1, {Rgba{1, 2, 3, 4}, Rgba{5, 6, 7, 8}}));
    const fs::path file = writer.file("house.slnx");
    ASSERT_TRUE(source.saveAs(file));
    EXPECT_EQ(source.name(), "house");
    EXPECT_EQ(source.path(), file);

    const auto stored = MetadataImpl::fromFile(file);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->version(), 2);
    EXPECT_TRUE(stored->hasThumbnail());

    DocumentSystem reader;
    reader.start();
    DocumentEvents events(reader.document());
    ASSERT_TRUE(reader.document().open(file));
    ASSERT_TRUE(reader.settle());

    DocumentImpl& opened = reader.document();
    EXPECT_EQ(events.events(), (Strings{"aboutToReplace", "nameChanged:house", "clearing", "cleared", "loaded:house.slnx"}));
    expectSameContent(opened.registry(), source.registry());
    std::vector<entt::entity> expectedSelection{scene.objectInstance, scene.group};
    std::sort(expectedSelection.begin(), expectedSelection.end());
    EXPECT_EQ(opened.selectionManager().selection(kSceneGraph), expectedSelection);
    EXPECT_EQ(static_cast<const ThumbnailImpl&>(opened.metadata().thumbnail()),
              ThumbnailImpl(2, 1, {Rgba{1, 2, 3, 4}, Rgba{5, 6, 7, 8}}));
    EXPECT_EQ(opened.metadata().version(), 2);
    EXPECT_EQ(opened.path(), file);
    EXPECT_EQ(opened.modifiedFlags() & DocumentImpl::entitiesModified, 0U);
    EXPECT_FALSE(opened.canUndo());

    // Saved and opened once more, every component of every entity is as it was written.
    const fs::path again = writer.file("house-again.slnx");
    ASSERT_TRUE(opened.saveAs(again));
    DocumentSystem third;
    openIn(third, again);
    EXPECT_EQ(dump(third.document().registry()), dump(source.registry()));
    EXPECT_EQ(third.document().selectionManager().selection(kSceneGraph), expectedSelection);
}

TEST_F(DocumentLifecycle, OpeningAMissingFileEndsInLoadFailedAndANewDocument) {
    m_project.start();
    m_events.forget();
    ASSERT_TRUE(document().open(m_project.file("gone.slnx")));
    ASSERT_TRUE(m_project.settle());

    EXPECT_EQ(m_events.events(), (Strings{"aboutToReplace", "nameChanged:gone", "clearing", "cleared",
                                          "loadFailed:gone.slnx", "clearing", "cleared", "nameChanged:My Project",
                                          "defaultsCreated"}));
    EXPECT_EQ(document().entitiesOfType(Type::Environment).size(), 1U);
    EXPECT_TRUE(document().path().empty());
    EXPECT_TRUE(document().arePartsInState(DocumentImpl::stateIdle, DocumentImpl::allParts));
}

TEST_F(DocumentLifecycle, AProjectWhoseContentCannotBeReadFailsWithoutHangingAndLeavesAUsableDocument) {
    m_project.start();
    const fs::path file = m_project.file("damaged.slnx");
    test::makeProject(file, {}, {{Storage::defaultTable, kRegistryChunk, std::string("\x01\x00\x00\x00\xff", 5), {}}});
    m_events.forget();

    ASSERT_TRUE(document().open(file));
    ASSERT_TRUE(m_project.settle()) << "the open must end";

    const Strings& seen = m_events.events();
    ASSERT_GE(seen.size(), 5U);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "loadFailed:damaged.slnx"), 1);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "loaded:damaged.slnx"), 0);
    EXPECT_EQ(seen.back(), "defaultsCreated");
    EXPECT_EQ(document().entitiesOfType(Type::Camera).size(), 2U);
    EXPECT_TRUE(document().arePartsInState(DocumentImpl::stateIdle, DocumentImpl::allParts));

    // The document goes on working: a new camera is one undo step.
    const entt::entity camera = document().createArchetype(Type::Camera);
    EXPECT_NE(camera, entt::entity{entt::null});
    EXPECT_TRUE(document().canUndo());
}

TEST_F(DocumentLifecycle, AFileOfANewerFormatIsRefusedBeforeAnythingHappens) {
    m_project.start();
    const fs::path file = m_project.file("future.slnx");
    std::string chunk(28, '\0');
    chunk[0] = 1;
    chunk[4] = 1;
    chunk[24] = 3;
    test::makeProject(file, {}, {{Storage::defaultTable, MetadataImpl::chunkName, chunk, {}}});
    m_events.forget();
    const std::string name = document().name();

    const ErrorReports errors(m_project.system());
    EXPECT_FALSE(document().open(file));
    EXPECT_TRUE(m_events.events().empty());
    ASSERT_EQ(errors.heard.size(), 1U);
    EXPECT_TRUE(contains(errors.heard.front(), "16:future.slnx:open() : the project is of format 3"))
        << errors.heard.front();
    EXPECT_EQ(document().name(), name);
    EXPECT_TRUE(document().tasks().empty());
}

TEST_F(DocumentLifecycle, SaveWithoutAProjectFileDoesNothing) {
    m_project.start();
    m_events.forget();
    EXPECT_FALSE(document().save());
    EXPECT_TRUE(m_events.events().empty());
}

// Every way an open can be refused reaches the journal at error level and the System's and the
// document's observers with a reason a user can read; the file keeps every byte, and no save
// can write the new empty document over it.
TEST_F(DocumentLifecycle, EveryRefusedOpenTellsItsReasonAndLeavesTheFileAlone) {
    m_project.start();
    const fs::path saved = saveProjectSelecting("saved.slnx", {});
    // The saved project, changed by the SQL.
    const auto savedWith = [&saved](std::string sql) {
        return [&saved, sql = std::move(sql)](const fs::path& f) {
            fs::copy_file(saved, f);
            test::executeRaw(f, sql);
        };
    };
    struct Refusal {
        const char* file;
        std::function<void(const fs::path&)> make;
        const char* reason;
    };
    const Refusal cases[] = {
        {"text.slnx", [](const fs::path& f) { test::writeFileBytes(f, std::string(4096, '#')); },
         "as a project file: "},
        {"empty.slnx", [](const fs::path& f) { test::writeFileBytes(f, ""); },
         "not a project (the file is empty)"},
        {"tableless.slnx",
         [](const fs::path& f) { test::executeRaw(f, "CREATE TABLE gone(x INTEGER); DROP TABLE gone;"); },
         "not a project (the database holds no tables)"},
        {"later.slnx", savedWith("UPDATE _metadata SET value='2';"),
         "version 2 is newer than this program's"},
        {"unversioned.slnx", savedWith("DELETE FROM _metadata;"), "no version row"},
        {"hostile.slnx", savedWith("CREATE TABLE \"x\"\"; DROP TABLE _default; --\"(name TEXT);"),
         "a table whose name is not a plain name"},
        {"resized.slnx", savedWith("UPDATE _default SET originalSize=originalSize+4 WHERE name='kRegistry';"),
         "the part 'kRegistry' (table '_default') is damaged"},
        {"garbled.slnx",
         savedWith("UPDATE _default SET isEncrypted=1, chunk=zeroblob(21) || x'05000000' "
                   "WHERE name='kMetadata';"),
         "the part 'kMetadata' (table '_default') is damaged"},
        // The entities' snapshot without a live chunk: the open would read nothing.
        {"unregistered.slnx", savedWith("DELETE FROM _default WHERE name='kRegistry';"),
         "its part 'kRegistry' is missing"},
        {"flagged.slnx", savedWith("UPDATE _default SET isDeleted=1 WHERE name='kRegistry';"),
         "its part 'kRegistry' is marked as deleted"},
        {"emptied.slnx", savedWith("UPDATE _default SET chunk=x'', originalSize=0 WHERE name='kRegistry';"),
         "its part 'kRegistry' is empty"},
        {"bare.slnx", savedWith("UPDATE _default SET chunk=NULL, originalSize=NULL WHERE name='kRegistry';"),
         "its part 'kRegistry' is empty"},
        {"snapshot.slnx",
         [](const fs::path& f) {
             test::makeProject(
                 f, {},
                 {{Storage::defaultTable, kRegistryChunk, std::string("\x01\x00\x00\x00\xff", 5), {}}});
         },
         "registry snapshot"},
    };
    const ErrorReports errors(m_project.system());
    for (const Refusal& refusal : cases) {
        SCOPED_TRACE(refusal.file);
        const fs::path file = m_project.file(refusal.file);
        refusal.make(file);
        const DataBuffer before = test::readFileBytes(file);
        m_events.forget();
        m_events.reasons.clear();
        const std::size_t heardBefore = errors.heard.size();

        ASSERT_TRUE(document().open(file));
        ASSERT_TRUE(m_project.settle());

        ASSERT_EQ(m_events.reasons.size(), 1U);
        const std::string& reason = m_events.reasons.front();
        EXPECT_TRUE(contains(reason, refusal.reason)) << reason;
        EXPECT_FALSE(contains(reason, "Unknown exception")) << reason;
        ASSERT_EQ(errors.heard.size(), heardBefore + 1);
        EXPECT_EQ(errors.heard.back(), "16:" + std::string(refusal.file) + ":open() : " + reason);
        EXPECT_EQ(errors.levels.back(), LogLevel::Error);
        EXPECT_TRUE(
            contains(journal(), "ERROR [dawn] [document] 1x " + std::string(refusal.file) + " : open() : "))
            << "the journal holds the refusal";

        EXPECT_TRUE(document().path().empty());
        EXPECT_EQ(document().modifiedFlags(), 0U) << "a refused open leaves nothing to save";
        EXPECT_FALSE(document().save()) << "no project file to save the empty document into";
        EXPECT_EQ(test::readFileBytes(file), before);
    }
    EXPECT_FALSE(contains(journal(), "Unknown exception"));
}

// The pool a snapshot's refusal names ("in pool <n> of"): 0 when it names none, empty when the
// snapshot loads.
std::optional<int> refusedPool(const DataBuffer& chunk) {
    entt::registry scratch;
    try {
        readRegistrySnapshot(scratch, chunk);
    } catch (const SnapshotError& error) {
        const std::string text = error.what();
        const std::string marker = "in pool ";
        const std::size_t at = text.find(marker);
        return at == std::string::npos ? 0 : std::stoi(text.substr(at + marker.size()));
    }
    return std::nullopt;
}

struct SnapshotDamage {
    std::string name;
    DataBuffer chunk;
};

// The snapshot with `bytes` written over it from `offset` on.
DataBuffer overwritten(DataBuffer chunk, std::size_t offset, const std::vector<std::uint8_t>& bytes) {
    std::copy(bytes.begin(), bytes.end(), chunk.begin() + static_cast<std::ptrdiff_t>(offset));
    return chunk;
}

// Each kind of damage the snapshot's reader refuses: the data cut in half, a count and a length
// far beyond the data, and a byte flipped in one pool after another. Reading the snapshot is slow
// under the sanitizers, so the flipped bytes are tried a stride apart through the whole chunk, and
// the first one the reader refuses in a pool stands for that pool.
std::vector<SnapshotDamage> refusedSnapshotDamages(const DataBuffer& chunk, std::size_t stride) {
    std::vector<SnapshotDamage> damages = {
        {"truncated",
         DataBuffer(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(chunk.size() / 2))},
        {"huge count", overwritten(chunk, 4, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"huge length", overwritten(chunk, 12, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F})},
    };
    std::set<int> pools;
    for (std::size_t position = 4; position < chunk.size(); position += stride) {
        DataBuffer flipped = chunk;
        flipped[position] ^= 0xFF;
        const std::optional<int> pool = refusedPool(flipped);
        if (pool && *pool > 0 && pools.insert(*pool).second) {
            damages.push_back({"flip in pool " + std::to_string(*pool), std::move(flipped)});
        }
    }
    return damages;
}

// Whatever damage of the registry snapshot refuses an open of a project with an imported model
// (whose import the failed load has already begun to read back), the open ends with its reason
// and a new document with its default camera and environment, and the next open of the good
// project loads it; a New after them all works too.
TEST_F(DocumentLifecycle, AfterEveryRefusedSnapshotTheNextOpenLoadsAGoodProject) {
    m_project.start();
    ASSERT_TRUE(setArchetypeName(document(), document().createArchetype(Type::Material), "Marble"));
    { std::ofstream(m_project.file("box.obj")) << test::kBoxObj; }
    document().assetLibrary().importList(m_project.file("box.obj"), {});
    ASSERT_TRUE(m_project.settle());
    const fs::path good = saveProjectSelecting("good.slnx", {});
    const std::string stored = test::liveChunks(good).at(kRegistryChunk);
    const DataBuffer chunk(stored.begin(), stored.end());

    const std::vector<SnapshotDamage> damages = refusedSnapshotDamages(chunk, chunk.size() / 12);
    ASSERT_GE(damages.size(), 3U + 8U) << "flipped bytes refused in several pools";
    for (const SnapshotDamage& damage : damages) {
        SCOPED_TRACE(damage.name);
        ASSERT_TRUE(refusedPool(damage.chunk).has_value()) << "the reader takes this damage";
        const fs::path file = m_project.file("damaged.slnx");
        fs::remove(file);
        fs::copy_file(good, file);
        {
            SqlStorage store(file, SqlStorage::Mode::OpenExisting, false);
            store.writeCopy(kRegistryChunk, damage.chunk, {}, Storage::defaultTable);
        }
        m_events.forget();
        m_events.reasons.clear();

        ASSERT_TRUE(document().open(file));
        ASSERT_TRUE(m_project.settle()) << "the failed open never ends";
        ASSERT_EQ(m_events.reasons.size(), 1U);
        EXPECT_TRUE(contains(m_events.reasons.front(), "registry snapshot")) << m_events.reasons.front();
        EXPECT_EQ(m_events.events().back(), "defaultsCreated");
        EXPECT_EQ(document().name(), "My Project");
        EXPECT_TRUE(document().path().empty());
        EXPECT_EQ(document().entitiesOfType(Type::Camera).size(), 2U);
        EXPECT_EQ(document().entitiesOfType(Type::Environment).size(), 1U);
        EXPECT_FALSE(document().isReplacing());

        m_events.forget();
        ASSERT_TRUE(document().open(good));
        ASSERT_TRUE(m_project.settle()) << "the good project's open never ends";
        ASSERT_FALSE(m_events.events().empty());
        EXPECT_EQ(m_events.events().back(), "loaded:good.slnx");
        const std::vector<entt::entity> materials = document().entitiesOfType(Type::Material);
        EXPECT_EQ(std::count_if(materials.begin(), materials.end(),
                                [this](entt::entity m) { return nameOf(document(), m) == "Marble"; }),
                  1);
        EXPECT_EQ(document().assetLibrary().importerCount(), 1U) << "the model's import is back";
        EXPECT_FALSE(document().isReplacing());
    }
    m_events.forget();
    document().newDocument();
    ASSERT_TRUE(m_project.settle());
    EXPECT_EQ(m_events.events().back(), "defaultsCreated");
}

// A file that lacks what every project has (a copy cut short, another program's database that
// looks like one) is refused as damaged: the file keeps every byte, and the document after it is a
// new one that is not modified, so that no question's default answer writes it over the file.
TEST_F(DocumentLifecycle, AProjectWithoutItsDefaultTableOrSnapshotIsRefusedUnchanged) {
    m_project.start();
    const fs::path good = saveProjectSelecting("good.slnx", {});
    const struct {
        const char* name;
        const char* damage;
    } cases[] = {
        {"no default table", "DROP TABLE _default;"},
        {"no registry snapshot", "DELETE FROM _default WHERE name='kRegistry';"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = m_project.file("damaged.slnx");
        fs::remove(file);
        fs::copy_file(good, file);
        test::executeRaw(file, c.damage);
        const DataBuffer before = test::readFileBytes(file);
        m_events.forget();
        m_events.reasons.clear();

        ASSERT_TRUE(document().open(file));
        ASSERT_TRUE(m_project.settle());
        ASSERT_EQ(m_events.reasons.size(), 1U);
        EXPECT_TRUE(contains(m_events.reasons.front(), "damaged")) << m_events.reasons.front();
        EXPECT_EQ(m_events.events().back(), "defaultsCreated");
        EXPECT_EQ(document().modifiedFlags(), 0U);
        EXPECT_TRUE(document().path().empty());
        EXPECT_EQ(test::readFileBytes(file), before);
    }
}

// A backup restored at the start after a crash comes back under the name of the project it was
// taken from, though the project holds one imported model (which names a new, untitled project).
TEST_F(DocumentLifecycle, ARestoredBackupKeepsTheNameOfTheProjectItWasTakenFrom) {
    DocumentSystem crashed;
    crashed.start();
    DocumentImpl& before = crashed.document();
    { std::ofstream(crashed.file("big.obj")) << test::kBoxObj; }
    before.assetLibrary().importList(crashed.file("big.obj"), {});
    ASSERT_TRUE(crashed.settle());
    ASSERT_TRUE(before.saveAs(crashed.file("p1.slnx")));
    ASSERT_EQ(before.name(), "p1");
    before.setAutoSaveEnabled(true);
    ASSERT_TRUE(setArchetypeName(before, before.createArchetype(Type::Material), "Unsaved"));
    before.requestAutoSave();
    before.autoSave(0.1);

    crashed.restartAfterACrash();
    crashed.start();
    DocumentImpl& restored = crashed.document();
    ASSERT_TRUE(crashed.system().storageManagerImpl().hasWorkingContent());
    restored.loadBackup();
    ASSERT_TRUE(crashed.settle());

    EXPECT_EQ(restored.name(), "p1");
    EXPECT_EQ(restored.projectSettings().name(), "p1");
    EXPECT_EQ(restored.assetLibrary().importerCount(), 1U);
    const std::vector<entt::entity> materials = restored.entitiesOfType(Type::Material);
    EXPECT_EQ(std::count_if(materials.begin(), materials.end(),
                            [&restored](entt::entity m) { return nameOf(restored, m) == "Unsaved"; }),
              1);
}

// Import records that cannot be read cost what they brought in: the project opens, the user hears
// which records were left out, and a later content of its own saves its imports whole.
TEST_F(DocumentLifecycle, ImportRecordsThatCannotBeReadAreToldAndTheNextContentSavesItsOwn) {
    m_project.start();
    for (const char* name : {"one.obj", "two.obj"}) {
        { std::ofstream(m_project.file(name)) << test::kBoxObj; }
        document().assetLibrary().importList(m_project.file(name), {});
    }
    ASSERT_TRUE(m_project.settle());
    ASSERT_EQ(document().assetLibrary().importerCount(), 2U);
    const fs::path good = saveProjectSelecting("good.slnx", {});
    const std::map<std::string, std::string> chunks = test::liveChunks(good);
    const std::string listName = "kAssetImporterDatabase";
    const std::string list = chunks.at(listName);
    Strings records;
    for (const auto& [name, bytes] : chunks) {
        if (name != listName && name.size() > 8 && list.find(name) != std::string::npos) {
            records.push_back(name);
        }
    }
    ASSERT_EQ(records.size(), 2U) << "each import has its record, named in the list";

    const std::string cut("\x01\x00\x00\x00\x07", 5);
    struct Case {
        const char* file;
        Strings damaged;
        std::size_t importsLeft;
        const char* told;
    };
    const Case cases[] = {
        {"one-record.slnx", {records[0]}, 1,
         "The record of 1 imported file could not be read: what it brought in is missing. The record is "
         "kept in the project as it is."},
        {"two-records.slnx", records, 0,
         "The records of 2 imported files could not be read: what they brought in is missing. The records "
         "are kept in the project as they are."},
        {"list.slnx", {listName}, 0,
         "The list of imported files could not be read: nothing imported is shown. The list is kept in the "
         "project as it is."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path file = m_project.file(c.file);
        fs::copy_file(good, file);
        {
            SqlStorage store(file, SqlStorage::Mode::OpenExisting, false);
            for (const std::string& name : c.damaged) {
                store.write(name, test::bytesOf(cut), {}, Storage::defaultTable);
            }
        }
        m_events.forget();
        ASSERT_TRUE(document().open(file));
        ASSERT_TRUE(m_project.settle());
        ASSERT_GE(m_events.events().size(), 2U);
        EXPECT_EQ(m_events.events().back(), "partsLeftOut:" + std::string(c.file));
        EXPECT_EQ(m_events.leftOut, Strings{c.told});
        EXPECT_EQ(document().assetLibrary().importerCount(), c.importsLeft);

        // Saving keeps the damaged bytes, and the next open tells the same.
        ASSERT_TRUE(document().save());
        for (const std::string& name : c.damaged) {
            EXPECT_EQ(test::liveChunks(file).at(name), cut) << name;
        }
    }

    // After the project whose list could not be read, a new content's imports are saved whole.
    document().newDocument();
    ASSERT_TRUE(m_project.settle());
    document().assetLibrary().importList(m_project.file("one.obj"), {});
    ASSERT_TRUE(m_project.settle());
    const fs::path fresh = m_project.file("fresh.slnx");
    ASSERT_TRUE(document().saveAs(fresh));
    m_events.forget();
    ASSERT_TRUE(document().open(fresh));
    ASSERT_TRUE(m_project.settle());
    EXPECT_EQ(m_events.events().back(), "loaded:fresh.slnx");
    EXPECT_TRUE(m_events.leftOut.empty());
    EXPECT_EQ(document().assetLibrary().importerCount(), 1U) << "the new content's import is back";

    m_events.forget();
    ASSERT_TRUE(document().open(good));
    ASSERT_TRUE(m_project.settle());
    EXPECT_EQ(m_events.events().back(), "loaded:good.slnx") << "a whole project tells of nothing left out";
}

// A project with one import whose list of imports, or whose import's record, is missing or
// flagged deleted. Without its list nothing imported could be shown, and a save would write an
// empty list over the record: the open is refused naming the list, and the file keeps its bytes.
// A listed record that is gone costs its import only: the project opens, the user hears of it,
// and a save keeps the list naming it and the record's row as it was.
TEST_F(DocumentLifecycle, AProjectLackingItsImportListOrAnImportsRecordNeverLosesThemToASave) {
    m_project.start();
    { std::ofstream(m_project.file("shed.obj")) << test::kBoxObj; }
    document().assetLibrary().importList(m_project.file("shed.obj"), {});
    ASSERT_TRUE(m_project.settle());
    const fs::path good = saveProjectSelecting("good.slnx", {});
    const std::string listName = ImporterDatabase::chunkName;
    const std::vector<foundation::Uid> imports = document().assetLibrary().importers();
    ASSERT_EQ(imports.size(), 1U);
    const std::string record = imports.front().toString();
    const std::string list = test::liveChunks(good).at(listName);

    const struct {
        const char* file;
        std::string sql;
        const char* refusal; // empty when the project opens
    } cases[] = {
        {"list-deleted.slnx", "update _default set isDeleted=1 where name='" + listName + "'",
         "its part 'kAssetImporterDatabase' is marked as deleted"},
        {"list-missing.slnx", "delete from _default where name='" + listName + "'",
         "its part 'kAssetImporterDatabase' is missing"},
        {"record-deleted.slnx", "update _default set isDeleted=1 where name='" + record + "'", ""},
        {"record-missing.slnx", "delete from _default where name='" + record + "'", ""},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.file);
        const fs::path file = m_project.file(each.file);
        fs::copy_file(good, file);
        test::executeRaw(file, each.sql);
        const DataBuffer before = test::readFileBytes(file);
        const std::optional<test::RawRow> recordBefore = test::readRawRow(file, Storage::defaultTable, record);
        m_events.forget();
        const std::size_t refusals = m_events.reasons.size();
        ASSERT_TRUE(document().open(file));
        ASSERT_TRUE(m_project.settle());
        if (std::string(each.refusal).empty()) {
            EXPECT_EQ(m_events.events().back(), "partsLeftOut:" + std::string(each.file));
            EXPECT_EQ(m_events.leftOut,
                      Strings{"The record of 1 imported file could not be read: what it brought in is missing. "
                              "The record is kept in the project as it is."});
            ASSERT_EQ(document().path(), file);
            ASSERT_TRUE(setArchetypeName(document(), document().entitiesOfType(Type::Camera).front(), "Renamed"));
            ASSERT_TRUE(document().save());
            EXPECT_EQ(test::liveChunks(file).at(listName), list) << "the list still names the import";
            const std::optional<test::RawRow> recordAfter = test::readRawRow(file, Storage::defaultTable, record);
            ASSERT_EQ(recordAfter.has_value(), recordBefore.has_value());
            if (recordBefore) {
                EXPECT_EQ(recordAfter->isDeleted, recordBefore->isDeleted);
                EXPECT_EQ(recordAfter->chunk, recordBefore->chunk);
            }
        } else {
            ASSERT_EQ(m_events.reasons.size(), refusals + 1);
            EXPECT_TRUE(contains(m_events.reasons.back(), each.refusal)) << m_events.reasons.back();
            EXPECT_TRUE(contains(m_events.reasons.back(), file.string())) << m_events.reasons.back();
            EXPECT_TRUE(document().path().empty());
            EXPECT_EQ(document().modifiedFlags(), 0U);
            EXPECT_FALSE(document().save());
            EXPECT_EQ(test::readFileBytes(file), before) << "the refused file keeps its bytes";
        }
    }
}

// A selection chunk that cannot be read costs the selection only: the project opens with
// nothing selected and the journal says why.
TEST_F(DocumentLifecycle, ADamagedSelectionLeavesTheProjectOpenWithNothingSelected) {
    m_project.start();
    const entt::entity material = document().createArchetype(Type::Material);
    ASSERT_TRUE(setArchetypeName(document(), material, "Marble"));
    const fs::path saved = saveProjectSelecting("selected.slnx", {material});
    struct Damage {
        const char* file;
        std::function<void(const fs::path&)> make;
        const char* journaled;
    };
    const Damage cases[] = {
        {"truncated.slnx",
         [](const fs::path& f) {
             SqlStorage store(f, SqlStorage::Mode::OpenExisting, false);
             store.write(SelectionManagerImpl::chunkName,
                         test::bytesOf(std::string("\x01\x00\x00\x00{\"contexts\": [", 18)), {},
                         Storage::defaultTable);
         },
         "the project's selection is damaged and was not restored"},
        {"resized.slnx",
         [](const fs::path& f) {
             test::executeRaw(f, "UPDATE _default SET originalSize=3 WHERE name='kSelectionManager';");
         },
         "the project's part 'kSelectionManager' is damaged and was left out"},
        {"random.slnx",
         [](const fs::path& f) {
             SqlStorage store(f, SqlStorage::Mode::OpenExisting, false);
             store.write(SelectionManagerImpl::chunkName, test::patternBytes(4U << 20U, 7), {}, Storage::defaultTable);
         },
         "the project's selection is damaged and was not restored"},
    };
    for (const Damage& damage : cases) {
        SCOPED_TRACE(damage.file);
        const fs::path file = m_project.file(damage.file);
        fs::copy_file(saved, file);
        damage.make(file);
        m_events.forget();

        ASSERT_TRUE(document().open(file));
        ASSERT_TRUE(m_project.settle());

        const Strings tail(m_events.events().end() - std::min<std::size_t>(2, m_events.events().size()),
                           m_events.events().end());
        EXPECT_EQ(tail, (Strings{"loaded:" + std::string(damage.file), "partsLeftOut:" + std::string(damage.file)}));
        EXPECT_EQ(m_events.leftOut, Strings{"The selection could not be read and is not restored."});
        EXPECT_TRUE(m_events.reasons.empty());
        EXPECT_TRUE(document().selectionManager().selection(kAssets).empty());
        EXPECT_EQ(nameOf(document(), material), "Marble") << "the rest of the project is there";
        EXPECT_TRUE(contains(journal(), damage.journaled)) << journal();
    }
}

// Ids in a saved selection that the project's entities do not have are dropped on opening.
TEST_F(DocumentLifecycle, SelectionIdsTheProjectDoesNotHaveAreDroppedOnOpening) {
    m_project.start();
    const entt::entity material = document().createArchetype(Type::Material);
    const auto unknown = static_cast<entt::entity>(0xABCDEU);
    const auto removed = document().createArchetype(Type::Material);
    ASSERT_TRUE(document().destroy(Type::Material, removed));
    const fs::path file = saveProjectSelecting("ghosts.slnx", {material, unknown, removed});

    DocumentSystem reader;
    openIn(reader, file);
    EXPECT_EQ(reader.document().selectionManager().selection(kAssets), std::vector<entt::entity>{material});
    EXPECT_TRUE(contains(readText(reader.system().logFile().filePath()),
                         "the project's selection names 2 entities the project does not have"));
}

// Tells which errors the System heard.
class ErrorCodes final : public SystemObserver {
public:
    explicit ErrorCodes(System& system) : SystemObserver(system) {}
    ~ErrorCodes() = default;
    void errorRecorded(std::uint32_t code, const ImporterDescriptor& source) override {
        heard.push_back(std::to_string(code) + ":" + source.path.filename().string());
    }
    Strings heard;
};

TEST_F(DocumentLifecycle, AFailedSaveAsIsReportedAndReturnsFalse) {
    m_project.start();
    const ErrorCodes errors(m_project.system());
    m_events.forget();
    const fs::path unreachable = m_project.file("no-such-folder") / "plan.slnx";

    EXPECT_FALSE(document().saveAs(unreachable));
    EXPECT_EQ(m_events.events(), Strings{"aboutToSave"});
    EXPECT_EQ(errors.heard, Strings{"15:plan.slnx"});
    EXPECT_NE(document().name(), "plan");
}

TEST_F(DocumentLifecycle, SaveWritesIntoTheOpenProjectFile) {
    m_project.start();
    const fs::path file = m_project.file("site.slnx");
    ASSERT_TRUE(document().saveAs(file));
    const entt::entity camera = document().createArchetype(Type::Camera);
    ASSERT_TRUE(setArchetypeName(document(), camera, "Street view"));
    EXPECT_NE(document().modifiedFlags() & DocumentImpl::entitiesModified, 0U);

    m_events.forget();
    ASSERT_TRUE(document().save());
    EXPECT_EQ(m_events.events(), Strings{"aboutToSave"});
    EXPECT_EQ(document().modifiedFlags(), 0U);

    DocumentSystem other;
    openIn(other, file);
    expectSameContent(other.document().registry(), document().registry());
    EXPECT_EQ(archetypeName(other.document(), camera), "Street view");
}

TEST_F(DocumentLifecycle, UndoAndRedoAreAppliedAtTheNextTick) {
    m_project.start();
    const entt::entity camera = document().createArchetype(Type::Camera);
    ASSERT_TRUE(document().isOfType(Type::Camera, camera));
    EXPECT_GT(m_events.historyChanges, 0);

    document().undo();
    EXPECT_TRUE(document().isOfType(Type::Camera, camera)) << "queued, not applied";
    m_project.system().update(0.0);
    EXPECT_FALSE(document().isOfType(Type::Camera, camera));
    EXPECT_TRUE(document().canRedo());

    document().redo();
    m_project.system().update(0.0);
    EXPECT_TRUE(document().isOfType(Type::Camera, camera));
}

TEST_F(DocumentLifecycle, AutoSaveWritesTheWorkingCopyWhenDueAndModified) {
    m_project.start();
    StorageManagerImpl& storage = m_project.system().storageManagerImpl();
    DocumentImpl& doc = document();

    doc.requestAutoSave();
    doc.autoSave(1.0);
    EXPECT_FALSE(storage.isModified()) << "disabled: nothing is due";

    doc.setAutoSaveEnabled(true);
    doc.setAutoSaveInterval(0);
    doc.autoSave(0.5);
    EXPECT_FALSE(storage.isModified()) << "due, but nothing changed";

    ASSERT_TRUE(setArchetypeName(doc, doc.createArchetype(Type::Material), "Marble"));
    doc.autoSave(0.0);
    EXPECT_FALSE(storage.isModified()) << "no time passed";
    doc.autoSave(0.5);
    EXPECT_TRUE(storage.isModified());
    EXPECT_EQ(doc.modifiedFlags(), DocumentImpl::workingCopyModified);
    EXPECT_TRUE(storage.projectPath().empty());
}

TEST_F(DocumentLifecycle, AutoSaveCountRestartsOnlyWhenASettingChanges) {
    DocumentImpl& doc = document();
    m_project.start();
    doc.setAutoSaveEnabled(true);
    doc.setAutoSaveInterval(1);
    const entt::entity material = doc.createArchetype(Type::Material);
    ASSERT_TRUE(setArchetypeName(doc, material, "Oak"));
    StorageManagerImpl& storage = m_project.system().storageManagerImpl();

    doc.autoSave(50.0);
    doc.setAutoSaveInterval(1);
    doc.setAutoSaveEnabled(true);
    doc.autoSave(11.0);
    EXPECT_TRUE(storage.isModified()) << "the same values keep the count: 61 s";

    doc.discardChanges();
    ASSERT_TRUE(setArchetypeName(doc, material, "Ash"));
    doc.autoSave(50.0);
    doc.setAutoSaveInterval(2);
    doc.setAutoSaveInterval(1);
    doc.autoSave(11.0);
    EXPECT_FALSE(storage.isModified()) << "a new value restarts the count";

    doc.requestAutoSave();
    doc.autoSave(0.001);
    EXPECT_TRUE(storage.isModified());
}

TEST_F(DocumentLifecycle, ABackupReloadsFromTheWorkingCopyKeepingNameAndPath) {
    m_project.start();
    DocumentImpl& doc = document();
    const entt::entity material = doc.createArchetype(Type::Material);
    ASSERT_TRUE(setArchetypeName(doc, material, "Kept"));
    doc.setAutoSaveEnabled(true);
    doc.requestAutoSave();
    doc.autoSave(0.1);
    const std::vector<entt::entity> saved = sortedSaved(doc.registry());
    ASSERT_TRUE(setArchetypeName(doc, material, "Changed after the auto-save"));
    const std::string name = doc.name();
    m_events.forget();

    doc.loadBackup();
    ASSERT_TRUE(m_project.settle());

    EXPECT_EQ(m_events.events(), (Strings{"aboutToReplace", "clearing", "cleared", "loaded:"}));
    EXPECT_EQ(sortedSaved(doc.registry()), saved);
    EXPECT_EQ(archetypeName(doc, material), "Kept");
    EXPECT_EQ(doc.name(), name);
    EXPECT_TRUE(doc.path().empty());
}

// Any run of new documents and opens asked for within one tick, or before an earlier one has
// ended, ends with the last request alone: its content, its name and its one ending
// notification; the earlier ones end without a trace and nothing is left waiting.
TEST_F(DocumentLifecycle, OnlyTheLastOfSeveralReplacementsRunsToItsEnd) {
    m_project.start();
    const auto projectWith = [this](const std::string& file, const std::string& material) {
        document().newDocument();
        EXPECT_TRUE(m_project.settle());
        EXPECT_TRUE(setArchetypeName(document(), document().createArchetype(Type::Material), material));
        const fs::path path = m_project.file(file);
        EXPECT_TRUE(document().saveAs(path));
        return path;
    };
    const fs::path marble = projectWith("marble.slnx", "Marble");
    const fs::path slate = projectWith("slate.slnx", "Slate");
    const fs::path missing = m_project.file("missing.slnx");

    enum class Step { New, OpenMarble, OpenSlate, OpenMissing, Tick };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        // The ending notifications heard, in order.
        Strings endings;
        std::string documentName;
        // The one material of the project that the document holds, if any.
        std::string material;
    };
    using S = Step;
    const Case cases[] = {
        {"new twice", {S::New, S::New}, {"defaultsCreated"}, "My Project", ""},
        {"discard, then open", {S::New, S::OpenMarble}, {"loaded:marble.slnx"}, "marble", "Marble"},
        {"open, then new", {S::OpenMarble, S::New}, {"defaultsCreated"}, "My Project", ""},
        {"open over open", {S::OpenMarble, S::OpenSlate}, {"loaded:slate.slnx"}, "slate", "Slate"},
        {"new twice, then open", {S::New, S::New, S::Tick, S::Tick, S::OpenSlate}, {"loaded:slate.slnx"}, "slate",
         "Slate"},
        {"a missing file, then a project", {S::OpenMissing, S::OpenMarble}, {"loaded:marble.slnx"}, "marble",
         "Marble"},
        {"a project, then a missing file", {S::OpenMarble, S::OpenMissing},
         {"loadFailed:missing.slnx", "defaultsCreated"}, "My Project", ""},
        {"new while a load runs", {S::OpenSlate, S::Tick, S::Tick, S::Tick, S::New}, {"defaultsCreated"},
         "My Project", ""},
        {"open while a load runs", {S::OpenSlate, S::Tick, S::Tick, S::OpenMarble, S::New, S::OpenMarble},
         {"loaded:marble.slnx"}, "marble", "Marble"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        m_events.forget();
        for (const Step step : each.steps) {
            switch (step) {
            case S::New: document().newDocument(); break;
            case S::OpenMarble: ASSERT_TRUE(document().open(marble)); break;
            case S::OpenSlate: ASSERT_TRUE(document().open(slate)); break;
            case S::OpenMissing: ASSERT_TRUE(document().open(missing)); break;
            case S::Tick: m_project.tick(); break;
            }
        }
        ASSERT_TRUE(m_project.settle()) << "the replacement never ends";

        Strings endings;
        for (const std::string& event : m_events.events()) {
            if (event == "defaultsCreated" || event.starts_with("loaded:") || event.starts_with("loadFailed:")) {
                endings.push_back(event);
            }
        }
        EXPECT_EQ(endings, each.endings);
        EXPECT_EQ(m_events.events().back(), each.endings.back());
        EXPECT_EQ(document().name(), each.documentName);
        EXPECT_FALSE(document().isReplacing());
        EXPECT_TRUE(document().arePartsInState(DocumentImpl::stateIdle, DocumentImpl::allParts));

        Strings materials;
        for (const entt::entity material : document().entitiesOfType(Type::Material)) {
            const std::string& name = nameOf(document(), material);
            if (name == "Marble" || name == "Slate") {
                materials.push_back(name);
            }
        }
        EXPECT_EQ(materials, each.material.empty() ? Strings{} : Strings{each.material});
        EXPECT_EQ(document().entitiesOfType(Type::Camera).size(), 2U) << "one free camera and one default";
        EXPECT_EQ(document().entitiesOfType(Type::Environment).size(), 1U);

        // The document goes on working: its next replacement ends too.
        document().newDocument();
        ASSERT_TRUE(m_project.settle());
        EXPECT_EQ(m_events.events().back(), "defaultsCreated");
    }
}

TEST_F(DocumentLifecycle, NameChangesAreToldOnlyWhenTheNameDiffers) {
    document().setName("Villa");
    document().setName("Villa");
    EXPECT_EQ(m_events.events(), Strings{"nameChanged:Villa"});
}

// The project has one name, the one the window title shows and the project settings show: a
// name typed in the settings renames the document (and its undo names it back), and the
// document's own renames (the first import, a save under a new name, an open) reach the settings
// without an edit of their own.
TEST_F(DocumentLifecycle, TheProjectSettingsNameAndTheDocumentNameAreOne) {
    m_project.start();
    DocumentImpl& doc = document();
    ProjectSettings settings = doc.projectSettings();
    EXPECT_EQ(doc.name(), "My Project");
    EXPECT_EQ(settings.name(), "My Project");
    const std::size_t steps = doc.commandStack().history().size();

    ASSERT_TRUE(settings.setName("Villa Rosa"));
    EXPECT_EQ(doc.name(), "Villa Rosa") << "typed in the settings";
    doc.undo();
    m_project.system().update(0.0);
    EXPECT_EQ(settings.name(), "My Project");
    EXPECT_EQ(doc.name(), "My Project") << "undone";

    doc.setName("building");
    EXPECT_EQ(settings.name(), "building") << "named after the first import";
    EXPECT_EQ(doc.commandStack().history().size(), steps + 1) << "no step of its own";

    const fs::path file = m_project.file("Plan.slnx");
    ASSERT_TRUE(doc.saveAs(file));
    EXPECT_EQ(doc.name(), "Plan");
    EXPECT_EQ(settings.name(), "Plan") << "saved under a new name";
    EXPECT_EQ(doc.modifiedFlags(), 0U) << "the name's following is no edit";

    fs::copy_file(file, m_project.file("Copy.slnx"));
    DocumentSystem other;
    openIn(other, m_project.file("Copy.slnx"));
    EXPECT_EQ(other.document().name(), "Copy");
    EXPECT_EQ(other.document().projectSettings().name(), "Copy") << "opened";
    EXPECT_EQ(other.document().modifiedFlags(), 0U);
}

TEST_F(DocumentLifecycle, TheReadinessTableAnswersByMask) {
    DocumentImpl& doc = document();
    EXPECT_TRUE(doc.arePartsInState(7, 0x10)) << "a mask that covers no part";
    doc.setPartState(0x10, 2);
    EXPECT_TRUE(doc.arePartsInState(0, DocumentImpl::allParts));
    doc.setPartState(2 | 4, 1);
    EXPECT_TRUE(doc.arePartsInState(1, 2 | 4));
    EXPECT_FALSE(doc.arePartsInState(1, 1 | 2));
    EXPECT_TRUE(doc.arePartsInState(0, 1 | 8));
}

// A save that fails is heard by the System's observers with its reason, so that the user can be
// warned before quitting; the changes stay pending.
TEST_F(DocumentLifecycle, AFailedSaveIsHeardWithItsReason) {
    m_project.start();
    const fs::path folder = m_project.file("site");
    fs::create_directory(folder);
    const fs::path file = folder / "site.slnx";
    ASSERT_TRUE(document().saveAs(file));
    ASSERT_TRUE(setArchetypeName(document(), document().createArchetype(Type::Camera), "Street view"));
    fs::remove_all(folder);
    const ErrorReports errors(m_project.system());

    EXPECT_FALSE(document().save());
    ASSERT_EQ(errors.heard.size(), 1U);
    EXPECT_TRUE(
        contains(errors.heard.front(), "15:site.slnx:save() : Cannot save to '" + file.string() + "'"))
        << errors.heard.front();
    EXPECT_EQ(errors.levels.front(), LogLevel::Critical);
    EXPECT_NE(document().modifiedFlags() & DocumentImpl::workingCopyModified, 0U);
}

// A project the user may only read opens with its content; saving into it fails and says why,
// and saving under another name keeps the work.
TEST_F(DocumentLifecycle, AReadOnlyProjectOpensAndOnlySavingIntoItFails) {
    m_project.start();
    const entt::entity material = document().createArchetype(Type::Material);
    ASSERT_TRUE(setArchetypeName(document(), material, "Slate"));
    const fs::path file = saveProjectSelecting("shared.slnx", {material});
    const DataBuffer before = test::readFileBytes(file);
    const test::ReadOnlyFile readOnly(file);
    if (!readOnly.isReadOnly()) {
        GTEST_SKIP() << "this process can write any file here";
    }

    DocumentSystem reader;
    openIn(reader, file);
    DocumentImpl& opened = reader.document();
    EXPECT_EQ(opened.path(), file);
    EXPECT_EQ(nameOf(opened, material), "Slate");
    ASSERT_TRUE(setArchetypeName(opened, material, "Granite"));
    const ErrorReports errors(reader.system());

    EXPECT_FALSE(opened.save());
    ASSERT_EQ(errors.heard.size(), 1U);
    EXPECT_TRUE(contains(errors.heard.front(), "15:shared.slnx:save() : Cannot save to '" + file.string() +
                                                   "': the file cannot be written"))
        << errors.heard.front();
    EXPECT_EQ(test::readFileBytes(file), before);

    const fs::path copy = reader.file("mine.slnx");
    ASSERT_TRUE(opened.saveAs(copy));
    DocumentSystem third;
    openIn(third, copy);
    EXPECT_EQ(nameOf(third.document(), material), "Granite");
}

// An auto-save that cannot write is heard the same way, and the engine's tick goes on.
TEST_F(DocumentLifecycle, AFailedAutoSaveIsHeardAndTheTickGoesOn) {
    m_project.start();
    const fs::path workingCopy = m_project.system().storageManagerImpl().workingCopyPath();
    fs::remove(workingCopy);
    fs::create_directory(workingCopy);
    document().setAutoSaveEnabled(true);
    ASSERT_TRUE(setArchetypeName(document(), document().createArchetype(Type::Material), "Oak"));
    const ErrorReports errors(m_project.system());

    document().requestAutoSave();
    EXPECT_NO_THROW(m_project.system().update(0.5));
    ASSERT_EQ(errors.heard.size(), 1U);
    EXPECT_TRUE(contains(errors.heard.front(), "15::autoSave() : " +
                                                   std::string(StorageManager::temporaryFolderUnwritable) + ": '" +
                                                   workingCopy.parent_path().parent_path().string() +
                                                   "' (Cannot open '" + workingCopy.string() + "'"))
        << errors.heard.front();
    EXPECT_NO_THROW(m_project.system().update(0.5));
    fs::remove(workingCopy);
}

// A failing auto-save is told to the document's observers with its reason once, however many
// ticks it goes on failing; once one has succeeded, the next failure is told again.
TEST_F(DocumentLifecycle, AFailingAutoSaveIsToldOnceUntilOneSucceeds) {
    m_project.start();
    const fs::path workingCopy = m_project.system().storageManagerImpl().workingCopyPath();
    // A folder where the working copy's file was: no connection to it can be opened.
    const auto breakWorkingCopy = [&workingCopy] {
        fs::remove(workingCopy);
        fs::create_directory(workingCopy);
    };
    document().setAutoSaveEnabled(true);
    ASSERT_TRUE(setArchetypeName(document(), document().createArchetype(Type::Material), "Oak"));
    const auto autoSave = [this] {
        document().requestAutoSave();
        m_project.system().update(0.5);
    };

    breakWorkingCopy();
    autoSave();
    autoSave();
    autoSave();
    ASSERT_EQ(m_events.autoSaveFailures.size(), 1U);
    EXPECT_TRUE(contains(m_events.autoSaveFailures.front(), "Cannot open '" + workingCopy.string() + "'"))
        << m_events.autoSaveFailures.front();

    fs::remove(workingCopy);
    autoSave();
    EXPECT_EQ(m_events.autoSaveFailures.size(), 1U) << "the auto-save that succeeds is no failure";
    breakWorkingCopy();
    autoSave();
    EXPECT_EQ(m_events.autoSaveFailures.size(), 2U) << "a new run of failures is told";
    fs::remove(workingCopy);
}

// The open project's file damaged on disk after the open (cut short by a sync client, a dropped
// share), with the document edited or not: no auto-save, save or Save As reads it where it need
// not. The auto-save keeps the backup, Save says why it cannot write over the file and leaves it
// as it is, and Save As writes the whole project from the working copy.
TEST_F(DocumentLifecycle, AProjectFileDamagedAfterTheOpenIsAutoSavedAndSavedAsWhole) {
    m_project.start();
    const fs::path original = saveProjectSelecting("original.slnx", {});
    const std::size_t cameras = document().entitiesOfType(Type::Camera).size();
    const struct {
        const char* name;
        bool edited;
    } cases[] = {{"edited", true}, {"unedited", false}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        DocumentSystem reader;
        const fs::path file = reader.file("tt.slnx");
        fs::copy_file(original, file);
        openIn(reader, file);
        DocumentImpl& opened = reader.document();
        DocumentEvents events(opened);
        const ErrorReports errors(reader.system());
        if (each.edited) {
            opened.createArchetype(Type::Camera);
        }
        opened.setAutoSaveEnabled(true);
        fs::resize_file(file, fs::file_size(file) / 2);
        const DataBuffer damaged = test::readFileBytes(file);

        opened.requestAutoSave();
        reader.system().update(0.5);
        EXPECT_TRUE(events.autoSaveFailures.empty()) << events.autoSaveFailures.front();
        EXPECT_TRUE(errors.heard.empty()) << errors.heard.front();

        EXPECT_FALSE(opened.save());
        ASSERT_EQ(errors.heard.size(), 1U);
        EXPECT_TRUE(contains(errors.heard.back(), StorageManager::sourceUnreadable)) << errors.heard.back();
        EXPECT_EQ(test::readFileBytes(file), damaged) << "what may be written from outside is not replaced";

        const fs::path other = reader.file("other");
        fs::create_directory(other);
        ASSERT_TRUE(opened.saveAs(other / "tt2.slnx")) << errors.heard.back();
        EXPECT_EQ(opened.path(), other / "tt2.slnx");
        EXPECT_EQ(opened.modifiedFlags(), 0U);
        DocumentSystem third;
        openIn(third, other / "tt2.slnx");
        EXPECT_EQ(third.document().entitiesOfType(Type::Camera).size(), cameras + (each.edited ? 1 : 0));
    }
}

// The working copy in the temporary folder cannot take the document's parts: the folder's disk
// is full, or the working copy's file can no longer be written. Save and Save As still write the
// whole project, each into a file that holds the camera made just before, and the user is told
// once, naming the temporary folder, that the backup of the changes cannot be written.
TEST_F(DocumentLifecycle, SaveAndSaveAsWriteTheProjectWhenTheWorkingCopyCannotTakeIt) {
    m_project.start();
    const fs::path original = saveProjectSelecting("original.slnx", {});
    const std::size_t cameras = document().entitiesOfType(Type::Camera).size();
    const auto camerasIn = [](const fs::path& file) {
        DocumentSystem reader;
        openIn(reader, file);
        return reader.document().path() == file ? reader.document().entitiesOfType(Type::Camera).size() : 0U;
    };
    const struct {
        const char* name;
        bool diskFull;
        const char* cause;
    } cases[] = {{"the temporary folder's disk full", true, StorageManager::temporaryFolderFull},
                 {"the working copy read-only", false, StorageManager::temporaryFolderUnwritable}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const test::TempDir sandbox;
        test::SmallDisk disk(sandbox.path() / "tmp", 4U << 20U);
        ASSERT_EQ(disk.failure(), "");
        DocumentSystem editor(disk.folder());
        const fs::path file = editor.file("tt.slnx");
        fs::copy_file(original, file);
        openIn(editor, file);
        DocumentImpl& opened = editor.document();
        DocumentEvents events(opened);
        opened.createArchetype(Type::Camera);

        std::optional<test::ReadOnlyFile> readOnly;
        if (each.diskFull) {
            ASSERT_TRUE(disk.fill());
        } else {
            readOnly.emplace(editor.system().storageManagerImpl().workingCopyPath());
            ASSERT_TRUE(readOnly->isReadOnly());
        }
        ASSERT_TRUE(opened.save());
        EXPECT_EQ(opened.modifiedFlags(), 0U);
        EXPECT_EQ(camerasIn(file), cameras + 1);

        const fs::path other = editor.file("other");
        fs::create_directory(other);
        opened.createArchetype(Type::Camera);
        ASSERT_TRUE(opened.saveAs(other / "tt2.slnx"));
        EXPECT_EQ(opened.path(), other / "tt2.slnx");
        EXPECT_EQ(opened.modifiedFlags(), 0U);
        EXPECT_EQ(camerasIn(other / "tt2.slnx"), cameras + 2);
        EXPECT_EQ(camerasIn(file), cameras + 1) << "Save As leaves the first file alone";

        ASSERT_EQ(events.autoSaveFailures.size(), 1U) << "told once, not at every save";
        EXPECT_TRUE(contains(events.autoSaveFailures.front(),
                             std::string(each.cause) + ": '" + disk.folder().string() + "' ("))
            << events.autoSaveFailures.front();
    }
}

// A project in a folder whose path is longer than SQLite's own limit on names (512 bytes) is
// saved, opened, edited and saved again: at a length users meet (619 bytes) and near the
// system's own limit (3,935 bytes). Each file read back holds what was saved last.
TEST_F(DocumentLifecycle, AProjectInAFolderOfAVeryLongPathIsSavedOpenedAndSavedAgain) {
    m_project.start();
    const entt::entity camera = document().createArchetype(Type::Camera);
    ASSERT_TRUE(setArchetypeName(document(), camera, "Street view"));
    for (const std::size_t length : {std::size_t{619}, std::size_t{3935}}) {
        SCOPED_TRACE(length);
        const std::string name = "site.slnx";
        fs::path folder = m_project.file("deep-" + std::to_string(length));
        for (std::size_t path = folder.string().size() + 1 + name.size(); path < length;
             path = folder.string().size() + 1 + name.size()) {
            folder /= std::string(std::max<std::size_t>(1, std::min<std::size_t>(200, length - path - 1)), 'd');
        }
        fs::create_directories(folder);
        const fs::path file = folder / name;
        ASSERT_EQ(file.string().size(), length);

        ASSERT_TRUE(document().saveAs(file));
        DocumentSystem reader;
        openIn(reader, file);
        ASSERT_EQ(reader.document().path(), file) << m_events.reasons.size();
        EXPECT_EQ(nameOf(reader.document(), camera), "Street view");
        ASSERT_TRUE(setArchetypeName(reader.document(), camera, "Garden view"));
        ASSERT_TRUE(reader.document().save());
        DocumentSystem third;
        openIn(third, file);
        ASSERT_EQ(third.document().path(), file);
        EXPECT_EQ(nameOf(third.document(), camera), "Garden view");
    }
}

// What someone else does to an open project's file between its open and its save, and whether
// that is a change the save must not write over unasked.
struct OutsideWrite {
    const char* what;
    std::function<void(const fs::path&)> write;
    bool changed;
};

// The save of an open project never writes over its file changed on disk since the open: save
// refuses, says why and leaves the file as the other writer left it; saveOverChangedFile writes it.
// The auto-save, due meanwhile, writes only the working copy.
// A file only touched, written back with the same bytes or removed holds nothing to lose; a file
// rewritten with the same size and its old modification time set back does.
TEST(DocumentChangedOnDisk, ASaveNeverWritesOverTheProjectFileChangedSinceTheOpenUnasked) {
    const OutsideWrite writes[] = {
        {"touched",
         [](const fs::path& file) {
             fs::last_write_time(file, fs::last_write_time(file) + std::chrono::hours(1));
         },
         false},
        {"written back with the same bytes",
         [](const fs::path& file) {
             const DataBuffer bytes = test::readFileBytes(file);
             test::writeFileBytes(
                 file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
         },
         false},
        {"removed", [](const fs::path& file) { fs::remove(file); }, false},
        {"rewritten with the same size and its old time set back",
         [](const fs::path& file) {
             const fs::file_time_type time = fs::last_write_time(file);
             const std::uintmax_t size = fs::file_size(file);
             test::executeRaw(file, "PRAGMA user_version = 7");
             fs::last_write_time(file, time);
             ASSERT_EQ(fs::file_size(file), size);
         },
         true},
        {"saved by another program",
         [](const fs::path& file) {
             DocumentSystem other;
             openIn(other, file);
             ASSERT_TRUE(setArchetypeName(other.document(), other.document().createArchetype(Type::Material),
                                          "Outside"));
             ASSERT_TRUE(other.document().save());
         },
         true},
    };
    for (const OutsideWrite& outside : writes) {
        SCOPED_TRACE(outside.what);
        DocumentSystem writer;
        writer.start();
        const fs::path file = writer.file("site.slnx");
        ASSERT_TRUE(writer.document().saveAs(file));
        DocumentSystem project;
        openIn(project, file);
        DocumentImpl& document = project.document();
        const entt::entity camera = document.createArchetype(Type::Camera);
        ASSERT_TRUE(setArchetypeName(document, camera, "Street view"));
        outside.write(file);
        const DataBuffer written = fs::exists(file) ? test::readFileBytes(file) : DataBuffer{};
        const ErrorReports errors(project.system());

        // The auto-save writes the working copy only: it neither asks nor writes over the change.
        document.setAutoSaveEnabled(true);
        document.requestAutoSave();
        project.system().update(0.5);
        EXPECT_EQ(fs::exists(file) ? test::readFileBytes(file) : DataBuffer{}, written);

        EXPECT_EQ(document.projectFileChanged(), outside.changed);
        EXPECT_EQ(document.save(), !outside.changed);
        if (outside.changed) {
            EXPECT_EQ(test::readFileBytes(file), written) << "the save wrote over the change";
            ASSERT_EQ(errors.heard.size(), 1U);
            EXPECT_TRUE(contains(errors.heard.front(), StorageManager::changedOnDisk))
                << errors.heard.front();
            EXPECT_NE(document.modifiedFlags() & DocumentImpl::workingCopyModified, 0U);
            ASSERT_TRUE(document.saveOverChangedFile());
        }
        EXPECT_FALSE(document.projectFileChanged());
        DocumentSystem reader;
        openIn(reader, file);
        EXPECT_EQ(nameOf(reader.document(), camera), "Street view");
        // The file this save wrote is the one the next save replaces without asking.
        fs::last_write_time(file, fs::last_write_time(file) + std::chrono::hours(2));
        ASSERT_TRUE(setArchetypeName(document, camera, "Side street"));
        EXPECT_TRUE(document.save());
    }
}

TEST_F(DocumentLifecycle, HasBackupNeedsAutoSave) {
    EXPECT_FALSE(document().hasBackup());
    document().setAutoSaveEnabled(true);
    EXPECT_EQ(document().hasBackup(), m_project.system().storageManagerImpl().hasWorkingContent());
}

} // namespace
} // namespace quorin::dawn
