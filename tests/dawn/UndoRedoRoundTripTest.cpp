/*
 * Runs the document's undoable edits through the command stack and checks, by comparing registry
 * snapshots, that undo and redo bring back the same bytes. makeScene builds entities for the edits
 * to work on, and everyPropertyEdit lists named edits as closures that receive the document and
 * that scene. The tests walk the list one edit at a time, then in rounds that fit the history, and
 * finally undo the making of the scene itself. The fixture steers the clock by hand, so the time
 * between two edits is under the tests' control.
 */
#include "support/TestDocument.h"

#include "document/Archetypes.h"
#include "document/Camera.h"
#include "document/CreateDestroy.h"
#include "document/Edits.h"
#include "document/MaterialChannelEdits.h"
#include "document/MaterialChannels.h"
#include "document/Mesh.h"
#include "document/MeshUvCommand.h"
#include "document/Render.h"
#include "document/Script.h"
#include "document/components/Components.h"
#include "foundation/command/CommandStack.h"
#include "foundation/time/SteadyClock.h"
#include "io/RegistrySnapshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace quorin::dawn {
namespace {

using test::TestDocument;

// One second in nanoseconds, the unit in which the fixture's clock counts.
constexpr std::int64_t kSecond = 1'000'000'000;

// One entity of every kind that the document creates and destroys, made the undoable way, and
// textures for the material channels to use.
struct Scene {
    // Handles into the document's registry, usable as long as the creation is not undone. The edit
    // tests see to that by clearing the history after makeScene.
    entt::entity camera, baking, environment, lightDefinition, material, pbrMaterial, emissiveMaterial,
        waterMaterial, mesh, texture, otherTexture, objectDefinition, render, orthoCamera, visibilityConfig,
        group, objectInstance, lightInstance, otherGroup;
};

// The whole scene is one history entry.
Scene makeScene(TestDocument& document) {
    constexpr auto level = ArchetypeLevel::Public;
    // Nineteen additions and five edits gather into one entry until endBatch. As separate entries
    // they would outgrow a history of 20, and the oldest could no longer be undone.
    document.commandStack().beginBatch();
    Scene scene{};
    scene.camera = addCamera(document, level);
    scene.baking = addBaking(document, level);
    scene.environment = addEnvironment(document, level);
    scene.lightDefinition = addLightDefinition(document, level);
    scene.material = addMaterial(document, level);
    scene.pbrMaterial = addMaterial(document, level);
    scene.emissiveMaterial = addMaterial(document, level);
    scene.waterMaterial = addMaterial(document, level);
    scene.mesh = addMesh(document, level);
    scene.texture = addTexture(document, level);
    scene.otherTexture = addTexture(document, level);
    scene.objectDefinition = addObjectDefinition(document, level);
    scene.visibilityConfig = addVisibilityConfig(document, level);
    scene.orthoCamera = addOrthoCamera(document, level);
    // Added after the camera, the environment and the visibility configuration. No call here links
    // the render to them, yet the edits that later clear those links must find something to clear,
    // so the links have to come from the creation itself.
    scene.render = addRender(document, level);
    // A null parent places both groups at the top level. The second one exists so that the parent
    // edit has somewhere to move the object instance.
    scene.group = addGroupInstance(document, level, entt::null);
    scene.otherGroup = addGroupInstance(document, level, entt::null);
    scene.objectInstance = addObjectInstance(document, level, scene.group);
    scene.lightInstance = addLightInstance(document, level, scene.group);
    // Three materials switch model, while scene.material keeps the one it was created with, which
    // the channel edits take to be Realistic. EXPECT is used because the ASSERT macros do not
    // compile in a function that returns a value.
    EXPECT_TRUE(editMaterialModel(document, scene.pbrMaterial, MaterialModel::PbrMetallic));
    EXPECT_TRUE(editMaterialModel(document, scene.emissiveMaterial, MaterialModel::Emissive));
    EXPECT_TRUE(editMaterialModel(document, scene.waterMaterial, MaterialModel::Water));
    // Two slots first, then a material for each of them, so that the later edit of slot 1 has a
    // slot to work on.
    EXPECT_TRUE(editObjectDefinitionMaterialSlots(document, scene.objectDefinition, {"wall", "roof"}));
    EXPECT_TRUE(
        editObjectDefinitionMaterials(document, scene.objectDefinition, {scene.material, scene.material}));
    document.commandStack().endBatch();
    return scene;
}

// One named edit for the tests to apply. The edit must return true and leave exactly one history
// entry; the name shows up in the failure output.
struct PropertyEdit {
    using Edit = std::function<bool(Document&, const Scene&)>;
    using Reading = std::function<std::string(const Document&, const Scene&)>;

