/*
 * Tests how a document's materials behave: reading and switching a material's model, linking and
 * releasing its textures, drawing its thumbnail and editing its texture settings. The main fixture
 * attaches its recorders and then creates one Realistic material, so a test starts with that
 * creation already in the log and clears log or modified flag where it wants to see only later
 * effects. Behaviour that varies by model or by settings field runs as parameterized tests, where
 * a case struct carries callables that edit or check the material and the test body holds the
 * shared steps. Thumbnails use a separate fixture whose document also records the image requests
 * made to its library.
 */
#include "support/ConstructionLog.h"
#include "support/ImageLibraryDocument.h"
#include "support/Recorders.h"
#include "support/TestDocument.h"

#include "document/ArchetypeType.h"
#include "document/Archetypes.h"
#include "document/Links.h"
#include "document/Material.h"
#include "document/TextureSettings.h"
#include "document/components/Components.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace quorin::dawn {
namespace {

using test::EventLog;
using test::ListRecorders;
using test::TestDocument;

using namespace documentMaterials;

// The model switches told to the MaterialObservers.
class ModelRecorder final : public MaterialObserver {
public:
    explicit ModelRecorder(Document& document) : MaterialObserver(document) {}

    // Appends rather than keeping the last call, so comparing the whole list also catches a switch
    // that is told twice.
    void modelChanged(entt::entity entity, MaterialModel model) override {
        switches.emplace_back(entity, model);
    }

    std::vector<std::pair<entt::entity, MaterialModel>> switches;
};

// Points a texture field of a material channel at `texture`, as the channel setters do.
void linkTexture(Document& document, Reference& field, entt::entity texture) {
    // Goes through relink so that the texture's use count follows the link: two fields linked to
    // one texture give a count of 2. Assigning field.entity directly leaves the count alone, which
    // the claiming test further down relies on.
    relink(field.entity, document, texture);
}

class MaterialTest : public ::testing::Test {
protected:
    // The material as a user leaves it after some edits: other colours, moved textures, a script.
    void editRealistic() {
        // These three lines write through references to the components, so the setters and their
        // checks are not involved. The texture settings below go through the setters, which also
        // mark the change and set the modified flag.
        registry.get<Realistic>(material).diffuse.color = {0.1f, 0.2f, 0.3f};
        registry.get<Realistic>(material).transmission.value = 0.7;
        registry.get<ScriptComponent>(material).code = "spin()";
        // A failed ASSERT returns from this helper only, which is why it has to return void. The
        // calling test is then marked as failed but still runs on.
        ASSERT_TRUE(setTextureOffsetDirect(document, material, {0.5f, 0.25f}));
        ASSERT_TRUE(setTextureWrapDirect(document, material, {false, true}));
    }

