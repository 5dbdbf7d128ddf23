#include "support/Bytes.h"

#include "asset/AssetFactory.h"
#include "asset/AssetForms.h"
#include "asset/asset/FileAsset.h"
#include "asset/asset/FileConfigAsset.h"
#include "asset/asset/LightDefinitionAsset.h"
#include "asset/asset/MaterialAsset.h"
#include "asset/asset/MeshAsset.h"
#include "asset/asset/ObjectDefinitionAsset.h"
#include "asset/asset/OverlayAsset.h"
#include "asset/asset/RawDataAsset.h"
#include "asset/asset/SceneGraphAsset.h"
#include "asset/asset/TextureAsset.h"
#include "io/Thumbnail.h"
#include "io/snapshot/BinaryArchives.h"

#include <cereal/details/helpers.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

using namespace quorin;
using namespace quorin::dawn;
using quorin::test::Bytes;

const foundation::Uid kImporter = *foundation::Uid::fromString("0123abcd-4567-89ef-0123-456789abcdef");

AssetDescriptor descriptorOf(AssetType type, const std::string& name) {
    return AssetDescriptor(type, Uri("importer", kImporter.toString(), "42"), name, kImporter, true,
                           AssetState::Dirty, "ref-" + name);
}

template <typename T> std::shared_ptr<T> make(AssetType type, const std::string& name) {
    return std::dynamic_pointer_cast<T>(createAsset(descriptorOf(type, name)));
}

Uri formUri(const std::string& fragment) {
    return Uri("importer", kImporter.toString(), fragment);
}

// One asset of each class, every field away from its default.
std::shared_ptr<BaseAsset> texture() {
    auto asset = make<TextureAsset>(AssetType::Texture, "brick");
    asset->setImage({4, 2}, {1, 2, 3, 4, 5}, TextureFormat::BGRA32);
    asset->setThumbnail(ThumbnailImpl(1, 1, {Rgba{1, 2, 3, 4}}));
    return asset;
}

std::shared_ptr<BaseAsset> mesh() {
    auto asset = make<MeshAsset>(AssetType::Mesh, "box");
    auto triangles = std::make_shared<SubMesh>();
    triangles->triangles = {{0, 1, 2}};
    triangles->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    triangles->normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    triangles->uvs = {{0, 0}, {1, 0}, {0, 1}};
    auto lines = std::make_shared<SubLine>();
    lines->segments = {{0, 1}};
    lines->vertices = {{0, 0, 0}, {2, 2, 2}};
    EXPECT_TRUE(asset->addSection(triangles));
    EXPECT_TRUE(asset->addSection(lines));
    asset->setBoundingBox(BoundingBox3{{-1, -2, -3}, {4, 5, 6}});
    return asset;
}

std::shared_ptr<BaseAsset> light() {
    auto asset = make<LightDefinitionAsset>(AssetType::LightDefinition, "lamp");
    asset->enabled = false;
    asset->color = {0.5f, 0.25f, 1.0f};
    asset->intensity = 3.0f;
    asset->angle = 30.0f;
    asset->falloff = 0.75f;
    return asset;
}

std::shared_ptr<BaseAsset> rawData() {
    auto asset = make<RawDataAsset>(AssetType::RawData, "blob");
    asset->data = {9, 8, 7, 0, 255};
    return asset;
}

std::shared_ptr<BaseAsset> objectDefinition() {
    auto asset = make<ObjectDefinitionAsset>(AssetType::ObjectDefinition, "chair");
    asset->setMesh(formUri("1"));
    asset->setSlotNames({"seat", "legs"});
    asset->setMaterials({formUri("2"), formUri("3")});
    return asset;
}

std::shared_ptr<BaseAsset> fileConfig() {
    auto asset = make<FileConfigAsset>(AssetType::FileConfig, "config");
    asset->sceneGraph = formUri("7");
    asset->useHeliodons = true;
    asset->addHeliodon(
        {"Sun", HeliodonMode::Manual, Date{1, 2, 2003}, Time{4, 5, 6}, SunPosition{10.0, 20.0}});
    FileConfigAsset::ViewRecord view;
    view.name = "Front";
    view.position = {1, 2, 3};
    view.target = {4, 5, 6};
    view.fieldOfView = 45.0;
    view.heliodon = FileConfigAsset::kFirstHeliodon;
    view.lock = true;
    view.type = RenderType::Panorama;
    view.hidden = {kImporter, foundation::Uid()};
    view.output = "renders/front.png";
    asset->addView(view);
    asset->northAngle = 12.5;
    return asset;
}

