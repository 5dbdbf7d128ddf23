/*
 * Writes small media packages to disk, imports them and checks the resulting assets, their links
 * to each other and the journal. A package is built in two layers: an asset is first serialised to
 * content bytes, then writePackage stores those bytes and the JSON records as chunks under the
 * media's id. PackageImport runs the importer on the finished file and looks up assets by name and
 * journal entries by level and text. The file must be written completely before an import starts,
 * and the tests that damage a package compare its bytes before and after.
 */
#include "assets/support/ScriptedImporter.h"
#include "support/TempDir.h"

#include "asset/AssetForms.h"
#include "asset/MedxAssetImporter.h"
#include "asset/asset/MaterialAsset.h"
#include "asset/asset/MaterialModelAsset.h"
#include "asset/asset/MeshAsset.h"
#include "asset/asset/ObjectDefinitionAsset.h"
#include "document/MediaPackageExport.h"
#include "io/SqlStorage.h"
#include "io/Thumbnail.h"
#include "online/MediaManager.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quorin::dawn {
namespace {

using foundation::DataBuffer;

// The chunks of one media; an absent chunk is not written.
struct Media {
    // Key of all chunks of this media, and the path of the storage address by which other media
    // refer to it.
    std::string id;
    // Catalogue record as JSON text. The packages here give one to the root, and run() refuses a
    // package in which no media has one.
    std::optional<std::string> info;
    // Held as text, not as a JSON value, so that a test can store a record that does not parse.
    std::optional<std::string> assetInfo;
    std::optional<DataBuffer> content;
    std::optional<DataBuffer> cover;
};

DataBuffer bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

// Writes one chunk for each field that is set, all under the media's id. The storage object ends
// with this function, so callers start an import only after writing is over.
void writePackage(const std::filesystem::path& path, const std::vector<Media>& media) {
    SqlStorage storage(path, SqlStorage::Mode::Create, false);
    ensurePackageTables(storage);
    for (const Media& m : media) {
        if (m.info) {
            storage.write(m.id, bytesOf(*m.info), {}, "medx_info");
        }
        if (m.assetInfo) {
            storage.write(m.id, bytesOf(*m.assetInfo), {}, "asset_info");
        }
        if (m.content) {
            storage.writeCopy(m.id, *m.content, {}, "asset_content");
        }
        if (m.cover) {
            storage.writeCopy(m.id, *m.cover, {}, "medx_cover");
        }
    }
}

// Reads in binary mode so that two calls can be compared byte for byte. A file that cannot be
// opened gives an empty buffer.
DataBuffer medxFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Uri storageUri(const std::string& id) {
    return Uri("storage", id);
}

// Builds a well-formed record. The type is free text, which lets a test declare a kind that does
// not match the content. Dependencies may be left out: several tests name them only in the
// definition's content, and the importer still follows them.
std::string assetInfo(const std::string& id, const std::string& name, const std::string& type,
                      const std::vector<std::string>& dependencies = {}) {
    return nlohmann::json{{"uri", storageUri(id).toString()},
                          {"name", name},
                          {"type", type},
                          {"dependencies", dependencies},
                          {"metadata", nlohmann::json::object()}}
        .dump();
}

// The name given here does not reach an imported asset, since only the content is saved.
// materialContent() builds a material called "wood", yet the same bytes import as "Paint" when the
// asset information says so.
AssetDescriptor medxDescriptorOf(AssetType type, const std::string& name) {
    return AssetDescriptor(type, Uri("importer", "source", name), name, foundation::Uid(), false,
                           AssetDescriptor::State::None, "n/a");
}

DataBuffer medxContentOf(const BaseAsset& asset) {
    DataBuffer buffer;
    saveAssetContent(asset, buffer);
    return buffer;
}

// The addresses go into the content as storage addresses, the form they have inside a package.
// Tests pass Uri() for a definition without a mesh.
DataBuffer definitionContent(std::vector<Uri> materials, const Uri& mesh) {
    ObjectDefinitionAsset definition(medxDescriptorOf(AssetType::ObjectDefinition, "chair"));
    definition.setMesh(mesh);
    definition.setMaterials(materials);
    return medxContentOf(definition);
}

// Relies on a new MaterialAsset holding a realistic model, since the cast gives null for any other
// model.
DataBuffer materialContent(const Uri& texture = {}) {
    MaterialAsset material(medxDescriptorOf(AssetType::Material, "wood"));
    auto* realistic = dynamic_cast<RealisticMaterialAsset*>(material.modelAsset());
    realistic->channels.diffuse = {{0.1f, 0.2f, 0.3f}, texture};
    return medxContentOf(material);
}

// One triangle in the xy plane with a normal and a uv for each vertex. Each call builds the same
// values, so an imported mesh can be compared with a fresh one.
MeshAsset sampleMesh() {
    MeshAsset mesh(medxDescriptorOf(AssetType::Mesh, "seat"));
    auto section = std::make_shared<SubMesh>();
    section->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    section->normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    section->uvs = {{0, 0}, {1, 0}, {0, 1}};
    section->triangles = {{0, 1, 2}};
    mesh.addSection(section);
    return mesh;
}

DataBuffer coverOf(const ThumbnailImpl& thumbnail) {
    DataBuffer buffer;
    saveThumbnail(thumbnail, buffer);
    return buffer;
}

const std::string kVersion1 = R"({"version":1})";

// A chair (definition A) with material B and mesh C, A being the package's root.
std::vector<Media> chairPackage() {
    // Tests change these entries by position: 0 is the root, 1 the material, 2 the mesh. The ids
    // in A's content must match those of the other two entries, or the links cannot be resolved.
    return {
        {"A", kVersion1, assetInfo("A", "chair", "ObjectDefinition", {"storage://B", "storage://C"}),
         definitionContent({storageUri("B")}, storageUri("C")), std::nullopt},
        {"B", std::nullopt, assetInfo("B", "wood", "Material"), materialContent(), std::nullopt},
        {"C", std::nullopt, assetInfo("C", "seat", "Mesh"), medxContentOf(sampleMesh()), std::nullopt},
    };
}

// A media manager whose local store is the given file.
class StoreMediaManager final : public MediaManager {
public:
    explicit StoreMediaManager(std::optional<std::filesystem::path> store) : m_store(std::move(store)) {}
    // The one answer that differs between tests; nullopt stands for a manager without a local
    // store.
    std::optional<std::filesystem::path> localStorePath() const override { return m_store; }

