/*
 * Checks the handles through which materials are read and edited: Material for what all models
 * share, and one handle type per model for its channels. A handle is just an entity and a
 * document, so the tests make them freely, and several can look at the same material. Edits that
 * change something return true and, outside the overlay model, become undo steps; refused or equal
 * edits return false and leave the history alone. The fixture's History undoes, redoes and
 * separates steps, recorders collect notifications as text, and tables of callables run one test
 * body over many channels.
 */
#include "support/History.h"
#include "support/TestDocument.h"

#include "api/EmissiveMaterial.h"
#include "api/Material.h"
#include "api/OverlayMaterial.h"
#include "api/PbrMetallicMaterial.h"
#include "api/RealisticMaterial.h"
#include "api/WaterMaterial.h"
#include "document/Archetypes.h"
#include "document/Material.h"
#include "document/Texture.h"
#include "document/components/Components.h"
#include "document/observers/EntityObservers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace quorin::dawn {
namespace {

using test::History;
using test::TestDocument;

using Visibility = Material::Visibility;

// Turns an entity into text for the event lines, with null spelled out, so that "was null" reads
// apart from any id.
std::string text(entt::entity entity) {
    return entity == entt::null ? "null" : std::to_string(static_cast<std::uint32_t>(entity));
}

// The texture notifications of the realistic model's list, in order.
class TextureRecorder final : public RealisticMaterialObserver {
public:
    // Passing the document to the base ties the recorder to that document, so it hears of all its
    // realistic materials. The lines leave out the entity, hence one material per test.
    explicit TextureRecorder(Document& document) : RealisticMaterialObserver(document) {}
    ~TextureRecorder() = default;

    void channelTextureChanged(entt::entity /*entity*/, RealisticMaterialChannel channel, entt::entity texture,
                               entt::entity previous) override {
        events.push_back("set " + std::to_string(static_cast<int>(channel)) + " " + text(texture) + " was " +
                         text(previous));
    }
    void channelTextureRemoved(entt::entity /*entity*/, RealisticMaterialChannel channel,
                               entt::entity previous) override {
        events.push_back("removed " + std::to_string(static_cast<int>(channel)) + " was " + text(previous));
    }
    void channelVisibilityChanged(entt::entity /*entity*/, RealisticMaterialChannel channel,
                                  MaterialVisibility visibility) override {
        events.push_back("visibility " + std::to_string(static_cast<int>(channel)) + " " +
                         std::to_string(static_cast<int>(visibility)));
    }

    std::vector<std::string> events;
};

class MaterialHandles : public ::testing::Test {
protected:
    // A public material switched to `model` without an undo step.
    entt::entity materialOf(MaterialModel model) {
        // A new material starts as Realistic, so just the other models need a switch.
        const entt::entity entity = createMaterial(document, ArchetypeLevel::Public);
        if (model != MaterialModel::Realistic) {
            // EXPECT and not ASSERT, because GoogleTest's ASSERT returns without a value and
            // cannot be used in a function that returns one.
            EXPECT_TRUE(setMaterialModel(document, entity, model));
        }
        return entity;
    }

    // A realistic material whose diffuse channel has a texture and a colour of its own.
    struct Edited {
        entt::entity material;
        entt::entity texture;
    };
    Edited editedRealistic() {
        // The braces evaluate from left to right, so the material is created before the texture.
        const Edited edited{materialOf(MaterialModel::Realistic), createTexture(document, ArchetypeLevel::Public)};
        RealisticMaterial realistic{edited.material, &document};
        // Unlike the creation above, these two edits go through the handle and are undoable. Tests
        // that need them apart from later steps call history.wait() first.
        EXPECT_TRUE(realistic.setTexture(0, edited.texture));
        EXPECT_TRUE(realistic.setDiffuse(0, {0.1f, 0.2f, 0.3f}));
        return edited;
    }