std::shared_ptr<BaseAsset> sceneGraph() {
    auto asset = make<SceneGraphAsset>(AssetType::SceneGraph, "graph");
    asset->groups = {{"walls", kImporter}};
    SceneGraphAsset::Node node{"chair-1", Transform(), true, kImporter, kImporter};
    node.transform.setPosition({1, 2, 3});
    node.transform.setRotation({0, 90, 0});
    node.transform.setScale({2, 2, 2});
    asset->nodes[formUri("1")] = {node};
    asset->targetedNodes[formUri("5")] = {{"spot", kImporter, kImporter, {1, 1, 1}, {0, 0, 0}}};
    return asset;
}

std::shared_ptr<BaseAsset> material(MaterialModel model) {
    auto asset = make<MaterialAsset>(AssetType::Material, "wood");
    asset->setModel(model);
    asset->offset = {0.5f, 0.25f};
    asset->rotation = {0, 0, 45};
    asset->scale = {2, 3};
    asset->wrap = {false, true};
    asset->code = "print('hello')";
    asset->MaterialVisibilityComponent::model = MaterialVisibility::HideTexture;
    asset->third = MaterialVisibility::OnlyPresets | MaterialVisibility::Private;
    if (auto* realistic = dynamic_cast<RealisticMaterialAsset*>(asset->modelAsset())) {
        realistic->channels.diffuse = {{0.1f, 0.2f, 0.3f}, formUri("10")};
        realistic->channels.ior = {1.5, formUri("11")};
        realistic->channels.bump = formUri("12");
        realistic->visibility.glossiness = MaterialVisibility::Private;
    } else if (auto* pbr = dynamic_cast<PbrMetallicMaterialAsset*>(asset->modelAsset())) {
        pbr->channels.albedo = {{0.9f, 0.8f, 0.7f}, formUri("20")};
        pbr->channels.ao = {0.25, formUri("21")};
        pbr->visibility.bump = MaterialVisibility::HideTexture;
    } else if (auto* emissive = dynamic_cast<EmissiveMaterialAsset*>(asset->modelAsset())) {
        emissive->channels.color = {{1, 0, 0}, formUri("30")};
        emissive->channels.intensity = 4.0;
        emissive->visibility.intensity = MaterialVisibility::Private;
    } else if (auto* water = dynamic_cast<WaterMaterialAsset*>(asset->modelAsset())) {
        water->channels.color = {0.1f, 0.2f, 0.9f};
        water->channels.ior = 1.33;
        water->channels.bump = formUri("40");
        water->visibility.ior = MaterialVisibility::OnlyPresets;
    }
    return asset;
}

std::shared_ptr<BaseAsset> fileAsset() {
    auto asset = make<FileAsset>(AssetType::File, "notes");
    asset->text = "notes.txt";
    return asset;
}

std::shared_ptr<BaseAsset> overlay() {
    return make<GridGizmoOverlayAsset>(AssetType::GridGizmo, "grid");
}

struct Sample {
    const char* name;
    std::function<std::shared_ptr<BaseAsset>()> make;
};

void PrintTo(const Sample& sample, std::ostream* out) {
    *out << sample.name;
}

const Sample kSamples[] = {
    {"Texture", texture},
    {"Mesh", mesh},
    {"LightDefinition", light},
    {"RawData", rawData},
    {"ObjectDefinition", objectDefinition},
    {"FileConfig", fileConfig},
    {"SceneGraph", sceneGraph},
    {"RealisticMaterial",
     [] {
         return material(MaterialModel::Realistic);
     }},
    {"PbrMaterial",
     [] {
         return material(MaterialModel::PbrMetallic);
     }},
    {"EmissiveMaterial",
     [] {
         return material(MaterialModel::Emissive);
     }},
    {"WaterMaterial",
     [] {
         return material(MaterialModel::Water);
     }},
    {"OverlayMaterial",
     [] {
         return material(MaterialModel::Overlay);
     }},
    {"File", fileAsset},
    {"Overlay", overlay},
};

foundation::DataBuffer fullForm(const BaseAsset& asset) {
    foundation::DataBuffer buffer;
    saveAsset(asset, buffer);
    return buffer;
}

foundation::DataBuffer contentForm(const BaseAsset& asset) {
    foundation::DataBuffer buffer;
    saveAssetContent(asset, buffer);
    return buffer;
}

class AssetRoundTrip : public ::testing::TestWithParam<Sample> {};