    // The members are built in the order they stand in, and that order matters: registry refers
    // into document, the recorders need document and log, and the material comes last so that its
    // creation is heard.
    TestDocument document;
    Registry& registry = document.registry();
    EventLog log;
    ListRecorders recorders{document, log};
    // Listens before the material exists, yet tests expect the list to be empty until a switch
    // succeeds: creating a Realistic material does not count as a model change.
    ModelRecorder models{document};
    const entt::entity material = createMaterial(document, ArchetypeLevel::Public);
};

TEST_F(MaterialTest, ANewMaterialIsRealisticWithDefaultChannelsAndSettings) {
    EXPECT_EQ(materialModel(document, material), MaterialModel::Realistic);
    EXPECT_EQ(archetypeType(registry, material), Archetype::Type::Material);
    const Realistic& channels = registry.get<Realistic>(material);
    // The diffuse colour and ior are pinned as numbers, because the comparison with Realistic{}
    // below would go along with any change to the defaults. That comparison in turn covers the
    // channels not named here.
    EXPECT_EQ(channels.diffuse.color, glm::vec3(0.8f, 0.6f, 0.45f));
    EXPECT_EQ(channels.ior.value, 1.0);
    EXPECT_EQ(channels, Realistic{});
    EXPECT_TRUE(materialTextures(document, material).empty());

    EXPECT_EQ(textureOffset(document, material), glm::vec2(0.0f, 0.0f));
    EXPECT_EQ(textureRotation(document, material), glm::vec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(textureScale(document, material), glm::vec2(1.0f, 1.0f));
    EXPECT_EQ(textureWrap(document, material), glm::bvec2(true, true));
    EXPECT_EQ(registry.get<MaterialVisibilityComponent>(material),
              (MaterialVisibilityComponent{MaterialVisibility::Public, MaterialVisibility::Public,
                                           MaterialVisibility::Private}));
    EXPECT_EQ(registry.get<ScriptComponent>(material).code, "");
    EXPECT_THAT(archetypeName(document, material), ::testing::MatchesRegex("Material-[0-9a-f]{3}"));
    EXPECT_EQ(useCount(document, material), 0u);
}

TEST_F(MaterialTest, ANewMaterialCarriesNoChangeMarkerAndIsAnnouncedOnce) {
    // Creation is told through the added events alone. A marker left here would make a new
    // material look edited as well.
    EXPECT_FALSE(registry.all_of<Changed<Realistic>>(material));
    EXPECT_FALSE(registry.all_of<Changed<TextureSettingsComponent>>(material));
    const std::string index = test::entityText(material);
    // Compares the complete list of added events, so both a second announcement and a different
    // order of asset, material and archetype observers would fail.
    EXPECT_EQ(test::eventsOf(log, ".added"),
              (EventLog{"AssetObserver.added " + index, "MaterialObserver.added " + index,
                        "ArchetypeObserver.added " + index}));
}

TEST_F(MaterialTest, IsPutTogetherInOrderAndCompletedLast) {
    // Attached after the fixture has made its own material, so only the components of the second
    // material are recorded.
    test::ConstructionLog constructed(registry);
    constructed.watch<Realistic>("Realistic")
        .watch<RealisticMaterialVisibilityComponent>("RealisticVisibility")
        .watch<MaterialVisibilityComponent>("MaterialVisibility")
        .watch<MaterialComponent>("Material")
        .watch<ScriptComponent>("Script")
        .watch<TextureSettingsComponent>("TextureSettings")
        .watch<Uri>("Uri")
        .watch<AssetComponent>("Asset")
        .watch<NameComponent>("Name")
        .watch<ArchetypeComponent>("Archetype");

    const entt::entity second = createMaterial(document, ArchetypeLevel::System);

    // ArchetypeComponent has to come last: code that reacts to its construction then finds the
    // other nine components in place. Moving it forward would show such code a half-built
    // material.
    EXPECT_EQ(constructed.names(),
              (std::vector<std::string>{"Realistic", "RealisticVisibility", "MaterialVisibility", "Material",
                                        "Script", "TextureSettings", "Uri", "Asset", "Name", "Archetype"}));
    EXPECT_EQ(archetypeLevel(document, second), ArchetypeLevel::System);
}

TEST_F(MaterialTest, SwitchingToTheCurrentModelChangesNothingAndTellsNobody) {
    // Creating the material may have set the modified flag, so it is cleared to let the last check
    // speak for the refused switch alone.
    registry.clearModified();

    EXPECT_FALSE(setMaterialModel(document, material, MaterialModel::Realistic));

    EXPECT_TRUE(models.switches.empty());
    EXPECT_FALSE(registry.all_of<Changed<Realistic>>(material));
    EXPECT_FALSE(registry.isModified());
}

// One target model for a switch that starts from Realistic, with the checks that differ between
// targets.
struct SwitchCase {
    const char* name;
    MaterialModel model;
    // The material carries the model's component and visibility with their defaults, and the
    // model's change marker.
    std::function<bool(const Registry&, entt::entity)> carriesDefaultModel;
    // Whether the switch must leave a SkipSaveComponent on the material. It is true for Overlay
    // alone.
    bool skipSave;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it in failure messages.
// Without it the struct, which holds a std::function, would be printed as raw bytes.
void PrintTo(const SwitchCase& switchCase, std::ostream* out) {
    *out << switchCase.name;
}

// Hides the component types behind one function signature, so that cases for four different models
// fit in the same struct.
template <typename Model, typename Visibility>
std::function<bool(const Registry&, entt::entity)> defaultModel() {
    return [](const Registry& registry, entt::entity entity) {
        // The all_of test must come first: get requires the component to be there, and && stops
        // before it when one is missing. A wrong switch then yields false instead of an invalid
        // access.
        return registry.all_of<Model, Visibility, Changed<Model>>(entity) &&
               registry.get<Model>(entity) == Model{} && registry.get<Visibility>(entity) == Visibility{};
    };
}

// Takes the parameter through WithParamInterface instead of TestWithParam, because MaterialTest
// already brings in ::testing::Test and a second copy of that base would clash.
class ModelSwitch : public MaterialTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(ModelSwitch, ReplacesTheChannelsByTheNewModelsDefaultsAndResetsScriptAndSettings) {
    const SwitchCase& target = GetParam();
    // A new material already has an empty script and default settings, so without these edits a
    // switch that resets nothing would pass. Here the offset has to go from (0.5, 0.25) back to
    // (0, 0) and the wrap from (false, true) back to (true, true).
    editRealistic();
    // Must follow the edits, since the texture setters set the modified flag themselves.
    registry.clearModified();

    ASSERT_TRUE(setMaterialModel(document, material, target.model));

    EXPECT_EQ(materialModel(document, material), target.model);
    EXPECT_TRUE(target.carriesDefaultModel(registry, material));
    // The extra parentheses keep the preprocessor from splitting the macro argument at the comma
    // between the template arguments. any_of is false only when both components are gone.
    EXPECT_FALSE((registry.any_of<Realistic, RealisticMaterialVisibilityComponent>(material)));
    EXPECT_EQ(registry.get<ScriptComponent>(material).code, "");
    EXPECT_EQ(registry.get<TextureSettingsComponent>(material), TextureSettingsComponent{});
    EXPECT_EQ(registry.all_of<SkipSaveComponent>(material), target.skipSave);
    // Exactly one entry, carrying the new model: the removal of the old channels is not told as a
    // switch of its own.
    EXPECT_EQ(models.switches,
              (std::vector<std::pair<entt::entity, MaterialModel>>{{material, target.model}}));
    // For each of the four targets the switch sets the new model's change marker but leaves the
    // modified flag clear. Edits of texture settings behave differently and do set the flag,
    // except on an Overlay material.
    EXPECT_FALSE(registry.isModified());
}

// Realistic is not a target here, because the fixture's material already has that model and
// setMaterialModel returns false for the current one. The round trip through Overlay covers the
// way back.
INSTANTIATE_TEST_SUITE_P(
    Models, ModelSwitch,
    ::testing::Values(SwitchCase{"PbrMetallic", MaterialModel::PbrMetallic,
                                 defaultModel<PbrMetallic, PbrMetallicMaterialVisibilityComponent>(), false},
                      SwitchCase{"Emissive", MaterialModel::Emissive,
                                 defaultModel<Emissive, EmissiveMaterialVisibilityComponent>(), false},
                      SwitchCase{"Water", MaterialModel::Water,
                                 defaultModel<Water, WaterMaterialVisibilityComponent>(), false},
                      SwitchCase{"Overlay", MaterialModel::Overlay,
                                 defaultModel<Overlay, OverlayMaterialVisibilityComponent>(), true}),
    [](const ::testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

TEST_F(MaterialTest, ARoundTripThroughOverlayGivesADefaultRealisticMaterialThatIsSavedAgain) {
    editRealistic();

    // Overlay brings the SkipSaveComponent with it. The switch back has to take it off again, or
    // the material would stay out of the saved document although it is an ordinary Realistic one.
    ASSERT_TRUE(setMaterialModel(document, material, MaterialModel::Overlay));
    EXPECT_FALSE(registry.isSaved(material, false));
    ASSERT_TRUE(setMaterialModel(document, material, MaterialModel::Realistic));

    // Earlier channel values are not remembered across switches: the diffuse colour edited to
    // (0.1, 0.2, 0.3) comes back as the default.
    EXPECT_EQ(registry.get<Realistic>(material), Realistic{});
    EXPECT_EQ(registry.get<RealisticMaterialVisibilityComponent>(material),
              RealisticMaterialVisibilityComponent{});
    EXPECT_FALSE((registry.any_of<Overlay, OverlayMaterialVisibilityComponent, SkipSaveComponent>(material)));
    EXPECT_EQ(registry.get<TextureSettingsComponent>(material), TextureSettingsComponent{});
    EXPECT_EQ(registry.get<ScriptComponent>(material).code, "");
    EXPECT_TRUE(registry.isSaved(material, false));
}

// Stripping the material before finding out that the value names no model would leave it
// without channels, and the refusal would keep any edit from bringing them back.
TEST_F(MaterialTest, AValueThatNamesNoModelLeavesTheMaterialAsItWas) {
    editRealistic();
    // Held by value on purpose. A reference would follow the component and the comparison below
    // would compare it with itself.
    const Realistic before = registry.get<Realistic>(material);

    // None is what materialModel reports for an entity without a model, so it cannot be a target.
    // The other two are built from plain integers, which the enum accepts without a matching
    // enumerator, so setMaterialModel itself has to reject them.
    for (const MaterialModel model : {MaterialModel::None, MaterialModel{0}, MaterialModel{6}}) {
        EXPECT_FALSE(setMaterialModel(document, material, model));
    }

    EXPECT_EQ(registry.get<Realistic>(material), before);
    EXPECT_EQ(registry.get<ScriptComponent>(material).code, "spin()");
    EXPECT_EQ(textureOffset(document, material), glm::vec2(0.5f, 0.25f));
    EXPECT_TRUE(models.switches.empty());
}

TEST_F(MaterialTest, TheTexturesOfRemovedChannelsAreReleasedOncePerLink) {
    const entt::entity texture = document.makeAsset<TextureComponent>("texture");
    const entt::entity bump = document.makeAsset<TextureComponent>("bump");
    // Two channels share one texture and a third has its own. The count goes up per link and not
    // per material, hence 2 for the shared texture.
    linkTexture(document, registry.get<Realistic>(material).diffuse.texture, texture);
    linkTexture(document, registry.get<Realistic>(material).glossiness.texture, texture);
    linkTexture(document, registry.get<Realistic>(material).bump, bump);
    ASSERT_EQ(useCount(document, texture), 2u);

    ASSERT_TRUE(setMaterialModel(document, material, MaterialModel::Water));

    // Reaching 0 takes one release for each link. Releasing each distinct texture once would leave
    // the shared one at 1, and it would look used by a material that no longer links it.
    EXPECT_EQ(useCount(document, texture), 0u);
    EXPECT_EQ(useCount(document, bump), 0u);
    EXPECT_TRUE(materialTextures(document, material).empty());
}

TEST_F(MaterialTest, ClaimingCountsPutBackLinksAndNullsThoseToEntitiesThatAreGone) {
    const entt::entity texture = document.makeAsset<TextureComponent>("texture");
    const entt::entity gone = document.makeAsset<TextureComponent>("gone");
    // Written straight into the fields, so the links exist while the counts are still 0. This is
    // the state that claimMaterialTextures has to turn into counted links.
    registry.get<Realistic>(material).diffuse.texture.entity = texture;
    registry.get<Realistic>(material).bump.entity = gone;
    // Destroyed after its id was stored, so the bump field now holds an id that no longer names a
    // live entity.
    registry.destroy(gone);

    claimMaterialTextures(document, material);

    EXPECT_EQ(useCount(document, texture), 1u);
    // The dead link becomes null instead of being counted, so later readers see an unset channel.
    // The null constant is converted to entt::entity to give both sides of the comparison the same
    // type.
    EXPECT_EQ(registry.get<Realistic>(material).bump.entity, entt::entity{entt::null});
    EXPECT_EQ(materialTextures(document, material), std::vector<entt::entity>{texture});
}

TEST_F(MaterialTest, AnEntityThatIsNotAMaterialKeepsItsComponents) {
    const entt::entity definition = document.makeAsset<ObjectDefinitionComponent>("definition");
    // Creating and destroying an entity yields an id that was once valid but names nothing now.
    // setMaterialModel has to refuse it before it looks for components.
    const entt::entity released = registry.create();
    registry.destroy(released);

    EXPECT_FALSE(setMaterialModel(document, definition, MaterialModel::PbrMetallic));
    EXPECT_FALSE(setMaterialModel(document, released, MaterialModel::PbrMetallic));

    // Only the definition can be asked for its components; the released id is no longer valid for
    // any_of. The empty switch list covers both refusals.
    EXPECT_FALSE((registry.any_of<PbrMetallic, TextureSettingsComponent, ScriptComponent>(definition)));
    EXPECT_TRUE(models.switches.empty());
}

TEST(MaterialModelOf, TheFirstModelInTheFixedOrderDecides) {
    TestDocument document;
    Registry& registry = document.registry();
    // Bare entities given model components directly, since setMaterialModel removes the old model
    // and would not leave two side by side. Each pair is added in the opposite order to the
    // expected precedence: Water goes in before Emissive, yet Emissive is reported, so insertion
    // order does not decide.
    const entt::entity waterAndEmissive = registry.create();
    registry.emplace<Water>(waterAndEmissive);
    registry.emplace<Emissive>(waterAndEmissive);
    const entt::entity overlayAndPbr = registry.create();
    registry.emplace<Overlay>(overlayAndPbr);
    registry.emplace<PbrMetallic>(overlayAndPbr);
    const entt::entity none = registry.create();
    const entt::entity released = registry.create();
    registry.destroy(released);

    EXPECT_EQ(materialModel(document, waterAndEmissive), MaterialModel::Emissive);
    EXPECT_EQ(materialModel(document, overlayAndPbr), MaterialModel::PbrMetallic);
    EXPECT_EQ(materialModel(document, none), MaterialModel::None);
    EXPECT_EQ(materialModel(document, released), MaterialModel::None);
    // Without a model both functions answer with an empty result, a list with no textures and an
    // invalid thumbnail, so callers need not check the model first.
    EXPECT_TRUE(materialTextures(document, none).empty());
    EXPECT_FALSE(makeMaterialThumbnail(document, none).isValid());
}

// The textures of each model's channels, listed in the model's channel order whatever order
// they were set in.

struct TexturesCase {
    const char* name;
    MaterialModel model;
    // Links some of the textures to the material's channels.
    std::function<void(Document&, Registry&, entt::entity, const std::vector<entt::entity>&)> link;
    // Indices into the textures.
    std::vector<std::size_t> expected;
};

void PrintTo(const TexturesCase& texturesCase, std::ostream* out) {
    *out << texturesCase.name;
}

class MaterialTextures : public MaterialTest, public ::testing::WithParamInterface<TexturesCase> {};

TEST_P(MaterialTextures, ListsEachSetChannelInTheModelsOrder) {
    const TexturesCase& textures = GetParam();
    std::vector<entt::entity> made;
    // Six textures cover the highest index the cases use, 5. They are made in ascending order, so
    // a list sorted by creation would give 0, 1, 3, 4, 5 where the first Realistic case expects 5,
    // 4, 3, 1, 0.
    for (int i = 0; i < 6; ++i) {
        made.push_back(document.makeAsset<TextureComponent>("texture"));
    }
    // The material starts as Realistic and a switch to the current model returns false, which
    // would fail the ASSERT.
    if (textures.model != MaterialModel::Realistic) {
        ASSERT_TRUE(setMaterialModel(document, material, textures.model));
    }
    textures.link(document, registry, material, made);

    std::vector<entt::entity> expected;
    for (const std::size_t index : textures.expected) {
        expected.push_back(made[index]);
    }
    EXPECT_EQ(materialTextures(document, material), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Models, MaterialTextures,
    ::testing::Values(
        TexturesCase{"RealisticWithoutIor",
                     MaterialModel::Realistic,
                     [](Document& document, Registry& registry, entt::entity material,
                        const std::vector<entt::entity>& t) {
                         // Linked from bump up to diffuse, the reverse of the listing order. The
                         // expected indices 5, 4, 3, 1, 0 stand for diffuse, transmission,
                         // reflectance, glossiness and bump; t[2] is missing because ior stays
                         // unset, so unset channels are skipped without leaving a null.
                         Realistic& channels = registry.get<Realistic>(material);
                         linkTexture(document, channels.bump, t[0]);
                         linkTexture(document, channels.glossiness.texture, t[1]);
                         linkTexture(document, channels.reflectance.texture, t[3]);
                         linkTexture(document, channels.transmission.texture, t[4]);
                         linkTexture(document, channels.diffuse.texture, t[5]);
                     },
                     {5, 4, 3, 1, 0}},
        TexturesCase{"RealisticIor",
                     MaterialModel::Realistic,
                     [](Document& document, Registry& registry, entt::entity material,
                        const std::vector<entt::entity>& t) {
                         // Linked alone, so this case shows that the ior texture is listed but
                         // does not fix its place among the other channels.
                         linkTexture(document, registry.get<Realistic>(material).ior.texture, t[2]);
                     },
                     {2}},
        TexturesCase{"PbrAlbedoAndBumpShareATexture",
                     MaterialModel::PbrMetallic,
                     [](Document& document, Registry& registry, entt::entity material,
                        const std::vector<entt::entity>& t) {
                         // t[0] is linked twice and must be listed twice, first for albedo and
                         // last for bump: the list has one entry per set channel and is not
                         // reduced to distinct textures. Between them come roughness, metalness
                         // and ao as 3, 2, 1.
                         PbrMetallic& channels = registry.get<PbrMetallic>(material);
                         linkTexture(document, channels.bump, t[0]);
                         linkTexture(document, channels.ao.texture, t[1]);
                         linkTexture(document, channels.metalness.texture, t[2]);
                         linkTexture(document, channels.roughness.texture, t[3]);
                         linkTexture(document, channels.albedo.texture, t[0]);
                     },
                     {0, 3, 2, 1, 0}},
        TexturesCase{"EmissiveColour",
                     MaterialModel::Emissive,
                     [](Document& document, Registry& registry, entt::entity material,
                        const std::vector<entt::entity>& t) {
                         linkTexture(document, registry.get<Emissive>(material).color.texture, t[1]);
                     },
                     {1}},
        TexturesCase{"WaterBump",
                     MaterialModel::Water,
                     [](Document& document, Registry& registry, entt::entity material,
                        const std::vector<entt::entity>& t) {
                         linkTexture(document, registry.get<Water>(material).bump, t[4]);
                     },
                     {4}},
        TexturesCase{"Overlay",
                     MaterialModel::Overlay,
                     [](Document&, Registry&, entt::entity, const std::vector<entt::entity>&) {},
                     {}}),
    [](const ::testing::TestParamInfo<TexturesCase>& info) { return std::string(info.param.name); });

// Thumbnails, over an asset library that holds the image of one texture.

const ThumbnailImpl kTextureImage{2, 1, {{10, 20, 30, 255}, {40, 50, 60, 255}}};

// One material and the picture it should give. Cases that draw a colour swatch or nothing leave
// textureRequest empty; cases that show the texture's image also state the transparency passed to
// the library.
struct ThumbnailCase {
    const char* name;
    MaterialModel model;
    // Edits the material; the texture holds kTextureImage.
    std::function<void(Document&, Registry&, entt::entity material, entt::entity texture)> edit;
    // ThumbnailImpl{} stands for a material that gives no picture.
    ThumbnailImpl expected;
    // The transparency the texture's image was asked for with, if it was.
    std::optional<double> textureRequest;
};

void PrintTo(const ThumbnailCase& thumbnail, std::ostream* out) {
    *out << thumbnail.name;
}

class MaterialThumbnail : public ::testing::TestWithParam<ThumbnailCase> {
protected:
    // Files the image under the string form of the address that the texture also gets as its URI,
    // so a lookup by the texture's URI finds it. Both must use the same address. A failed ASSERT
    // in SetUp keeps the test body from running.
    void SetUp() override {
        const Uri address{"importer", "import", "texture"};
        ASSERT_TRUE(setArchetypeUri(document, texture, address));
        document.library().addImage(address.toString(), kTextureImage);
    }

    test::ImageLibraryDocument document;
    Registry& registry = document.registry();
    const entt::entity material = createMaterial(document, ArchetypeLevel::Public);
    // Built by a lambda called on the spot, so the member can be const although it takes several
    // steps. It uses document and registry and has to stay declared after them.
    const entt::entity texture = [this] {
        const entt::entity entity = registry.create();
        // The texture's own component goes in before the archetype base, the same order that
        // createMaterial follows.
        registry.emplace<TextureComponent>(entity);
        emplaceArchetypeBase(document, entity, "texture", ArchetypeLevel::Public);
        return entity;
    }();
};

TEST_P(MaterialThumbnail, ShowsTheModelsMainChannel) {
    const ThumbnailCase& thumbnail = GetParam();
    if (thumbnail.model != MaterialModel::Realistic) {
        ASSERT_TRUE(setMaterialModel(document, material, thumbnail.model));
    }
    thumbnail.edit(document, registry, material, texture);

    EXPECT_EQ(makeMaterialThumbnail(document, material), thumbnail.expected);

    // Holds one request or none. Comparing it with the library's whole list also catches an image
    // that is fetched and then not used, or fetched twice.
    std::vector<std::pair<std::string, double>> requests;
    if (thumbnail.textureRequest) {
        requests.emplace_back(archetypeUri(document, texture).toString(), *thumbnail.textureRequest);
    }
    EXPECT_EQ(document.library().requests(), requests);
}

// Has to equal the default diffuse colour of Realistic, because the cases using it never set a
// colour themselves.
const glm::vec3 kRealisticDiffuse{0.8f, 0.6f, 0.45f};

INSTANTIATE_TEST_SUITE_P(
    Models, MaterialThumbnail,
    ::testing::Values(
        ThumbnailCase{"RealisticSwatchShowsTheTransmission", MaterialModel::Realistic,
                      [](Document&, Registry& registry, entt::entity material, entt::entity) {
                          // With no textures linked, the transmission value goes into the swatch
                          // unchanged: 0.25 in, 0.25 out.
                          registry.get<Realistic>(material).transmission.value = 0.25;
                      },
                      makeColorThumbnail(kRealisticDiffuse, 0.25), std::nullopt},
        ThumbnailCase{
            "ATransmissionTextureShowsHalfTransparentWhateverItsValue", MaterialModel::Realistic,
            [](Document& document, Registry& registry, entt::entity material, entt::entity texture) {
                Realistic& channels = registry.get<Realistic>(material);
                // Set to 0.9 to show that it is ignored: once a transmission texture is linked,
                // the swatch uses a fixed 0.5. The texture's image is not requested either.
                channels.transmission.value = 0.9;
                linkTexture(document, channels.transmission.texture, texture);
            },
            makeColorThumbnail(kRealisticDiffuse, 0.5), std::nullopt},
        ThumbnailCase{
            "ADiffuseTextureShowsItsImageWithTheTransmission", MaterialModel::Realistic,
            [](Document& document, Registry& registry, entt::entity material, entt::entity texture) {
                Realistic& channels = registry.get<Realistic>(material);
                // The value travels with the image request instead of into a swatch, so 0.3 has to
                // appear in the library's list. The library hands back the stored pixels as they
                // are.
                channels.transmission.value = 0.3;
                linkTexture(document, channels.diffuse.texture, texture);
            },
            kTextureImage, 0.3},
        ThumbnailCase{
            "DiffuseAndTransmissionTextures", MaterialModel::Realistic,
            [](Document& document, Registry& registry, entt::entity material, entt::entity texture) {
                // The fixed 0.5 applies to an image just as it does to a swatch. Both channels
                // link the same texture, so the single expected request also shows that no image
                // is fetched for the transmission channel.
                Realistic& channels = registry.get<Realistic>(material);
                linkTexture(document, channels.diffuse.texture, texture);
                linkTexture(document, channels.transmission.texture, texture);
            },
            kTextureImage, 0.5},
        ThumbnailCase{
            "ASoftDeletedDiffuseTextureGivesNoPicture", MaterialModel::Realistic,
            [](Document& document, Registry& registry, entt::entity material, entt::entity texture) {
                // The link itself stays in place; only the texture is marked afterwards. The
                // result is an empty thumbnail without a request, not a fall back to the diffuse
                // colour.
                linkTexture(document, registry.get<Realistic>(material).diffuse.texture, texture);
                registry.emplace<UndeadComponent>(texture);
            },
            ThumbnailImpl{}, std::nullopt},
        ThumbnailCase{
            "PbrAlbedoTextureIsOpaque", MaterialModel::PbrMetallic,
            [](Document& document, Registry& registry, entt::entity material, entt::entity texture) {
                linkTexture(document, registry.get<PbrMetallic>(material).albedo.texture, texture);
            },
            kTextureImage, 0.0},
        ThumbnailCase{"PbrSwatchOfTheAlbedo", MaterialModel::PbrMetallic,
                      [](Document&, Registry&, entt::entity, entt::entity) {},
                      makeColorThumbnail({0.4f, 0.13f, 0.0f}, 0.0), std::nullopt},
        ThumbnailCase{
            "EmissiveSwatchEvenWithATexture", MaterialModel::Emissive,
            [](Document& document, Registry& registry, entt::entity material, entt::entity texture) {
                // Emissive does not use its texture for the thumbnail: the swatch keeps the
                // default colour and the library is not asked, unlike the PbrMetallic albedo
                // above.
                linkTexture(document, registry.get<Emissive>(material).color.texture, texture);
            },
            makeColorThumbnail({0.7f, 0.7f, 0.7f}, 0.0), std::nullopt},
        ThumbnailCase{"WaterSwatchShowsItsTransmittance", MaterialModel::Water,
                      [](Document&, Registry&, entt::entity, entt::entity) {},
                      makeColorThumbnail({0.0f, 0.85f, 0.87f}, 0.06), std::nullopt},
        ThumbnailCase{"OverlayHasNone", MaterialModel::Overlay,
                      [](Document&, Registry&, entt::entity, entt::entity) {}, ThumbnailImpl{},
                      std::nullopt}),
    [](const ::testing::TestParamInfo<ThumbnailCase>& info) { return std::string(info.param.name); });

// Texture settings.

struct MaterialSettingsCase {
    const char* name;
    // Writes the field's default value, then a changed one.
    std::function<bool(Document&, entt::entity)> writeDefault;
    // Both write callables pass on the setter's own result, which the test takes as refused or
    // accepted.
    std::function<bool(Document&, entt::entity)> writeChanged;
    std::function<bool(const Document&, entt::entity)> holdsChanged;
    // The observer method's name as it appears in the log, without the observer's name in front.
    const char* operation;
};

void PrintTo(const MaterialSettingsCase& settings, std::ostream* out) {
    *out << settings.name;
}

class TextureSettingsField : public MaterialTest,
                             public ::testing::WithParamInterface<MaterialSettingsCase> {};

TEST_P(TextureSettingsField, AnUnchangedValueIsRefusedAndAChangedOneMarkedAndToldOnce) {
    const MaterialSettingsCase& field = GetParam();
    registry.clearModified();
    // Removes the events of the material's creation, so the refused write can be checked against
    // an entirely empty log.
    log.clear();

    // The material still holds the default, so writing it again must return false, set no marker
    // and tell no observer in any list.
    EXPECT_FALSE(field.writeDefault(document, material));
    EXPECT_FALSE(registry.all_of<Changed<TextureSettingsComponent>>(material));
    EXPECT_EQ(log, EventLog{});

    EXPECT_TRUE(field.writeChanged(document, material));
    EXPECT_TRUE(field.holdsChanged(document, material));
    EXPECT_TRUE(registry.all_of<Changed<TextureSettingsComponent>>(material));
    // Looks only at the TextureSettingsObserver entries, because the same change can also reach
    // the observers of the material's model. The exact comparison allows one entry for this
    // material and no more.
    EXPECT_EQ(test::eventsOf(log, std::string("TextureSettingsObserver.") + field.operation),
              EventLog{std::string("TextureSettingsObserver.") + field.operation + " " +
                       test::entityText(material)});
    EXPECT_TRUE(registry.isModified());
}

// Values compare exactly: a millionth of a degree is a change.
INSTANTIATE_TEST_SUITE_P(
    Fields, TextureSettingsField,
    ::testing::Values(MaterialSettingsCase{"Offset",
                                           [](Document& d, entt::entity e) {
                                               return setTextureOffsetDirect(d, e, {0.0f, 0.0f});
                                           },
                                           [](Document& d, entt::entity e) {
                                               // The offset is stored as given, with no clamping or
                                               // wrapping into the range 0 to 1: -2 must be read
                                               // back as -2.
                                               return setTextureOffsetDirect(d, e, {0.5f, -2.0f});
                                           },
                                           [](const Document& d, entt::entity e) {
                                               return textureOffset(d, e) == glm::vec2(0.5f, -2.0f);
                                           },
                                           "textureOffsetChanged"},
                      MaterialSettingsCase{"Rotation",
                                           [](Document& d, entt::entity e) {
                                               return setTextureRotationDirect(d, e, glm::vec3(0.0f));
                                           },
                                           [](Document& d, entt::entity e) {
                                               return setTextureRotationDirect(d, e, {0.0f, 0.0f, 1e-6f});
                                           },
                                           [](const Document& d, entt::entity e) {
                                               return textureRotation(d, e) == glm::vec3(0.0f, 0.0f, 1e-6f);
                                           },
                                           "textureRotationChanged"},
                      MaterialSettingsCase{"Scale",
                                           [](Document& d, entt::entity e) {
                                               return setTextureScaleDirect(d, e, {1.0f, 1.0f});
                                           },
                                           [](Document& d, entt::entity e) {
                                               // Only the second component differs from the default
                                               // (1, 1), so a setter comparing just the first would
                                               // wrongly refuse it. The wrap case does the same
                                               // with (true, false).
                                               return setTextureScaleDirect(d, e, {1.0f, 3.0f});
                                           },
                                           [](const Document& d, entt::entity e) {
                                               return textureScale(d, e) == glm::vec2(1.0f, 3.0f);
                                           },
                                           "textureScaleChanged"},
                      MaterialSettingsCase{"Wrap",
                                           [](Document& d, entt::entity e) {
                                               return setTextureWrapDirect(d, e, {true, true});
                                           },
                                           [](Document& d, entt::entity e) {
                                               return setTextureWrapDirect(d, e, {true, false});
                                           },
                                           [](const Document& d, entt::entity e) {
                                               return textureWrap(d, e) == glm::bvec2(true, false);
                                           },
                                           "textureWrapChanged"}),
    [](const ::testing::TestParamInfo<MaterialSettingsCase>& info) { return std::string(info.param.name); });

TEST_F(MaterialTest, TextureSettingsReachTheListOfTheMaterialsModel) {
    ASSERT_TRUE(setMaterialModel(document, material, MaterialModel::PbrMetallic));
    // The switch may have logged events of its own, so the log is cleared between it and the edit.
    log.clear();

    ASSERT_TRUE(setTextureOffsetDirect(document, material, {1.0f, 1.0f}));

    const std::string index = test::entityText(material);
    // One edit is told twice, to the observers of the material's current model first and then to
    // the general texture settings observers. The order is part of the comparison.
    EXPECT_EQ(test::eventsOf(log, "textureOffsetChanged"),
              (EventLog{"PbrMetallicMaterialObserver.textureOffsetChanged " + index,
                        "TextureSettingsObserver.textureOffsetChanged " + index}));
}

TEST_F(MaterialTest, TextureSettingsOfALockedOrSoftDeletedMaterialAreRefused) {
    ASSERT_TRUE(setLocked(document, material, true));
    EXPECT_FALSE(setTextureOffsetDirect(document, material, {1.0f, 1.0f}));
    // Unlocked again before the soft deletion, so the second refusal can only come from the
    // deletion and not from the lock.
    ASSERT_TRUE(setLocked(document, material, false));
    ASSERT_TRUE(disableArchetype(document, material, Archetype::Type::Material, false));
    EXPECT_FALSE(setTextureScaleDirect(document, material, {2.0f, 2.0f}));

    // Checked once at the end for both refused edits: neither the offset nor the scale may have
    // left a value or a marker behind.
    EXPECT_EQ(registry.get<TextureSettingsComponent>(material), TextureSettingsComponent{});
    EXPECT_FALSE(registry.all_of<Changed<TextureSettingsComponent>>(material));
}

TEST_F(MaterialTest, TheRegistrySetterPassesALockWhenForcedAndStaysSilentWhenAsked) {
    ASSERT_TRUE(setLocked(document, material, true));
    registry.clearModified();
    const glm::vec2 offset{3.0f, 4.0f};

    // The two closing flags ask to pass the lock and to stay silent. The document-level setter
    // offers no such choice and refuses a locked material.
    EXPECT_TRUE(registry.setTextureOffset(material, offset, offset, offset, true, true));

    EXPECT_EQ(textureOffset(document, material), offset);
    // The new offset is stored, but neither the modified flag nor the change marker tells of it.
    // Code that relies on either one will not notice a silent write.
    EXPECT_FALSE(registry.isModified());
    EXPECT_FALSE(registry.all_of<Changed<TextureSettingsComponent>>(material));
}

TEST_F(MaterialTest, EditsOfAnOverlayMaterialLeaveTheDocumentUnmodified) {
    ASSERT_TRUE(setMaterialModel(document, material, MaterialModel::Overlay));
    // Cleared after the switch, so the flag can only be set by the edit that follows.
    registry.clearModified();

    EXPECT_TRUE(setTextureScaleDirect(document, material, {2.0f, 2.0f}));

    // An Overlay material is not saved, so editing it gives the document nothing new to save. The
    // change marker is still set, so code that follows the markers sees the edit.
    EXPECT_FALSE(registry.isModified());
    EXPECT_TRUE(registry.all_of<Changed<TextureSettingsComponent>>(material));
}

TEST_F(MaterialTest, ClearingTheChangesRemovesTheModelAndSettingsMarkersOnly) {
    ASSERT_TRUE(setMaterialModel(document, material, MaterialModel::PbrMetallic));
    ASSERT_TRUE(setTextureWrapDirect(document, material, {false, false}));
    // Markers are planted for two models the material does not have, beside the PbrMetallic and
    // settings markers made by the edits above. Clearing only the current model's marker would
    // leave these two behind.
    registry.emplace<Changed<Realistic>>(material);
    registry.emplace<Changed<Water>>(material);
    registry.emplace<Changed<ScriptComponent>>(material);

    clearMaterialChanged(document, material);

    EXPECT_FALSE((registry.any_of<Changed<Realistic>, Changed<PbrMetallic>, Changed<Emissive>, Changed<Water>,
                                  Changed<Overlay>, Changed<TextureSettingsComponent>>(material)));
    // The script's marker must survive, since clearMaterialChanged covers the models and the
    // texture settings only; a caller that also wants it gone has to remove it separately.
    EXPECT_TRUE(registry.all_of<Changed<ScriptComponent>>(material));
}

} // namespace
} // namespace quorin::dawn