    TestDocument document;
    // Declared after the document it refers to, so it is built later and destroyed earlier.
    History history{document};
};

// One number channel of one model, read and edited through the model's handle.
struct ValueCase {
    const char* name;
    MaterialModel model;
    std::uint32_t channel;
    // The value the channel has right after the material got its model, used for the first read,
    // the refused write and the state after undo.
    double fresh;
    // Document and entity are parameters because the table is built before any test has a
    // document.
    std::function<double(Document&, entt::entity)> read;
    std::function<bool(Document&, entt::entity, double)> write;
};

// Takes the model from the handle type, so a case cannot pair a handle with the wrong model. The
// channel is captured by value, and a handle is made anew for each call, so nothing outlives the
// test's document.
template <typename Handle> ValueCase valueCase(const char* name, std::uint32_t channel, double fresh) {
    return {name, Handle::kModel, channel, fresh,
            [channel](Document& d, entt::entity e) { return Handle{e, &d}.value(channel); },
            [channel](Document& d, entt::entity e, double v) { return Handle{e, &d}.setValue(channel, v); }};
}

// The emissive case is written out because its handle names the number intensity instead of value.
// Both its calls pass 7, and the test expects the intensity to be reached all the same.
const ValueCase kValueCases[] = {
    valueCase<RealisticMaterial>("realistic transmission", 1, 0.0),
    valueCase<RealisticMaterial>("realistic reflectance", 2, 0.0),
    valueCase<RealisticMaterial>("realistic IOR", 3, 1.0),
    valueCase<RealisticMaterial>("realistic glossiness", 4, 0.0),
    valueCase<PbrMetallicMaterial>("PBR roughness", 1, 0.6),
    valueCase<PbrMetallicMaterial>("PBR metalness", 2, 0.45),
    valueCase<PbrMetallicMaterial>("PBR ambient occlusion", 3, 0.0),
    valueCase<WaterMaterial>("water transmittance", 1, 0.06),
    valueCase<WaterMaterial>("water IOR", 2, 1.0),
    {"emissive intensity", MaterialModel::Emissive, 1, 1.0,
     [](Document& d, entt::entity e) { return EmissiveMaterial{e, &d}.intensity(7); },
     [](Document& d, entt::entity e, double v) { return EmissiveMaterial{e, &d}.setIntensity(7, v); }},
};

TEST_F(MaterialHandles, EveryNumberChannelIsOneUndoableEditAndAnEqualValueNone) {
    for (const ValueCase& c : kValueCases) {
        SCOPED_TRACE(c.name);
        const entt::entity material = materialOf(c.model);
        const std::size_t before = history.size();
        EXPECT_DOUBLE_EQ(c.read(document, material), c.fresh);

        // Writing the value already stored must return false and add no step.
        EXPECT_FALSE(c.write(document, material, c.fresh));
        EXPECT_EQ(history.size(), before);
        // 0.375 is exact in binary, even as a float, and differs from each fresh value in the
        // table.
        ASSERT_TRUE(c.write(document, material, 0.375));
        EXPECT_DOUBLE_EQ(c.read(document, material), 0.375);
        EXPECT_EQ(history.size(), before + 1);

        history.undo();
        EXPECT_DOUBLE_EQ(c.read(document, material), c.fresh);
        // Empties the stack, so the steps of this case cannot mix with those of the next.
        document.commandStack().clear();
    }
}

TEST_F(MaterialHandles, AChangeWithinTheToleranceIsDroppedAndKeepsTheStoredValue) {
    RealisticMaterial realistic{materialOf(MaterialModel::Realistic), &document};
    // The stored value is 1.0. A change of 0.0005 is dropped, while the change of 0.002 further
    // down is taken, so the tolerance lies between the two.
    EXPECT_FALSE(realistic.setValue(3, 1.0005));
    EXPECT_DOUBLE_EQ(realistic.value(3), 1.0);
    EXPECT_EQ(history.size(), 0u);
    // Colours have a tolerance too: only red differs from the fresh (0.8, 0.6, 0.45), and by just
    // 0.0005.
    EXPECT_FALSE(realistic.setDiffuse(0, {0.8005f, 0.6f, 0.45f}));
    EXPECT_EQ(history.size(), 0u);

    EXPECT_TRUE(realistic.setValue(3, 1.002));
    // An accepted value is stored as given and not rounded to a step of the tolerance.
    EXPECT_DOUBLE_EQ(realistic.value(3), 1.002);
}

TEST_F(MaterialHandles, ChannelsWithoutANumberReadZeroAndTakeNothing) {
    RealisticMaterial realistic{materialOf(MaterialModel::Realistic), &document};
    WaterMaterial water{materialOf(MaterialModel::Water), &document};
    // On the realistic model, 0 is the diffuse colour, 5 the bump channel and 9 does not exist.
    // All three have no number and behave alike.
    for (const std::uint32_t channel : {0u, 5u, 9u}) {
        SCOPED_TRACE(channel);
        EXPECT_FALSE(realistic.setValue(channel, 0.5));
        EXPECT_DOUBLE_EQ(realistic.value(channel), 0.0);
    }
    // Channel numbers belong to a model: 3 is the IOR of a realistic material, but water has
    // numbers at 1 and 2 alone.
    EXPECT_FALSE(water.setValue(3, 0.5));
    EXPECT_DOUBLE_EQ(water.value(3), 0.0);
    EXPECT_EQ(history.size(), 0u);
}

TEST_F(MaterialHandles, AHandleOfAnotherModelReadsDefaultsAndChangesNothing) {
    const entt::entity material = materialOf(MaterialModel::Realistic);
    // The entity is a valid material but lacks this model's channels, so the handle must notice
    // the mismatch on each call.
    PbrMetallicMaterial pbr{material, &document};
    // These are zeros and not the PBR model's own fresh values, which are (0.4, 0.13, 0) for
    // albedo and 0.6 for roughness.
    EXPECT_EQ(pbr.albedo(), glm::vec3(0.0f));
    EXPECT_DOUBLE_EQ(pbr.value(1), 0.0);
    EXPECT_EQ(pbr.visibility(0), Visibility::Private);
    EXPECT_FALSE(pbr.setAlbedo(0, {1.0f, 0.0f, 0.0f}));
    EXPECT_FALSE(pbr.setValue(1, 0.9));
    EXPECT_FALSE(pbr.setTexture(0, createTexture(document, ArchetypeLevel::Public)));
    EXPECT_EQ(history.size(), 0u);
    // The realistic diffuse still has its fresh value, so the refused writes did not land in the
    // other model's channels.
    EXPECT_EQ(RealisticMaterial(material, &document).diffuse(), glm::vec3(0.8f, 0.6f, 0.45f));
}

TEST_F(MaterialHandles, ColoursOfEachModelAreUndoable) {
    struct ColourCase {
        const char* name;
        MaterialModel model;
        std::function<glm::vec3(Document&, entt::entity)> read;
        // The realistic case passes channel 3 and the others 0, and the test expects the colour to
        // change in each of them.
        std::function<bool(Document&, entt::entity, const glm::vec3&)> write;
    };
    const ColourCase cases[] = {
        {"realistic diffuse", MaterialModel::Realistic,
         [](Document& d, entt::entity e) { return RealisticMaterial{e, &d}.diffuse(); },
         [](Document& d, entt::entity e, const glm::vec3& c) { return RealisticMaterial{e, &d}.setDiffuse(3, c); }},
        {"PBR albedo", MaterialModel::PbrMetallic,
         [](Document& d, entt::entity e) { return PbrMetallicMaterial{e, &d}.albedo(); },
         [](Document& d, entt::entity e, const glm::vec3& c) { return PbrMetallicMaterial{e, &d}.setAlbedo(0, c); }},
        {"emissive colour", MaterialModel::Emissive,
         [](Document& d, entt::entity e) { return EmissiveMaterial{e, &d}.color(); },
         [](Document& d, entt::entity e, const glm::vec3& c) { return EmissiveMaterial{e, &d}.setColor(0, c); }},
        {"water colour", MaterialModel::Water,
         [](Document& d, entt::entity e) { return WaterMaterial{e, &d}.color(); },
         [](Document& d, entt::entity e, const glm::vec3& c) { return WaterMaterial{e, &d}.setColor(0, c); }},
    };
    // All three parts are exact as floats, so the colour can be compared with == after the round
    // trip.
    const glm::vec3 colour{0.25f, 0.5f, 0.75f};
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(c.name);
        const entt::entity material = materialOf(c.model);
        const glm::vec3 fresh = c.read(document, material);
        EXPECT_FALSE(c.write(document, material, fresh));
        ASSERT_TRUE(c.write(document, material, colour));
        EXPECT_EQ(c.read(document, material), colour);
        history.undo();
        EXPECT_EQ(c.read(document, material), fresh);
        // Sets the next material's edit apart in time, so that it is not merged with this one.
        history.wait();
    }
}

