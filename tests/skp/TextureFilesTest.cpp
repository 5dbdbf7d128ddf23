// The texture images a conversion writes: where, under which names, how often, and when they
// are removed again.
#include "support/SketchUpTest.h"

#include <FreeImage.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

#include <unistd.h>

using namespace quorin::test;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Gives each texture a material of its own and one triangle that wears it, both in the order of
// the array: {wall, bricks} makes M0 on faces[0] and M1 on faces[1]. Tests count on that order
// when they copy faces[0] to use the first material twice.
json texturedFaceModel(const json& textures) {
    json model = emptyModel();
    model["materials"] = json::array();
    model["entities"]["faces"] = json::array();
    int index = 0;
    for (const json& texture : textures) {
        // The face finds its material by this name, so both entries need the same string and no
        // two materials may share one.
        const std::string name = "M" + std::to_string(index++);
        model["materials"].push_back({{"name", name}, {"type", "textured"}, {"texture", texture}});
        model["entities"]["faces"].push_back(
            {{"outer", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}, {"material", name}});
    }
    return model;
}

// Every file and folder below root, relative to it.
std::set<std::string> listing(const fs::path& root) {
    // A sorted set, because directory iteration has no fixed order and the tests compare whole
    // listings.
    std::set<std::string> found;
    // Directory links are listed but not entered, and a root that does not exist throws.
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        found.insert(fs::relative(entry.path(), root).generic_string());
    }
    return found;
}

// A size of 0 x 0 without pixels is also what readImage gives for a file it cannot read.
struct Pixels {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<std::array<int, 3>> rgbTopRowFirst;
};

// Decodes the file back to plain colours, so that tests judge the image itself and not just its
// name. A missing or unreadable file gives empty Pixels, which then fails the size checks of the
// caller.
Pixels readImage(const fs::path& file) {
    Pixels pixels;
    // The format is taken from the file's content, not its extension, so a PNG written under a
    // .jpg name would be noticed.
    const FREE_IMAGE_FORMAT format = FreeImage_GetFileType(file.c_str(), 0);
    FIBITMAP* loaded = format == FIF_UNKNOWN ? nullptr : FreeImage_Load(format, file.c_str(), 0);
    if (loaded == nullptr) {
        return pixels;
    }
    // Brings palettes and alpha down to three bytes a pixel, which the x * 3 below depends on. The
    // result is a second bitmap, so both have to be unloaded.
    FIBITMAP* rgb = FreeImage_ConvertTo24Bits(loaded);
    pixels.width = FreeImage_GetWidth(rgb);
    pixels.height = FreeImage_GetHeight(rgb);
    for (unsigned y = 0; y < pixels.height; ++y) {
        const BYTE* line = FreeImage_GetScanLine(rgb, static_cast<int>(pixels.height - 1 - y));
        for (unsigned x = 0; x < pixels.width; ++x) {
            // The order of the channels in memory differs between platforms, hence the FI_RGBA
            // offsets instead of 0, 1 and 2.
            pixels.rgbTopRowFirst.push_back(
                {line[x * 3 + FI_RGBA_RED], line[x * 3 + FI_RGBA_GREEN], line[x * 3 + FI_RGBA_BLUE]});
        }
    }
    FreeImage_Unload(rgb);
    FreeImage_Unload(loaded);
    return pixels;
}

} // namespace

using TextureFiles = SketchUpTest;

