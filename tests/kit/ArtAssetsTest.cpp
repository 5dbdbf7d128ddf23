// The asset manager: atlases and their files, geometries as snapshots of shape subtrees, their
// material slots and lights.
#include "support/ArtFixture.h"

#include "support/TempDir.h"

#include <cstdint>
#include <fstream>
#include <string>

namespace kittest {
namespace {

using Assets = ArtFixture;

// Collects the progress reports of a load. The loader takes a plain function and a pointer, so
// `record` gets its object back through `data`, which must point to a Heard.
struct Heard {
    std::vector<float> fractions;
    static void record(const char* message, void* data, float fraction) {
        EXPECT_NE(message, nullptr);
        static_cast<Heard*>(data)->fractions.push_back(fraction);
    }
};

// The path as the program hands it: wide characters, here from UTF-8 bytes.
std::wstring widePath(const std::filesystem::path& path) {
    const std::string bytes = path.string();
    std::wstring wide;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        // The lead byte alone tells how many bytes make up the character, so the input must be
        // well-formed UTF-8.
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // The mask drops the length bits of the lead byte: 0x1F for two bytes, 0x0F for three,
        // 0x07 for four. The bytes C3 A9 give 3, then 3 * 64 + 0x29, which is 0xE9.
        std::uint32_t code = length == 1 ? lead : lead & (0xFF >> (length + 1));
        for (int k = 1; k < length; ++k) {
            code = (code << 6) | (static_cast<unsigned char>(bytes[i + std::size_t(k)]) & 0x3F);
        }
        // Each code point becomes one wide character, which for those above 0xFFFF needs a wchar_t
        // of 32 bits.
        wide += wchar_t(code);
        i += std::size_t(length);
    }
    return wide;
}

// Follows one atlas from its file through loading and use by the earth to its deletion.
TEST_F(Assets, AnAtlasFileGivesItsGroundAndCameras) {
    const quorin::test::TempDir folder;
    // The name holds characters of two, three and four bytes, so the load succeeds only if the
    // wide path leads back to the same file.
    const std::filesystem::path file = folder.path() / "Sit\xc3\xa9 \xe5\x8c\x97\xf0\x9f\x8f\xa0.atlas";
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before it is loaded.
    std::ofstream(file)
        << "REDart atlas 1\n# a flat site\nground 0.2 0.3 0.4\ncamera 1 2 3 4 5 6\ncamera 0 0 1 0 1 1\n";
    RED::Object* atlas = nullptr;
    std::vector<ART::AtlasCamera> cameras;
    Heard heard;
    ASSERT_EQ(assets().LoadAtlas(atlas, cameras, nullptr, widePath(file).c_str(), &Heard::record, &heard),
              RED_OK);
    ASSERT_NE(atlas, nullptr);
    ASSERT_EQ(cameras.size(), 2u);
    // The six numbers of a camera line are its position and then its target.
    EXPECT_EQ(cameras[0].position, RED::Vector3(1.0, 2.0, 3.0));
    EXPECT_EQ(cameras[0].target, RED::Vector3(4.0, 5.0, 6.0));
    const RED::Color ground = atlas->As<ART::IAtlas>()->GetGroundColor();
    EXPECT_FLOAT_EQ(ground.G, 0.3f);
    EXPECT_EQ(heard.fractions, (std::vector<float>{0.0f, 1.0f}));
    ASSERT_EQ(earth().SetAtlas(atlas), RED_OK);
    EXPECT_TRUE(earth().HasAtlas());
    // Deleting the atlas takes it from the earth.
    ASSERT_EQ(assets().DeleteAtlas(atlas), RED_OK);
    EXPECT_FALSE(earth().HasAtlas());
    // A second deletion is answered with an error and not carried out again.
    EXPECT_EQ(assets().DeleteAtlas(atlas), RED_INVALID_OBJECT);
}

// Each file in the table breaks the format in one way, and the loader must return the case's error
// and leave the atlas null. A missing file and a null path follow, with error codes of their own.
TEST_F(Assets, FilesThatAreNoAtlasAreRefused) {
    const quorin::test::TempDir folder;
    struct Case {
        const char* name;
        std::string text;
        RED_RC expected;
    };
    // The last case has a good header and then a comment of 2u << 20, that is 2097152, characters.
    // Its lines are of accepted kinds, so its size is what must get it refused.
    const Case cases[] = {
        {"empty", "", RED_FILE_DATA_ERROR},
        {"header", "some other file\nground 1 1 1\n", RED_FILE_DATA_ERROR},
        {"ground", "REDart atlas 1\nground 1 x 1\n", RED_FILE_DATA_ERROR},
        {"negative", "REDart atlas 1\nground -1 0 0\n", RED_FILE_DATA_ERROR},
        {"camera", "REDart atlas 1\ncamera 1 2 3\n", RED_FILE_DATA_ERROR},
        {"unknown", "REDart atlas 1\nterrain 5\n", RED_FILE_DATA_ERROR},
        {"too large", "REDart atlas 1\n" + std::string(2u << 20, '#'), RED_FILE_DATA_ERROR},
    };
    for (const Case& c : cases) {
        const std::filesystem::path file = folder.path() / (std::string(c.name) + ".atlas");
        std::ofstream(file) << c.text;
        RED::Object* atlas = nullptr;
        std::vector<ART::AtlasCamera> cameras;
        EXPECT_EQ(assets().LoadAtlas(atlas, cameras, nullptr, widePath(file).c_str(), nullptr, nullptr),
                  c.expected)
            << c.name;
        EXPECT_EQ(atlas, nullptr) << c.name;
    }
    RED::Object* atlas = nullptr;
    std::vector<ART::AtlasCamera> cameras;
    EXPECT_EQ(assets().LoadAtlas(atlas, cameras, nullptr, widePath(folder.path() / "missing.atlas").c_str(),
                                 nullptr, nullptr),
              RED_FILE_NOT_FOUND);
    EXPECT_EQ(assets().LoadAtlas(atlas, cameras, nullptr, nullptr, nullptr, nullptr), RED_BAD_PARAM);
}

// Walks a definition with three quads: the first carries wood, the second takes steel from the
// transform above it and the third carries wood again. The repeated wood opens no new slot, so the
// slots are wood at 0 and steel at 1.
TEST_F(Assets, AGeometryHasOneSlotPerKitMaterialInTheOrderMet) {
    RED::ITransformShape* definition = makeTransform();
    RED::IMaterial* wood = makeDiffuseMaterial(RED::Color(0.4, 0.2, 0.1));
    RED::IMaterial* steel = makeDiffuseMaterial(RED::Color(0.6));
    RED::ITransformShape* part = makeTransform(RED::Matrix::Translation({1.0, 0.0, 0.0}));
    ASSERT_EQ(part->SetMaterial(steel, state()), RED_OK);
    RED::IMeshShape* legs[] = {makeQuad(0, 0, 1, 1, 0), makeQuad(0, 0, 1, 1, 1), makeQuad(0, 0, 1, 1, 2)};
    ASSERT_EQ(legs[0]->SetMaterial(wood, state()), RED_OK);
    ASSERT_EQ(legs[2]->SetMaterial(wood, state()), RED_OK);
    ASSERT_EQ(definition->AddChild(legs[0], RED_SHP_DAG_UPDATE, state()), RED_OK);
    ASSERT_EQ(part->AddChild(legs[1], RED_SHP_DAG_UPDATE, state()), RED_OK); // steel, from its parent
    ASSERT_EQ(definition->AddChild(part, RED_SHP_DAG_UPDATE, state()), RED_OK);
    ASSERT_EQ(definition->AddChild(legs[2], RED_SHP_DAG_UPDATE, state()), RED_OK);
    const Placed placed = place(definition, RED::Matrix::IDENTITY);
    ASSERT_NE(placed.geometry, nullptr);
    int count = 0;
    ASSERT_EQ(placed.instance->GetMaterialsCount(count), RED_OK);
    ASSERT_EQ(count, 2);
    const RED::IMaterial* expected[] = {wood, steel};
    for (int i = 0; i < count; ++i) {
        RED::Object* material = nullptr;
        RED::Object* source = nullptr;
        ASSERT_EQ(placed.instance->GetMaterial(material, source, i), RED_OK);
        // The slot hands out two objects: the kit material it came from, compared here by
        // identity, and a material of its own, which the next line asks for its interface.
        EXPECT_EQ(source, expected[i]->As<RED::Object>()) << i;
        ASSERT_NE(material->As<ART::IMaterial>(), nullptr);
    }
    // The slot starts from its kit material.
    RED::Object* material = nullptr;
    RED::Object* source = nullptr;
    ASSERT_EQ(placed.geometry->GetMaterial(material, source, 0), RED_OK);
    // 0.4 is the red of the wood, the material of slot 0.
    EXPECT_FLOAT_EQ(material->As<ART::IMaterial>()->GetColor().R, 0.4f);
    EXPECT_EQ(placed.geometry->GetGeometryType(), ART::GT_MESH);
    // With two slots the valid indices are 0 and 1, so 2 is the first one refused.
    EXPECT_EQ(placed.geometry->GetMaterial(material, source, 2), RED_BAD_PARAM);
    bool needPlanetRefresh = true;
    // The index -1 is accepted here, unlike 5, although neither names a slot.
    EXPECT_EQ(placed.geometry->RefreshMaterial(needPlanetRefresh, -1), RED_OK);
    EXPECT_EQ(placed.geometry->RefreshMaterial(needPlanetRefresh, 5), RED_BAD_PARAM);
    EXPECT_EQ(earth().RefreshGeometry(placed.instance), RED_OK);
}

// The definition is deleted before anything is drawn, so whatever the picture and the pick find
// afterwards can come only from the geometry's own copy.
TEST_F(Assets, TheSnapshotOutlivesItsSourceShapes) {
    RED::Object* geometry = nullptr;
    {
        RED::Object* definition = RED::Factory::CreateInstance(RED::CID_TransformShape);
        RED::IMeshShape* mesh = makeBox({-1, -1, -1}, {1, 1, 1});
        ASSERT_EQ(definition->As<RED::ITransformShape>()->AddChild(mesh, RED_SHP_DAG_UPDATE, state()),
                  RED_OK);
        ASSERT_EQ(assets().CreateGeometry(geometry, definition, RED::LayerSet::ALL_LAYERS, {}, {}, false),
                  RED_OK);
        ASSERT_EQ(RED::Factory::DeleteInstance(definition, state()), RED_OK);
    }
    RED::Object* instance = nullptr;
    ASSERT_EQ(assets().CreateGeometryInstance(instance, geometry), RED_OK);
    ASSERT_EQ(earth().AddGeometry(instance, RED::Matrix::IDENTITY), RED_OK);
    ASSERT_EQ(observer().SetViewMatrix(RED::Matrix::Translation({0.0, 0.0, 10.0})), RED_OK);
    // The observer stands 10 above a box 2 units wide at the origin, so the middle of the picture
    // falls on the box.
    const Picture picture = startWorld(16, 16);
    const Rgba centre = pixel(render(picture), picture, 8, 8);
    // A light grey box, not the sky (140, 179, 230).
    EXPECT_GT(centre.r, 200);
    // Equal red and blue mean a grey; the sky's 140 and 230 would fail this and the check before
    // it.
    EXPECT_EQ(centre.r, centre.b);
    bool hasPicked = false;
    RED::Vector3 point, normal;
    RED::Object* picked = nullptr;
    RED::ShapePath path;
    ASSERT_EQ(world().PickGeometry(hasPicked, point, normal, picked, path, 8, 8), RED_OK);
    // The pick still hits the geometry, but it has no source shape left to name in the path.
    ASSERT_TRUE(hasPicked);
    EXPECT_TRUE(path.GetShapes().empty()) << "the source shapes are gone";
    // The instance goes before the geometry it was made from.
    EXPECT_EQ(assets().DeleteGeometry(instance), RED_OK);
    EXPECT_EQ(assets().DeleteGeometry(geometry), RED_OK);
    EXPECT_EQ(assets().DeleteGeometry(geometry), RED_INVALID_OBJECT);
    EXPECT_EQ(assets().CreateGeometry(geometry, nullptr, RED::LayerSet::ALL_LAYERS, {}, {}, false),
              RED_INVALID_OBJECT);
}

// The lamp is changed one setting at a time, and after each change the floor is rendered again and
// read at one pixel. Nothing else may light the floor, so the first reading has to be 0 and serves
// as the dark level for the later ones.
TEST_F(Assets, AGeometrysLightsLightTheWorldAsTheirSettingsSay) {
    // A white floor under a spot light of a light definition: the floor's brightness follows
    // the world-module light's colour, state and mode.
    RED::ITransformShape* floorDefinition = makeTransform();
    RED::IMeshShape* floor = makeQuad(-5, -5, 5, 5, 0);
    ASSERT_EQ(floor->SetMaterial(makeDiffuseMaterial(RED::Color(1.0)), state()), RED_OK);
    ASSERT_EQ(floorDefinition->AddChild(floor, RED_SHP_DAG_UPDATE, state()), RED_OK);
    place(floorDefinition, RED::Matrix::IDENTITY);
    RED::ITransformShape* lightDefinition = makeTransform();
    auto* spot = make<RED::ILightShape>(RED::CID_LightShape);
    const float intensity = 1.0f;
    // Without attenuation the distance from lamp to floor does not weaken the light.
    ASSERT_EQ(spot->SetPointLight(RED::ATN_NONE, &intensity, {0, 0, 0}, RED::Color::WHITE, RED::Color::WHITE,
                                  state()),
              RED_OK);
    // The cone starts at the definition's origin and points down; placing the lamp at height 3
    // puts it above the middle of the floor.
    ASSERT_EQ(spot->SetSpotLight({0, 0, 0}, -RED::Vector3::ZAXIS, RED::Vector3::YAXIS, 0.5, 0.1, 0, state()),
              RED_OK);
    ASSERT_EQ(lightDefinition->AddChild(spot, RED_SHP_DAG_UPDATE, state()), RED_OK);
    const Placed lamp = place(lightDefinition, RED::Matrix::Translation({0.0, 0.0, 3.0}));
    EXPECT_EQ(lamp.geometry->GetGeometryType(), ART::GT_LIGHT);
    int lights = 0;
    ASSERT_EQ(lamp.instance->GetLightsCount(lights), RED_OK);
    ASSERT_EQ(lights, 1);
    RED::Object* object = nullptr;
    ASSERT_EQ(lamp.instance->GetLight(object, 0), RED_OK);
    auto* light = object->As<ART::ILight>();
    ASSERT_NE(light, nullptr);
    EXPECT_TRUE(light->IsActive());
    // The world-module light has taken its angle over from the kit light.
    EXPECT_DOUBLE_EQ(light->GetSpotAngle(), 0.5);

    ASSERT_EQ(observer().SetViewMatrix(RED::Matrix::Translation({0.0, 0.0, 10.0})), RED_OK);
    ASSERT_EQ(observer().SetFOV(0.2), RED_OK);
    // No ambient light, the sun under the ground: only the lamp lights the floor.
    ASSERT_EQ(world().As<ART::IOptions>()->SetOptionValue(ART::OPTIONS_ENVIRONMENT_INTENSITY, 0.0), RED_OK);
    ASSERT_EQ(earth().SetSunMatrix(RED::Matrix::Translation({0.0, 0.0, 1.0})), RED_OK);
    // An odd picture: the centre pixel looks straight down the lamp's axis.
    const Picture picture = startWorld(17, 17);
    // Renders anew at each call, so a reading shows the settings of that moment.
    const auto brightness = [&] {
        return pixel(render(picture), picture, 8, 8).r;
    };
    ASSERT_EQ(light->SetDiffuse(RED::Color(0.0)), RED_OK);
    const int sunOnly = brightness();
    EXPECT_EQ(sunOnly, 0);
    ASSERT_EQ(light->SetDiffuse(RED::Color(0.5)), RED_OK);
    EXPECT_EQ(light->GetDiffuse().R, 0.5f);
    const int lit = brightness();
    EXPECT_GT(lit, sunOnly);
    ASSERT_EQ(light->SetActive(false), RED_OK);
    EXPECT_EQ(brightness(), sunOnly);
    ASSERT_EQ(light->SetActive(true), RED_OK);
    // Switching the light off and on again must bring back the very same value, so the colour
    // survives the pause.
    EXPECT_EQ(brightness(), lit);
    // A baked light only reaches the caches.
    ASSERT_EQ(light->SetBakeMode(ART::LBM_BAKED), RED_OK);
    EXPECT_EQ(brightness(), sunOnly);
    ASSERT_EQ(light->SetBakeMode(ART::LBM_DYNAMIC), RED_OK);
    // A narrower cone still covers the centre but no longer a spot 0.7 off the axis.
    const auto aside = [&] {
        return pixel(render(picture), picture, 11, 8).r;
    };
    // Seen from the lamp, 3 above the floor, the spot lies about 0.23 radians off the axis, within
    // the first cone. Light falls there at a slight slant, so a tenth less than at the centre is
    // allowed.
    EXPECT_GT(aside(), lit * 9 / 10);
    ASSERT_EQ(light->SetSpotAngle(0.05), RED_OK);
    // The falloff shrinks with the angle, since the old 0.1 would be wider than the new cone of
    // 0.05.
    ASSERT_EQ(light->SetSpotFalloff(0.01), RED_OK);
    EXPECT_EQ(brightness(), lit);
    EXPECT_EQ(aside(), sunOnly);
    EXPECT_EQ(light->SetSpotAngle(-1.0), RED_BAD_PARAM);
    EXPECT_EQ(light->SetShadowMapSize(256), RED_OK);
    // The accepted size is a power of two; 300, which is refused next, is not.
    EXPECT_EQ(light->GetShadowMapSize(), 256);
    EXPECT_EQ(light->SetShadowMapSize(300), RED_BAD_PARAM);
    // Ends the dark scene set up above: the ambient light returns to 1.0 and the sun's matrix
    // moves from z 1 to z -1. A failed ASSERT earlier in the test skips both steps.
    ASSERT_EQ(world().As<ART::IOptions>()->SetOptionValue(ART::OPTIONS_ENVIRONMENT_INTENSITY, 1.0), RED_OK);
    ASSERT_EQ(earth().SetSunMatrix(RED::Matrix::Translation({0.0, 0.0, -1.0})), RED_OK);
}

} // namespace
} // namespace kittest