TEST_F(MaterialHandles, TexturesAreCountedLinksThatUndoTakesBack) {
    EmissiveMaterial emissive{materialOf(MaterialModel::Emissive), &document};
    const entt::entity texture = createTexture(document, ArchetypeLevel::Public);
    // Taken before the link is made, so the test depends on the change by one and not on a
    // starting count.
    const std::uint32_t uses = useCount(document, texture);

    ASSERT_TRUE(emissive.setTexture(4, texture));
    ASSERT_TRUE(emissive.texture().has_value());
    EXPECT_EQ(emissive.texture()->entity(), texture);
    EXPECT_EQ(useCount(document, texture), uses + 1);
    // The channel differs from the 4 used above, yet the call is refused as equal: both numbers
    // lead to the emissive model's single texture.
    EXPECT_FALSE(emissive.setTexture(0, texture)) << "the slot already holds that texture";

    // Undo has to release the use as well as clear the slot, or the count would keep the texture
    // in use.
    history.undo();
    EXPECT_FALSE(emissive.texture().has_value());
    EXPECT_EQ(useCount(document, texture), uses);
}

TEST_F(MaterialHandles, SettingAndRemovingATextureTellTheModelsObservers) {
    TextureRecorder recorder(document);
    RealisticMaterial realistic{materialOf(MaterialModel::Realistic), &document};
    const entt::entity first = createTexture(document, ArchetypeLevel::Public);
    const entt::entity second = createTexture(document, ArchetypeLevel::Public);

    ASSERT_TRUE(realistic.setTexture(5, first));
    // Waiting between the edits keeps them as separate steps instead of letting them merge.
    history.wait();
    ASSERT_TRUE(realistic.setTexture(5, second));
    history.wait();
    // Null is the way to clear a channel. Observers hear this as a removal that names the previous
    // texture, not as a set to null.
    ASSERT_TRUE(realistic.setTexture(5, entt::null));
    // The refused call must also stay silent: the expected list holds three events for the three
    // accepted edits.
    EXPECT_FALSE(realistic.setTexture(6, first)) << "the realistic model has no channel 6";

    const std::vector<std::string> expected{
        "set 5 " + text(first) + " was null",
        "set 5 " + text(second) + " was " + text(first),
        "removed 5 was " + text(second),
    };
    EXPECT_EQ(recorder.events, expected);
}

