// Writing the registry snapshot: the chunk's exact bytes, which entities it holds and in which
// order, and what saving does to the modified flag.

#include "io/RegistrySnapshot.h"

#include "dawn/support/Recorders.h"
#include "document/components/Components.h"
#include "storage/support/ChunkBytes.h"
#include "storage/support/MemoryStorage.h"
#include "storage/support/SnapshotProject.h"
#include "storage/support/SnapshotScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace quorin::dawn {
namespace {

using test::Bytes;
using test::cat;
using test::f32;
using test::f64;
using test::hex;
using test::id;
using test::str;
using test::strList;
using test::tagPool;
using test::u32;
using test::u64;
using test::u8;
using test::vw;

// The identifiers the scene's entities receive: the texture takes the recycled slot 0 with
// version 1, the others the indices that follow, with version 0.
constexpr entt::entity kTexture{0x00100000};
constexpr entt::entity kRealistic{1};
constexpr entt::entity kPbr{2};
constexpr entt::entity kEmissive{3};
constexpr entt::entity kWater{4};
constexpr entt::entity kMesh{5};
constexpr entt::entity kDefinition{6};
constexpr entt::entity kGroup{7};
constexpr entt::entity kObjectInstance{8};
constexpr entt::entity kLightDefinition{9};
constexpr entt::entity kLightInstance{10};
constexpr entt::entity kGround{11};
constexpr entt::entity kSnapshotCamera{12};
constexpr entt::entity kFreeCamera{13};
constexpr entt::entity kOrthoCamera{14};
constexpr entt::entity kAuxiliary{15};
constexpr entt::entity kEnvironment{16};
constexpr entt::entity kProjectSettings{17};
constexpr entt::entity kVisibilityConfig{18};
constexpr entt::entity kBaking{19};
constexpr entt::entity kRender{20};

// Version word, then the identifier.
Bytes link(entt::entity entity) {
    return cat({vw(), id(entity)});
}

Bytes nullLink() {
    return cat({vw(), hex({0xFF, 0xFF, 0xFF, 0xFF})});
}

// Version word, then the entity link of no texture.
Bytes nullTextureReference() {
    return cat({vw(), nullLink()});
}

// Version word, colour as a versioned vec3, texture reference.
Bytes colourChannel(float r, float g, float b) {
    return cat({vw(), vw(), f32(r), f32(g), f32(b), nullTextureReference()});
}

// Version word, value as a versioned f64, texture reference without a texture.
Bytes scalarChannel(double value) {
    return cat({vw(), vw(), f64(value), nullTextureReference()});
}

Bytes vec3(float x, float y, float z) {
    return cat({f32(x), f32(y), f32(z)});
}

// Version word, position, rotation, scale.
Bytes transform(const Bytes& position, const Bytes& rotation, const Bytes& scale) {
    return cat({vw(), position, rotation, scale});
}

// Each pool of the scene, derived from the format's tables. Records follow the saved entities
// from the last made (the render) back to the first (the texture).
std::map<int, Bytes> scenePools() {
    std::map<int, Bytes> pools;
    // 1 Uri: the full text behind its u64 length, no version word.
    pools[1] = cat({u32(1), id(kTexture), str("procedural://checker#tile")});
    // 2 ThumbnailImpl: the blob of an empty thumbnail, 20 bytes.
    pools[2] =
        cat({u32(1), id(kRealistic), hex({0x01, 0x00, 0x00, 0x00,                             // version word
                                          0x00, 0x00, 0x00, 0x00,                             // width 0
                                          0x00, 0x00, 0x00, 0x00,                             // height 0
                                          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00})}); // pixel count 0
    // 3 TimedThumbnailImpl: a 1 x 1 opaque red picture; its time (12.5) is not written.
    pools[3] = cat({u32(1), hex({0x00, 0x00, 0x10, 0x00,                         // entity 0x00100000
                                 0x01, 0x00, 0x00, 0x00,                         // version word
                                 0x01, 0x00, 0x00, 0x00,                         // width 1
                                 0x01, 0x00, 0x00, 0x00,                         // height 1
                                 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // pixel count 1
                                 0xFF, 0x00, 0x00, 0xFF})});                     // red, green, blue, alpha
    // 4 NameComponent: version word, name.
    pools[4] = cat({u32(2), id(kRender), vw(), str("Render-1"), id(kRealistic), vw(), str("Brick")});
    // 5 DateTimeComponent: the default heliodon day and time, 6 May 1987 11:30:00.
    pools[5] = cat(
        {u32(1), id(kEnvironment), vw(), vw(), u32(6), u32(5), u32(1987), vw(), u32(11), u32(30), u32(0)});
    // 6 FocalComponent: version word, field of view.
    pools[6] = cat({u32(1), id(kSnapshotCamera), vw(), f64(60.0)});
    // 7 RealisticMaterialComponent<Reference>: 160 bytes.
    // clang-format off
    pools[7] = cat({u32(1), hex({
        0x01, 0x00, 0x00, 0x00,                          // entity 1
        0x01, 0x00, 0x00, 0x00,                          // version word of the material
        // diffuse: colour channel
        0x01, 0x00, 0x00, 0x00,                          //   version word of the channel
        0x01, 0x00, 0x00, 0x00,                          //   version word of the colour
        0x00, 0x00, 0x80, 0x3F,                          //   red 1.0
        0x00, 0x00, 0x00, 0x3F,                          //   green 0.5
        0x00, 0x00, 0x00, 0x00,                          //   blue 0.0
        0x01, 0x00, 0x00, 0x00,                          //   version word of the texture reference
        0x01, 0x00, 0x00, 0x00,                          //   version word of the entity link
        0x00, 0x00, 0x10, 0x00,                          //   the texture, 0x00100000
        // transmission: scalar channel 0.25 without texture
        0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,  //   version words of the channel and the value
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xD0, 0x3F,  //   0.25
        0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,  //   version words of the reference and the link
        0xFF, 0xFF, 0xFF, 0xFF,                          //   no texture
        // reflectance: 0.5 without texture
        0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x3F,
        0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
        0xFF, 0xFF, 0xFF, 0xFF,
        // ior: 1.5 without texture
        0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x3F,
        0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
        0xFF, 0xFF, 0xFF, 0xFF,
        // glossiness: 0.75 without texture
        0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE8, 0x3F,
        0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
        0xFF, 0xFF, 0xFF, 0xFF,
        // bump: texture reference to the texture
        0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,  //   version words of the reference and the link
        0x00, 0x00, 0x10, 0x00})});                      //   the texture, 0x00100000
    // clang-format on
    // 8 PbrMetallicMaterialComponent<Reference>: albedo, roughness, metalness, ao, bump.
    pools[8] = cat({u32(1), id(kPbr), vw(), colourChannel(1.0f, 1.0f, 1.0f), scalarChannel(0.5),
                    scalarChannel(1.0), scalarChannel(0.25), nullTextureReference()});
    // 9 EmissiveMaterialComponent<Reference>: colour channel, versioned intensity.
    pools[9] = cat({u32(1), id(kEmissive), vw(), colourChannel(0.5f, 0.5f, 0.5f), vw(), f64(2.0)});
    // 10 WaterMaterialComponent<Reference>: colour, transmittance, ior, bump.
    pools[10] = cat({u32(1), id(kWater), vw(), vw(), vec3(0.0f, 0.5f, 1.0f), vw(), f64(0.125), vw(),
                     f64(1.25), nullTextureReference()});
    // 11 to 14 and 17: one list of flag names per channel.
    pools[11] = cat({u32(1), id(kRealistic), vw(), strList({"Public"}), strList({"OnlyPresets"}),
                     strList({"HideTexture"}), strList({"Private"}),
                     strList({"OnlyPresets", "HideTexture", "Private"}), strList({"Public"})});
    pools[12] = cat({u32(1), id(kPbr), vw(), strList({"OnlyPresets"}), strList({"Public"}),
                     strList({"Public"}), strList({"Public"}), strList({"Public"})});
    pools[13] = cat({u32(1), id(kEmissive), vw(), strList({"Private"}), strList({"Public"})});
    pools[14] = cat({u32(1), id(kWater), vw(), strList({"Public"}), strList({"Public"}), strList({"Public"}),
                     strList({"HideTexture"})});
    // 15 ScriptComponent.
    pools[15] = cat({u32(1), id(kRealistic), vw(), str("x = 1")});
    // 16 TextureSettingsComponent: 34 bytes.
    // clang-format off
    pools[16] = cat({u32(1), hex({
        0x00, 0x00, 0x10, 0x00,                          // entity 0x00100000
        0x01, 0x00, 0x00, 0x00,                          // version word
        0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x80, 0x3E,  // offset (0.5, 0.25)
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // rotation (0, 0,
        0x00, 0x00, 0xB4, 0x42,                          //   90)
        0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x80, 0x40,  // scale (2, 4)
        0x01,                                            // wrap u
        0x00})});                                        // wrap v
    // clang-format on
    pools[17] = cat(
        {u32(1), id(kRealistic), vw(), strList({"Public"}), strList({"HideTexture"}), strList({"Private"})});
    // 18 MeshDataComponent: the UV map (one part, key 3, two pairs), the bounding box.
    pools[18] = cat({u32(1), id(kMesh), vw(), u64(1), u32(3), u64(2), f32(0.0f), f32(0.0f), f32(1.0f),
                     f32(0.5f), vw(), vec3(-1.0f, -1.0f, -1.0f), vec3(1.0f, 2.0f, 3.0f)});
    // 19 ObjectDefinitionDataComponent: mesh link, u64 count and one link per material, slot names.
    pools[19] = cat({u32(1), id(kDefinition), vw(), link(kMesh), u64(2), link(kRealistic), link(kPbr),
                     strList({"wall", "roof"})});
    // 20 LightInstanceDataComponent: target distance.
    pools[20] = cat({u32(1), id(kLightInstance), vw(), f32(3.0f)});
    // 21 LightDefinitionDataComponent: 29 bytes, switched off.
    // clang-format off
    pools[21] = cat({u32(1), hex({
        0x09, 0x00, 0x00, 0x00,                          // entity 9
        0x01, 0x00, 0x00, 0x00,                          // version word
        0x00,                                            // enabled: false
        0x00, 0x00, 0x80, 0x3F,                          // colour: red 1.0
        0x00, 0x00, 0x00, 0x3F,                          //   green 0.5
        0x00, 0x00, 0x80, 0x3E,                          //   blue 0.25
        0x00, 0x00, 0x20, 0x41,                          // intensity 10
        0x00, 0x00, 0xB4, 0x43,                          // angle 360
        0x00, 0x00, 0x00, 0x3F})});                      // fall-off 0.5
    // clang-format on
    // 22 RelationshipComponent: bare parent, bare children.
    pools[22] = cat({u32(3), id(kLightInstance), vw(), u32(0xFFFFFFFF), u64(0), id(kObjectInstance), vw(),
                     id(kGroup), u64(0), id(kGroup), vw(), u32(0xFFFFFFFF), u64(1), id(kObjectInstance)});
    // 23 LocationComponent: two version words and four f64, 40 bytes.
    pools[23] = cat({u32(1), id(kProjectSettings), vw(), vw(), f64(48.0), f64(2.5), f64(2.0), f64(10.0)});
    pools[24] = cat({u32(1), id(kProjectSettings), vw(), str("atlas.bin")});
    pools[25] = cat({u32(1), id(kProjectSettings), vw(), str("sky.hdr")});
    // 26 to 31: one entity link each.
    pools[26] = cat({u32(1), id(kRender), link(kSnapshotCamera)});
    pools[27] = cat({u32(1), id(kRender), link(kVisibilityConfig)});
    pools[28] = cat({u32(1), id(kRender), link(kEnvironment)});
    pools[29] = cat({u32(1), id(kObjectInstance), link(kDefinition)});
    pools[30] = cat({u32(1), id(kLightInstance), link(kLightDefinition)});
    pools[31] = cat({u32(1), id(kRender), link(kBaking)});
    // 32 Transform: local values only.
    pools[32] = cat({u32(3), id(kLightInstance), transform(vec3(0, 0, 0), vec3(0, 0, 0), vec3(1, 1, 1)),
                     id(kObjectInstance), transform(vec3(0, 0, 5), vec3(0, 0, 0), vec3(2, 2, 2)), id(kGroup),
                     transform(vec3(1, 2, 3), vec3(0, 90, 0), vec3(1, 1, 1))});
    // 33 TargetedTransform: version word, the transform, the target distance.
    pools[33] = cat({u32(1), id(kSnapshotCamera), vw(),
                     transform(vec3(0, 1, 5), vec3(0, 0, 0), vec3(1, 1, 1)), f32(5.0f)});
    // 34 Heliodon mode by name.
    pools[34] = cat({u32(1), id(kEnvironment), str("Manual")});
    pools[35] = cat({u32(1), id(kEnvironment), vw(), f64(30.0), f64(100.0)});
    pools[36] = cat({u32(2), id(kRealistic), vw(), u32(2), id(kTexture), vw(), u32(1)});
    // 37 Auxiliary camera by name.
    pools[37] = cat({u32(1), id(kAuxiliary), str("Top")});
    // 38 CameraDataComponent: the ratio only, not the flag.
    pools[38] = cat({u32(1), id(kSnapshotCamera), vw(), f64(1.5)});
    pools[39] = cat({u32(1), id(kOrthoCamera), vw(), f32(20.0f), f32(10.0f), f32(1.0f), f32(100.0f)});
    // 40 AuxiliaryDataComponent: six bare identifiers, front first.
    pools[40] = cat({u32(1), id(kAuxiliary), vw(), id(kOrthoCamera), u32(0xFFFFFFFF), u32(0xFFFFFFFF),
                     u32(0xFFFFFFFF), u32(0xFFFFFFFF), u32(0xFFFFFFFF)});
    pools[41] = tagPool({kRender});
    pools[42] = tagPool({kRender});
    pools[43] = cat({u32(1), id(kVisibilityConfig), vw(), u64(2), id(kObjectInstance), id(kLightInstance)});
    // 44 BakingDataComponent: spacing, six u32, border shrink (the single-precision 0.4 widened).
    pools[44] = cat({u32(1), id(kBaking), vw(), f64(0.25), u32(1000), u32(8), u32(22), u32(20), u32(1000),
                     u32(10), f64(static_cast<double>(0.4f))});
    // 45 RenderDataComponent: version word 2, type by name, height, output path, the width typed;
    // the quality is not written.
    pools[45] =
        cat({u32(1), id(kRender), u32(2), str("Panorama"), u32(720), str("out/render.png"), u32(1280)});
    pools[46] = tagPool({kAuxiliary});
    pools[47] = tagPool({kLightInstance, kObjectInstance, kGroup});
    pools[48] = tagPool({kRealistic});
    pools[49] = tagPool({kGround});
    pools[50] = tagPool({kObjectInstance});
    pools[51] = cat({u32(1), id(kSnapshotCamera), vw(), f64(1.25)});
    pools[52] = tagPool({kRender});
    pools[53] = tagPool({kGround, kLightInstance, kObjectInstance});
    pools[54] = tagPool({kRender, kBaking, kVisibilityConfig, kEnvironment, kSnapshotCamera, kLightDefinition,
                         kDefinition, kMesh, kWater, kEmissive, kPbr, kRealistic, kTexture});
    pools[55] = tagPool({kWater, kEmissive, kPbr, kRealistic});
    pools[56] = tagPool({kMesh});
    pools[57] = tagPool({kSnapshotCamera});
    pools[58] = tagPool({kTexture});
    pools[59] = tagPool({kGroup});
    pools[60] = tagPool({kObjectInstance});
    pools[61] = tagPool({kDefinition});
    pools[62] = tagPool({kProjectSettings});
    pools[63] = tagPool({kGround});
    pools[64] = tagPool({kFreeCamera});
    pools[65] = tagPool({kOrthoCamera});
    pools[66] = tagPool({kEnvironment});
    pools[67] = tagPool({kLightDefinition});
    pools[68] = tagPool({kLightInstance});
    pools[69] = tagPool({kBaking});
    pools[70] = tagPool({kVisibilityConfig});
    pools[71] = tagPool({kRender,
                         kBaking,
                         kVisibilityConfig,
                         kProjectSettings,
                         kEnvironment,
                         kAuxiliary,
                         kOrthoCamera,
                         kFreeCamera,
                         kSnapshotCamera,
                         kGround,
                         kLightInstance,
                         kLightDefinition,
                         kObjectInstance,
                         kGroup,
                         kDefinition,
                         kMesh,
                         kWater,
                         kEmissive,
                         kPbr,
                         kRealistic,
                         kTexture});
    return pools;
}

// Where two chunks first differ, by pool of the expected one, for a readable failure.
std::string firstDifference(const Bytes& actual, const std::map<int, Bytes>& pools) {
    std::size_t offset = 4;
    for (const auto& [pool, bytes] : pools) {
        for (std::size_t i = 0; i < bytes.size(); ++i, ++offset) {
            if (offset >= actual.size() || actual[offset] != bytes[i]) {
                return "pool " + std::to_string(pool) + ", byte " + std::to_string(i) + " of the pool";
            }
        }
    }
    return "after the last pool";
}

class RegistrySnapshotTest : public ::testing::Test {
protected:
    Registry& registry() { return m_project.registry(); }