// Reading a form back and writing it again gives the same bytes: every field written is read
// into the asset (the samples hold no field at its default).
TEST_P(AssetRoundTrip, FullFormReadsBackEveryField) {
    const auto original = GetParam().make();
    const foundation::DataBuffer bytes = fullForm(*original);

    const auto loaded = loadAsset(bytes, 1);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(typeid(*loaded), typeid(*original));
    EXPECT_EQ(describeAsset(loaded->descriptor()), describeAsset(original->descriptor()));
    EXPECT_EQ(loaded->descriptor().state, AssetState::Dirty);
    EXPECT_EQ(loaded->thumbnail(), original->thumbnail());
    EXPECT_EQ(fullForm(*loaded), bytes);
}

TEST_P(AssetRoundTrip, ContentFormReadsBackIntoAFreshAsset) {
    const auto original = GetParam().make();
    const foundation::DataBuffer bytes = contentForm(*original);

    const auto fresh = createAsset(original->descriptor());
    ASSERT_NE(fresh, nullptr);
    loadAssetContent(*fresh, bytes);
    EXPECT_EQ(contentForm(*fresh), bytes);
}

TEST_P(AssetRoundTrip, TruncatedFormThrowsInsteadOfReadingPastTheData) {
    const auto original = GetParam().make();
    foundation::DataBuffer bytes = fullForm(*original);
    bytes.pop_back();
    EXPECT_THROW((void)loadAsset(bytes, 1), cereal::Exception);
}

INSTANTIATE_TEST_SUITE_P(EveryClass, AssetRoundTrip, ::testing::ValuesIn(kSamples),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AssetForms, SeveralFormsFollowOneAnotherInOneBuffer) {
    const auto first = light();
    const auto second = rawData();
    foundation::DataBuffer buffer;
    {
        OutputArchive out(buffer);
        saveAsset(*first, out);
        saveAsset(*second, out);
    }
    InputArchive in(buffer);
    const auto a = loadAsset(in, 1);
    const auto b = loadAsset(in, 1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(fullForm(*a), fullForm(*first));
    EXPECT_EQ(fullForm(*b), fullForm(*second));
    EXPECT_EQ(in.remaining(), 0u);
}

TEST(AssetForms, TextureContentMatchesItsLayoutByteForByte) {
    auto asset = make<TextureAsset>(AssetType::Texture, "t");
    std::vector<std::uint8_t> data(100);
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<std::uint8_t>(i * 7);
    }
    asset->setImage({2, 3}, data, TextureFormat::BGR24);
    asset->setPath("not/stored.png");

    const auto expected = Bytes().u32(1).u32(2).u32(3).str("BGR24").u64(100).raw(data).get();
    EXPECT_EQ(contentForm(*asset), expected);
}

TEST(AssetForms, LightContentIsTwentyFiveBytesAfterItsVersion) {
    const auto asset = std::dynamic_pointer_cast<LightDefinitionAsset>(light());
    const auto expected =
        Bytes().u32(1).u8(0).f32(0.5f).f32(0.25f).f32(1.0f).f32(3.0f).f32(30.0f).f32(0.75f).get();
    EXPECT_EQ(contentForm(*asset), expected);
}

TEST(AssetForms, FullFormOfAFileAssetIsDescriptorThumbnailAndVersion) {
    const auto asset = fileAsset();
    const auto expected = Bytes()
                              .u32(1)
                              .str("notes")
                              .str("File")
                              .str("0123abcd-4567-89ef-0123-456789abcdef")
                              .str("importer://0123abcd-4567-89ef-0123-456789abcdef#42")
                              .str("ref-notes")
                              .u8(1)
                              .str("Dirty")
                              // The empty thumbnail: version, width, height, pixel count.
                              .u32(1)
                              .u32(0)
                              .u32(0)
                              .u64(0)
                              .u32(1)
                              .get();
    EXPECT_EQ(fullForm(*asset), expected);
}

TEST(AssetForms, EmptyMeshWritesAZeroSectionCountAndItsBox) {
    const auto asset = make<MeshAsset>(AssetType::Mesh, "m");
    const auto expected =
        Bytes().u32(1).u32(0).u32(1).f32(1e7f).f32(1e7f).f32(1e7f).f32(-1e7f).f32(-1e7f).f32(-1e7f).get();
    EXPECT_EQ(contentForm(*asset), expected);
}