TEST_F(MaterialHandles, TexturesListsTheSetChannelsInOrderWithRepeats) {
    const entt::entity material = materialOf(MaterialModel::Realistic);
    RealisticMaterial realistic{material, &document};
    const entt::entity wood = createTexture(document, ArchetypeLevel::Public);
    const entt::entity bump = createTexture(document, ArchetypeLevel::Public);
    // Set in the order 5, 2, 0 but listed as 0, 2, 5, which gives wood, wood, bump. The shared
    // texture is listed once for each channel that uses it.
    ASSERT_TRUE(realistic.setTexture(5, bump));
    ASSERT_TRUE(realistic.setTexture(2, wood));
    ASSERT_TRUE(realistic.setTexture(0, wood));

    const std::vector<entt::entity> expected{wood, wood, bump};
    EXPECT_EQ(Material(material, &document).textures(), expected);
    EXPECT_TRUE(Material(materialOf(MaterialModel::Overlay), &document).textures().empty());
}

TEST_F(MaterialHandles, UndoingAModelSwitchBringsBackThePreviousChannels) {
    const auto [material, texture] = editedRealistic();
    Material handle{material, &document};
    RealisticMaterial realistic{material, &document};
    // Moves a flag off its fresh value as well, so that the undo below has a colour, a texture and
    // a visibility to bring back.
    ASSERT_TRUE(realistic.setVisibility(1, Visibility::OnlyPresets));
    // Keeps the edits so far apart from the model switch, so that one undo takes back the switch
    // alone.
    history.wait();

    // Choosing the current model is not an edit; treating it as one would reset the channels.
    EXPECT_FALSE(handle.setModel(MaterialModel::Realistic));
    ASSERT_TRUE(handle.setModel(MaterialModel::PbrMetallic));
    EXPECT_EQ(handle.model(), MaterialModel::PbrMetallic);
    // A switch removes the old model's component, so undo has to restore the channels from what
    // the step kept.
    EXPECT_FALSE(document.registry().all_of<RealisticMaterialComponent<Reference>>(material));
    // The new model starts from its own fresh values and does not take over the edited diffuse
    // colour.
    EXPECT_EQ(PbrMetallicMaterial(material, &document).albedo(), glm::vec3(0.4f, 0.13f, 0.0f));
    EXPECT_EQ(PbrMetallicMaterial(material, &document).visibility(1), Visibility::Public);

    history.undo();
    EXPECT_EQ(handle.model(), MaterialModel::Realistic);
    // The edited values return, not the fresh ones that an ordinary switch to Realistic would
    // give.
    EXPECT_EQ(realistic.diffuse(), glm::vec3(0.1f, 0.2f, 0.3f));
    ASSERT_TRUE(realistic.texture(0).has_value());
    EXPECT_EQ(realistic.texture(0)->entity(), texture);
    EXPECT_EQ(realistic.visibility(1), Visibility::OnlyPresets);

    history.redo();
    EXPECT_EQ(handle.model(), MaterialModel::PbrMetallic);
}