    // Saves through Registry::save and reads the chunk back from the project storage.
    Bytes saved() {
        registry().save();
        return m_project.chunk().value();
    }

    test::SnapshotProject m_project;
};

TEST_F(RegistrySnapshotTest, HoldsEveryPoolByteForByteInTheFixedOrder) {
    const test::SnapshotScene scene = test::buildSnapshotScene(registry());
    ASSERT_EQ(scene.texture, kTexture);
    ASSERT_EQ(scene.render, kRender);

    const std::map<int, Bytes> pools = scenePools();
    ASSERT_EQ(pools.size(), 71u);
    const Bytes chunk = saved();
    EXPECT_EQ(chunk, test::snapshotChunk(pools)) << "first difference at " << firstDifference(chunk, pools);
}

struct FixedSizeCase {
    const char* component;
    void (*add)(Registry&, entt::entity);
    std::size_t bodyBytes;
};

template <typename Component> void addDefault(Registry& registry, entt::entity entity) {
    registry.emplace<Component>(entity);
}

// The records whose size does not depend on their values, each alone on one saved entity: the
// chunk is the empty one plus that record and the entity's ArchetypeComponent record.
TEST_F(RegistrySnapshotTest, WritesFixedSizeRecordsWithTheirSizeWhateverTheirValues) {
    const FixedSizeCase cases[] = {
        {"DateTimeComponent", &addDefault<DateTimeComponent>, 36},
        {"FocalComponent", &addDefault<FocalComponent>, 12},
        {"RealisticMaterialComponent", &addDefault<RealisticMaterialComponent<Reference>>, 160},
        {"PbrMetallicMaterialComponent", &addDefault<PbrMetallicMaterialComponent<Reference>>, 132},
        {"EmissiveMaterialComponent", &addDefault<EmissiveMaterialComponent<Reference>>, 48},
        {"WaterMaterialComponent", &addDefault<WaterMaterialComponent<Reference>>, 56},
        {"TextureSettingsComponent", &addDefault<TextureSettingsComponent>, 34},
        {"LightInstanceDataComponent", &addDefault<LightInstanceDataComponent>, 8},
        {"LightDefinitionDataComponent", &addDefault<LightDefinitionDataComponent>, 29},
        {"LocationComponent", &addDefault<LocationComponent>, 40},
        {"LinkComponent<CameraComponent>", &addDefault<LinkComponent<CameraComponent>>, 8},
        {"LinkComponent<BakingComponent>", &addDefault<LinkComponent<BakingComponent>>, 8},
        {"Transform", &addDefault<Transform>, 40},
        {"TargetedTransform", &addDefault<TargetedTransform>, 48},
        {"SunPosition", &addDefault<SunPosition>, 20},
        {"Counter", &addDefault<Counter>, 8},
        {"CameraDataComponent", &addDefault<CameraDataComponent>, 12},
        {"OrthoCameraDataComponent", &addDefault<OrthoCameraDataComponent>, 20},
        {"AuxiliaryDataComponent", &addDefault<AuxiliaryDataComponent>, 28},
        {"BakingDataComponent", &addDefault<BakingDataComponent>, 44},
        {"PostProcessComponent", &addDefault<PostProcessComponent>, 12},
        {"QivonComponent", &addDefault<QivonComponent>, 1},
        {"LockStateComponent", &addDefault<LockStateComponent>, 1},
    };
    for (const FixedSizeCase& c : cases) {
        test::TestDocument document;
        Registry& registry = document.registry();
        const entt::entity entity = registry.create();
        c.add(registry, entity);
        registry.emplace<ArchetypeComponent>(entity);
        EXPECT_EQ(writeRegistrySnapshot(registry).size(), 288u + (4 + c.bodyBytes) + (4 + 1)) << c.component;
    }
}

TEST_F(RegistrySnapshotTest, AnEmptyRegistryIsTheVersionWordAndSeventyOneEmptyPools) {
    const Bytes chunk = saved();
    EXPECT_EQ(chunk.size(), 288u);
    EXPECT_EQ(chunk, test::snapshotChunk({}));
}

TEST_F(RegistrySnapshotTest, SavesOnlyCompleteEntitiesThatAreNeitherSkippedNorSoftDeleted) {
    const test::SnapshotScene scene = test::buildSnapshotScene(registry());
    const std::vector<entt::entity> saved = savedEntities(registry());
    EXPECT_EQ(saved.size(), 21u);
    for (const entt::entity left : {scene.skipped, scene.deleted, scene.loose}) {
        EXPECT_EQ(std::count(saved.begin(), saved.end(), left), 0) << entt::to_integral(left);
    }
    // Their names appear nowhere in the chunk.
    const Bytes chunk = writeRegistrySnapshot(registry());
    for (const std::string name : {"Skipped", "Deleted", "Loose"}) {
        EXPECT_EQ(std::search(chunk.begin(), chunk.end(), name.begin(), name.end()), chunk.end()) << name;
    }
}

TEST_F(RegistrySnapshotTest, WritesLinksToEntitiesOutsideTheSavedSetAsTheyAre) {
    const entt::entity environment = registry().create();
    registry().emplace<EnvironmentComponent>(environment);
    registry().emplace<ArchetypeComponent>(environment);
    registry().emplace<UndeadComponent>(environment);
    const entt::entity render = registry().create();
    registry().emplace<LinkComponent<EnvironmentComponent>>(render,
                                                            LinkComponent<EnvironmentComponent>{environment});
    registry().emplace<ArchetypeComponent>(render);

    EXPECT_EQ(saved(), test::snapshotChunk(
                           {{28, cat({u32(1), id(render), link(environment)})}, {71, tagPool({render})}}));
}

TEST_F(RegistrySnapshotTest, ListsTheEntityCompletedLastFirstInEveryPool) {
    const entt::entity first = registry().create();
    const entt::entity second = registry().create();
    for (const entt::entity entity : {first, second}) {
        registry().emplace<NameComponent>(entity, NameComponent{entity == first ? "A" : "B"});
        registry().emplace<ArchetypeComponent>(entity);
    }
    EXPECT_EQ(saved(),
              test::snapshotChunk({{4, cat({u32(2), id(second), vw(), str("B"), id(first), vw(), str("A")})},
                                   {71, tagPool({second, first})}}));
}

TEST_F(RegistrySnapshotTest, NeverWritesTheOverlayMaterial) {
    const entt::entity plain = registry().create();
    registry().emplace<NameComponent>(plain, NameComponent{"Overlay"});
    registry().emplace<MaterialComponent>(plain);
    registry().emplace<ArchetypeComponent>(plain);
    const Bytes withoutOverlay = writeRegistrySnapshot(registry());

    registry().emplace<OverlayMaterialComponent>(plain);
    registry().emplace<OverlayMaterialVisibilityComponent>(plain);
    registry().emplace<Changed<NameComponent>>(plain);
    EXPECT_EQ(writeRegistrySnapshot(registry()), withoutOverlay);
}

// Saving clears a set modified flag and tells the document's observers once; a clear flag is
// left alone and nobody is told, but the chunk is written all the same.
TEST_F(RegistrySnapshotTest, ClearsTheModifiedFlagAndTellsTheObserversOnlyWhenItWasSet) {
    test::EventLog log;
    test::DocumentRecorder recorder(m_project.document(), log);

    registry().setModified(true);
    log.clear();
    static_cast<void>(saved());
    EXPECT_FALSE(registry().isModified());
    EXPECT_EQ(log, test::EventLog{"DocumentObserver.modifiedChanged"});

    log.clear();
    m_project.manager().createStorage()->remove(kRegistryChunk, Storage::defaultTable);
    ASSERT_FALSE(m_project.chunk().has_value());
    EXPECT_EQ(saved(), test::snapshotChunk({}));
    EXPECT_TRUE(log.empty());
}

TEST_F(RegistrySnapshotTest, AFailedWriteKeepsTheModifiedFlagAndTellsNobody) {
    test::EventLog log;
    test::DocumentRecorder recorder(m_project.document(), log);
    registry().setModified(true);
    log.clear();

    test::MemoryStorage storage;
    storage.failWrites = true;
    EXPECT_THROW(saveRegistrySnapshot(registry(), storage), Storage::Exception);
    EXPECT_TRUE(registry().isModified());
    EXPECT_TRUE(log.empty());
}

TEST_F(RegistrySnapshotTest, SavingMarksTheWorkingCopyModified) {
    ASSERT_FALSE(m_project.manager().isModified());
    registry().save();
    EXPECT_TRUE(m_project.manager().isModified());
}

} // namespace
} // namespace quorin::dawn