// Projects written before the repair, or damaged ones, may hold NaN in their geometry.
TEST(AssetForms, ALoadedMeshRepairsNaNNormalsAndEmptiesAnUndrawableSectionInItsPlace) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const auto written = make<MeshAsset>(AssetType::Mesh, "m");
    for (int i = 0; i < 3; ++i) {
        auto section = std::make_shared<SubMesh>();
        section->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        section->normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
        section->triangles = {{0, 1, 2}};
        ASSERT_TRUE(written->addSection(section));
    }
    // Broken after adding, as an older program wrote them.
    dynamic_cast<SubMesh&>(*written->sections()[0]).vertices[1].y = nan;
    dynamic_cast<SubMesh&>(*written->sections()[1]).normals[2] = {nan, nan, nan};

    const auto read = make<MeshAsset>(AssetType::Mesh, "m");
    loadAssetContent(*read, contentForm(*written));

    ASSERT_EQ(read->sections().size(), 3u) << "the later sections keep their indices";
    const auto& emptied = dynamic_cast<const SubMesh&>(*read->sections()[0]);
    EXPECT_TRUE(emptied.vertices.empty());
    EXPECT_TRUE(emptied.triangles.empty());
    EXPECT_EQ(dynamic_cast<const SubMesh&>(*read->sections()[1]).normals[2], glm::vec3(0, 0, 1));
    EXPECT_EQ(dynamic_cast<const SubMesh&>(*read->sections()[2]).vertices.size(), 3u);
}

TEST(AssetForms, HeliodonRecordMatchesItsLayout) {
    foundation::DataBuffer buffer;
    {
        OutputArchive out(buffer);
        saveHeliodonRecord(
            {"Sun", HeliodonMode::DateTime, Date{6, 5, 1987}, Time{11, 30, 0}, SunPosition{0, 0}}, out);
    }
    const auto expected = Bytes()
                              .u32(1)
                              .str("Sun")
                              .str("DateTime")
                              .u32(1)
                              .u32(6)
                              .u32(5)
                              .u32(1987)
                              .u32(1)
                              .u32(11)
                              .u32(30)
                              .u32(0)
                              .u32(1)
                              .f64(0)
                              .f64(0)
                              .get();
    EXPECT_EQ(buffer, expected);
}

TEST(AssetForms, ViewRecordsReadUnknownTypesAsNoneAndBadIdsAsNil) {
    const auto bytes = Bytes()
                           .u32(1)
                           .str("Back")
                           .f32(1)
                           .f32(2)
                           .f32(3)
                           .f32(4)
                           .f32(5)
                           .f32(6)
                           .f64(60.0)
                           .u32(2)
                           .u8(1)
                           .str("Orthographic")
                           .u64(2)
                           .str("0123abcd-4567-89ef-0123-456789abcdef")
                           .str("not an id")
                           .str("out.png")
                           .get();
    InputArchive in(bytes);
    FileConfigAsset::ViewRecord view;
    loadViewRecord(view, in);
    EXPECT_EQ(view.name, "Back");
    EXPECT_EQ(view.target, glm::vec3(4, 5, 6));
    EXPECT_EQ(view.heliodon, 2u);
    EXPECT_TRUE(view.lock);
    EXPECT_EQ(view.type, RenderType::None);
    EXPECT_EQ(view.hidden, (std::vector<foundation::Uid>{kImporter, foundation::Uid()}));
    EXPECT_EQ(view.output, std::filesystem::path("out.png"));
    EXPECT_EQ(in.remaining(), 0u);
}

TEST(AssetForms, LightTypeFollowsTheAngleOnReading) {
    struct Case {
        float angle;
        LightType type;
    };
    for (const Case c :
         {Case{360.0f, LightType::Point}, Case{350.0f, LightType::Spot}, Case{10.0f, LightType::Spot}}) {
        auto source = make<LightDefinitionAsset>(AssetType::LightDefinition, "l");
        source->angle = c.angle;
        auto target = make<LightDefinitionAsset>(AssetType::LightDefinition, "l");
        loadAssetContent(*target, contentForm(*source));
        EXPECT_EQ(target->type, c.type) << c.angle;
    }
}

TEST(AssetForms, OverlayMaterialWritesNoModelData) {
    const auto asset = make<MaterialAsset>(AssetType::Material, "m");
    asset->setModel(MaterialModel::Overlay);
    const auto expected = Bytes()
                              .u32(1)
                              .str("Overlay")
                              // Texture settings: version, offset, rotation, scale, wrap flags.
                              .u32(1)
                              .f32(0)
                              .f32(0)
                              .f32(0)
                              .f32(0)
                              .f32(0)
                              .f32(1)
                              .f32(1)
                              .u8(1)
                              .u8(1)
                              .u32(1)
                              .str("")
                              .u32(1)
                              .u64(1)
                              .str("Private")
                              .u64(1)
                              .str("Public")
                              .u64(1)
                              .str("Public")
                              .get();
    EXPECT_EQ(contentForm(*asset), expected);
}