    // The reading defaults to an empty function, which state() takes as a sign to compare
    // snapshots. Only the camera flag and the render quality pass one.
    PropertyEdit(std::string name, Edit change, Reading reading = {})
        : property(std::move(name)), edit(std::move(change)), unsaved(std::move(reading)) {}

    std::string property;
    Edit edit;
    // For a value that the saved form does not hold, a reading of it to compare instead.
    Reading unsaved;
};

// The tests apply the list in order to a single scene and leave each edit in place. An entry must
// therefore change something in the scene as its predecessors left it, and a new entry that sets a
// value already there would fail.
std::vector<PropertyEdit> everyPropertyEdit() {
    using D = Document;
    using S = Scene;
    // Captured by value where it is used, because the closures outlive this function.
    const auto rgb = [](float r, float g, float b) {
        return glm::vec3(r, g, b);
    };
    std::vector<PropertyEdit> edits = {
        {"name",
         [](D& d, const S& s) {
             return editName(d, s.camera, "Hall");
         }},
        {"uri",
         [](D& d, const S& s) {
             return editArchetypeUri(d, s.mesh, Uri("importer", "42", "chair"));
         }},
        {"thumbnail",
         [](D& d, const S& s) {
             return editThumbnail(d, s.material, ThumbnailImpl(1, 1, {Rgba{10, 20, 30, 255}}));
         }},
        {"parent",
         [](D& d, const S& s) {
             // The instance was created under scene.group, so this is a real move.
             return editParent(d, s.objectInstance, s.otherGroup);
         }},
        {"position",
         [](D& d, const S& s) {
             return editPosition(d, s.group, {1.0f, 2.0f, 3.0f});
         }},
        {"rotation",
         [](D& d, const S& s) {
             return editRotation(d, s.lightInstance, {0.0f, 90.0f, 0.0f});
         }},
        {"scale",
         [](D& d, const S& s) {
             return editScale(d, s.objectInstance, {2.0f, 2.0f, 0.5f});
         }},
        {"camera flag", [](D& d, const S& s) { return editCameraFlag(d, s.camera, true); },
         [](const D& d, const S& s) {
             // The snapshot does not hold this flag. Without the reading, the states before and
             // after would look alike and the check for a change would fail.
             return std::to_string(cameraFlag(d, s.camera));
         }},
        {"camera ratio",
         [](D& d, const S& s) {
             return editCameraRatio(d, s.camera, 1.5);
         }},
        {"exposure",
         [](D& d, const S& s) {
             return editExposureCorrection(d, s.camera, 2.0);
         }},
        {"fov",
         [](D& d, const S& s) {
             return editFov(d, s.camera, 60.0);
         }},
        {"camera position",
         [](D& d, const S& s) {
             return editCameraPosition(d, s.camera, {1.0f, 7.0f, 2.0f});
         }},
        {"camera target",
         [](D& d, const S& s) {
             return editCameraTarget(d, s.camera, {0.0f, 0.0f, -4.0f});
         }},
        {"targeted transform",
         [](D& d, const S& s) {
             TargetedTransform transform;
             transform.setPosition({3.0f, 3.0f, 3.0f});
             // Has to follow setPosition, because the aim and the distance are worked out from
             // where the transform stands. From (3, 3, 3) to the origin the distance is the square
             // root of 27, about 5.2.
             transform.setTarget({0.0f, 0.0f, 0.0f});
             return editTargetedTransform(d, s.orthoCamera, transform);
         }},
        {"ortho size",
         [](D& d, const S& s) {
             return editOrthoCameraSize(d, s.orthoCamera, {20.0f, 12.0f});
         }},
        {"ortho clip",
         [](D& d, const S& s) {
             return editOrthoCameraClipRange(d, s.orthoCamera, {1.0f, 50.0f});
         }},
        {"baking hemi",
         [](D& d, const S& s) {
             return editBakingCacheHemiSamplingRate(d, s.baking, 30);
         }},
        {"baking interp",
         [](D& d, const S& s) {
             return editBakingCacheInterpSamplesCount(d, s.baking, 31);
         }},
        {"baking lights",
         [](D& d, const S& s) {
             return editBakingCacheLightsSamplingRate(d, s.baking, 32);
         }},
        {"baking samples",
         [](D& d, const S& s) {
             return editBakingCacheSamplesCount(d, s.baking, 33);
         }},
        {"baking est interp",
         [](D& d, const S& s) {
             return editBakingEstimatorInterpSamplesCount(d, s.baking, 34);
         }},
        {"baking est rate",
         [](D& d, const S& s) {
             return editBakingEstimatorSamplingRate(d, s.baking, 35);
         }},
        {"baking shrink",
         [](D& d, const S& s) {
             return editBakingCacheMergeBorderShrink(d, s.baking, 0.25);
         }},
        {"baking spacing",
         [](D& d, const S& s) {
             return editBakingFilteringPositionsSpacing(d, s.baking, 0.75);
         }},
        {"light angle",
         [](D& d, const S& s) {
             return editLightDefinitionAngle(d, s.lightDefinition, 30.0f);
         }},
        {"light falloff",
         [](D& d, const S& s) {
             return editLightDefinitionFalloff(d, s.lightDefinition, 0.5f);
         }},
        {"light intensity",
         [](D& d, const S& s) {
             return editLightDefinitionIntensity(d, s.lightDefinition, 9.0f);
         }},
        {"light color",
         [rgb](D& d, const S& s) {
             return editLightDefinitionColor(d, s.lightDefinition, rgb(1.0f, 0.5f, 0.0f));
         }},
        {"light enabled",
         [](D& d, const S& s) {
             return editLightDefinitionEnabled(d, s.lightDefinition, false);
         }},
        {"light type",
         [](D& d, const S& s) {
             return editLightDefinitionType(d, s.lightDefinition, LightType::Point);
         }},
        {"light instance definition",
         [](D& d, const S& s) {
             // The instance was created with nothing but a parent, so pointing it at the
             // definition counts as a change.
             return editLightInstanceDefinition(d, s.lightInstance, s.lightDefinition);
         }},
        {"light instance target",
         [](D& d, const S& s) {
             return editLightInstanceTargetDistance(d, s.lightInstance, 4.0f);
         }},
        {"object instance definition",
         [](D& d, const S& s) {
             return editObjectInstanceDefinition(d, s.objectInstance, s.objectDefinition);
         }},
        {"definition mesh",
         [](D& d, const S& s) {
             return editObjectDefinitionMesh(d, s.objectDefinition, s.mesh);
         }},
        {"definition materials",
         [](D& d, const S& s) {
             // Replaces the same material in both slots by two different ones.
             return editObjectDefinitionMaterials(d, s.objectDefinition, {s.pbrMaterial, s.waterMaterial});
         }},
        {"definition slots",
         [](D& d, const S& s) {
             return editObjectDefinitionMaterialSlots(d, s.objectDefinition, {"floor", "glass"});
         }},
        {"definition slot material",
         [](D& d, const S& s) {
             // The index counts from zero, so 1 is the second slot. It was given the water
             // material two entries above, which makes the emissive one a change.
             return editObjectDefinitionMaterial(d, s.objectDefinition, s.emissiveMaterial, 1);
         }},
        {"texture offset",
         [](D& d, const S& s) {
             return editTextureOffset(d, s.material, {0.5f, 0.25f});
         }},
        {"texture scale",
         [](D& d, const S& s) {
             return editTextureScale(d, s.texture, {2.0f, 3.0f});
         }},
        {"texture rotation",
         [](D& d, const S& s) {
             return editTextureRotation(d, s.material, {0.0f, 0.0f, 45.0f});
         }},
        {"texture wrap",
         [](D& d, const S& s) {
             return editTextureWrap(d, s.material, glm::bvec2(false, true));
         }},
        {"material visibility",
         [](D& d, const S& s) {
             return editMaterialVisibility(d, s.material, 1, MaterialVisibility::Private);
         }},
        {"material script",
         [](D& d, const S& s) {
             return setScript(d, s.material, "glow()");
         }},
        {"hidden entities",
         [](D& d, const S& s) {
             return editVisibilityConfigHiddenEntities(d, s.visibilityConfig, {s.objectInstance, s.group});
         }},
        {"render camera",
         [](D& d, const S& s) {
             // Null takes the link away. This entry and the next two pass only if the render
             // starts out linked.
             return editRenderCamera(d, s.render, entt::null);
         }},
        {"render environment",
         [](D& d, const S& s) {
             return editRenderEnvironment(d, s.render, entt::null);
         }},
        {"render configuration",
         [](D& d, const S& s) {
             return editRenderVisibilityConfig(d, s.render, entt::null);
         }},
        {"render qivon",
         [](D& d, const S& s) {
             return editRenderQivon(d, s.render, true);
         }},
        {"render raytraced",
         [](D& d, const S& s) {
             return editRenderRaytraced(d, s.render, true);
         }},
        {"render height",
         [](D& d, const S& s) {
             return editRenderHeight(d, s.render, 720);
         }},
        {"render type",
         [](D& d, const S& s) {
             return editRenderType(d, s.render, RenderType::Panorama);
         }},
        {"render quality", [](D& d, const S& s) { return editRenderQuality(d, s.render, 4); },
         [](const D& d, const S& s) {
             // As with the camera flag, the saved form lacks this value, so it is read from the
             // document directly.
             return std::to_string(renderQuality(d, s.render));
         }},
        {"render path",
         [](D& d, const S& s) {
             return editRenderPath(d, s.render, "out/picture.png");
         }},
        {"mesh box",
         [](D& d, const S& s) {
             return editMeshBoundingBox(d, s.mesh, BoundingBox3{{-1.0f, 0.0f, -1.0f}, {1.0f, 2.0f, 1.0f}});
         }},
        {"mesh uv",
         [](D& d, const S& s) {
             return editMeshUv(d, s.mesh, 7, {{0.0f, 0.0f}, {1.0f, 1.0f}});
         }},
        {"heliodon mode",
         [](D& d, const S& s) {
             // The date, time and sun position edits that follow run with this mode still set;
             // moving this entry changes what they run under.
             return editHeliodonMode(d, s.environment, HeliodonMode::DateTime);
         }},
        {"heliodon date",
         [](D& d, const S& s) {
             // Day, month, year.
             return editHeliodonDate(d, s.environment, Date{24, 12, 2020});
         }},
        {"heliodon time",
         [](D& d, const S& s) {
             return editHeliodonTime(d, s.environment, Time{8, 15, 0});
         }},
        {"sun position",
         [](D& d, const S& s) {
             return editSunPosition(d, s.environment, SunPosition{20.0, 200.0});
         }},
        {"environment script",
         [](D& d, const S& s) {
             return setScript(d, s.environment, "rain()");
         }},
        {"item script",
         [](D& d, const S& s) {
             return setScript(d, s.group, "spin()");
         }},
    };

    // Every channel of every model: its visibility, value or colour, and texture.
    const std::vector<std::pair<MaterialModel, entt::entity Scene::*>> models = {
        {MaterialModel::Realistic, &Scene::material},
        {MaterialModel::PbrMetallic, &Scene::pbrMaterial},
        {MaterialModel::Emissive, &Scene::emissiveMaterial},
        {MaterialModel::Water, &Scene::waterMaterial},
    };
    // The pairs hold a pointer to a member of Scene, not an entity, so the closures look up the
    // material in whatever scene they are given later.
    for (const auto& [model, member] : models) {
        // The model's number goes into the name, so that a failure tells apart channels with the
        // same number in different models.
        const std::string prefix = "model " + std::to_string(static_cast<int>(model)) + " channel ";
        // The channels are asked from the document's own tables, so one added there gets its edit
        // here without a change to this list.
        for (const std::uint32_t channel : materialVisibilityChannels(model)) {
            // The closure copies model, member and channel, since references to them would dangle
            // as soon as the loop moves on. Capturing structured bindings such as model and member
            // takes C++20.
            edits.push_back({prefix + std::to_string(channel) + " visibility", [=](D& d, const S& s) {
                                 // Private is offered by every channel, so every channel takes the set.
                                 return editMaterialChannelVisibility(
                                     d, s.*member, model, channel,
                                     MaterialVisibility::OnlyPresets | MaterialVisibility::Private);
                             }});
        }
        for (const std::uint32_t channel : materialValueChannels(model)) {
            edits.push_back({prefix + std::to_string(channel) + " value", [=](D& d, const S& s) {
                                 // No channel may already hold 0.125 when its turn comes, or the
                                 // edit would change nothing and the test would stop there.
                                 return editMaterialChannelValue(d, s.*member, model, channel, 0.125);
                             }});
        }
        for (const std::uint32_t channel : materialColorChannels(model)) {
            edits.push_back(
                {prefix + std::to_string(channel) + " colour", [=](D& d, const S& s) {
                     // The same holds for this colour: it must differ from what the channel holds.
                     return editMaterialChannelColor(d, s.*member, model, channel, {0.1f, 0.2f, 0.3f});
                 }});
        }
        for (const std::uint32_t channel : materialTextureChannels(model)) {
            edits.push_back({prefix + std::to_string(channel) + " texture", [=](D& d, const S& s) {
                                 // Uses otherTexture, which no edit above touches, so the channel
                                 // gets a plain texture and not the one scaled earlier or locked
                                 // below.
                                 return editMaterialChannelTexture(d, s.*member, model, channel,
                                                                   s.otherTexture);
                             }});
        }
    }
    // Last: switching the model drops the channels edited above, and a locked entity takes no
    // further edit.
    edits.push_back({"material model", [](D& d, const S& s) {
                         // Undoing this has to bring back the dropped channels with the
                         // visibility, values, colours and textures set above, not with their
                         // defaults.
                         return editMaterialModel(d, s.material, MaterialModel::Emissive);
                     }});
    edits.push_back({"lock", [](D& d, const S& s) {
                         return editLocked(d, s.texture, true);
                     }});
    edits.push_back({"unlock", [](D& d, const S& s) {
                         // Needs the lock entry right before it, since on an unlocked texture it
                         // would change nothing. It also shows that a locked entity still accepts
                         // being unlocked.
                         return editLocked(d, s.texture, false);
                     }});
    return edits;
}

class UndoRedoRoundTripTest : public testing::Test {
protected:
    // The lambda reads now on each call, so a tick() takes effect at once without setting the
    // override again.
    UndoRedoRoundTripTest() : clock([this] { return now; }) {}