// A combo box scrolled with the mouse wheel switches away and back within the merge window.
TEST_F(MaterialHandles, SwitchingAwayAndBackQuicklyStillUndoesToTheEditedChannels) {
    const auto [material, texture] = editedRealistic();
    Material handle{material, &document};
    RealisticMaterial realistic{material, &document};
    // From here on the three switches follow each other without a wait, as the test needs.
    history.wait();

    ASSERT_TRUE(handle.setModel(MaterialModel::PbrMetallic));
    ASSERT_TRUE(handle.setModel(MaterialModel::Emissive));
    ASSERT_TRUE(handle.setModel(MaterialModel::Realistic));
    // Switching back is no undo: the realistic channels are fresh again, and the texture has lost
    // its use.
    EXPECT_EQ(realistic.diffuse(), RealisticMaterialComponent<Reference>{}.diffuse.color);
    EXPECT_EQ(useCount(document, texture), 0u);

    // Two undos take back three switches, so two of them share a step. The merged step must keep
    // the channels from before the first switch, or the edited colour and texture would be lost.
    history.undo();
    history.undo();
    EXPECT_EQ(handle.model(), MaterialModel::Realistic);
    EXPECT_EQ(realistic.diffuse(), glm::vec3(0.1f, 0.2f, 0.3f));
    ASSERT_TRUE(realistic.texture(0).has_value());
    EXPECT_EQ(realistic.texture(0)->entity(), texture);
    // The restored link counts as a use again, so the count matches the link after undo.
    EXPECT_EQ(useCount(document, texture), 1u);

    // Redo leads to the realistic model with fresh channels, so the texture is released a second
    // time.
    history.redo();
    history.redo();
    EXPECT_EQ(handle.model(), MaterialModel::Realistic);
    EXPECT_FALSE(realistic.texture(0).has_value());
    EXPECT_EQ(useCount(document, texture), 0u);
}

TEST_F(MaterialHandles, TheOverlayModelIsNeverSavedAndSwitchingAwayMakesItSavedAgain) {
    const entt::entity material = materialOf(MaterialModel::Realistic);
    Material handle{material, &document};
    ASSERT_TRUE(handle.setModel(MaterialModel::Overlay));
    // The marker comes with the model switch itself, so no caller has to add it.
    EXPECT_TRUE(document.registry().all_of<SkipSaveComponent>(material));
    history.wait();
    // Leaving the overlay model has to take the marker off, or the material would go on being left
    // out of the saved project.
    ASSERT_TRUE(handle.setModel(MaterialModel::Water));
    EXPECT_FALSE(document.registry().all_of<SkipSaveComponent>(material));
}

