#include "support/ImageFixtures.h"
#include "support/LibraryProject.h"
#include "support/ObjFixtures.h"
#include "support/TempDir.h"

#include "api/Archetype.h"
#include "asset/AssetImporter.h"
#include "asset/ObjTextReader.h"
#include "asset/OverlayAssetFactory.h"
#include "asset/asset/TextureAsset.h"
#include "document/Edits.h"
#include "document/ImporterOption.h"
#include "document/Registry.h"
#include "engine/Engine.h"
#include "io/Storage.h"
#include "io/StorageManager.h"
#include "log/LogFile.h"

#include "foundation/command/CommandStack.h"
#include "foundation/task/TaskList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorin::dawn {
namespace {

namespace fs = std::filesystem;
using test::ImportEvents;
using test::LibraryProject;
using test::RecordedErrors;
using Strings = std::vector<std::string>;

// A 4 by 3 picture saved as PNG at `path`.
void writePng(const fs::path& path) {
    ASSERT_TRUE(test::saveBitmap(test::patternBitmap(4, 3, 24), FIF_PNG, path));
}

// Imports the file and ticks until the library has nothing left to do; the import's identifier.
foundation::Uid importAndSettle(LibraryProject& project, const fs::path& file,
                                const std::vector<ImporterOption>& options = {}) {
    project.library().import(file, options);
    EXPECT_TRUE(project.settle());
    return project.library().importerOfFile(file);
}

bool chunkExists(LibraryProject& project, const std::string& name) {
    const std::unique_ptr<Storage> storage = project.system().storageManager().createStorage();
    return storage->loadChunk(name, Storage::defaultTable).has_value();
}

void undoAndSettle(LibraryProject& project) {
    project.document().undo();
    EXPECT_TRUE(project.settle());
    project.system().update(0.0);
}

void redoAndSettle(LibraryProject& project) {
    project.document().redo();
    EXPECT_TRUE(project.settle());
    project.system().update(0.0);
}

class AssetLibraryImport : public ::testing::Test {
protected:
    AssetLibraryImport() : m_events(m_project.library()), m_errors(m_project.system()) {
        writePng(m_png);
        m_events.forget();
    }

    AssetLibraryImpl& library() { return m_project.library(); }

    LibraryProject m_project;
    ImportEvents m_events;
    RecordedErrors m_errors;
    const fs::path m_png = m_project.file("brick.png");
};

TEST_F(AssetLibraryImport, AnImportedPictureBecomesOneTextureAssetAndOneUndoStep) {
    const bool couldUndoBefore = m_project.document().canUndo();
    const foundation::Uid id = importAndSettle(m_project, m_png);
    ASSERT_FALSE(id.isNull());

    EXPECT_EQ(library().importers(), std::vector<foundation::Uid>{id});
    const std::vector<Uri> assets = library().importerAssets(id);
    ASSERT_EQ(assets.size(), 1U);
    EXPECT_EQ(assets[0].scheme(), "importer");
    EXPECT_EQ(assets[0].path(), id.toString());
    const auto texture = std::dynamic_pointer_cast<TextureAsset>(library().getAsset(assets[0]));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->size(), glm::uvec2(4, 3));
    EXPECT_EQ(library().assetDescriptor(assets[0])->uri, assets[0]);
    EXPECT_EQ(library().importerDescriptor(id)->path, m_png);

    EXPECT_EQ(m_events.changes(), (Strings{"importStarted", "importerAdded", "assetAdded:" + assets[0].toString()}));
    ASSERT_FALSE(m_events.progress().empty());
    EXPECT_EQ(m_events.progress().back(), "import:1");
    EXPECT_FALSE(couldUndoBefore);
    EXPECT_TRUE(m_project.document().canUndo());
    EXPECT_FALSE(m_project.document().commandStack().isBatchOpen());
    EXPECT_FALSE(library().isImporting());
    EXPECT_TRUE(m_errors.entries.empty());
    // The finished import's record is in the working copy before any save.
    EXPECT_TRUE(chunkExists(m_project, id.toString()));
}

