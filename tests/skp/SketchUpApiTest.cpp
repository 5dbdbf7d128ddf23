// Our SketchUp API stand-in: reading models of its format, handles, injected failures, the
// texture writer's image files and the geometry helpers.
#include "support/SketchUpTest.h"

#include "SketchUpAPI/sketchup.h"

#include <FreeImage.h>

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

using namespace quorin::test;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// A model opened for one test and released at its end.
class OpenModel {
public:
    // The handle and result have their initial values before this body runs. The outcome is kept
    // in result instead of being asserted, so a test can also expect an open to fail; tests check
    // it before using model.
    explicit OpenModel(const fs::path& path) { result = SUModelCreateFromFile(&model, path.c_str()); }
    ~OpenModel() {
        if (SUIsValid(model)) {
            SUModelRelease(&model);
        }
    }
    // A copy would hold the same handle, and both destructors would release the one model.
    OpenModel(const OpenModel&) = delete;
    OpenModel& operator=(const OpenModel&) = delete;

    SUModelRef model = SU_INVALID;
    SUResult result = SU_ERROR_NONE;
};

// Reads any string property of a definition whose getter has this signature. The getter fills an
// already created string, which is copied out and released here, so callers own no handle.
std::string text(SUResult (*getter)(SUComponentDefinitionRef, SUStringRef*),
                 SUComponentDefinitionRef definition) {
    SUStringRef string = SU_INVALID;
    SUStringCreate(&string);
    getter(definition, &string);
    std::size_t length = 0;
    SUStringGetUTF8Length(string, &length);
    // One byte more than the length, for the terminating null, which the returned count leaves
    // out. For Chair: length 5, buffer 6, copied 5, and resize drops the null from the result.
    std::string out(length + 1, '\0');
    std::size_t copied = 0;
    SUStringGetUTF8(string, out.size(), out.data(), &copied);
    out.resize(copied);
    SUStringRelease(&string);
    return out;
}

// Small model shared by several tests, which rely on its counts: one component definition placed
// twice, one group definition whose guid cannot be read, and one top-level face. The texture is 3
// by 2, so swapped width and height would show in the written files.
json sampleModel() {
    json model = emptyModel();
    model["materials"] = {
        {{"name", "Bricks"},
         {"type", "textured"},
         {"texture", {{"file", "bricks.jpg"}, {"width", 3}, {"height", 2}, {"fill", {10, 200, 30}}}}}};
    model["definitions"] = {{{"name", "Chair"},
                             {"guid", "g-chair"},
                             {"entities", {{"faces", {face({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})}}}}},
                            {{"name", "Group#1"},
                             {"group", true},
                             {"fail", {{"SUComponentDefinitionGetGuid", "SU_ERROR_NO_DATA"}}}}};
    json textured = face({{0, 0, 0}, {4, 0, 0}, {0, 4, 0}});
    textured["material"] = "Bricks";
    model["entities"] = {{"faces", {textured}},
                         {"instances", {{{"definition", "Chair"}}, {{"definition", "Chair"}}}},
                         {"groups", {{{"definition", "Group#1"}}}}};
    return model;
}

} // namespace

using SketchUpApi = SketchUpTest;