// Three faces share two textures: the callback comes once a face, but the folder holds one file a
// texture. The number in the file name follows the order of the materials, as these textures set
// no id.
TEST_F(TextureFiles, WritesOneRealImagePerTextureBesideTheModel) {
    // Four values a pixel with alpha last, so 2 x 1 x 4 = 8 values: an opaque red pixel, then an
    // opaque blue one.
    const json wall = {
        {"file", "wall.png"}, {"width", 2}, {"height", 1}, {"pixels", {255, 0, 0, 255, 0, 0, 255, 255}}};
    const json bricks = {{"file", "bricks.jpg"}, {"width", 8}, {"height", 4}, {"fill", {200, 80, 60}}};
    json model = texturedFaceModel({wall, bricks});
    // A second face of the first material.
    model["entities"]["faces"].push_back(model["entities"]["faces"][0]);
    ASSERT_TRUE(convert(model));

    // In the order of the faces: M0, M1, then the copied face with M0 again, which has to report
    // the same path.
    const std::vector<fs::path> expected{textureDir() / "wall-texture1.png",
                                         textureDir() / "bricks-texture2.jpg",
                                         textureDir() / "wall-texture1.png"};
    EXPECT_EQ(recorder.textures, expected);
    EXPECT_EQ(listing(dir.path()),
              (std::set<std::string>{"models", "models/house.skp", "models/house",
                                     "models/house/wall-texture1.png", "models/house/bricks-texture2.jpg"}));
    // PNG loses nothing, so the colours are compared exactly, and their order shows that the row
    // was not mirrored.
    const Pixels png = readImage(expected[0]);
    EXPECT_EQ(png.width, 2u);
    EXPECT_EQ(png.height, 1u);
    EXPECT_EQ(png.rgbTopRowFirst, (std::vector<std::array<int, 3>>{{255, 0, 0}, {0, 0, 255}}));
    EXPECT_EQ(FreeImage_GetFileType(expected[1].c_str(), 0), FIF_JPEG);
    const Pixels jpeg = readImage(expected[1]);
    EXPECT_EQ(jpeg.width, 8u);
    EXPECT_EQ(jpeg.height, 4u);
    // A texture of one colour has it everywhere (within what JPEG keeps).
    ASSERT_EQ(jpeg.rgbTopRowFirst.size(), 32u);
    // JPEG shifts colours a little: a red of 200 may come back as anything from 192 to 208.
    for (const std::array<int, 3>& pixel : jpeg.rgbTopRowFirst) {
        EXPECT_NEAR(pixel[0], 200, 8);
        EXPECT_NEAR(pixel[1], 80, 8);
        EXPECT_NEAR(pixel[2], 60, 8);
    }
}