TEST_F(AssetLibraryImport, UndoHidesTheImportAndRedoShowsTheSameAssetsAgain) {
    const foundation::Uid id = importAndSettle(m_project, m_png);
    const Uri uri = library().importerAssets(id).at(0);
    const std::shared_ptr<BaseAsset> asset = library().getAsset(uri);
    m_events.forget();

    undoAndSettle(m_project);
    EXPECT_EQ(m_events.changes(), (Strings{"assetRemoved:" + uri.toString(), "importerRemoved"}));
    EXPECT_TRUE(library().importers().empty());
    EXPECT_FALSE(library().importerDescriptor(id).has_value());
    EXPECT_EQ(library().importerCount(), 1U);
    EXPECT_TRUE(library().importerOfFile(m_png).isNull());

    m_events.forget();
    redoAndSettle(m_project);
    EXPECT_EQ(m_events.changes(), (Strings{"importerAdded", "assetAdded:" + uri.toString()}));
    EXPECT_EQ(library().importers(), std::vector<foundation::Uid>{id});
    EXPECT_EQ(library().getAsset(uri), asset);
}

TEST_F(AssetLibraryImport, AnUndoneImportIsForgottenOnceAnotherEditTakesItsPlace) {
    const foundation::Uid id = importAndSettle(m_project, m_png);
    const Uri uri = library().importerAssets(id).at(0);
    ASSERT_NE(library().getAsset(uri), nullptr);
    undoAndSettle(m_project);
    ASSERT_TRUE(library().cache().contains(uri));

    const entt::entity camera = m_project.document().entitiesOfType(Archetype::Type::Camera).at(0);
    ASSERT_TRUE(editName(m_project.document(), camera, "Renamed"));

    EXPECT_EQ(library().importerCount(), 0U);
    EXPECT_FALSE(library().cache().contains(uri));
    EXPECT_EQ(library().getAsset(uri), nullptr);
}

TEST_F(AssetLibraryImport, ImportsGoOnWhileTheEngineIsSuspended) {
    m_project.system().engine().shutdown();
    const foundation::Uid id = importAndSettle(m_project, m_png);
    ASSERT_FALSE(id.isNull());
    EXPECT_EQ(library().importers(), std::vector<foundation::Uid>{id});
    EXPECT_EQ(library().importerAssets(id).size(), 1U);
}