TEST_F(SketchUpApi, ReadsTheListsAndNamesOfAModel) {
    OpenModel open(writeModel(dir.path(), "sample.skp", sampleModel()));
    ASSERT_EQ(open.result, SU_ERROR_NONE);
    SUEntitiesRef entities = SU_INVALID;
    ASSERT_EQ(SUModelGetEntities(open.model, &entities), SU_ERROR_NONE);
    std::size_t count = 0;
    EXPECT_EQ(SUEntitiesGetNumInstances(entities, &count), SU_ERROR_NONE);
    EXPECT_EQ(count, 2u);
    // The definitions list in the model holds both kinds; the group flag sorts Group#1 into the
    // second count, so each count is 1, not 2.
    EXPECT_EQ(SUModelGetNumComponentDefinitions(open.model, &count), SU_ERROR_NONE);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(SUModelGetNumGroupDefinitions(open.model, &count), SU_ERROR_NONE);
    EXPECT_EQ(count, 1u);

    // A getter copies at most len handles and says how many.
    SUComponentInstanceRef instances[3] = {SU_INVALID, SU_INVALID, SU_INVALID};
    EXPECT_EQ(SUEntitiesGetInstances(entities, 1, instances, &count), SU_ERROR_NONE);
    EXPECT_EQ(count, 1u);
    EXPECT_TRUE(SUIsInvalid(instances[1]));
    SUComponentDefinitionRef chair = SU_INVALID;
    ASSERT_EQ(SUComponentInstanceGetDefinition(instances[0], &chair), SU_ERROR_NONE);
    EXPECT_EQ(text(SUComponentDefinitionGetName, chair), "Chair");
    EXPECT_EQ(text(SUComponentDefinitionGetGuid, chair), "g-chair");

    // A string is copied up to the buffer's size, with a terminating null.
    SUStringRef name = SU_INVALID;
    ASSERT_EQ(SUStringCreate(&name), SU_ERROR_NONE);
    ASSERT_EQ(SUComponentDefinitionGetName(chair, &name), SU_ERROR_NONE);
    // Filled with x, so the null in the last place must come from the call: room for 4 leaves 3
    // letters of Chair.
    char shortBuffer[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(SUStringGetUTF8(name, sizeof(shortBuffer), shortBuffer, &count), SU_ERROR_NONE);
    EXPECT_EQ(count, 3u);
    EXPECT_STREQ(shortBuffer, "Cha");
    // Creating into a handle that is still valid would lose the object it holds.
    EXPECT_EQ(SUStringCreate(&name), SU_ERROR_OVERWRITE_VALID);
    EXPECT_EQ(SUStringRelease(&name), SU_ERROR_NONE);
    EXPECT_TRUE(SUIsInvalid(name));
}

TEST_F(SketchUpApi, RefusesInvalidHandlesAndHandlesOfAnotherKind) {
    OpenModel open(writeModel(dir.path(), "sample.skp", sampleModel()));
    ASSERT_EQ(open.result, SU_ERROR_NONE);
    SUEntitiesRef entities = SU_INVALID;
    ASSERT_EQ(SUModelGetEntities(open.model, &entities), SU_ERROR_NONE);
    SUGroupRef group = SU_INVALID;
    std::size_t count = 0;
    ASSERT_EQ(SUEntitiesGetGroups(entities, 1, &group, &count), SU_ERROR_NONE);

    SULoopRef loop = SU_INVALID;
    EXPECT_EQ(SUFaceGetOuterLoop(SUFaceRef SU_INVALID, &loop), SU_ERROR_INVALID_INPUT);
    // The handle types are plain structs around a pointer, so a group's pointer can be put into a
    // face handle and still compile. The kind must therefore be checked at run time.
    EXPECT_EQ(SUFaceGetOuterLoop(SUFaceRef{group.ptr}, &loop), SU_ERROR_INVALID_INPUT);
    EXPECT_TRUE(SUIsInvalid(SUComponentInstanceToEntity(SUComponentInstanceRef{group.ptr})));
    EXPECT_EQ(SUGroupGetTransform(group, nullptr), SU_ERROR_NULL_POINTER_OUTPUT);
}

TEST_F(SketchUpApi, InjectedFailuresHitTheirObjectOrEveryCallUntilCleared) {
    OpenModel open(writeModel(dir.path(), "sample.skp", sampleModel()));
    ASSERT_EQ(open.result, SU_ERROR_NONE);
    // Slot 0 takes the group's definition, whose failure is stored in the model, and slot 1 the
    // component's, which has none.
    SUComponentDefinitionRef definitions[2] = {SU_INVALID, SU_INVALID};
    std::size_t count = 0;
    ASSERT_EQ(SUModelGetGroupDefinitions(open.model, 1, definitions, &count), SU_ERROR_NONE);
    ASSERT_EQ(SUModelGetComponentDefinitions(open.model, 1, definitions + 1, &count), SU_ERROR_NONE);
    SUStringRef guid = SU_INVALID;
    ASSERT_EQ(SUStringCreate(&guid), SU_ERROR_NONE);
    // Written into the model file for the group's definition only.
    EXPECT_EQ(SUComponentDefinitionGetGuid(definitions[0], &guid), SU_ERROR_NO_DATA);
    EXPECT_EQ(SUComponentDefinitionGetGuid(definitions[1], &guid), SU_ERROR_NONE);

    // Set by name, this failure is tied to no object: it now hits the component's definition,
    // which answered a moment ago.
    SUStandInFailCall("SUComponentDefinitionGetGuid", SU_ERROR_OUT_OF_RANGE);
    EXPECT_EQ(SUComponentDefinitionGetGuid(definitions[1], &guid), SU_ERROR_OUT_OF_RANGE);
    SUStandInClearFailures();
    EXPECT_EQ(SUComponentDefinitionGetGuid(definitions[1], &guid), SU_ERROR_NONE);
    SUStringRelease(&guid);
}

TEST_F(SketchUpApi, TextureWriterWritesImageFilesInTheFormatOfTheirExtension) {
    OpenModel open(writeModel(dir.path(), "sample.skp", sampleModel()));
    ASSERT_EQ(open.result, SU_ERROR_NONE);
    SUEntitiesRef entities = SU_INVALID;
    SUModelGetEntities(open.model, &entities);
    SUFaceRef face = SU_INVALID;
    std::size_t count = 0;
    ASSERT_EQ(SUEntitiesGetFaces(entities, 1, &face, &count), SU_ERROR_NONE);

    SUTextureWriterRef writer = SU_INVALID;
    ASSERT_EQ(SUTextureWriterCreate(&writer), SU_ERROR_NONE);
    // The starting values differ from the expected ones, 1 and 0, so both outputs must really be
    // written. The first loaded texture gets id 1; the back has no material and gets 0.
    std::int32_t front = 0;
    std::int32_t back = -1;
    ASSERT_EQ(SUTextureWriterLoadFace(writer, face, &front, &back), SU_ERROR_NONE);
    EXPECT_EQ(front, 1);
    EXPECT_EQ(back, 0);

    struct Case {
        const char* name;
        FREE_IMAGE_FORMAT format;
    };
    for (const Case& c : {Case{"t.png", FIF_PNG}, Case{"t.bmp", FIF_BMP}, Case{"t.tga", FIF_TARGA},
                          Case{"t.jpg", FIF_JPEG}, Case{"t.unknown", FIF_PNG}, Case{"t", FIF_PNG}}) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir.path() / c.name;
        ASSERT_EQ(SUTextureWriterWriteTexture(writer, front, file.c_str(), false), SU_ERROR_NONE);
        // FreeImage judges the type from the file's content, so a PNG merely named t.bmp would be
        // caught.
        EXPECT_EQ(FreeImage_GetFileType(file.c_str(), 0), c.format);
        FIBITMAP* image = FreeImage_Load(c.format, file.c_str(), 0);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(FreeImage_GetWidth(image), 3u);
        EXPECT_EQ(FreeImage_GetHeight(image), 2u);
        FreeImage_Unload(image);
    }
    // One texture was loaded, with id 1, so id 7 belongs to none. In the next check the folder
    // does not exist, and the writer is expected to report that rather than create it.
    EXPECT_EQ(SUTextureWriterWriteTexture(writer, 7, (dir.path() / "x.png").c_str(), false),
              SU_ERROR_INVALID_INPUT);
    EXPECT_EQ(SUTextureWriterWriteTexture(writer, front, (dir.path() / "no/such/folder.png").c_str(), false),
              SU_ERROR_SERIALIZATION);
    SUTextureWriterRelease(&writer);
}