    // The remaining overrides exist because the base class demands them: requests do nothing and
    // queries report nothing.
    void requestMediaInfo(const MediaId&) override {}
    void search(Language, const std::string&, const std::string&, MediaType, std::uint32_t, MediaSort) override {}
    void nextPage(Language, const std::string&, const std::string&, MediaType, std::uint32_t, MediaSort) override {}
    void suggest(Language, const std::string&) override {}
    void requestCover(const MediaId&) override {}
    void download(const MediaId&) override {}
    void buyAndDownload(const MediaId&) override {}
    void buy(const MediaId&) override {}
    void requestPurchases() override {}
    void requestTags() override {}
    bool isDownloaded(const MediaId&) const override { return false; }
    std::filesystem::path packagePath(const MediaId&) const override { return {}; }
    bool update() override { return false; }
    void requestCredits() override {}
    // A reference cannot be empty, so an unexpected call throws and makes the test fail.
    QuorinIdManager& idManager() override { throw std::logic_error("no account client"); }
    void cancelDownload(const MediaId&) override {}

private:
    std::optional<std::filesystem::path> m_store;
};

// Owns the importer for as long as the test checks it, because both the assets and the journal are
// read from it afterwards.
struct PackageImport {
    // The package path reaches the importer through its descriptor. Tests that pass a manager
    // declare it first, so it outlives the import.
    explicit PackageImport(const std::filesystem::path& path, const MediaManager* manager = nullptr)
        : importer(nullptr, test::descriptorOfType(ImporterType::Medx, path), manager) {}

    [[nodiscard]] bool run() { return importer.runAllSteps(); }