// Only the last part of the given name survives, and "-texture" with the id goes between its stem
// and its extension: "sub/../../../x.bmp" becomes "x-texture1.bmp". A backslash separates folders
// too, ".." counts as a stem without extension, and a name ending in a slash leaves an empty stem.
TEST_F(TextureFiles, TextureNamesFromTheModelCannotLeaveTheTextureFolder) {
    struct Case {
        json texture;
        const char* written;
    };
    const Case cases[] = {
        {{{"file", "../../escape.png"}}, "escape-texture1.png"},
        {{{"file", "/tmp/absolute.png"}}, "absolute-texture1.png"},
        {{{"file", "C:\\Users\\me\\Textures\\wood.jpg"}}, "wood-texture1.jpg"},
        {{{"file", "sub/../../../x.bmp"}}, "x-texture1.bmp"},
        {{{"file", ".."}}, "..-texture1"},
        {{{"file", "textures/"}}, "-texture1"},
        {{{"file", "noextension"}}, "noextension-texture1"},
        {{{"file", "negative.png"}, {"id", -3}}, "negative-texture-3.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texture.dump());
        // The recorder gathers events over several conversions, and files of the previous case
        // would show up in the listing, so both are emptied first.
        recorder.clear();
        fs::remove_all(dir.path() / "models");
        // The array has to be explicit: given the bare object, the loop in texturedFaceModel would
        // walk its values and take the file name for a texture.
        ASSERT_TRUE(convert(texturedFaceModel(json::array({c.texture}))));
        ASSERT_EQ(recorder.textures.size(), 1u);
        EXPECT_EQ(recorder.textures[0], textureDir() / c.written);
        // Lists the whole temporary folder and not just the texture folder: "../../escape.png"
        // followed literally from models/house would land at its top and be seen here.
        EXPECT_EQ(listing(dir.path()), (std::set<std::string>{"models", "models/house.skp", "models/house",
                                                              std::string("models/house/") + c.written}));
    }
}

// One recorder converts two models in a row. Anything remembered by texture id beyond the end of a
// conversion would hand the second model the bricks of the first.
TEST_F(TextureFiles, TexturesOfOneModelAreNotReusedForTheNext) {
    const auto first =
        writeModel(dir.path() / "a", "first.skp", texturedFaceModel({{{"file", "bricks.jpg"}}}));
    const auto second =
        writeModel(dir.path() / "b", "second.skp", texturedFaceModel({{{"file", "wood.png"}}}));
    ASSERT_TRUE(recorder.convertFile(first, false));
    ASSERT_TRUE(recorder.convertFile(second, false));
    // Both textures have the id 1 in their own model.
    EXPECT_EQ(recorder.textures, (std::vector<fs::path>{dir.path() / "a/first/bricks-texture1.jpg",
                                                        dir.path() / "b/second/wood-texture1.png"}));
    EXPECT_TRUE(fs::is_regular_file(recorder.textures[1]));
}

// Runs once without a texture folder and once with one that already holds a file. The written
// texture goes in both runs; the folder and the foreign file have to survive in the second.
TEST_F(TextureFiles, RemovesTheTextureFolderOnlyWhenTheConversionCreatedIt) {
    for (const bool existedBefore : {false, true}) {
        SCOPED_TRACE(existedBefore ? "folder of the user's" : "folder made by the conversion");
        recorder.clear();
        fs::remove_all(dir.path() / "models");
        if (existedBefore) {
            fs::create_directories(textureDir());
            std::ofstream(textureDir() / "notes.txt") << "mine";
        }
        ASSERT_TRUE(convert(texturedFaceModel({{{"file", "bricks.jpg"}}}), true));
        // The recorder looked for the file during the callback. By now it is removed, so this is
        // the proof that it was ever there.
        EXPECT_EQ(recorder.texturesExisted, std::vector<bool>{true}) << "written before it was reported";
        EXPECT_FALSE(fs::exists(recorder.textures[0]));
        // Both checks read as "is there exactly when it was there before", which covers the two
        // runs with one line each.
        EXPECT_EQ(fs::exists(textureDir()), existedBefore);
        EXPECT_EQ(fs::exists(textureDir() / "notes.txt"), existedBefore);
    }
}

TEST_F(TextureFiles, KeepsTheTexturesWhenNotAskedToRemoveThem) {
    ASSERT_TRUE(convert(texturedFaceModel({{{"file", "bricks.jpg"}}}), false));
    EXPECT_TRUE(fs::is_regular_file(textureDir() / "bricks-texture1.jpg"));
}

TEST_F(TextureFiles, RemovalAskedForAlsoHappensWhenACallbackThrows) {
    // The texture has already been reported when the drawable ends, so at this point there is a
    // file and a folder to clean up.
    recorder.throwAt = "endDrawable";
    // Keeps whatever is printed during the failing conversion out of the test's output; the
    // captured text is dropped.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(convert(texturedFaceModel({{{"file", "bricks.jpg"}}}), true));
    testing::internal::GetCapturedStdout();
    // at() throws if no texture was reported, so the test cannot pass by failing before the
    // texture was written.
    EXPECT_TRUE(recorder.texturesExisted.at(0));
    EXPECT_FALSE(fs::exists(textureDir()));
}

// A model without textures leaves nothing beside itself.
TEST_F(TextureFiles, AModelWithoutTexturesMakesNoFolder) {
    json model = emptyModel();
    // A face without a material, so that geometry is converted but no texture is ever asked for.
    model["entities"]["faces"] = json::array({face({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})});
    ASSERT_TRUE(convert(model));
    EXPECT_EQ(listing(dir.path() / "models"), std::set<std::string>{"house.skp"});
}

// Where no texture folder can be made, the textures are left out, each told once with a reason
// that names the folder, and the model is converted all the same.
TEST_F(TextureFiles, AFolderThatCannotBeMadeLeavesTheTexturesOutAndNotTheModel) {
    // The obstacle is set up by a function that runs after the model is written, because the
    // second one would also stop the model from being written.
    struct Case {
        const char* what;
        std::function<void(const fs::path& models)> make;
    };
    // In the first case the name is taken by a file. In the second the model can still be read,
    // but nothing can be created beside it.
    const Case cases[] = {
        {"a file where the folder would go",
         [](const fs::path& models) { std::ofstream(models / "house") << "a file where the folder would go"; }},
        {"a folder that cannot be written",
         [](const fs::path& models) { fs::permissions(models, fs::perms::owner_read | fs::perms::owner_exec); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path models = dir.path() / "models";
        // Write permission comes back first: remove_all cannot empty a folder it may not write to.
        if (fs::exists(models)) {
            fs::permissions(models, fs::perms::owner_all);
            fs::remove_all(models);
        }
        recorder.clear();
        // A second face of the same material: its texture is left out once.
        json model = texturedFaceModel({{{"file", "bricks.jpg"}}, {{"file", "wood.png"}}});
        model["entities"]["faces"].push_back(model["entities"]["faces"][0]);
        // Does by hand what convert() does in one go, since the obstacle has to come between
        // writing and converting.
        modelPath = writeModel(models, "house.skp", model);
        c.make(models);
        // The first case leaves models writable as well; the look for house keeps that case from
        // being skipped.
        if (::access(models.c_str(), W_OK) == 0 && !fs::exists(models / "house")) {
            // The system's administrator writes everywhere: nothing to refuse.
            fs::permissions(models, fs::perms::owner_all);
            continue;
        }

        EXPECT_TRUE(recorder.convertFile(modelPath, false));
        // Restored before any check, because a failing ASSERT leaves the test at once and the
        // folder would stay locked.
        fs::permissions(models, fs::perms::owner_all);
        EXPECT_TRUE(recorder.textures.empty());
        // Two textures on three faces give two entries. ASSERT, since the lines below index into
        // the list.
        ASSERT_EQ(recorder.leftOut.size(), 2u);
        EXPECT_EQ(recorder.leftOut[0].first, textureDir() / "bricks-texture1.jpg");
        EXPECT_EQ(recorder.leftOut[1].first, textureDir() / "wood-texture2.png");
        EXPECT_NE(recorder.leftOut[0].second.find(textureDir().string()), std::string::npos)
            << recorder.leftOut[0].second;
        // The geometry is all there: three faces, each with its material.
        EXPECT_EQ(std::count(recorder.events.begin(), recorder.events.end(), "endDrawable()"), 3);
        // M0 belongs to the first face and its copy, M1 to the remaining one.
        EXPECT_EQ(std::count(recorder.events.begin(), recorder.events.end(), "beginMaterial(M0)"), 2);
    }
}

// A caller that names the texture folder gets the textures there, and nothing beside the model,
// which may then lie in a folder that cannot be written.
TEST_F(TextureFiles, TexturesGoIntoTheFolderTheCallerNames) {
    const fs::path models = dir.path() / "models";
    // Only the parent is created, so the conversion has to make the last folder itself.
    const fs::path own = dir.path() / "own" / "textures";
    fs::create_directories(own.parent_path());
    modelPath = writeModel(models, "house.skp", texturedFaceModel({{{"file", "bricks.jpg"}}}));
    // Locks the model's folder, so that an attempt to put anything beside the model would fail.
    fs::permissions(models, fs::perms::owner_read | fs::perms::owner_exec);
    recorder.setTextureFolder(own);
    // The result is kept until the permissions are back, as the ASSERT on it may end the test.
    const bool converted = recorder.convertFile(modelPath, false);
    fs::permissions(models, fs::perms::owner_all);
    ASSERT_TRUE(converted);
    EXPECT_TRUE(recorder.leftOut.empty());
    EXPECT_EQ(recorder.textures, std::vector<fs::path>{own / "bricks-texture1.jpg"});
    EXPECT_TRUE(fs::is_regular_file(own / "bricks-texture1.jpg"));
    EXPECT_EQ(listing(models), std::set<std::string>{"house.skp"});

    // Removal asked for takes the folder the conversion made.
    recorder.clear();
    // clear() empties the recorded lists but not the texture folder setting, so this run writes to
    // own again. It finds the folder already there and may take away just its file.
    ASSERT_TRUE(recorder.convertFile(modelPath, true));
    EXPECT_TRUE(fs::exists(own)) << "made by the first conversion, there before the second";
    EXPECT_FALSE(fs::exists(own / "bricks-texture1.jpg"));
    // With the folder gone, the third conversion creates it and therefore has to remove it.
    fs::remove_all(own);
    recorder.clear();
    ASSERT_TRUE(recorder.convertFile(modelPath, true));
    EXPECT_FALSE(fs::exists(own));
}

// Covers a link in place of the texture file, which is replaced by a real image, and a link in
// place of the folder, through which nothing may be written. In both cases the conversion still
// succeeds.
TEST_F(TextureFiles, NeverWritesThroughALinkNamedLikeATextureOrItsFolder) {
    // Outside the model's folders: a file a link points at, and a folder another link points at.
    const fs::path precious = dir.path() / "precious.txt";
    std::ofstream(precious) << "keep me";
    const fs::path elsewhere = dir.path() / "elsewhere";
    fs::create_directories(elsewhere);

    // The texture folder holds a link named like the texture the model writes.
    fs::create_directories(textureDir());
    // Opening this name for writing in the ordinary way would follow the link and overwrite
    // precious.txt.
    fs::create_symlink(precious, textureDir() / "bricks-texture1.jpg");
    ASSERT_TRUE(convert(texturedFaceModel({{{"file", "bricks.jpg"}, {"width", 2}, {"height", 2}}})));
    std::ifstream kept(precious);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep me");
    // The link itself has given way to a regular file; its target was checked just above.
    EXPECT_FALSE(fs::is_symlink(textureDir() / "bricks-texture1.jpg"));
    EXPECT_EQ(FreeImage_GetFileType((textureDir() / "bricks-texture1.jpg").c_str(), 0), FIF_JPEG);
    // Nothing of the writing stays behind.
    EXPECT_EQ(listing(textureDir()), std::set<std::string>{"bricks-texture1.jpg"});

    // The texture folder is itself a link: nothing is written through it.
    fs::remove_all(textureDir());
    // The link leads to an existing, writable folder, so writing through it would work and leave a
    // file in elsewhere.
    fs::create_directory_symlink(elsewhere, textureDir());
    recorder.clear();
    EXPECT_TRUE(convert(texturedFaceModel({{{"file", "bricks.jpg"}}})));
    EXPECT_TRUE(fs::is_empty(elsewhere));
}