TEST_F(SketchUpApi, MultiplyingTransformsAppliesTheRightOneFirst) {
    const SUTransformation quarterTurn{{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    SUTransformation move{};
    const SUVector3D by{10, 0, 0};
    SUTransformationTranslation(&move, &by);
    SUTransformation product{};
    // In the other order the point would turn to (0,1,0) and then move to (10,1,0), so the result
    // tells the two orders apart.
    ASSERT_EQ(SUTransformationMultiply(&quarterTurn, &move, &product), SU_ERROR_NONE);
    SUPoint3D point{1, 0, 0};
    SUPoint3DTransform(&product, &point);
    // Moved to (11, 0, 0) first, then turned to (0, 11, 0).
    EXPECT_DOUBLE_EQ(point.x, 0.0);
    EXPECT_DOUBLE_EQ(point.y, 11.0);
    EXPECT_DOUBLE_EQ(point.z, 0.0);
    SUVector3D zero{0, 0, 0};
    EXPECT_EQ(SUVector3DNormalize(&zero), SU_ERROR_INVALID_INPUT);
}

namespace {

// The memory the process holds, from the kernel's count of its resident pages.
std::uint64_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::uint64_t size = 0;
    std::uint64_t resident = 0;
    // The first two fields of statm are total and resident size, both in pages, so the first is
    // read just to reach the second. With pages of 4096 bytes, 1000 resident pages give 4096000.
    statm >> size >> resident;
    return resident * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

// The textures name no image file and just give a size and a fill colour, so the model file stays
// tiny however many pixels it declares.
json modelWithFilledTextures(int count, int side) {
    json model = emptyModel();
    model["materials"] = json::array();
    for (int i = 0; i < count; ++i) {
        model["materials"].push_back({{"name", "M" + std::to_string(i)},
                                      {"type", "textured"},
                                      {"texture", {{"width", side}, {"height", side}, {"fill", {1, 2, 3}}}}});
    }
    return model;
}

} // namespace

TEST_F(SketchUpApi, TexturesOfAModelShareOneImageBudgetAndHoldNoPixelsUntilWritten) {
    // Seven textures of 4096 x 4096 (448 MiB of pixels) fit the image budget of 512 MiB; twelve
    // do not, whatever their file's size.
    const fs::path seven = writeModel(dir.path(), "seven.skp", modelWithFilledTextures(7, 4096));
    // At 4 bytes a pixel one such texture takes 64 MiB, so twelve would take 768 MiB. The file
    // itself is under 4 KiB, so the refusal has to come from the declared sizes.
    const fs::path twelve = writeModel(dir.path(), "twelve.skp", modelWithFilledTextures(12, 4096));
    EXPECT_LT(fs::file_size(twelve), 4096U);
    EXPECT_EQ(OpenModel(twelve).result, SU_ERROR_MODEL_INVALID);

    const std::uint64_t before = residentBytes();
    const OpenModel open(seven);
    ASSERT_EQ(open.result, SU_ERROR_NONE);
    // The bound of 32 MiB is half of one texture's 64 MiB, so even a single texture expanded on
    // opening would break it.
    EXPECT_LT(residentBytes() - std::min(before, residentBytes()), std::uint64_t{32} << 20)
        << "a texture of one colour held its pixels";
    // Written, such a texture has its colour everywhere (checked where texture files are).
}

namespace {

// The result of opening a model on a thread whose call stack is only `stackBytes` long: a
// reader whose use of the stack grows with the model's nesting overflows it.
SUResult openOnSmallStack(const fs::path& path, std::size_t stackBytes) {
    // The job lives on this function's stack and is shared with the thread by pointer, which holds
    // because the thread is joined before the function returns. The result starts as an error, so
    // a thread that never ran cannot pass for success.
    struct Job {
        fs::path path;
        SUResult result = SU_ERROR_GENERIC;
    } job{path};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, stackBytes);
    pthread_t thread;
    const auto run = [](void* argument) -> void* {
        auto* work = static_cast<Job*>(argument);
        // The temporary is destroyed at the end of this statement, so the model is released on the
        // small stack too, and the release must not recurse once per level either.
        work->result = OpenModel(work->path).result;
        return nullptr;
    };
    EXPECT_EQ(pthread_create(&thread, &attributes, run, &job), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    return job.result;
}

} // namespace

TEST_F(SketchUpApi, ReadsDefinitionsNestedDeeperThanTheCallStackAndStillFindsCycles) {
    // 5000 levels on a stack of 256 KiB: a check for cycles that recursed once per level
    // overflowed it.
    constexpr int kDepth = 5000;
    // Spread over 5000 levels, 256 KiB leaves about 52 bytes for each, too little for a nested
    // call per level.
    constexpr std::size_t kStack = 256 * 1024;
    json model = emptyModel();
    model["definitions"] = json::array();
    for (int k = 0; k < kDepth; ++k) {
        json definition = {{"name", "D" + std::to_string(k)}, {"entities", json::object()}};
        if (k + 1 < kDepth) {
            definition["entities"]["instances"] = {{{"definition", "D" + std::to_string(k + 1)}}};
        }
        model["definitions"].push_back(definition);
    }
    model["entities"] = {{"instances", {{{"definition", "D0"}}}}};
    // The model is written on the calling thread with its normal stack; just the opening and
    // release are confined to the small one.
    EXPECT_EQ(openOnSmallStack(writeModel(dir.path(), "deep.skp", model), kStack), SU_ERROR_NONE);
    // The deepest definition placing the first closes a cycle 5000 levels round.
    model["definitions"][kDepth - 1]["entities"]["instances"] = {{{"definition", "D0"}}};
    EXPECT_EQ(openOnSmallStack(writeModel(dir.path(), "cycle.skp", model), kStack), SU_ERROR_MODEL_INVALID);
}
