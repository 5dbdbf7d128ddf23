/*
 * Checks the binary form of the view and heliodon records that a file configuration asset holds.
 * The first tests compare written bytes with a layout built by hand, or feed hand-made bytes to
 * the readers, including unknown names and other versions. The last one sends records through an
 * embedded import, a saved project and a second storage manager, and compares what comes back.
 * Records and their parts each start with a version word, and a reader that doesn't know the
 * version leaves the values as they were.
 */
#include "support/Bytes.h"
#include "support/ScriptedImporter.h"
#include "support/TempDir.h"

#include "asset/AssetImporter.h"
#include "asset/ImporterDatabase.h"
#include "asset/asset/FileConfigAsset.h"
#include "io/StorageManagerImpl.h"
#include "io/snapshot/BinaryArchives.h"

#include <gtest/gtest.h>

namespace {

using namespace quorin;
using namespace quorin::dawn;
using namespace quorin::test;

using ViewRecord = FileConfigAsset::ViewRecord;
using HeliodonRecord = FileConfigAsset::HeliodonRecord;

foundation::DataBuffer bufferOf(const std::vector<std::uint8_t>& bytes) {
    return foundation::DataBuffer(bytes.begin(), bytes.end());
}

// The inner scope destroys the archive before the buffer is read, so that whatever it still holds
// back has been written by then.
std::vector<std::uint8_t> viewBytes(const ViewRecord& view) {
    foundation::DataBuffer buffer;
    {
        OutputArchive out(buffer);
        saveViewRecord(view, out);
    }
    return {buffer.begin(), buffer.end()};
}

// Compares field by field, so a failure names the field that differs. A new field of the record
// has to be added here, or its loss in a round trip goes unnoticed.
void expectSameView(const ViewRecord& a, const ViewRecord& b) {
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.position, b.position);
    EXPECT_EQ(a.target, b.target);
    EXPECT_EQ(a.fieldOfView, b.fieldOfView);
    EXPECT_EQ(a.heliodon, b.heliodon);
    EXPECT_EQ(a.lock, b.lock);
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.hidden, b.hidden);
    EXPECT_EQ(a.output, b.output);
}

void expectSameHeliodon(const HeliodonRecord& a, const HeliodonRecord& b) {
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.mode, b.mode);
    EXPECT_EQ(a.date, b.date);
    EXPECT_EQ(a.time, b.time);
    EXPECT_EQ(a.sun.elevation, b.sun.elevation);
    EXPECT_EQ(a.sun.azimuth, b.sun.azimuth);
}

TEST(FileConfigRecords, ViewRecordMatchesItsLayout) {
    // An empty list must still write its 64-bit count of 0; with 3, that many identifiers follow
    // the count.
    for (const std::size_t hiddenCount : {std::size_t{0}, std::size_t{3}}) {
        SCOPED_TRACE(hiddenCount);
        ViewRecord view;
        view.name = "Entrance";
        view.position = {1.0f, 2.0f, 3.0f};
        view.target = {4.0f, 5.0f, 6.0f};
        view.fieldOfView = 60.0;
        view.heliodon = 2;
        view.lock = true;
        view.type = RenderType::Panorama;
        for (std::size_t i = 0; i < hiddenCount; ++i) {
            view.hidden.push_back(foundation::Uid::generate());
        }
        view.output = "renders/Entrance.png";

        Bytes expected;
        // The order is the file format: version, name, position, target, field of view as a 64-bit
        // float, heliodon index and lock byte. Changing it in the writer makes saved projects
        // unreadable without a new version.
        expected.u32(1).str("Entrance").f32(1).f32(2).f32(3).f32(4).f32(5).f32(6).f64(60.0).u32(2).u8(1);
        // The render type is stored by name, not by number, so reordering the enum doesn't alter
        // the meaning of saved files. Identifiers are stored as text too.
        expected.str("Panorama").u64(hiddenCount);
        for (const foundation::Uid& id : view.hidden) {
            expected.str(id.toString());
        }
        expected.str("renders/Entrance.png");
        EXPECT_EQ(viewBytes(view), expected.get());
    }
}