    // The level must match exactly while the text may be any part of the message. A Critical entry
    // is therefore not found when asking for Error.
    [[nodiscard]] bool logged(LogLevel level, const std::string& text) const {
        const auto& entries = importer.journal().entries();
        return std::any_of(entries.begin(), entries.end(), [&](const JournalEntry& entry) {
            return entry.level == level && entry.message.find(text) != std::string::npos;
        });
    }

    // Stops at the first asset of that name, so null means either that no asset has the name or
    // that the first one is of another type than T.
    template <typename T> std::shared_ptr<T> asset(const std::string& name) const {
        for (const auto& asset : importer.assets()) {
            if (asset->descriptor().name == name) {
                return std::dynamic_pointer_cast<T>(asset);
            }
        }
        return nullptr;
    }

    MedxAssetImporter importer;
};

class MedxImporter : public ::testing::Test {
protected:
    test::TempDir dir;
    // Must stay below dir, whose path it uses: members are initialised in the order of their
    // declaration. The file does not exist until a test writes it.
    std::filesystem::path package = dir.path() / "chair.medx";
};

TEST_F(MedxImporter, ImportsTheRootWithItsDependenciesAndPointsThemAtEachOther) {
    std::vector<Media> media = chairPackage();
    const ThumbnailImpl cover(2, 1, {{1, 2, 3, 4}, {5, 6, 7, 8}});
    media[0].cover = coverOf(cover);
    writePackage(package, media);

    PackageImport import(package);
    ASSERT_TRUE(import.run());

    ASSERT_EQ(import.importer.assets().size(), 3U);
    const auto chair = import.asset<ObjectDefinitionAsset>("chair");
    const auto wood = import.asset<MaterialAsset>("wood");
    const auto seat = import.asset<MeshAsset>("seat");
    ASSERT_NE(chair, nullptr);
    ASSERT_NE(wood, nullptr);
    ASSERT_NE(seat, nullptr);
    // Of the three assets only the mesh is marked private; the root and its material are not.
    EXPECT_FALSE(chair->descriptor().isPrivate);
    EXPECT_FALSE(wood->descriptor().isPrivate);
    EXPECT_TRUE(seat->descriptor().isPrivate);
    EXPECT_EQ(chair->descriptor().importer, import.importer.descriptor().id);
    EXPECT_EQ(chair->mesh(), seat->descriptor().uri);
    EXPECT_EQ(chair->materials(), std::vector<Uri>{wood->descriptor().uri});
    EXPECT_EQ(seat->descriptor().uri.scheme(), "importer");
    // Comparing the serialised content covers the whole geometry at once and leaves out the
    // descriptors, which differ.
    EXPECT_EQ(medxContentOf(*seat), medxContentOf(sampleMesh()));
    EXPECT_EQ(chair->thumbnail().print(), cover.print());
}

TEST_F(MedxImporter, ChecksTheVersionOfTheRootMediaWhenItHasACatalogueRecord) {
    struct Case {
        const char* name;
        std::optional<std::string> info;
        bool imports;
    };
    // Version 1 is accepted and 2 is refused; a record without a version reads as 0 and passes. In
    // the last row the nested 2 counts, not the outer 1.
    const Case cases[] = {
        {"no record", std::nullopt, true},
        {"version 1", kVersion1, true},
        {"version 1 inside media", R"({"media":{"version":1}})", true},
        {"no version", R"({"title":"chair"})", true},
        {"version 2", R"({"version":2})", false},
        {"version 2 inside media", R"({"media":{"version":2},"version":1})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Media> media = chairPackage();
        media[0].info = c.info;
        // Each case starts from a new file, so no chunk of the previous case remains.
        std::filesystem::remove(package);
        writePackage(package, media);

        PackageImport import(package);
        // Naming the root directly is what lets the row without a record import. run() has to find
        // the root itself and refuses such a package.
        MediaId root = "A";
        EXPECT_EQ(import.importer.importPackage(package, root), c.imports);
        EXPECT_EQ(import.logged(LogLevel::Error, "MEDX generated by a newer version of the application"), !c.imports);
    }
}

TEST_F(MedxImporter, LoadsMediaThatDependOnEachOtherOnce) {
    // A uses B as its material and B uses A. Following the links without remembering what was
    // already loaded would never end; here two assets result and both links are still resolved.
    writePackage(package, {
                              {"A", kVersion1, assetInfo("A", "first", "ObjectDefinition"),
                               definitionContent({storageUri("B")}, Uri()), std::nullopt},
                              {"B", std::nullopt, assetInfo("B", "second", "ObjectDefinition"),
                               definitionContent({storageUri("A")}, Uri()), std::nullopt},
                          });
    PackageImport import(package);
    ASSERT_TRUE(import.run());

    ASSERT_EQ(import.importer.assets().size(), 2U);
    const auto first = import.asset<ObjectDefinitionAsset>("first");
    const auto second = import.asset<ObjectDefinitionAsset>("second");
    EXPECT_EQ(first->materials(), std::vector<Uri>{second->descriptor().uri});
    EXPECT_EQ(second->materials(), std::vector<Uri>{first->descriptor().uri});
}

TEST_F(MedxImporter, ReportsDependenciesOutsideThePackageAndLeavesThemOut) {
    // Neither address uses the storage scheme, so neither names a media of the package. The
    // journal shows their path part: "cube" for the material and "x1" for the mesh.
    writePackage(package, {{"A", kVersion1, assetInfo("A", "chair", "ObjectDefinition"),
                            definitionContent({Uri("procedural", "cube", "material")}, Uri("importer", "x1", "7")),
                            std::nullopt}});
    PackageImport import(package);
    ASSERT_TRUE(import.run());

    ASSERT_EQ(import.importer.assets().size(), 1U);
    EXPECT_TRUE(import.logged(LogLevel::Error, "Media [cube] is not available"));
    EXPECT_TRUE(import.logged(LogLevel::Error, "Media [x1] is not available"));
    const auto chair = import.asset<ObjectDefinitionAsset>("chair");
    EXPECT_FALSE(chair->mesh().isValid());
    // The list keeps its length: the unresolved entry becomes an empty address, so a material's
    // position does not shift.
    EXPECT_EQ(chair->materials(), std::vector<Uri>{Uri()});
}

TEST_F(MedxImporter, AMissingDependencyLeavesAnEmptyReference) {
    std::vector<Media> media = chairPackage();
    // The mesh keeps its information but has no content to load. The import still succeeds with
    // the two others, chair and wood.
    media[2].content.reset();
    writePackage(package, media);
    PackageImport import(package);
    ASSERT_TRUE(import.run());

    ASSERT_EQ(import.importer.assets().size(), 2U);
    EXPECT_FALSE(import.asset<ObjectDefinitionAsset>("chair")->mesh().isValid());
}

TEST_F(MedxImporter, GivesMediaOfOneNameDistinctNames) {
    writePackage(package, {
                              {"A", kVersion1, assetInfo("A", "chair", "ObjectDefinition"),
                               definitionContent({storageUri("B"), storageUri("C")}, Uri()), std::nullopt},
                              {"B", std::nullopt, assetInfo("B", "Paint", "Material"), materialContent(), std::nullopt},
                              {"C", std::nullopt, assetInfo("C", "Paint", "Material"), materialContent(), std::nullopt},
                          });
    PackageImport import(package);
    ASSERT_TRUE(import.run());

    const auto chair = import.asset<ObjectDefinitionAsset>("chair");
    ASSERT_EQ(chair->materials().size(), 2U);
    const auto first = import.asset<MaterialAsset>("Paint");
    const auto second = import.asset<MaterialAsset>("Paint_1");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The links follow media ids, not names: slot 0 referred to B and gets "Paint", slot 1
    // referred to C and gets "Paint_1".
    EXPECT_EQ(chair->materials(), (std::vector<Uri>{first->descriptor().uri, second->descriptor().uri}));
}

TEST_F(MedxImporter, ReadsAStoreMediaFromTheLocalStoreWhenTheManagerHasOne) {
    std::vector<Media> media = chairPackage();
    // The store lists another media first: the id of the path must decide.
    media.insert(media.begin(), {"0-first", kVersion1, assetInfo("0-first", "lamp", "Material"), materialContent(),
                                 std::nullopt});
    // A user's store, named after its user and recording that user as its owner.
    const std::filesystem::path store = dir.path() / "uid-ada";
    writePackage(store, media);
    // Adds the owner record to the store just written. The temporary storage object ends with the
    // statement, before the importer opens the file.
    SqlStorage(store, SqlStorage::Mode::OpenExisting, false).write("id", bytesOf("uid-ada"), {}, "id");
    // Nothing is created at this path. Its directory "A" supplies the media id, and the chunks
    // come from the manager's store.
    const std::filesystem::path storePath = dir.path() / "A" / "mediastore.medx" / "package";

    const StoreMediaManager withStore(store);
    PackageImport fromStore(storePath, &withStore);
    ASSERT_TRUE(fromStore.run());
    EXPECT_NE(fromStore.asset<ObjectDefinitionAsset>("chair"), nullptr);
    EXPECT_EQ(fromStore.asset<MaterialAsset>("lamp"), nullptr);

    // Another user's store copied over it keeps its name but records its own owner: nothing of it
    // is imported.
    SqlStorage(store, SqlStorage::Mode::OpenExisting, false).write("id", bytesOf("uid-bob"), {}, "id");
    PackageImport foreign(storePath, &withStore);
    EXPECT_FALSE(foreign.run());
    EXPECT_TRUE(foreign.importer.assets().empty());

    // With no store to turn to, only storePath itself is left, and since no file exists there the
    // import fails.
    const StoreMediaManager withoutStore(std::nullopt);
    PackageImport fallback(storePath, &withoutStore);
    EXPECT_FALSE(fallback.run());
    EXPECT_TRUE(fallback.importer.assets().empty());
}

// Each fault of a package refuses the import with a journal entry naming it, and the package
// file is left exactly as it was.
TEST_F(MedxImporter, RefusesDamagedOrUnsafePackagesWithoutWritingToThem) {
    struct Case {
        const char* name;
        // Alters the chair package in memory before it is written, so the file stays a well-formed
        // store and the fault sits in a single chunk.
        std::function<void(std::vector<Media>&)> damage;
        LogLevel level;
        const char* message;
    };
    // Data that cannot be decoded is logged as Critical; parts that are absent, too new or of an
    // unsupported kind as Error. Truncated content of the mesh refuses the whole import, whereas
    // absent content, as in AMissingDependencyLeavesAnEmptyReference, only empties the link.
    const Case cases[] = {
        {"root without content", [](auto& m) { m[0].content.reset(); }, LogLevel::Error, "cannot be imported"},
        {"root without information", [](auto& m) { m[0].assetInfo.reset(); }, LogLevel::Error,
         "cannot be imported"},
        {"no catalogue record", [](auto& m) { m[0].info.reset(); }, LogLevel::Error, "holds no media"},
        {"newer version", [](auto& m) { m[0].info = R"({"version":3})"; }, LogLevel::Error, "newer version"},
        {"truncated content", [](auto& m) { m[2].content->resize(m[2].content->size() / 2); }, LogLevel::Critical,
         "Damaged media package"},
        {"information not JSON", [](auto& m) { m[0].assetInfo = "{\"uri\":"; }, LogLevel::Critical,
         "Damaged media package"},
        {"dependencies not a list",
         [](auto& m) { m[1].assetInfo = R"({"uri":"storage://B","name":"w","type":"Material","dependencies":7})"; },
         LogLevel::Critical, "type must be array"},
        {"address without scheme",
         [](auto& m) { m[0].assetInfo = R"({"uri":"chair","name":"c","type":"ObjectDefinition"})"; },
         LogLevel::Critical, "unreadable address"},
        {"damaged cover", [](auto& m) { m[0].cover = DataBuffer{1, 0, 0, 0, 9, 0}; }, LogLevel::Critical,
         "Damaged media package"},
        {"kind that cannot be imported", [](auto& m) { m[0].assetInfo = assetInfo("A", "cam", "Camera"); },
         LogLevel::Error, "cannot be imported"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Media> media = chairPackage();
        c.damage(media);
        std::filesystem::remove(package);
        writePackage(package, media);
        // Taken after writing and before the importer exists, so any difference later comes from
        // the import.
        const DataBuffer before = medxFileBytes(package);

        PackageImport import(package);
        const bool imported = import.run();
        EXPECT_TRUE(import.logged(c.level, c.message));
        EXPECT_EQ(medxFileBytes(package), before);
        EXPECT_FALSE(imported);
    }
}

TEST_F(MedxImporter, RefusesAFileThatIsNoPackage) {
    {
        // The enclosing block closes the stream, so the text is on disk before it is read back
        // below.
        std::ofstream out(package, std::ios::binary);
        out << "this is not a chunk store, only some text that happens to end in .medx";
    }
    const DataBuffer before = medxFileBytes(package);
    PackageImport import(package);
    EXPECT_FALSE(import.run());
    EXPECT_TRUE(import.logged(LogLevel::Critical, "Damaged media package"));
    EXPECT_EQ(medxFileBytes(package), before);
}

TEST_F(MedxImporter, LooksDependenciesUpOnlyInsideItsOwnPackage) {
    // A neighbouring package holds a media under the name the dependency's path spells.
    writePackage(dir.path() / "outside.medx",
                 {{"X", kVersion1, assetInfo("X", "stolen", "Material"), materialContent(), std::nullopt}});
    const std::filesystem::path nested = dir.path() / "inner" / "chair.medx";
    std::filesystem::create_directories(nested.parent_path());
    // Seen from the directory "inner", the first address spells the way to the neighbouring file;
    // the second is the id of the media stored there. Both must stay empty, and the single asset
    // shows that "stolen" was not loaded.
    writePackage(nested, {{"A", kVersion1, assetInfo("A", "chair", "ObjectDefinition"),
                           definitionContent({Uri("storage", "../outside.medx"), Uri("storage", "X")}, Uri()),
                           std::nullopt}});
    PackageImport import(nested);
    ASSERT_TRUE(import.run());

    ASSERT_EQ(import.importer.assets().size(), 1U);
    EXPECT_EQ(import.asset<ObjectDefinitionAsset>("chair")->materials(), (std::vector<Uri>{Uri(), Uri()}));
}

TEST_F(MedxImporter, StopsFollowingAnOverlyDeepDependencyChain) {
    // Each definition depends on the next: far deeper than any real package.
    std::vector<Media> media;
    constexpr int kDepth = 400;
    // Builds m0 to m399, each using the next as its material. The last one refers to m400, which
    // the package does not hold.
    for (int i = 0; i < kDepth; ++i) {
        const std::string id = "m" + std::to_string(i);
        const std::string next = "m" + std::to_string(i + 1);
        // Only m0 has a catalogue record, which makes it the root and puts the rest of the chain
        // below it.
        media.push_back({id, i == 0 ? std::optional<std::string>(kVersion1) : std::nullopt,
                         assetInfo(id, id, "ObjectDefinition"), definitionContent({storageUri(next)}, Uri()),
                         std::nullopt});
    }
    writePackage(package, media);
    PackageImport import(package);
    ASSERT_TRUE(import.run());

    // Checks a range and not the exact limit: at least 200 assets load, but fewer than 400.
    // Reaching the limit is logged as an error, yet the run succeeds and keeps what was loaded.
    EXPECT_LT(import.importer.assets().size(), static_cast<std::size_t>(kDepth));
    EXPECT_GE(import.importer.assets().size(), 200U);
    EXPECT_TRUE(import.logged(LogLevel::Error, "nested too deeply"));
}

TEST_F(MedxImporter, FailsWithoutAFile) {
    PackageImport import(dir.path() / "missing.medx");
    EXPECT_FALSE(import.run());
    EXPECT_TRUE(import.importer.assets().empty());
    // Opening a store can create its file, so this makes sure that a failed import leaves none
    // behind.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing.medx"));
}

} // namespace
} // namespace quorin::dawn