TEST_F(MaterialHandles, OverlayColoursAreWrittenAtOnceWithoutAnUndoStep) {
    const entt::entity material = materialOf(MaterialModel::Overlay);
    OverlayMaterial overlay{material, &document};
    const glm::vec3 glass{0.5f, 0.5f, 0.5f};
    const glm::vec3 red{1.0f, 0.0f, 0.0f};
    // Clears the change marker and the modified flag that the setup may have left, so the checks
    // below see the effect of the overlay writes alone.
    document.registry().remove<Changed<OverlayMaterialComponent>>(material);
    document.registry().setModified(false);

    ASSERT_TRUE(overlay.setColor(1, glass));
    ASSERT_TRUE(overlay.setColor(0, red));
    // Writing is stricter than reading: channel 2 takes no colour, although reading an unknown
    // channel returns the one of channel 0.
    EXPECT_FALSE(overlay.setColor(2, {0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(overlay.value(1), glass);
    EXPECT_EQ(overlay.value(0), red);
    EXPECT_EQ(overlay.value(7), red) << "any other channel reads the colour";
    // The change marker is still set, so code that looks for changed overlays finds the edit
    // although the history and the modified flag stay untouched.
    EXPECT_TRUE(document.registry().all_of<Changed<OverlayMaterialComponent>>(material));
    EXPECT_EQ(history.size(), 0u);
    EXPECT_FALSE(document.registry().isModified()) << "overlay edits do not mark the document";
}

// One visibility write: whether the field takes the flags.
struct VisibilityCase {
    const char* name;
    MaterialModel model;
    std::function<bool(Document&, entt::entity, Visibility)> write;
    std::function<Visibility(Document&, entt::entity)> read;
    Visibility flags;
    // When false, the write must return false and the old flags must still be there afterwards.
    bool accepted;
};

// Reads and writes the flags of one channel through the model's own handle, with the model taken
// from the handle type as in valueCase.
template <typename Handle> VisibilityCase visibilityCase(const char* name, std::uint32_t channel, Visibility flags,
                                                          bool accepted) {
    return {name,
            Handle::kModel,
            [channel](Document& d, entt::entity e, Visibility v) { return Handle{e, &d}.setVisibility(channel, v); },
            [channel](Document& d, entt::entity e) { return Handle{e, &d}.visibility(channel); },
            flags,
            accepted};
}

// The same for the sections of the material itself. Here the index counts sections and not
// channels, so index 0 is the model section and not the diffuse channel.
VisibilityCase materialLevelCase(const char* name, int index, Visibility flags, bool accepted) {
    return {name,
            MaterialModel::Realistic,
            [index](Document& d, entt::entity e, Visibility v) { return Material{e, &d}.setVisibility(index, v); },
            [index](Document& d, entt::entity e) { return Material{e, &d}.visibility(index); },
            flags,
            accepted};
}

// A field accepts or refuses the value as a whole. For the emissive intensity, HideTexture alone
// is refused, yet it is taken together with OnlyPresets.
const VisibilityCase kVisibilityCases[] = {
    visibilityCase<RealisticMaterial>("diffuse refuses presets", 0, Visibility::OnlyPresets, false),
    visibilityCase<RealisticMaterial>("diffuse hides its texture", 0, Visibility::HideTexture, true),
    visibilityCase<RealisticMaterial>("transmission takes presets", 1, Visibility::OnlyPresets, true),
    visibilityCase<RealisticMaterial>("bump refuses hiding the texture", 5, Visibility::HideTexture, false),
    visibilityCase<RealisticMaterial>("bump is private", 5, Visibility::Private, true),
    visibilityCase<PbrMetallicMaterial>("ambient occlusion hides its texture", 3, Visibility::HideTexture, true),
    visibilityCase<EmissiveMaterial>("intensity has no texture to hide", 1, Visibility::HideTexture, false),
    visibilityCase<EmissiveMaterial>("intensity takes presets with private", 1,
                                     Visibility::OnlyPresets | Visibility::HideTexture, true),
    visibilityCase<WaterMaterial>("water colour refuses presets", 0, Visibility::OnlyPresets, false),
    visibilityCase<WaterMaterial>("water IOR takes presets", 2, Visibility::OnlyPresets, true),
    visibilityCase<OverlayMaterial>("overlay transparency is private", 1, Visibility::Private, true),
    visibilityCase<OverlayMaterial>("overlay colour refuses presets", 0, Visibility::OnlyPresets, false),
    materialLevelCase("model section refuses presets", 0, Visibility::OnlyPresets, false),
    materialLevelCase("texture settings section is private", 1, Visibility::Private, true),
};

TEST_F(MaterialHandles, EachVisibilityFieldTakesOnlyTheFlagsItOffers) {
    for (const VisibilityCase& c : kVisibilityCases) {
        SCOPED_TRACE(c.name);
        const entt::entity material = materialOf(c.model);
        // Read from the material instead of being written in the table, because the starting flags
        // may differ from field to field.
        const Visibility before = c.read(document, material);
        EXPECT_EQ(c.write(document, material, c.flags), c.accepted);
        // The flags are read back in both cases, so a write that returned false but still stored
        // something would be caught.
        EXPECT_EQ(c.read(document, material), c.accepted ? c.flags : before);
        // The overlay's writes are not expected to be undone, so undo is checked for the other
        // models alone.
        if (c.accepted && c.model != MaterialModel::Overlay) {
            history.undo();
            EXPECT_EQ(c.read(document, material), before);
        }
        history.wait();
    }
}

TEST_F(MaterialHandles, VisibilityOfAChannelOrSectionThatDoesNotExistIsPrivateAndFixed) {
    const entt::entity material = materialOf(MaterialModel::Emissive);
    Material handle{material, &document};
    EmissiveMaterial emissive{material, &document};
    // Sections are numbered from 0 to 2, so 3 and -1 lie just outside on either side.
    EXPECT_EQ(handle.visibility(3), Visibility::Private);
    EXPECT_EQ(handle.visibility(-1), Visibility::Private);
    EXPECT_FALSE(handle.setVisibility(3, Visibility::Public));
    EXPECT_EQ(emissive.visibility(2), Visibility::Private);
    // The write is refused even though it asks for the Private that was just read, because there
    // is no such channel to store it.
    EXPECT_FALSE(emissive.setVisibility(2, Visibility::Private));
    // An existing section reads Public, so the Private above is the answer for a missing one and
    // not a general default.
    EXPECT_EQ(handle.visibility(0), Visibility::Public);
    EXPECT_EQ(history.size(), 0u);
}

TEST_F(MaterialHandles, AModelSwitchResetsTheChannelFlagsAndKeepsTheMaterialsOwn) {
    const entt::entity material = materialOf(MaterialModel::Water);
    Material handle{material, &document};
    ASSERT_TRUE(handle.setVisibility(2, Visibility::Public));
    // Moves a section off its fresh value of Public, so the check after the switch can tell
    // keeping it from resetting it.
    ASSERT_TRUE(handle.setVisibility(0, Visibility::Private));
    ASSERT_TRUE(WaterMaterial(material, &document).setVisibility(2, Visibility::OnlyPresets));
    history.wait();

    ASSERT_TRUE(handle.setModel(MaterialModel::Emissive));
    // The channel flags live with the model's channels: OnlyPresets on the water IOR does not
    // carry over, and the emissive intensity starts out Public.
    EXPECT_EQ(EmissiveMaterial(material, &document).visibility(1), Visibility::Public);
    // The flags of the material's own sections are stored apart from the model, so they survive
    // the switch.
    EXPECT_EQ(handle.visibility(0), Visibility::Private);
    EXPECT_EQ(handle.visibility(2), Visibility::Public);
}

// One texture-settings field through the material handle.
struct SettingsCase {
    const char* name;
    // Writes the value a new material already has, which must count as no edit.
    std::function<bool(Material&)> setFresh;
    std::function<bool(Material&)> setOther;
    // Takes the handle as const, so the getters must work without a handle that can edit.
    std::function<bool(const Material&)> isFresh;
    // The word SettingsRecorder stores for this field, which shows that an edit tells the matching
    // observer method and no other.
    const char* notification;
};

class SettingsRecorder final : public TextureSettingsObserver {
public:
    // Listens to the texture settings of the whole document. It keeps just the name of the field,
    // so order and number of the notifications are what a test can compare.
    explicit SettingsRecorder(Document& document) : TextureSettingsObserver(document) {}
    ~SettingsRecorder() = default;

    void textureOffsetChanged(entt::entity, const glm::vec2&) override { events.push_back("offset"); }
    void textureRotationChanged(entt::entity, const glm::vec3&) override { events.push_back("rotation"); }
    void textureScaleChanged(entt::entity, const glm::vec2&) override { events.push_back("scale"); }
    void textureWrapChanged(entt::entity, const glm::bvec2&) override { events.push_back("wrap"); }

    std::vector<std::string> events;
};

TEST_F(MaterialHandles, TextureSettingsAreUndoableAndToldOnEveryWrite) {
    const SettingsCase cases[] = {
        {"offset", [](Material& m) { return m.setTextureOffset({0.0f, 0.0f}); },
         [](Material& m) { return m.setTextureOffset({0.5f, -0.25f}); },
         [](const Material& m) { return m.textureOffset() == glm::vec2(0.0f); }, "offset"},
        {"rotation", [](Material& m) { return m.setTextureRotation({0.0f, 0.0f, 0.0f}); },
         [](Material& m) { return m.setTextureRotation({0.0f, 0.0f, 90.0f}); },
         [](const Material& m) { return m.textureRotation() == glm::vec3(0.0f); }, "rotation"},
        {"scale", [](Material& m) { return m.setTextureSize({1.0f, 1.0f}); },
         [](Material& m) { return m.setTextureSize({2.0f, 4.0f}); },
         [](const Material& m) { return m.textureScale() == glm::vec2(1.0f); }, "scale"},
        {"wrap", [](Material& m) { return m.setTextureWrap({true, true}); },
         [](Material& m) { return m.setTextureWrap({false, true}); },
         [](const Material& m) { return m.textureWrap() == glm::bvec2(true, true); }, "wrap"},
    };
    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(c.name);
        Material material{materialOf(MaterialModel::Realistic), &document};
        // Made after the material and dropped at the end of the round, so it hears neither the
        // creation nor the other cases.
        SettingsRecorder recorder(document);
        const std::size_t before = history.size();
        // The refused write must not notify either, since the list compared below has room for
        // just two events.
        EXPECT_FALSE(c.setFresh(material));
        EXPECT_EQ(history.size(), before);
        ASSERT_TRUE(c.setOther(material));
        EXPECT_FALSE(c.isFresh(material));
        EXPECT_EQ(history.size(), before + 1);
        history.undo();
        EXPECT_TRUE(c.isFresh(material));
        // One notification comes from the edit and one from its undo, because undo writes the old
        // value and observers have to hear of it too.
        EXPECT_EQ(recorder.events, (std::vector<std::string>{c.notification, c.notification}));
        document.commandStack().clear();
    }
}

TEST_F(MaterialHandles, AHandleOfAnotherKindOfEntityReadsDefaultsAndChangesNothing) {
    // The entity is valid but is a texture. The handle can still be made, and the check for a
    // material happens in its methods.
    Material notAMaterial{createTexture(document, ArchetypeLevel::Public), &document};
    // None tells this entity apart from a material, which has one of the real models from its
    // creation on.
    EXPECT_EQ(notAMaterial.model(), MaterialModel::None);
    EXPECT_FALSE(notAMaterial.setModel(MaterialModel::Water));
    EXPECT_TRUE(notAMaterial.textures().empty());
    EXPECT_FALSE(notAMaterial.setVisibility(0, Visibility::Private));
    EXPECT_EQ(history.size(), 0u);
}

} // namespace
} // namespace quorin::dawn