TEST(FileConfigRecords, UnknownNamesAndIdentifiersReadAsNone) {
    // Follows the same layout with two values the reader can't know: the render type "Fisheye" and
    // the identifier "not an id".
    const auto view = bufferOf(Bytes()
                                   .u32(1)
                                   .str("v")
                                   .f32(0)
                                   .f32(0)
                                   .f32(0)
                                   .f32(0)
                                   .f32(0)
                                   .f32(0)
                                   .f64(0)
                                   .u32(FileConfigAsset::kFirstHeliodon)
                                   .u8(0)
                                   .str("Fisheye")
                                   .u64(2)
                                   .str("not an id")
                                   .str(foundation::Uid::generate().toString())
                                   .str("")
                                   .get());
    ViewRecord readView;
    {
        InputArchive in(view);
        loadViewRecord(readView, in);
        // Values that aren't understood are still consumed to their end; otherwise the fields
        // after them would be read from the wrong place.
        EXPECT_EQ(in.remaining(), 0u);
    }
    EXPECT_EQ(readView.type, RenderType::None);
    EXPECT_EQ(readView.heliodon, FileConfigAsset::kFirstHeliodon);
    // The bad identifier keeps its place as an invalid one, so the list still has two entries and
    // the good one stays at index 1.
    ASSERT_EQ(readView.hidden.size(), 2u);
    EXPECT_FALSE(readView.hidden[0].isValid());
    EXPECT_TRUE(readView.hidden[1].isValid());

    // The date, the time and the sun each have a version word of their own before their values: 1
    // then 1, 2, 2000 for the date, 1 then 3, 4, 5 for the time, 1 then 10 and 20 for the sun.
    const auto heliodon = bufferOf(Bytes()
                                       .u32(1)
                                       .str("h")
                                       .str("Cloudy")
                                       .u32(1)
                                       .u32(1)
                                       .u32(2)
                                       .u32(2000)
                                       .u32(1)
                                       .u32(3)
                                       .u32(4)
                                       .u32(5)
                                       .u32(1)
                                       .f64(10)
                                       .f64(20)
                                       .get());
    HeliodonRecord readHeliodon;
    InputArchive in(heliodon);
    loadHeliodonRecord(readHeliodon, in);
    // An unknown mode reads as None, and the date and time behind it are still read correctly.
    EXPECT_EQ(readHeliodon.mode, HeliodonMode::None);
    EXPECT_EQ(readHeliodon.date, (Date{1, 2, 2000}));
    EXPECT_EQ(readHeliodon.time, (Time{3, 4, 5}));
}

TEST(FileConfigRecords, PartsOfAnotherVersionKeepTheirValues) {
    // The date part carries version 2: it is not read, and the reader goes on after its word.
    const auto heliodon =
        bufferOf(Bytes().u32(1).str("h").str("Manual").u32(2).u32(1).u32(3).u32(4).u32(5).u32(2).get());
    // Starts with the default values, which show through wherever a part is skipped.
    HeliodonRecord record;
    InputArchive in(heliodon);
    loadHeliodonRecord(record, in);
    EXPECT_EQ(record.mode, HeliodonMode::Manual);
    // This is the record's default date. After the date's word 2 the reader takes the next word,
    // 1, as the version of the time and reads 3, 4, 5.
    EXPECT_EQ(record.date, (Date{6, 5, 1987}));
    EXPECT_EQ(record.time, (Time{3, 4, 5}));
    // The sun's word is 2 as well, so its default elevation stays. It is the last word, which
    // leaves nothing in the buffer.
    EXPECT_EQ(record.sun.elevation, 45.0);
    EXPECT_EQ(in.remaining(), 0u);

    // Here the version of the whole record is unknown: the name "skipped" is not taken, and the
    // view equals a new one.
    ViewRecord view;
    const auto other = bufferOf(Bytes().u32(2).str("skipped").get());
    InputArchive viewIn(other);
    loadViewRecord(view, viewIn);
    expectSameView(view, ViewRecord());
}