// An OBJ of many small groups runs two steps a group. The engine's tick comes with the frame,
// which may take seconds: the steps are launched as soon as the one before ends, not one a tick,
// until the tick's budget is spent. The budget's clock is the test's, so that what a tick fits
// does not depend on the machine's pace: standing still, the budget is never spent; jumping
// past it at each reading, it is spent at the tick's first poll.
TEST_F(AssetLibraryImport, AnImportOfManySmallStepsNeedsFarFewerTicksThanSteps) {
    using Clock = AssetLibraryImpl::StepClock;
    using TimePoint = std::chrono::steady_clock::time_point;
    constexpr int kGroups = 400;
    constexpr int kSteps = 2 * kGroups;
    const struct {
        Clock clock;
        bool withinBudget;
        const char* what;
    } cases[] = {
        {[] { return TimePoint{}; }, true, "a clock that stands still"},
        {[now = TimePoint{}]() mutable { return now += AssetLibraryImpl::kStepBudget; }, false,
         "a clock past the budget at each reading"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LibraryProject project;
        ImportEvents events(project.library());
        RecordedErrors errors(project.system());
        project.library().setStepClock(c.clock);
        const fs::path obj = project.file("parts.obj");
        test::writeGroupedStripsObj(obj, kGroups, 2);
        // Not embedded: the assets are not written into the project one by one at the end.
        project.library().importList(obj, {});
        int ticks = 0;
        ASSERT_TRUE(project.tickUntil([&] {
            ++ticks;
            return project.library().tasks().empty();
        }));
        ASSERT_EQ(events.changes().at(1), "importerAdded");
        int meshes = 0;
        for (const Uri& uri : project.library().importerAssets(project.library().importerOfFile(obj))) {
            meshes += project.library().assetDescriptor(uri)->type == AssetType::Mesh ? 1 : 0;
        }
        EXPECT_EQ(meshes, kGroups);
        EXPECT_TRUE(errors.entries.empty());
        std::printf("%s: %d steps in %d ticks\n", c.what, kSteps, ticks);
        if (c.withinBudget) {
            // Each step launched by a poll and taken by the next: paced by the tick, the import
            // would need four ticks a group.
            EXPECT_LT(ticks, kGroups) << "the import's steps are paced by the tick";
        } else {
            // The GUI thread is not held past the budget for the rest of the import.
            EXPECT_GE(ticks, kSteps) << "a tick ran steps past its budget";
        }
    }
}

// The end of an import whose journal is long (a debug entry for each of its materials) holds no
// tick past the budget: the journal reaches the run's log a block at a time, one block a tick with
// a clock past the budget at each reading, and the import is recorded at a tick after the last
// block. The importer keeps none of the entries afterwards.
TEST_F(AssetLibraryImport, ALongJournalReachesTheLogABlockATickBeforeTheImportIsRecorded) {
    using TimePoint = std::chrono::steady_clock::time_point;
    // As many as an import makes.
    constexpr std::size_t kMaterials = kMaxImportedMaterials;
    constexpr std::size_t kBlock = 512;
    LibraryProject project;
    ImportEvents events(project.library());
    project.library().setStepClock(
        [now = TimePoint{}]() mutable { return now += AssetLibraryImpl::kStepBudget; });
    const fs::path obj = project.file("many.obj");
    {
        std::ofstream materials(project.file("many.mtl"));
        for (std::size_t i = 1; i <= kMaterials; ++i) {
            materials << "newmtl m" << i << "\nKd 0.5 0.5 0.5\n";
        }
        std::ofstream(obj) << "mtllib many.mtl\nusemtl m1\n" << test::kBoxObj;
    }
    const fs::path log = project.system().logFile().filePath();
    const auto materialLines = [&] {
        std::ifstream in(log);
        std::size_t lines = 0;
        for (std::string line; std::getline(in, line);) {
            lines += line.find("many.obj : Material : ") != std::string::npos ? 1 : 0;
        }
        return lines;
    };
    project.library().import(obj, {});
    // The entries each tick handed on, and how many the tick that recorded the import did.
    std::vector<std::size_t> handedOn;
    std::size_t seen = 0;
    std::optional<std::size_t> withTheRecord;
    ASSERT_TRUE(project.tickUntil([&] {
        const std::size_t now = materialLines();
        if (now != seen) {
            handedOn.push_back(now - seen);
        }
        const Strings changes = events.changes();
        if (!withTheRecord && std::find(changes.begin(), changes.end(), "importerAdded") != changes.end()) {
            withTheRecord = now - seen;
        }
        seen = now;
        return project.library().tasks().empty();
    }));
    EXPECT_EQ(seen, kMaterials);
    ASSERT_FALSE(handedOn.empty());
    EXPECT_LE(*std::max_element(handedOn.begin(), handedOn.end()), kBlock)
        << "a tick handed on more than a block";
    EXPECT_GE(handedOn.size(), (kMaterials + kBlock - 1) / kBlock);
    ASSERT_TRUE(withTheRecord) << "the import was not recorded";
    EXPECT_EQ(*withTheRecord, 0U) << "the tick that recorded the import also handed on entries";
    const foundation::Uid id = project.library().importerOfFile(obj);
    ASSERT_FALSE(id.isNull());
    EXPECT_TRUE(project.library().database().importer(id)->journal().entries().empty());
}

// An OBJ whose MTL holds as many materials as an import keeps, in the test's folder.
fs::path writeManyMaterialsObj(LibraryProject& project) {
    const fs::path obj = project.file("many.obj");
    std::ofstream materials(project.file("many.mtl"));
    for (std::size_t i = 1; i <= kMaxImportedMaterials; ++i) {
        materials << "newmtl m" << i << "\nKd 0.5 0.5 0.5\n";
    }
    std::ofstream(obj) << "mtllib many.mtl\nusemtl m1\n" << test::kBoxObj;
    return obj;
}

// The chunks of the working copy and the project that belong to the import `id`: its record and
// its assets', whose addresses name it. With `live`, only those not marked deleted.
std::size_t chunksOfImport(LibraryProject& project, const foundation::Uid& id, bool live = false) {
    const std::unique_ptr<Storage> storage = project.system().storageManager().createStorage();
    const std::string text = id.toString();
    const std::vector<std::string> names = storage->names(Storage::defaultTable);
    return static_cast<std::size_t>(std::count_if(names.begin(), names.end(), [&](const std::string& name) {
        return name.find(text) != std::string::npos &&
               (!live || storage->loadChunk(name, Storage::defaultTable).has_value());
    }));
}

// The end of an embedded import of many materials holds no tick past the budget: the chunks of
// its assets reach the working copy a block a tick with a clock past the budget at each reading,
// and the tick that records the import writes none of them. Undo and redo take them out and back
// as before.
TEST_F(AssetLibraryImport, AnEmbeddedImportOfManyAssetsWritesItsChunksABlockATick) {
    using TimePoint = std::chrono::steady_clock::time_point;
    LibraryProject project;
    ImportEvents events(project.library());
    project.library().setStepClock(
        [now = TimePoint{}]() mutable { return now += AssetLibraryImpl::kStepBudget; });
    const fs::path obj = writeManyMaterialsObj(project);
    project.library().import(obj, {ImporterOption{}});
    const foundation::Uid id = project.library().importerOfFile(obj);
    ASSERT_FALSE(id.isNull());
    std::vector<std::size_t> written;
    std::size_t seen = 0;
    std::optional<std::size_t> withTheRecord;
    ASSERT_TRUE(project.tickUntil([&] {
        const std::size_t now = chunksOfImport(project, id);
        if (now != seen) {
            written.push_back(now - seen);
        }
        const Strings changes = events.changes();
        const bool recorded = std::find(changes.begin(), changes.end(), "importerAdded") != changes.end();
        if (!recorded) {
            EXPECT_TRUE(project.library().isImporting()) << "an import not yet recorded counts as settled";
        }
        if (!withTheRecord && recorded) {
            withTheRecord = now - seen;
        }
        seen = now;
        return project.library().tasks().empty();
    }));
    const std::size_t assets = project.library().importerAssets(id).size();
    ASSERT_GT(assets, kMaxImportedMaterials);
    // Each asset's chunk and the import's record.
    EXPECT_EQ(seen, assets + 1);
    ASSERT_FALSE(written.empty());
    EXPECT_LE(*std::max_element(written.begin(), written.end()), AssetImporter::kChunkBlock)
        << "a tick wrote more than a block of chunks";
    EXPECT_GE(written.size(), assets / AssetImporter::kChunkBlock);
    ASSERT_TRUE(withTheRecord) << "the import was not recorded";
    // The import's record, alone.
    EXPECT_EQ(*withTheRecord, 1U) << "the tick that recorded the import also wrote its assets' chunks";
    EXPECT_FALSE(project.library().isImporting());

    undoAndSettle(project);
    EXPECT_EQ(chunksOfImport(project, id, true), 1U) << "undo leaves asset chunks";
    redoAndSettle(project);
    EXPECT_EQ(chunksOfImport(project, id, true), assets + 1) << "redo does not bring every chunk back";
}

// A save while the end of an embedded import is under way holds the whole import: the save records
// it first, and the project opens again with every asset of it.
TEST(AssetLibraryProject, ASaveDuringTheEndOfAnImportHoldsTheWholeImport) {
    using TimePoint = std::chrono::steady_clock::time_point;
    TempDir folder;
    const fs::path project = folder.path() / "many.slnx";
    foundation::Uid id;
    std::vector<Uri> assets;
    {
        LibraryProject writer;
        ImportEvents events(writer.library());
        writer.library().setStepClock(
            [now = TimePoint{}]() mutable { return now += AssetLibraryImpl::kStepBudget; });
        const fs::path obj = writeManyMaterialsObj(writer);
        writer.library().import(obj, {ImporterOption{}});
        id = writer.library().importerOfFile(obj);
        ASSERT_FALSE(id.isNull());
        const auto recorded = [&] {
            const Strings changes = events.changes();
            return std::find(changes.begin(), changes.end(), "importerAdded") != changes.end();
        };
        ASSERT_TRUE(writer.tickUntil([&] { return chunksOfImport(writer, id) > 0; }));
        ASSERT_FALSE(recorded()) << "the import was recorded in the tick its first chunks were written";
        ASSERT_TRUE(writer.document().saveAs(project));
        EXPECT_TRUE(recorded()) << "the save did not record the import";
        assets = writer.library().importerAssets(id);
        ASSERT_GT(assets.size(), kMaxImportedMaterials);
        ASSERT_TRUE(writer.settle());
        EXPECT_TRUE(writer.document().canUndo());
    }

    LibraryProject reader;
    ASSERT_TRUE(reader.document().open(project));
    ASSERT_TRUE(reader.settle());
    EXPECT_EQ(reader.library().importers(), std::vector<foundation::Uid>{id});
    EXPECT_EQ(reader.library().importerAssets(id), assets);
    EXPECT_EQ(chunksOfImport(reader, id, true), assets.size() + 1);
}

TEST_F(AssetLibraryImport, ImportingAFileThatIsImportedAlreadyIsRefused) {
    const foundation::Uid id = importAndSettle(m_project, m_png);
    m_events.forget();

    library().import(m_png, {});
    EXPECT_TRUE(library().tasks().empty());
    EXPECT_TRUE(m_events.events().empty());
    EXPECT_EQ(m_errors.entries, Strings{"10:brick.png"});
    EXPECT_EQ(library().importers(), std::vector<foundation::Uid>{id});
}

TEST_F(AssetLibraryImport, AFileNoImporterReadsIsRefused) {
    const fs::path notes = m_project.file("notes.txt");
    test::writeFile(notes, {'h', 'i'});
    library().import(notes, {});
    EXPECT_TRUE(library().tasks().empty());
    EXPECT_EQ(m_errors.entries, Strings{"10:notes.txt"});
    EXPECT_EQ(library().importerCount(), 0U);
}

TEST_F(AssetLibraryImport, ImportingAgainAfterAnUndoReplacesTheUndoneImport) {
    const foundation::Uid first = importAndSettle(m_project, m_png);
    undoAndSettle(m_project);

    const foundation::Uid second = importAndSettle(m_project, m_png);
    EXPECT_FALSE(second.isNull());
    EXPECT_NE(second, first);
    EXPECT_EQ(library().importerCount(), 1U);
    EXPECT_EQ(library().importers(), std::vector<foundation::Uid>{second});
}

TEST_F(AssetLibraryImport, ImportAndInstantiateRecordsTheImportAndItsPlacementAsOneStep) {
    library().importAndInstantiate(m_png, {});
    ASSERT_TRUE(m_project.settle());
    const foundation::Uid id = library().importerOfFile(m_png);
    ASSERT_FALSE(id.isNull());
    EXPECT_FALSE(m_project.document().commandStack().isBatchOpen());
    EXPECT_EQ(m_project.document().commandStack().history().size(), 1U);

    undoAndSettle(m_project);
    EXPECT_TRUE(library().importers().empty());
    EXPECT_FALSE(m_project.document().canUndo());
}

TEST_F(AssetLibraryImport, ImportAndInstantiateOfAFileImportedAlreadyIsRefused) {
    importAndSettle(m_project, m_png);
    library().importAndInstantiate(m_png, {});
    EXPECT_TRUE(library().tasks().empty());
    EXPECT_EQ(m_errors.entries, Strings{"1:brick.png"});
}

// The chunks of an embedded import's assets follow the import through undo and redo; an import
// whose assets stay in their file writes none.
TEST_F(AssetLibraryImport, OnlyAnEmbeddedImportKeepsItsAssetChunksInStepWithTheHistory) {
    struct Case {
        const char* file;
        std::vector<ImporterOption> options;
        bool embedded;
    };
    const Case cases[] = {{"kept.png", {ImporterOption{}}, true}, {"linked.png", {}, false}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.file);
        const fs::path file = m_project.file(each.file);
        writePng(file);
        const foundation::Uid id = importAndSettle(m_project, file, each.options);
        const std::string chunk = library().importerAssets(id).at(0).toString();
        EXPECT_EQ(chunkExists(m_project, chunk), each.embedded);
        undoAndSettle(m_project);
        EXPECT_FALSE(chunkExists(m_project, chunk));
        redoAndSettle(m_project);
        EXPECT_EQ(chunkExists(m_project, chunk), each.embedded);
    }
}