TEST(AssetForms, OverlayFullFormCarriesNoContent) {
    const auto asset = overlay();
    const foundation::DataBuffer bytes = fullForm(*asset);
    ASSERT_GE(bytes.size(), 4u);
    const std::vector<std::uint8_t> tail(bytes.end() - 4, bytes.end());
    EXPECT_EQ(tail, Bytes().u32(0xFFFFFFFF).get());

    const auto loaded = std::dynamic_pointer_cast<GridGizmoOverlayAsset>(loadAsset(bytes, 1));
    ASSERT_NE(loaded, nullptr);
    EXPECT_FALSE(loaded->definition.isValid());
}

TEST(AssetForms, OtherChunkVersionsYieldNoAsset) {
    const foundation::DataBuffer bytes = fullForm(*light());
    InputArchive in(bytes);
    EXPECT_EQ(loadAsset(in, 2), nullptr);
    EXPECT_EQ(in.remaining(), bytes.size());
}

TEST(AssetForms, UnknownContentVersionLeavesTheDefaults) {
    auto asset = make<TextureAsset>(AssetType::Texture, "t");
    loadAssetContent(*asset, Bytes().u32(2).u32(5).u32(5).get());
    EXPECT_EQ(asset->width(), 0u);
    EXPECT_EQ(asset->format(), TextureFormat::RGB24);
}

TEST(AssetForms, DescriptorOfAnotherVersionKeepsItsDefaults) {
    const foundation::DataBuffer bytes = Bytes().u32(7).get();
    InputArchive in(bytes);
    AssetDescriptor descriptor = defaultAssetDescriptor();
    loadAssetDescriptor(descriptor, in);
    EXPECT_EQ(descriptor, defaultAssetDescriptor());
}

TEST(AssetForms, UnknownNamesReadAsTheirTablesDefaults) {
    AssetDescriptor source = descriptorOf(AssetType::Texture, "t");
    foundation::DataBuffer bytes;
    {
        OutputArchive out(bytes);
        saveAssetDescriptor(source, out);
    }
    // Replace the kind name "Texture" by "Texturz" and the state name "Dirty" by "Dirtz".
    const std::string text(bytes.begin(), bytes.end());
    std::string damaged = text;
    damaged.replace(damaged.find("Texture"), 7, "Texturz");
    damaged.replace(damaged.find("Dirty"), 5, "Dirtz");
    const foundation::DataBuffer damagedBytes(damaged.begin(), damaged.end());
    InputArchive in(damagedBytes);
    AssetDescriptor read;
    loadAssetDescriptor(read, in);
    EXPECT_EQ(read.type, AssetType::None);
    EXPECT_EQ(read.state, AssetState::Unknown);
    EXPECT_EQ(read.name, "t");
}

TEST(AssetForms, TextureFormatNamesReadWithTheirFallbacks) {
    struct Case {
        const char* name;
        TextureFormat format;
    };
    for (const Case c : {Case{"Default", TextureFormat::RGB24}, Case{"ARGB32", TextureFormat::ARGB32},
                         Case{"Bogus", TextureFormat::BGR24}}) {
        auto asset = make<TextureAsset>(AssetType::Texture, "t");
        loadAssetContent(*asset, Bytes().u32(1).u32(1).u32(1).str(c.name).u64(0).get());
        EXPECT_EQ(asset->format(), c.format) << c.name;
    }
}

TEST(AssetForms, HugeCountsAreRefusedBeforeAnythingIsAllocated) {
    struct Case {
        const char* name;
        AssetType type;
        foundation::DataBuffer content;
    };
    const Case cases[] = {
        {"texture data", AssetType::Texture, Bytes().u32(1).u32(1).u32(1).str("R8").u64(~0ull).get()},
        {"raw data", AssetType::RawData, Bytes().u32(1).u64(1ull << 60).get()},
        {"mesh sections", AssetType::Mesh, Bytes().u32(1).u32(0xFFFFFFFF).get()},
        {"triangles", AssetType::Mesh, Bytes().u32(1).u32(1).str("Mesh").u32(1).u64(1ull << 62).get()},
        {"materials", AssetType::ObjectDefinition, Bytes().u32(1).str("").u64(0).u64(1ull << 61).get()},
        {"groups", AssetType::SceneGraph, Bytes().u32(1).u64(1ull << 62).get()},
    };
    for (const Case& c : cases) {
        const auto asset = createAsset(descriptorOf(c.type, "x"));
        EXPECT_THROW(loadAssetContent(*asset, c.content), cereal::Exception) << c.name;
    }
}

} // namespace