    // Comparing these bytes works only if equal content is written in the same way each time, also
    // after entities have been destroyed and made again.
    foundation::DataBuffer dump() const { return writeRegistrySnapshot(document.registry()); }
    // The saved form, or the reading of a value it does not hold.
    std::string state(const PropertyEdit& property, const Scene& scene) const {
        // An empty std::function converts to false, which is the case for entries without a
        // reading.
        if (property.unsaved) {
            return property.unsaved(document, scene);
        }
        const foundation::DataBuffer bytes = dump();
        // Built from a range, so zero bytes inside the snapshot are kept; a C string would end at
        // the first one.
        return std::string(bytes.begin(), bytes.end());
    }
    // Asking for the undo and processing the requests belong together here, so that a test does
    // not compare before the stack has dealt with it.
    void undo() {
        document.commandStack().undo();
        document.commandStack().processRequests();
    }
    void redo() {
        document.commandStack().redo();
        document.commandStack().processRequests();
    }
    // Every edit a second apart, so that none merges with the one before.
    void tick() { now += kSecond; }

    // Members are built in this order and destroyed in reverse: now exists before the clock can
    // read it, and the document lives entirely under the overridden clock.
    std::int64_t now = kSecond;
    foundation::ScopedClockOverride clock;
    TestDocument document;
};

TEST_F(UndoRedoRoundTripTest, EveryPropertyEditIsUndoneAndRedoneExactly) {
    const Scene scene = makeScene(document);
    for (const PropertyEdit& property : everyPropertyEdit()) {
        SCOPED_TRACE(property.property);
        tick();
        // Drops the entry for the scene or for the previous edit, so that the size check below
        // counts this edit alone and undo cannot reach further back.
        document.commandStack().clear();
        const foundation::DataBuffer before = dump();
        const std::string stateBefore = state(property, scene);
        ASSERT_TRUE(property.edit(document, scene));
        // An edit that left two entries would be only half undone by the single undo() below.
        ASSERT_EQ(document.commandStack().history().size(), 1u);
        const foundation::DataBuffer after = dump();
        const std::string stateAfter = state(property, scene);
        // If the edit left no trace, the comparisons after undo and redo would hold without
        // proving anything.
        ASSERT_NE(stateAfter, stateBefore);

        undo();
        // For an entry with a reading both checks count: the snapshot shows that nothing else was
        // disturbed, the state that the unsaved value itself went back.
        EXPECT_EQ(dump(), before);
        EXPECT_EQ(state(property, scene), stateBefore);
        // Leaves the edit applied for the next pass; the unlock entry, for one, relies on the lock
        // staying in place.
        redo();
        EXPECT_EQ(dump(), after);
        EXPECT_EQ(state(property, scene), stateAfter);
    }
}

TEST_F(UndoRedoRoundTripTest, UndoingRoundsOfEditsReturnsTheSceneAndRedoingThemReturnsTheEdits) {
    const Scene scene = makeScene(document);
    const std::vector<PropertyEdit> edits = everyPropertyEdit();
    // The history keeps 20 entries: edit in rounds that fit, checking each round both ways.
    std::size_t next = 0;
    while (next < edits.size()) {
        // Frees the whole history for this round. An older entry left in it would also be undone
        // below and take the scene back past start.
        document.commandStack().clear();
        const foundation::DataBuffer start = dump();
        // With a limit of 20, a list of 45 edits would run as 0 to 19, 20 to 39 and 40 to 44; the
        // minimum keeps the last round inside the list.
        const std::size_t end = std::min(edits.size(), next + document.commandStack().limit());
        for (; next < end; ++next) {
            tick();
            ASSERT_TRUE(edits[next].edit(document, scene)) << edits[next].property;
        }
        const foundation::DataBuffer edited = dump();
        // Ends at the first edit of the round, because everything older was cleared, so the scene
        // must match start again. Had the round outgrown the limit, its oldest edits would remain.
        while (document.commandStack().canUndo()) {
            undo();
        }
        EXPECT_EQ(dump(), start);
        // Replays the round in its first order and leaves it applied, so the next round starts
        // from the edited scene.
        while (document.commandStack().canRedo()) {
            redo();
        }
        EXPECT_EQ(dump(), edited);
    }
}

TEST_F(UndoRedoRoundTripTest, UndoingTheCreationOfEveryKindEmptiesTheSavedScene) {
    // The reference is a snapshot of a fresh document, so nothing is assumed about how many bytes
    // a document without entities takes.
    const foundation::DataBuffer empty = dump();
    // The returned handles are dropped, since the undo below destroys the entities they name.
    makeScene(document);
    const foundation::DataBuffer made = dump();
    ASSERT_NE(made, empty);
    // The batch makes this a single step, but the loop would still reach the beginning if the
    // creation took several entries.
    while (document.commandStack().canUndo()) {
        undo();
    }
    EXPECT_EQ(dump(), empty);
    while (document.commandStack().canRedo()) {
        redo();
    }
    // Equal bytes mean that redo restored not only the entities but also the references among
    // them, such as the parent of the object instance and the materials of the definition.
    EXPECT_EQ(dump(), made);
}

} // namespace
} // namespace quorin::dawn