// The clean-up's removal of unused imports: an import with a used asset stays; the removal is
// undone like an import is redone.
TEST_F(AssetLibraryImport, UnusedImportsAreRemovedAsUndoableStepsAndUsedOnesStay) {
    const fs::path usedFile = m_project.file("used.png");
    writePng(usedFile);
    const foundation::Uid unused = importAndSettle(m_project, m_png);
    const foundation::Uid used = importAndSettle(m_project, usedFile);
    const Uri usedUri = library().importerAssets(used).at(0);
    const Uri unusedUri = library().importerAssets(unused).at(0);
    library().incrementAssetUse(usedUri);
    EXPECT_EQ(library().database().importer(used)->useCount(usedUri), 1U);
    m_events.forget();

    library().removeUnusedImports({});
    EXPECT_EQ(m_events.changes(), (Strings{"assetRemoved:" + unusedUri.toString(), "importerRemoved"}));
    EXPECT_EQ(library().importers(), std::vector<foundation::Uid>{used});
    EXPECT_EQ(library().importerCount(), 2U);

    m_events.forget();
    undoAndSettle(m_project);
    EXPECT_EQ(m_events.changes(), (Strings{"importerAdded", "assetAdded:" + unusedUri.toString()}));
    EXPECT_EQ(library().importers().size(), 2U);

    // A candidate list limits the removal to the imports it names.
    library().decrementAssetUse(usedUri);
    library().removeUnusedImports({used});
    EXPECT_EQ(library().importers(), std::vector<foundation::Uid>{unused});
}

