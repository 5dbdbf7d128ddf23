/*
 * Checks how a file becomes an importer descriptor: its type is found from the extension or,
 * failing that, from the picture signature, its write time is recorded, and a list of options goes
 * with it. File tests work in a temporary folder with small files written by the two helpers
 * below. The recorded time is later compared with the file's current one to tell whether the
 * import is outdated. The remaining tests cover the default options of each type, how options are
 * replaced and found, and the text that describes a descriptor.
 */
#include "document/ImporterDescriptor.h"

#include "support/TempDir.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace quorin::dawn {
namespace {

namespace fs = std::filesystem;
using Type = ImporterDescriptor::Type;
using OptionKind = ImporterOption::Kind;

// Binary mode keeps the bytes as given. The stream is a temporary, so the file is flushed and
// closed when the statement ends, before a test reads its write time.
void writeText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A 4 x 4 picture saved by FreeImage in `format`, whatever the file's name says.
void writeImage(const fs::path& path, FREE_IMAGE_FORMAT format) {
    FIBITMAP* bitmap = FreeImage_Allocate(4, 4, 24);
    // An ASSERT in a helper leaves only the helper: the calling test is marked as failed but runs
    // on.
    ASSERT_NE(bitmap, nullptr);
    const bool saved = FreeImage_Save(format, bitmap, path.string().c_str(), 0) != 0;
    // Unloading comes before the check on the result, so the bitmap is also freed when the save
    // failed.
    FreeImage_Unload(bitmap);
    ASSERT_TRUE(saved) << path;
}

// Gives the raw tick count of the file clock, whose epoch and tick length depend on the platform.
// It serves for comparison with a descriptor's lastWriteTime, not as a calendar time.
std::int64_t fileClockCount(const fs::path& path) {
    return static_cast<std::int64_t>(fs::last_write_time(path).time_since_epoch().count());
}

TEST(ImporterDescriptor, ExtensionsNameTheirTypeWhateverTheirCase) {
    // Only the last extension counts: "backup.tar.sln" is an archive, while "chair.obj.bak" is
    // nothing known. The match is on the whole extension, so "scene.slnx" does not pass for
    // ".sln".
    const struct {
        const char* path;
        Type type;
    } cases[] = {
        {"models/chair.obj", Type::WavefrontObj},
        {"models/CHAIR.OBJ", Type::WavefrontObj},
        {"scene.sln", Type::SolvaneArchive},
        {"scene.slna", Type::SolvaneArchive},
        {"Scene.SlnA", Type::SolvaneArchive},
        {"backup.tar.sln", Type::SolvaneArchive},
        {"lamp.slno", Type::SolvaneObject},
        {"wood.slns", Type::SolvaneShader},
        {"house.skp", Type::SketchUp},
        {"package.medx", Type::Medx},
        {"package.MEDX", Type::Medx},
        {"chair.obj.bak", Type::None},
        {"noextension", Type::None},
        {"scene.slnx", Type::None},
    };
    // None of these files exists: a known extension is enough, an unknown one is not an image.
    for (const auto& c : cases) {
        EXPECT_EQ(fileTypeOfPath(c.path), c.type) << c.path;
    }
}

TEST(ImporterDescriptor, LowerCaseExtensionFollowsTheLastDotOfTheFileName) {
    // A dot that begins the file name starts no extension, so ".obj" gives none, while
    // "x/.hidden.PNG" has a second dot and gives ".png". A dot in a folder's name is ignored, and
    // a name ending in a dot gives just ".".
    const struct {
        const char* path;
        const char* extension;
    } cases[] = {
        {"a/B.OBJ", ".obj"}, {"archive.Tar.GZ", ".gz"},
        {".obj", ""},        {"folder.d/file", ""},
        {"name.", "."},      {"..", ""},
        {"plain", ""},       {"x/.hidden.PNG", ".png"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lowerCaseExtension(c.path), c.extension) << c.path;
    }
}

TEST(ImporterDescriptor, FreeImageDecidesWhetherAnyOtherFileIsAnImage) {
    const test::TempDir dir;
    writeImage(dir.path() / "texture.png", FIF_PNG);
    writeImage(dir.path() / "TEXTURE2.PNG", FIF_PNG);
    writeImage(dir.path() / "photo.jpg", FIF_JPEG);
    // The signature counts, not the name.
    writeImage(dir.path() / "bitmap.dat", FIF_BMP);
    writeImage(dir.path() / "noextension", FIF_TIFF);
    // A name that only begins with a dot has no extension: the picture is looked at.
    writeImage(dir.path() / ".obj", FIF_PNG);
    writeText(dir.path() / "readme.txt", "not a picture\n");
    writeText(dir.path() / "empty", "");
    // A folder with a picture's extension must not be taken for a picture, nor must its name make
    // the check fail.
    fs::create_directory(dir.path() / "folder.png");

    // The last row names a file that was not written: a missing picture gives None, not an error.
    const struct {
        const char* name;
        Type type;
    } cases[] = {
        {"texture.png", Type::Texture}, {"TEXTURE2.PNG", Type::Texture}, {"photo.jpg", Type::Texture},
        {"bitmap.dat", Type::Texture},  {"noextension", Type::Texture},  {".obj", Type::Texture},
        {"readme.txt", Type::None},     {"empty", Type::None},           {"folder.png", Type::None},
        {"missing.png", Type::None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fileTypeOfPath(dir.path() / c.name), c.type) << c.name;
    }
}

TEST(ImporterDescriptor, IsBuiltFromTheFileAtItsPath) {
    const test::TempDir dir;
    // The capitals show that the name is stored as it stands on disk, while the type is found
    // whatever the case.
    const fs::path path = dir.path() / "Chair.SKP";
    writeText(path, "model");
    const foundation::Uid id = *foundation::Uid::fromString("00112233-4455-6677-8899-aabbccddeeff");
    // One option that differs from the SketchUp defaults, so the descriptor is seen to keep the
    // list it was given and not to fill in its own.
    const std::vector<ImporterOption> options = {ImporterOption(OptionKind::Scale, 2, true, 0.5f)};

    const ImporterDescriptor descriptor(path, id, options);

    EXPECT_EQ(descriptor.name, "Chair.SKP");
    EXPECT_EQ(descriptor.type, Type::SketchUp);
    EXPECT_EQ(descriptor.id, id);
    EXPECT_EQ(descriptor.state, 1);
    EXPECT_EQ(descriptor.path, path);
    EXPECT_EQ(descriptor.lastWriteTime, fileClockCount(path));
    // Zero stands for a missing file, as a later test shows, so the time of an existing one has to
    // differ from it.
    EXPECT_NE(descriptor.lastWriteTime, 0);
    EXPECT_EQ(descriptor.options, options);
    EXPECT_FALSE(descriptor.isOutdated());
}

TEST(ImporterDescriptor, IsOutdatedWhenTheFileTimeChangesEitherWay) {
    const test::TempDir dir;
    const fs::path path = dir.path() / "chair.obj";
    writeText(path, "v 0 0 0\n");
    const ImporterDescriptor descriptor(path, {}, {});
    // The time is read after the descriptor was built and the file is not written in between, so
    // it equals the recorded one and can be put back later.
    const fs::file_time_type importTime = fs::last_write_time(path);

    fs::last_write_time(path, importTime + std::chrono::seconds(10));
    EXPECT_TRUE(descriptor.isOutdated());
    // An older file counts as outdated too: the test is for a different time, not a later one.
    // With import time T, both T + 10 s and T - 10 s are outdated, and T itself is not.
    fs::last_write_time(path, importTime - std::chrono::seconds(10));
    EXPECT_TRUE(descriptor.isOutdated());
    fs::last_write_time(path, importTime);
    EXPECT_FALSE(descriptor.isOutdated());
    // Removing the file also makes the import outdated, in line with a missing file having time 0.
    fs::remove(path);
    EXPECT_TRUE(descriptor.isOutdated());
}

TEST(ImporterDescriptor, MissingFileHasNoTimeAndIsOutdatedOnceItAppears) {
    const test::TempDir dir;
    const fs::path path = dir.path() / "later.obj";

    const ImporterDescriptor descriptor(path, {}, {});
    EXPECT_EQ(descriptor.lastWriteTime, 0);
    EXPECT_EQ(descriptor.state, 1);
    EXPECT_EQ(descriptor.name, "later.obj");
    // Nothing was there at import and nothing is there now: 0 equals 0, so this is not outdated.
    // Writing the file gives it a time other than 0 and turns the answer around.
    EXPECT_FALSE(descriptor.isOutdated());

    writeText(path, "v 0 0 0\n");
    EXPECT_TRUE(descriptor.isOutdated());

    // A missing folder on the way, or a regular file used as one, is just as missing.
    EXPECT_EQ(ImporterDescriptor(dir.path() / "nowhere" / "a.obj", {}, {}).lastWriteTime, 0);
    // The path became a regular file a few lines up, so a name beneath it cannot be resolved. That
    // has to come after the write; earlier it would only repeat the missing-folder case.
    EXPECT_EQ(ImporterDescriptor(path / "a.obj", {}, {}).lastWriteTime, 0);
}

TEST(ImporterDescriptor, StatusFailuresOtherThanMissingAreThrown) {
    const test::TempDir dir;
    // Two links pointing at each other: the status query fails, but not with "not found".
    const fs::path loop = dir.path() / "loop.obj";
    // The first link is made while its target does not exist yet, which create_symlink allows; the
    // second closes the loop.
    fs::create_symlink(dir.path() / "other.obj", loop);
    fs::create_symlink(loop, dir.path() / "other.obj");

    try {
        (void)ImporterDescriptor(loop, {}, {});
        // FAIL returns from the test, and an exception of another type would pass the handler by
        // and be reported by GoogleTest.
        FAIL() << "no exception";
    } catch (const fs::filesystem_error& error) {
        // The text has to name the failed query and the error has to carry the path that was asked
        // for, not the other link of the loop.
        EXPECT_NE(std::string(error.what()).find("exists"), std::string::npos) << error.what();
        EXPECT_EQ(error.path1(), loop);
    }

    const fs::path path = dir.path() / "chair.obj";
    writeText(path, "v 0 0 0\n");
    ImporterDescriptor descriptor(path, {}, {});
    // The constructor would throw on the loop, so the descriptor is built from a good file and its
    // path exchanged afterwards. This works because isOutdated looks at the path when it is
    // called.
    descriptor.path = loop;
    EXPECT_THROW((void)descriptor.isOutdated(), fs::filesystem_error);
}

// One row of the expected defaults. An empty value means the option carries none, which differs
// from carrying 0.
struct ExpectedOption {
    OptionKind kind;
    std::uint32_t order;
    bool visible;
    std::optional<ImporterOption::Value> value;
};

TEST(ImporterDescriptor, EachTypeHasItsDefaultOptions) {
    constexpr bool shown = true;
    constexpr bool hidden = false;
    // Shared by the types without options of their own, including the unnamed type 9 in the last
    // row.
    const std::vector<ExpectedOption> plain = {{OptionKind::Finalize, 1, shown, {}},
                                               {OptionKind::Embedded, 2, hidden, {}}};
    // The order numbers run from 1 within each type without gaps. An archive has Views where an
    // object has none, so its Finalize and Embedded move from 4 and 5 to 5 and 6. A shader has
    // Embedded alone and therefore at 1.
    const struct {
        Type type;
        std::vector<ExpectedOption> options;
    } cases[] = {
        {Type::None, plain},
        {Type::Texture, plain},
        {Type::WavefrontObj,
         {{OptionKind::Up, 1, hidden, 1},
          {OptionKind::Scale, 2, hidden, 1.0f},
          {OptionKind::Hierarchy, 3, hidden, 1},
          {OptionKind::Finalize, 4, shown, {}},
          {OptionKind::Embedded, 5, hidden, {}}}},
        {Type::SolvaneArchive,
         {{OptionKind::Up, 1, shown, 2},
          {OptionKind::Scale, 2, shown, 0.01f},
          {OptionKind::Hierarchy, 3, shown, 0},
          {OptionKind::Views, 4, shown, {}},
          {OptionKind::Finalize, 5, shown, {}},
          {OptionKind::Embedded, 6, shown, {}}}},
        {Type::SolvaneObject,
         {{OptionKind::Up, 1, shown, 2},
          {OptionKind::Scale, 2, shown, 0.01f},
          {OptionKind::Hierarchy, 3, shown, 0},
          {OptionKind::Finalize, 4, shown, {}},
          {OptionKind::Embedded, 5, shown, {}}}},
        {Type::SolvaneShader, {{OptionKind::Embedded, 1, shown, {}}}},
        {Type::SketchUp,
         {{OptionKind::Up, 1, hidden, 2},
          {OptionKind::Scale, 2, hidden, 1.0f},
          {OptionKind::Hierarchy, 3, hidden, 1},
          {OptionKind::Views, 4, shown, {}},
          {OptionKind::Finalize, 5, shown, {}},
          {OptionKind::Embedded, 6, hidden, {}}}},
        {Type::RawData, plain},
        {Type::Medx, plain},
        {static_cast<Type>(9), plain},
    };
    for (const auto& c : cases) {
        // Names the type and, further in, the index in a failure message, since one loop body
        // serves all rows.
        SCOPED_TRACE(importerTypeName(c.type));
        const std::vector<ImporterOption> options = importerOptionsFor(c.type);
        // Stops the test on a different length, because the loop below indexes both lists with the
        // same i.
        ASSERT_EQ(options.size(), c.options.size());
        for (std::size_t i = 0; i < options.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(options[i].kind, c.options[i].kind);
            EXPECT_EQ(options[i].order, c.options[i].order);
            EXPECT_EQ(options[i].visible, c.options[i].visible);
            // The alternative matters as much as the number: Up is an int, Scale a float.
            EXPECT_EQ(options[i].value, c.options[i].value);
        }
    }
}

TEST(ImporterDescriptor, SettingAnOptionReplacesTheFirstOfItsKindOrAppends) {
    std::vector<ImporterOption> sketchUp = importerOptionsFor(Type::SketchUp);
    // The SketchUp default for Scale is hidden with 1.0; this one differs in visibility and value,
    // so a successful replacement can be told from an untouched entry.
    const ImporterOption scale(OptionKind::Scale, 2, true, 0.5f);
    setImporterOption(sketchUp, scale);
    ASSERT_EQ(sketchUp.size(), 6u);
    EXPECT_EQ(sketchUp[1], scale);
    // The neighbours keep their places: the option is exchanged where it stood, not removed and
    // appended.
    EXPECT_EQ(sketchUp[0].kind, OptionKind::Up);
    EXPECT_EQ(sketchUp[2].kind, OptionKind::Hierarchy);

    std::vector<ImporterOption> texture = importerOptionsFor(Type::Texture);
    // The texture defaults have no Views, so the list grows from two to three and the new option
    // goes to the end with the order it came with.
    const ImporterOption views(OptionKind::Views, 3, true, std::string("front"));
    setImporterOption(texture, views);
    ASSERT_EQ(texture.size(), 3u);
    EXPECT_EQ(texture[2], views);
    EXPECT_EQ(texture[0].kind, OptionKind::Finalize);

    // Only the first of two options of one kind is replaced; a value can also be taken away.
    std::vector<ImporterOption> twice = {ImporterOption(OptionKind::Up, 1, true, 1),
                                         ImporterOption(OptionKind::Up, 2, false, 2)};
    // The whole option is exchanged, order and visibility included. The list is not sorted again:
    // the entry with order 7 stays ahead of the one with order 2.
    setImporterOption(twice, ImporterOption(OptionKind::Up, 7, false, std::nullopt));
    EXPECT_EQ(twice[0], ImporterOption(OptionKind::Up, 7, false, std::nullopt));
    EXPECT_EQ(twice[1], ImporterOption(OptionKind::Up, 2, false, 2));
}

TEST(ImporterDescriptor, FindsOptionsByKindWhateverTheirValue) {
    ImporterDescriptor descriptor;
    descriptor.options = importerOptionsFor(Type::SketchUp);
    // Views is the fourth SketchUp default, after Up, Scale and Hierarchy, hence index 3.
    EXPECT_EQ(findImporterOption(descriptor.options, OptionKind::Views), descriptor.options.begin() + 3);
    EXPECT_TRUE(descriptor.hasOption(OptionKind::Embedded)); // carries no value
    EXPECT_TRUE(descriptor.hasOption(OptionKind::Scale));

    descriptor.options = importerOptionsFor(Type::SolvaneShader);
    // A kind that is not in the list gives the end iterator, so a caller must compare with end()
    // before dereferencing.
    EXPECT_EQ(findImporterOption(descriptor.options, OptionKind::Views), descriptor.options.end());
    EXPECT_FALSE(descriptor.hasOption(OptionKind::Finalize));
    EXPECT_TRUE(descriptor.hasOption(OptionKind::Embedded));
}

TEST(ImporterDescriptor, DescriptionNamesFileTypeIdAndPath) {
    ImporterDescriptor descriptor;
    descriptor.name = "chair.skp";
    descriptor.type = Type::SketchUp;
    descriptor.id = *foundation::Uid::fromString("00112233-4455-6677-8899-aabbccddeeff");
    descriptor.path = "/models/chair.skp";
    EXPECT_EQ(describeImporter(descriptor),
              "name [chair.skp] type [SketchUp] uid "
              "[00112233-4455-6677-8899-aabbccddeeff] path [/models/chair.skp]");

    // Type 9 has no name of its own and is written as Unknown. The default uid is still written
    // out in full, so the description keeps its shape.
    descriptor.type = static_cast<Type>(9);
    descriptor.id = {};
    EXPECT_EQ(describeImporter(descriptor),
              "name [chair.skp] type [Unknown] uid "
              "[00000000-0000-0000-0000-000000000000] path [/models/chair.skp]");
}

} // namespace
} // namespace quorin::dawn
