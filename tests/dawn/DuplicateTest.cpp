/*
 * Tests the duplicate functions for cameras, groups, materials, object definitions, renders and
 * baking settings. The tests build a source with the add and edit functions, empty the command
 * stack where history is counted, duplicate the source and read the copy back through the
 * document's getters. What the source refers to, such as meshes, textures and definitions, is
 * shared and its use count rises, while the children of a group are copied as new entities. A
 * public duplication is one history entry, so one undo takes back everything it made and redo
 * revives the same entities.
 */
#include "support/UndoDocumentTest.h"

#include "document/Archetypes.h"
#include "document/Baking.h"
#include "document/Camera.h"
#include "document/CameraTransform.h"
#include "document/CreateDestroy.h"
#include "document/Duplicate.h"
#include "document/Edits.h"
#include "document/LightInstance.h"
#include "document/Material.h"
#include "document/MaterialChannelEdits.h"
#include "document/MaterialChannels.h"
#include "document/ObjectDefinition.h"
#include "document/ObjectInstance.h"
#include "document/Render.h"
#include "document/SceneGraph.h"
#include "document/TextureSettings.h"
#include "document/components/Components.h"
#include "foundation/command/CommandStack.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quorin::dawn {
namespace {

// Adds a way to create entities to the undo fixture, whose command stack, undo, redo and isUndead
// the tests use to follow a copy through the history.
class DuplicateTest : public test::UndoDocumentTest {
protected:
    // A public entity whose making is no longer in the history.
    template <typename Add, typename... Arguments> entt::entity made(Add add, Arguments... arguments) {
        // The arguments after the level go to the add function unchanged, for example the parent
        // of a group. The clear drops all that was recorded so far, not just this creation, so a
        // test that counts entries has to call made before the step it counts.
        const entt::entity entity = add(document, ArchetypeLevel::Public, arguments...);
        stack().clear();
        return entity;
    }
};

TEST_F(DuplicateTest, ACameraCopyHasTheSourcesViewAndLockAndOneUndoRemovesIt) {
    const entt::entity camera = made(&addCamera);
    ASSERT_TRUE(editName(document, camera, "Hall"));
    ASSERT_TRUE(editCameraPosition(document, camera, {4.0f, 3.0f, 2.0f}));
    ASSERT_TRUE(editCameraTarget(document, camera, {0.0f, 1.0f, 0.0f}));
    ASSERT_TRUE(editFov(document, camera, 70.0));
    ASSERT_TRUE(editExposureCorrection(document, camera, 2.5));
    ASSERT_TRUE(editCameraFlag(document, camera, true));
    ASSERT_TRUE(editCameraRatio(document, camera, 1.25));
    // The source is locked by the time it is copied. The copy must end up locked too and still
    // carry all the values set above, so the lock may not stop them from being filled in.
    ASSERT_TRUE(editLocked(document, camera, true));
    stack().clear();

    const entt::entity copy = duplicateCamera(document, camera, ArchetypeLevel::Public);
    ASSERT_NE(copy, camera);
    EXPECT_EQ(archetypeName(document, copy), "Hall-copy");
    EXPECT_TRUE(targetedTransformOf(document, copy) == targetedTransformOf(document, camera));
    EXPECT_EQ(fov(document, copy), 70.0);
    EXPECT_EQ(exposureCorrection(document, copy), 2.5);
    EXPECT_TRUE(cameraFlag(document, copy));
    EXPECT_EQ(cameraRatio(document, copy), 1.25);
    EXPECT_TRUE(isLocked(document, copy));
    // Creating the copy, naming it and setting its view and lock must all land in a single entry,
    // or one undo would leave a half-filled camera behind.
    EXPECT_EQ(stack().history().size(), 1u);

    undo();
    // Undo does not free the entity: it stays as undead under the same id, which is why the redo
    // below can be checked through the same variable and finds the field of view still at 70.
    EXPECT_TRUE(isUndead(copy));
    redo();
    EXPECT_FALSE(isUndead(copy));
    EXPECT_EQ(fov(document, copy), 70.0);

    // A copy of the copy appends the suffix again.
    ASSERT_TRUE(editLocked(document, copy, false));
    EXPECT_EQ(archetypeName(document, duplicateCamera(document, copy, ArchetypeLevel::Public)),
              "Hall-copy-copy");
}

TEST_F(DuplicateTest, TheFreeCamerasCopyIsAnOrdinaryCamera) {
    const entt::entity free = freeCamera(document);
    const entt::entity copy = duplicateCamera(document, free, ArchetypeLevel::Public);
    EXPECT_TRUE(registry().all_of<CameraComponent>(copy));
    // The component that marks the free camera must not be copied along with the camera data, or
    // the document would hold a second camera marked as free.
    EXPECT_FALSE(registry().all_of<FreeCameraComponent>(copy));
}

TEST_F(DuplicateTest, AGroupIsCopiedWithItsWholeSubtreeAndOneUndoRemovesEveryCopy) {
    // The tree is top > group > (inner, object), with light under inner. Only group is duplicated,
    // so top gains a second child, and the light two levels down shows that the copy goes deeper
    // than direct children.
    const entt::entity top = made(&addGroupInstance, entt::null);
    const entt::entity group = made(&addGroupInstance, top);
    const entt::entity inner = made(&addGroupInstance, group);
    const entt::entity object = made(&addObjectInstance, group);
    const entt::entity light = made(&addLightInstance, inner);
    const entt::entity definition = made(&addObjectDefinition);
    ASSERT_TRUE(editObjectInstanceDefinition(document, object, definition));
    ASSERT_TRUE(editPosition(document, object, {1.0f, 2.0f, 3.0f}));
    ASSERT_TRUE(editLightInstanceTargetDistance(document, light, 6.0f));
    stack().clear();
    // The count before the copy is kept as a baseline: it should rise by one for the copied object
    // instance and fall back to this value on undo.
    const std::uint32_t uses = useCount(document, definition);

    const entt::entity copy = duplicateGroupInstance(document, group, ArchetypeLevel::Public, top);
    EXPECT_EQ(parentOf(document, copy), top);
    const std::vector<entt::entity> children = relationship(document, copy).children;
    ASSERT_EQ(children.size(), 2u);
    // The copies stand in the order of their sources, inner before object, and the indexes here
    // depend on it.
    const entt::entity innerCopy = children[0];
    const entt::entity objectCopy = children[1];
    EXPECT_TRUE(registry().all_of<GroupInstanceComponent>(innerCopy));
    // The suffix is given to the entities inside the group as well, not only to the group's own
    // copy.
    EXPECT_EQ(archetypeName(document, objectCopy), archetypeName(document, object) + "-copy");
    EXPECT_EQ(objectInstanceDefinition(document, objectCopy), definition);
    EXPECT_EQ(transformPosition(document, objectCopy), glm::vec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(useCount(document, definition), uses + 1);
    const std::vector<entt::entity> innerChildren = relationship(document, innerCopy).children;
    ASSERT_EQ(innerChildren.size(), 1u);
    // The light must be a new entity. Listing the source light under both parents would still pass
    // the check of its distance below.
    EXPECT_NE(innerChildren[0], light);
    EXPECT_EQ(lightInstanceTargetDistance(document, innerChildren[0]), 6.0f);
    // The sources keep their places.
    EXPECT_EQ(relationship(document, group).children, (std::vector<entt::entity>{inner, object}));
    EXPECT_EQ(stack().history().size(), 1u);

    undo();
    // One undo has to reach all four copies, at every depth of the tree, and not only the top one.
    for (const entt::entity entity : {copy, innerCopy, objectCopy, innerChildren[0]}) {
        EXPECT_TRUE(isUndead(entity));
    }
    EXPECT_EQ(relationship(document, top).children, (std::vector<entt::entity>{group}));
    EXPECT_EQ(useCount(document, definition), uses);

    redo();
    // Redo puts the copy back behind its source, and the next check finds the same child ids in
    // the same order, so entities noted before the undo stay valid after it.
    EXPECT_EQ(relationship(document, top).children, (std::vector<entt::entity>{group, copy}));
    EXPECT_EQ(relationship(document, copy).children, children);
}

TEST_F(DuplicateTest, ARealisticMaterialCopyUsesTheSameTexturesAndValues) {
    const entt::entity material = made(&addMaterial);
    std::vector<entt::entity> textures;
    // Each channel gets a texture of its own, so a copy that mixed up two channels would fail. The
    // loop after the copy pairs channels with textures by position and needs
    // materialTextureChannels to give the same order both times.
    for (const std::uint32_t channel : materialTextureChannels(MaterialModel::Realistic)) {
        textures.push_back(made(&addTexture));
        ASSERT_TRUE(editMaterialChannelTexture(document, material, MaterialModel::Realistic, channel,
                                               textures.back()));
    }
    const auto gloss = static_cast<std::uint32_t>(RealisticMaterialChannel::Glossiness);
    ASSERT_TRUE(editMaterialChannelValue(document, material, MaterialModel::Realistic, gloss, 0.7));
    ASSERT_TRUE(editTextureScale(document, material, {3.0f, 3.0f}));

    const entt::entity copy = duplicateMaterial(document, material, ArchetypeLevel::Public);
    std::size_t index = 0;
    for (const std::uint32_t channel : materialTextureChannels(MaterialModel::Realistic)) {
        EXPECT_EQ(materialChannelTexture(document, copy, MaterialModel::Realistic, channel), textures[index]);
        // Two uses, the source and the copy, show that the texture is shared and was not
        // duplicated itself.
        EXPECT_EQ(useCount(document, textures[index]), 2u);
        ++index;
    }
    EXPECT_EQ(materialChannelValue(document, copy, MaterialModel::Realistic, gloss), 0.7);
    EXPECT_EQ(textureScale(document, copy), glm::vec2(3.0f, 3.0f));
}

TEST_F(DuplicateTest, AWaterMaterialCopyTakesTheModelFirst) {
    const entt::entity material = made(&addMaterial);
    // The model is switched before the channel is written, because the value 1.33 is set and read
    // under the Water model. The copy is checked for both: a value without its model would fail
    // the first check, a model without its value the second.
    ASSERT_TRUE(editMaterialModel(document, material, MaterialModel::Water));
    const auto ior = static_cast<std::uint32_t>(WaterMaterialChannel::Ior);
    ASSERT_TRUE(editMaterialChannelValue(document, material, MaterialModel::Water, ior, 1.33));

    const entt::entity copy = duplicateMaterial(document, material, ArchetypeLevel::Public);
    EXPECT_EQ(materialModel(document, copy), MaterialModel::Water);
    EXPECT_EQ(materialChannelValue(document, copy, MaterialModel::Water, ior), 1.33);
}

TEST_F(DuplicateTest, AnObjectDefinitionCopySharesTheMeshAndTheMaterials) {
    const entt::entity mesh = made(&addMesh);
    const entt::entity material = made(&addMaterial);
    const entt::entity definition = made(&addObjectDefinition);
    ASSERT_TRUE(editObjectDefinitionMesh(document, definition, mesh));
    ASSERT_TRUE(editObjectDefinitionMaterialSlots(document, definition, {"seat"}));
    ASSERT_TRUE(editObjectDefinitionMaterials(document, definition, {material}));

    const entt::entity copy = duplicateObjectDefinition(document, definition, ArchetypeLevel::Public);
    EXPECT_EQ(objectDefinitionMesh(document, copy), mesh);
    EXPECT_EQ(objectDefinitionMaterials(document, copy), (std::vector<entt::entity>{material}));
    EXPECT_EQ(objectDefinitionMaterialSlots(document, copy), (std::vector<std::string>{"seat"}));
    // The counts of 2 stand for the source and its copy. A copy that only stored the ids without
    // registering its use would leave them at 1.
    EXPECT_EQ(useCount(document, mesh), 2u);
    EXPECT_EQ(useCount(document, material), 2u);
}

TEST_F(DuplicateTest, ARenderCopyGoesWithOneUndoAndComesBackAsTheSameEntity) {
    // These ids are not kept, since the checks below compare the copy's camera, environment and
    // visibility config with whatever the source render refers to.
    made(&addCamera);
    made(&addEnvironment);
    made(&addVisibilityConfig);
    const entt::entity render = made(&addRender);
    ASSERT_TRUE(editRenderHeight(document, render, 600));
    ASSERT_TRUE(editRenderRaytraced(document, render, true));
    ASSERT_TRUE(editRenderQuality(document, render, 5));
    stack().clear();

    const entt::entity copy = duplicateRender(document, render, ArchetypeLevel::Public);
    EXPECT_EQ(renderCamera(document, copy), renderCamera(document, render));
    EXPECT_EQ(renderEnvironment(document, copy), renderEnvironment(document, render));
    EXPECT_EQ(renderVisibilityConfig(document, copy), renderVisibilityConfig(document, render));
    EXPECT_EQ(renderHeight(document, copy), 600u);
    EXPECT_TRUE(isRaytracedRender(document, copy));
    EXPECT_EQ(renderQuality(document, copy), 5u);
    // Its own file beside the source's, numbered.
    const std::filesystem::path source = renderOutputPath(document, render);
    // No path was set in this test, so the render must have got one when it was added. An empty
    // path has no stem to number and would make the next check meaningless.
    ASSERT_FALSE(source.empty());
    EXPECT_EQ(renderOutputPath(document, copy),
              source.parent_path() / (source.stem().string() + " (2)" + source.extension().string()));
    ASSERT_EQ(stack().history().size(), 1u);

    // The entry taken back here covers the creation and all the settings, so redo has to return
    // the height of 600 together with the entity.
    undo();
    EXPECT_TRUE(isUndead(copy));
    redo();
    EXPECT_FALSE(isUndead(copy));
    EXPECT_EQ(renderHeight(document, copy), 600u);
}

// A copy writes its image into a file of its own, named after the source's with the first free
// number; one batch would otherwise write both renders into one file.
TEST_F(DuplicateTest, ARenderCopyWritesToTheFirstFreeNumberedFile) {
    // Numbers start at 2, and the first one not in use is taken: with 2 and 4 in use the copy gets
    // 3. A number the source already ends in is replaced, so "Hall (2).png" leads to "Hall
    // (3).png" and not to "Hall (2) (2).png", while "(b)" is no number and stays part of the name.
    // Paths are compared by the file they name, so "./Hall (2).png" blocks 2 as well.
    const struct {
        const char* name;
        // The renders' output files in the case's folder; the first one is duplicated.
        std::vector<std::string> outputs;
        std::string expected;
    } cases[] = {
        {"the first copy", {"Hall.png"}, "Hall (2).png"},
        {"the lowest number left", {"Hall.png", "Hall (2).png", "Hall (4).png"}, "Hall (3).png"},
        {"a copy of a numbered render counts on", {"Hall (2).png", "Hall.png"}, "Hall (3).png"},
        {"a name that only looks numbered", {"Hall (b).png", "Hall (b) (2).png"}, "Hall (b) (3).png"},
        {"the same file written another way", {"Hall.png", "./Hall (2).png"}, "Hall (3).png"},
        {"a file of another folder does not count", {"Hall.png", "../other/Hall (2).png"}, "Hall (2).png"},
    };
    int folder = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The renders of earlier cases stay in the document, so each case works in a folder of its
        // own, /renders/0/out, then /renders/1/out. The extra level "out" lets "../other" lead to
        // a folder that still belongs to the same case.
        const std::filesystem::path base =
            std::filesystem::path("/renders") / std::to_string(folder++) / "out";
        std::vector<entt::entity> renders;
        for (const std::string& output : c.outputs) {
            const entt::entity render = made(&addRender);
            ASSERT_TRUE(editRenderPath(document, render, base / output));
            renders.push_back(render);
        }
        const entt::entity copy = duplicateRender(document, renders.front(), ArchetypeLevel::Public);
        ASSERT_NE(copy, entt::null);
        EXPECT_EQ(renderOutputPath(document, copy), base / c.expected);
        EXPECT_EQ(renderOutputPath(document, renders.front()), base / c.outputs.front())
            << "the source keeps its file";
    }

    // A render without an output file has no name to number.
    const entt::entity unnamed = made(&addRender);
    // The path is cleared explicitly because a new render comes with one. The copy must stay
    // without a path too, rather than get a file name made of the number alone.
    ASSERT_TRUE(editRenderPath(document, unnamed, std::filesystem::path()));
    const entt::entity copy = duplicateRender(document, unnamed, ArchetypeLevel::Public);
    EXPECT_TRUE(renderOutputPath(document, copy).empty());
}

// A copy that was undone no longer holds its name: the next copy takes it.
TEST_F(DuplicateTest, AnUndoneRenderCopyGivesItsFileNameBack) {
    const entt::entity source = made(&addRender);
    ASSERT_TRUE(editRenderPath(document, source, "/renders/Hall.png"));
    stack().clear();
    const entt::entity first = duplicateRender(document, source, ArchetypeLevel::Public);
    ASSERT_EQ(renderOutputPath(document, first), std::filesystem::path("/renders/Hall (2).png"));
    // The undone copy still exists as an undead entity that carries its path. The search for a
    // free number has to pass over such renders, or the second copy would become "Hall (3).png".
    undo();
    ASSERT_TRUE(isUndead(first));
    const entt::entity second = duplicateRender(document, source, ArchetypeLevel::Public);
    EXPECT_EQ(renderOutputPath(document, second), std::filesystem::path("/renders/Hall (2).png"));
}

TEST_F(DuplicateTest, AGroupWithASystemLevelChildCannotBeDuplicated) {
    const entt::entity group = made(&addGroupInstance, entt::null);
    // A group without children can be duplicated, and a public child does not change that. The
    // system-level light is then added below the object, not directly below the group, so the last
    // check also shows that the whole subtree is searched.
    EXPECT_TRUE(canDuplicateChildren(document, group));
    const entt::entity child = made(&addObjectInstance, group);
    EXPECT_TRUE(canDuplicateChildren(document, group));
    addLightInstance(document, ArchetypeLevel::System, child);
    EXPECT_FALSE(canDuplicateChildren(document, group));
}

TEST_F(DuplicateTest, ASystemLevelDuplicationRecordsNothing) {
    // The baking entity is added directly and not through made, and the stack is never cleared
    // here. The empty history at the end therefore speaks for the creation and the edit as well as
    // for the duplication.
    const entt::entity baking = addBaking(document, ArchetypeLevel::System);
    ASSERT_TRUE(editBakingCacheSamplesCount(document, baking, 77));
    const entt::entity copy = duplicateBaking(document, baking, ArchetypeLevel::System);
    // The copy takes the level passed to the call. Its sample count of 77 shows that the values
    // are copied even though nothing is recorded.
    EXPECT_EQ(archetypeLevel(document, copy), ArchetypeLevel::System);
    EXPECT_EQ(bakingCacheSamplesCount(document, copy), 77u);
    EXPECT_TRUE(stack().history().empty());
}

} // namespace
} // namespace quorin::dawn