// The library hands out the generated and overlay assets besides the imported ones, each address
// as one shared object.
TEST_F(AssetLibraryImport, EveryAddressSchemeOfTheLibraryHasItsFactory) {
    const Uri addresses[] = {Uri(std::string(kProceduralScheme), "ground"), overlayUri(0), overlayUri(9)};
    for (const Uri& address : addresses) {
        SCOPED_TRACE(address.toString());
        const std::shared_ptr<BaseAsset> asset = library().getAsset(address);
        ASSERT_NE(asset, nullptr);
        EXPECT_EQ(library().getAsset(address), asset);
    }
    EXPECT_EQ(library().getAsset(Uri("elsewhere", "ground")), nullptr);
}

TEST_F(AssetLibraryImport, UseCountsOfAddressesOutsideTheImportsChangeNothing) {
    const foundation::Uid id = importAndSettle(m_project, m_png);
    const Uri uri = library().importerAssets(id).at(0);
    const Uri strangers[] = {Uri("procedural", "ground"), Uri("importer", "not-an-id", "1"),
                             Uri("importer", foundation::Uid::generate().toString(), "1")};
    for (const Uri& stranger : strangers) {
        library().incrementAssetUse(stranger);
    }
    EXPECT_EQ(library().database().importer(id)->useCount(uri), 0U);
    EXPECT_TRUE(library().database().importer(id)->usedAssets().empty());
    EXPECT_EQ(library().ensureAssetEntity(strangers[1], ArchetypeLevel::Public), entt::null);
}