// The records of an imported scene file are kept with its embedded configuration asset in the
// project and come back with it.
TEST(FileConfigRecords, RecordsAreSavedWithTheImportAndReadBack) {
    const TempDir dir;
    std::filesystem::create_directories(dir.path() / "work");
    // Held by pointer so that the first manager can be destroyed before the project is opened
    // again.
    auto manager = std::make_unique<StorageManagerImpl>(dir.path() / "work", nullptr);
    manager->newProject();

    HeliodonRecord sun{"Noon", HeliodonMode::Manual, Date{21, 6, 2020}, Time{12, 0, 0},
                       SunPosition{60.0, 180.0}};
    ViewRecord view;
    view.name = "Garden";
    view.position = {1.5f, -2.0f, 1.7f};
    view.fieldOfView = 75.0;
    view.heliodon = FileConfigAsset::kFirstHeliodon;
    view.hidden = {foundation::Uid::generate()};
    view.output = dir.path() / "Garden.png";

    ImporterDescriptor descriptor = descriptorOfType(ImporterType::Texture, dir.path() / "scene.file");
    // The embedded option makes the import keep its assets' data in the project, so reading it
    // back doesn't need scene.file, which is never created.
    descriptor.options = {ImporterOption(ImporterOption::Kind::Embedded, 1, true, std::nullopt)};
    const auto importer = std::make_shared<ScriptedImporter>(descriptor, [&](ScriptedImporter& self) {
        const Uri uri = self.makeAssetUri(AssetType::FileConfig, "config");
        auto config = self.createAsset<FileConfigAsset>(AssetType::FileConfig, uri, "config", true,
                                                        AssetState::None, "");
        config->addHeliodon(sun);
        // A default record must survive as well, and two records show that their order is kept.
        config->addHeliodon(HeliodonRecord());
        config->addView(view);
        return true;
    });
    // The steps run the script above, so the configuration asset exists before the importer is
    // inserted and written.
    ASSERT_TRUE(importer->runAllSteps());
    {
        // The database refers to the manager's storage, so its scope ends before the manager is
        // reset.
        ImporterDatabase database(nullptr, *manager);
        ASSERT_TRUE(database.insert(importer));
        // The contents of the embedded asset and the database's list of importers are written
        // separately. Both must be in storage before saveAs() packs the project.
        importer->writeEmbeddedAssets(*manager->createStorage());
        database.save();
    }
    const std::filesystem::path project = dir.path() / "project.qrp";
    manager->saveAs(project);
    manager.reset();

    // A second, empty work directory ensures that the data read below comes from the project file
    // and not from the first manager's working files.
    std::filesystem::create_directories(dir.path() / "work2");
    StorageManagerImpl reopened(dir.path() / "work2", nullptr);
    reopened.open(project);
    ImporterDatabase database(nullptr, reopened);
    ASSERT_TRUE(database.load());
    // The descriptor's identifier is saved with the importer, so the one made before the save
    // finds it again.
    const auto loaded = database.importer(descriptor.id);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->assets().size(), 1u);
    // The loaded asset must be of its real type again, not just a general asset, or its records
    // couldn't be reached.
    const auto config = std::dynamic_pointer_cast<FileConfigAsset>(loaded->assets().front());
    ASSERT_NE(config, nullptr);
    ASSERT_EQ(config->heliodons.size(), 2u);
    expectSameHeliodon(config->heliodons[0], sun);
    expectSameHeliodon(config->heliodons[1], HeliodonRecord());
    ASSERT_EQ(config->views.size(), 1u);
    expectSameView(config->views[0], view);
}

} // namespace