// A saved project reopens in a fresh System with its imports: an embedded one from the project
// alone, the other by running again from its file.
TEST(AssetLibraryProject, ASavedImportOpensAgainInAFreshSystem) {
    struct Case {
        const char* name;
        std::vector<ImporterOption> options;
        bool removeSourceBeforeOpening;
    };
    const Case cases[] = {{"embedded", {ImporterOption{}}, true}, {"linked", {}, false}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        LibraryProject writer;
        const fs::path png = writer.file("wall.png");
        writePng(png);
        const foundation::Uid id = importAndSettle(writer, png, each.options);
        ASSERT_FALSE(id.isNull());
        const Uri uri = writer.library().importerAssets(id).at(0);
        const fs::path project = writer.file("house.slnx");
        ASSERT_TRUE(writer.document().saveAs(project));
        if (each.removeSourceBeforeOpening) {
            fs::remove(png);
        }

        LibraryProject reader;
        ImportEvents events(reader.library());
        ASSERT_TRUE(reader.document().open(project));
        ASSERT_TRUE(reader.settle());

        EXPECT_EQ(reader.library().importers(), std::vector<foundation::Uid>{id});
        EXPECT_EQ(reader.library().importerAssets(id), std::vector<Uri>{uri});
        const auto texture = std::dynamic_pointer_cast<TextureAsset>(reader.library().getAsset(uri));
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->size(), glm::uvec2(4, 3));
        EXPECT_EQ(events.changes(), (Strings{"importerAdded", "assetAdded:" + uri.toString()}));
        EXPECT_FALSE(reader.document().canUndo());
    }
}

// The texture entities of a document whose registry names a texture asset.
std::vector<entt::entity> textureEntitiesOf(DocumentImpl& document, const Uri& uri) {
    std::vector<entt::entity> found;
    for (const entt::entity entity : document.entitiesOfType(Archetype::Type::Texture)) {
        if (document.registry().get<Uri>(entity) == uri) {
            found.push_back(entity);
        }
    }
    return found;
}

// A picture imported and placed: its texture entity and its asset are both back after the
// project is saved and opened again in a fresh System.
TEST(AssetLibraryProject, AnImportedTextureAndItsEntityOpenAgainInAFreshSystem) {
    LibraryProject writer;
    const fs::path png = writer.file("tiles.png");
    writePng(png);
    writer.library().importAndInstantiate(png, {});
    ASSERT_TRUE(writer.settle());
    const foundation::Uid id = writer.library().importerOfFile(png);
    ASSERT_FALSE(id.isNull());
    const Uri uri = writer.library().importerAssets(id).at(0);
    const std::vector<entt::entity> written = textureEntitiesOf(writer.document(), uri);
    ASSERT_EQ(written.size(), 1U);
    const fs::path project = writer.file("studio.slnx");
    ASSERT_TRUE(writer.document().saveAs(project));

    LibraryProject reader;
    ASSERT_TRUE(reader.document().open(project));
    ASSERT_TRUE(reader.settle());
    const auto texture = std::dynamic_pointer_cast<TextureAsset>(reader.library().getAsset(uri));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->size(), glm::uvec2(4, 3));
    EXPECT_EQ(textureEntitiesOf(reader.document(), uri), written);
    // The entity is the one asked for by the asset's address.
    EXPECT_EQ(reader.library().assetEntity(uri), written[0]);
}

TEST(AssetLibraryProject, AnImportWhoseFileIsGoneWhenReopenedFailsAndBecomesInactive) {
    LibraryProject writer;
    const fs::path png = writer.file("gone.png");
    writePng(png);
    const foundation::Uid id = importAndSettle(writer, png);
    const fs::path project = writer.file("house.slnx");
    ASSERT_TRUE(writer.document().saveAs(project));
    fs::remove(png);

    LibraryProject reader;
    ImportEvents events(reader.library());
    ASSERT_TRUE(reader.document().open(project));
    ASSERT_TRUE(reader.settle());

    EXPECT_EQ(events.changes(), Strings{"importFailed:gone.png"});
    EXPECT_EQ(events.lastImporter(), id);
    EXPECT_TRUE(reader.library().importers().empty());
    EXPECT_EQ(reader.library().importerCount(), 1U);
    EXPECT_FALSE(reader.document().canUndo());
}

TEST(AssetLibraryProject, ANewDocumentForgetsTheImports) {
    LibraryProject project;
    const fs::path png = project.file("floor.png");
    writePng(png);
    const foundation::Uid id = importAndSettle(project, png);
    const Uri uri = project.library().importerAssets(id).at(0);
    ImportEvents events(project.library());

    project.document().newDocument();
    ASSERT_TRUE(project.settle());
    EXPECT_EQ(events.changes(), (Strings{"assetRemoved:" + uri.toString(), "importerRemoved"}));
    EXPECT_EQ(project.library().importerCount(), 0U);
    EXPECT_FALSE(project.library().cache().contains(uri));
    EXPECT_TRUE(project.document().isReady());
}

} // namespace
} // namespace quorin::dawn
