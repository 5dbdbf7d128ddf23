/*
 * Runs the document's add and destroy functions for fourteen archetype kinds and checks what each
 * call leaves behind in the undo history, use counts, selections, render settings and mesh UV
 * sets. A table of function pointers takes every kind through the same create, undo, redo and
 * destroy cycle, and separate tests cover what is special to single kinds. All tests work on the
 * fixture's document and command stack, and time comes from a clock they move by hand. Many clear
 * the stack once their set-up is done, so the history sizes they expect count just the steps under
 * test.
 */
#include "support/TempDir.h"
#include "support/UndoDocumentTest.h"

#include "document/Archetypes.h"
#include "document/CreateDestroy.h"
#include "document/Edits.h"
#include "document/KindLists.h"
#include "document/MaterialChannelEdits.h"
#include "document/Mesh.h"
#include "document/MeshUvCommand.h"
#include "document/ObjectDefinition.h"
#include "document/Render.h"
#include "document/SelectionContext.h"
#include "document/SelectionManager.h"
#include "document/components/Components.h"
#include "foundation/command/CommandStack.h"
#include "foundation/system/FileNames.h"
#include "foundation/system/KnownFolders.h"
#include "foundation/time/SteadyClock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorin::dawn {
namespace {

// The test clock counts nanoseconds, so one millisecond is a million ticks.
constexpr std::int64_t kMillisecond = 1'000'000;

// Replaces the steady clock with a value the tests advance themselves, so whether two edits merge
// depends on the gap written in the test and not on how fast the machine runs it.
class CreateDestroyKindsTest : public test::UndoDocumentTest {
protected:
    // The lambda captures this and reads now at each call, so a test moves time simply by
    // assigning to now.
    CreateDestroyKindsTest() : clock([this] { return now; }) {}

    SelectionManager& selection() { return document.selectionManager(); }
    // Selection calls take their contexts as an integer mask, which the scoped enum does not
    // convert to by itself.
    static std::uint64_t mask(SelectionContext context) { return static_cast<std::uint64_t>(context); }

    // Must stay declared before clock: members are initialised in order and destroyed in reverse,
    // so the value the override reads exists for as long as the override does.
    std::int64_t now = 1000 * kMillisecond;
    foundation::ScopedClockOverride clock;
};

// One row of the kind table. The members are plain function pointers, so a function fits a row
// only if its signature matches exactly; the instance functions, which also take a parent, go
// through the small wrappers below.
struct Kind {
    const char* name;
    entt::entity (*add)(Document&, ArchetypeLevel);
    bool (*destroy)(Document&, entt::entity);
    Archetype::Type type;
};

// Fixes the parent argument to null to get the table's two-argument shape, so the group is created
// outside any other group. The two wrappers after it do the same for objects and lights.
entt::entity addRoot(Document& document, ArchetypeLevel level) {
    return addGroupInstance(document, level, entt::null);
}
entt::entity addObject(Document& document, ArchetypeLevel level) {
    return addObjectInstance(document, level, entt::null);
}
entt::entity addLight(Document& document, ArchetypeLevel level) {
    return addLightInstance(document, level, entt::null);
}

// A further kind joins the common cycle by adding a row. The type has to be the one its add
// function creates, because the test looks the new entity up by that type; the name only labels
// failures.
const Kind kKinds[] = {
    {"ObjectDefinition", &addObjectDefinition, &destroyObjectDefinition, Archetype::Type::ObjectDefinition},
    {"Environment", &addEnvironment, &destroyEnvironment, Archetype::Type::Environment},
    {"LightDefinition", &addLightDefinition, &destroyLightDefinition, Archetype::Type::LightDefinition},
    {"Camera", &addCamera, &destroyCamera, Archetype::Type::Camera},
    {"Material", &addMaterial, &destroyMaterial, Archetype::Type::Material},
    {"Mesh", &addMesh, &destroyMesh, Archetype::Type::Mesh},
    {"Texture", &addTexture, &destroyTexture, Archetype::Type::Texture},
    {"Baking", &addBaking, &destroyBaking, Archetype::Type::Baking},
    {"Render", &addRender, &destroyRender, Archetype::Type::Render},
    {"OrthoCamera", &addOrthoCamera, &destroyOrthoCamera, Archetype::Type::OrthoCamera},
    {"VisibilityConfig", &addVisibilityConfig, &destroyVisibilityConfig, Archetype::Type::VisibilityConfig},
    {"ObjectInstance", &addObject, &destroyObjectInstance, Archetype::Type::ObjectInstance},
    {"GroupInstance", &addRoot, &destroyGroupInstance, Archetype::Type::GroupInstance},
    {"LightInstance", &addLight, &destroyLightInstance, Archetype::Type::LightInstance},
};

// Each kind must cost exactly one history entry to create and one to destroy, and undo and redo
// must switch the same entity between alive and soft-deleted rather than make another.
TEST_F(CreateDestroyKindsTest, EveryKindIsCreatedAndDestroyedInOneUndoableStepEach) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        // Drops the entries of the previous row, so the sizes 1 and 2 below belong to this kind
        // alone.
        stack().clear();
        const entt::entity entity = kind.add(document, ArchetypeLevel::Public);
        ASSERT_NE(entity, entt::null);
        EXPECT_EQ(stack().history().size(), 1u);
        // The new entity has to come first in the list of its kind, ahead of any that the document
        // already holds.
        EXPECT_EQ(aliveEntitiesOfKinds(document, kind.type).front(), entity);

        undo();
        EXPECT_TRUE(isUndead(entity));
        redo();
        EXPECT_FALSE(isUndead(entity));

        EXPECT_TRUE(kind.destroy(document, entity));
        // Creation plus destruction make two. The undo and redo in between only moved through the
        // history and added nothing to it.
        EXPECT_EQ(stack().history().size(), 2u);
        EXPECT_TRUE(isUndead(entity));
        undo();
        EXPECT_FALSE(isUndead(entity));
        redo();
        EXPECT_TRUE(isUndead(entity));
        // Destroying it again is refused and records nothing.
        EXPECT_FALSE(kind.destroy(document, entity));
        EXPECT_EQ(stack().history().size(), 2u);
    }
}

// An entity handle carries no kind in its C++ type, so the compiler accepts a material here. The
// destroy functions have to test the entity itself and return false before they record or change
// anything.
TEST_F(CreateDestroyKindsTest, ADestroyOfAnotherKindIsRefusedAndRecordsNothing) {
    const entt::entity material = addMaterial(document, ArchetypeLevel::Public);
    stack().clear();
    EXPECT_FALSE(destroyCamera(document, material));
    EXPECT_FALSE(destroyRender(document, material));
    EXPECT_TRUE(stack().history().empty());
    EXPECT_FALSE(isUndead(material));
}

// Two cameras and two environments are made, so that taking the latest gives a different answer
// from taking the first. The render's default type, height and flags are pinned here too.
TEST_F(CreateDestroyKindsTest, ANewRenderShowsTheLatestCameraEnvironmentAndConfiguration) {
    addCamera(document, ArchetypeLevel::Public);
    const entt::entity camera = addCamera(document, ArchetypeLevel::Public);
    // The name reappears below as the file name of the render's output path.
    ASSERT_TRUE(editName(document, camera, "Porch"));
    addEnvironment(document, ArchetypeLevel::Public);
    const entt::entity environment = addEnvironment(document, ArchetypeLevel::Public);
    const entt::entity configuration = addVisibilityConfig(document, ArchetypeLevel::Public);
    stack().clear();

    const entt::entity render = addRender(document, ArchetypeLevel::Public);
    EXPECT_EQ(renderCamera(document, render), camera);
    EXPECT_EQ(renderEnvironment(document, render), environment);
    EXPECT_EQ(renderVisibilityConfig(document, render), configuration);
    EXPECT_EQ(renderType(document, render), RenderType::Perspective);
    EXPECT_EQ(renderHeight(document, render), 1080u);
    EXPECT_FALSE(isQivonRender(document, render));
    EXPECT_FALSE(isRaytracedRender(document, render));
    EXPECT_EQ(renderOutputPath(document, render),
              std::filesystem::path(foundation::desktopPath()) / "Porch.png");
    // The link to the camera counts as a use, yet creating the render and linking it form a single
    // history entry.
    EXPECT_EQ(useCount(document, camera), 1u);
    EXPECT_EQ(stack().history().size(), 1u);

    // Destroying the render releases its links; undo takes them back.
    EXPECT_TRUE(destroyRender(document, render));
    EXPECT_EQ(useCount(document, camera), 0u);
    undo();
    EXPECT_EQ(renderCamera(document, render), camera);
    EXPECT_EQ(useCount(document, camera), 1u);
}

// The camera's name is free text, while the file must land directly in the desktop folder. Joining
// paths with an absolute right-hand side would drop the folder, and separators would lead into
// others, so the name has to be reduced to one harmless component first.
TEST_F(CreateDestroyKindsTest, ANewRendersFileNamedAfterItsCameraStaysInTheDesktopFolder) {
    // Separators, the characters : ? < > | " * and control characters each become one underscore,
    // so C:\Windows\win turns into C__Windows_win. Trailing dots and spaces are dropped, and if
    // nothing is left the name falls back to Render. Device names that Windows reserves get an
    // underscore after the stem, before any extension: COM1.x gives COM1_.x. UTF-8 letters pass
    // unchanged. A lone control character still gives an underscore, so it does not reach the
    // fallback.
    const struct {
        const char* cameraName;
        std::string fileName;
    } cases[] = {
        {"Porch", "Porch.png"},
        {"../../etc/passwd", ".._.._etc_passwd.png"},
        {"..", "Render.png"},
        {"C:\\Windows\\win", "C__Windows_win.png"},
        {"a\nb\tc\x7f", "a_b_c_.png"},
        {"who? <me> | \"you\" *", "who_ _me_ _ _you_ _.png"},
        {"trailing. . ", "trailing.png"},
        {"nul", "nul_.png"},
        {"COM1.x", "COM1_.x.png"},
        {"Caf\xc3\xa9 du port", "Caf\xc3\xa9 du port.png"},
        {"\x01", "_.png"},
        {" . ", "Render.png"},
    };
    // The latest camera is the one a new render takes.
    const entt::entity camera = addCamera(document, ArchetypeLevel::Public);
    const std::filesystem::path desktop = foundation::desktopPath();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cameraName);
        ASSERT_TRUE(setArchetypeName(document, camera, c.cameraName));
        const entt::entity render = addRender(document, ArchetypeLevel::Public);
        EXPECT_EQ(renderOutputPath(document, render), desktop / c.fileName);
    }

    // The name is 302 bytes long: 300 letters and one two-byte character. No byte of that last
    // character may survive the cut.
    ASSERT_TRUE(setArchetypeName(document, camera, std::string(300, 'x') + "\xc3\xa9"));
    const std::filesystem::path longName = renderOutputPath(document, addRender(document, ArchetypeLevel::Public));
    EXPECT_EQ(longName.parent_path(), desktop);
    // The limit applies to the stem and the extension is added afterwards: one byte less than the
    // constant plus the four of .png makes a file name three bytes longer than the constant.
    EXPECT_EQ(longName.filename().string(), std::string(foundation::kMaxSafeFileNameBytes - 1, 'x') + ".png");
}

// Creating a render needs the desktop folder for its output path. When that lookup throws, the
// document must look as if the call had never been made: no history entry and no half-made render.
TEST_F(CreateDestroyKindsTest, ARenderThatCannotFindItsFolderLeavesNothingInTheHistory) {
    test::TempDir home;
    // The temporary stream closes at the end of the statement, so the file is in place before the
    // home directory is switched.
    std::ofstream(home.path() / "Desktop") << "a file where the folder should be";
    const std::filesystem::path previousHome = foundation::homeDirectory();
    foundation::setHomeOverride(home.path());
    stack().clear();
    // Compares with a count taken beforehand, so the check does not depend on the document
    // starting without renders.
    const std::size_t renders = aliveEntitiesOfKinds(document, Archetype::Type::Render).size();

    EXPECT_THROW(static_cast<void>(addRender(document, ArchetypeLevel::Public)), std::runtime_error);
    // Restored before the checks, so later code no longer sees the temporary home. EXPECT_THROW
    // catches other exceptions as well and carries on after a failure, so this line is still
    // reached.
    foundation::setHomeOverride(previousHome);

    EXPECT_TRUE(stack().history().empty());
    EXPECT_EQ(aliveEntitiesOfKinds(document, Archetype::Type::Render).size(), renders);
}

// Uses are counted per link and not per user: one texture in six channels of one material has a
// use count of 6.
TEST_F(CreateDestroyKindsTest, DestroyingAMaterialReleasesItsChannelTexturesAndUndoTakesThemBack) {
    const entt::entity texture = addTexture(document, ArchetypeLevel::Public);
    const entt::entity material = addMaterial(document, ArchetypeLevel::Public);
    const std::vector<std::uint32_t> channels = materialTextureChannels(MaterialModel::Realistic);
    // Fixes the number of channels, which the use counts of 6 further down rely on.
    ASSERT_EQ(channels.size(), 6u);
    for (const std::uint32_t channel : channels) {
        ASSERT_TRUE(
            editMaterialChannelTexture(document, material, MaterialModel::Realistic, channel, texture));
    }
    EXPECT_EQ(useCount(document, texture), 6u);
    // A texture still in use cannot be destroyed, so this must fail until the material has let go
    // of it.
    EXPECT_FALSE(destroyTexture(document, texture));

    EXPECT_TRUE(destroyMaterial(document, material));
    EXPECT_EQ(useCount(document, texture), 0u);
    // The material is only soft-deleted and can still be queried, which is how the test sees that
    // every channel has been emptied.
    for (const std::uint32_t channel : channels) {
        EXPECT_EQ(materialChannelTexture(document, material, MaterialModel::Realistic, channel), entt::null);
    }
    undo();
    EXPECT_FALSE(isUndead(material));
    EXPECT_EQ(useCount(document, texture), 6u);
    for (const std::uint32_t channel : channels) {
        EXPECT_EQ(materialChannelTexture(document, material, MaterialModel::Realistic, channel), texture);
    }
}

// A mesh goes with a definition only if that definition was its last user. The first mesh has one
// user and disappears in the same undo step; the shared one has two, so losing one leaves its
// count at 1 and keeps it alive.
TEST_F(CreateDestroyKindsTest, DestroyingADefinitionTakesTheMeshOnlyItUsed) {
    const entt::entity mesh = addMesh(document, ArchetypeLevel::Public);
    const entt::entity shared = addMesh(document, ArchetypeLevel::Public);
    const entt::entity definition = addObjectDefinition(document, ArchetypeLevel::Public);
    const entt::entity other = addObjectDefinition(document, ArchetypeLevel::Public);
    const entt::entity sharing = addObjectDefinition(document, ArchetypeLevel::Public);
    ASSERT_TRUE(editObjectDefinitionMesh(document, definition, mesh));
    ASSERT_TRUE(editObjectDefinitionMesh(document, other, shared));
    ASSERT_TRUE(editObjectDefinitionMesh(document, sharing, shared));

    EXPECT_TRUE(destroyObjectDefinition(document, definition));
    EXPECT_TRUE(isUndead(mesh));
    // One undo has to bring back the definition, the mesh and the link between them.
    undo();
    EXPECT_FALSE(isUndead(definition));
    EXPECT_FALSE(isUndead(mesh));
    EXPECT_EQ(objectDefinitionMesh(document, definition), mesh);
    EXPECT_EQ(useCount(document, mesh), 1u);

    EXPECT_TRUE(destroyObjectDefinition(document, other));
    EXPECT_FALSE(isUndead(shared));
    EXPECT_EQ(useCount(document, shared), 1u);
}

// The camera is put in two contexts that react differently: the asset manager's list just loses
// it, while the camera context needs a replacement, which is why an older camera is created as
// well.
TEST_F(CreateDestroyKindsTest, ADestroyedEntityLeavesEverySelectionItWasIn) {
    const entt::entity older = addCamera(document, ArchetypeLevel::Public);
    const entt::entity camera = addCamera(document, ArchetypeLevel::Public);
    const entt::entity material = addMaterial(document, ArchetypeLevel::Public);
    ASSERT_TRUE(selection().select({camera, material}, mask(SelectionContext::AssetManager),
                                   SelectionManager::Replace));
    ASSERT_TRUE(selection().select({camera}, mask(SelectionContext::Camera), SelectionManager::Replace));

    EXPECT_TRUE(destroyCamera(document, camera));
    EXPECT_EQ(selection().selection(mask(SelectionContext::AssetManager)),
              (std::vector<entt::entity>{material}));
    // The camera place always shows one camera: it passes to the other one.
    EXPECT_EQ(selection().selection(mask(SelectionContext::Camera)), (std::vector<entt::entity>{older}));

    // Undone, the camera is back but not selected again.
    undo();
    EXPECT_FALSE(isUndead(camera));
    EXPECT_EQ(selection().selection(mask(SelectionContext::Camera)), (std::vector<entt::entity>{older}));
}

// With no other render to pass to, the View context holds a list with one null entity. It is not
// an empty list, so code reading this context has to check the entry for null.
TEST_F(CreateDestroyKindsTest, TheLastRenderDestroyedLeavesItsPlaceShowingNothing) {
    const entt::entity render = addRender(document, ArchetypeLevel::Public);
    ASSERT_TRUE(selection().select({render}, mask(SelectionContext::View), SelectionManager::Replace));
    EXPECT_TRUE(destroyRender(document, render));
    EXPECT_EQ(selection().selection(mask(SelectionContext::View)), (std::vector<entt::entity>{entt::null}));
}

// Selecting records no history entry, so the undo reaches the creation itself. An undone creation
// must clear the selection just as a destruction does.
TEST_F(CreateDestroyKindsTest, UndoingANewSelectedEntityLeavesTheSelection) {
    const entt::entity material = addMaterial(document, ArchetypeLevel::Public);
    ASSERT_TRUE(
        selection().select({material}, mask(SelectionContext::AssetManager), SelectionManager::Replace));
    undo();
    EXPECT_TRUE(selection().selection(mask(SelectionContext::AssetManager)).empty());
}

// The place is handed over on both ways an entity can go: undoing its creation and destroying it.
TEST_F(CreateDestroyKindsTest, AVisibilityConfigurationGoingAwayHandsItsPlaceToAnother) {
    const entt::entity first = addVisibilityConfig(document, ArchetypeLevel::Public);
    const entt::entity second = addVisibilityConfig(document, ArchetypeLevel::Public);
    const auto place = mask(SelectionContext::VisibilityConfig);
    ASSERT_TRUE(selection().select({second}, place, SelectionManager::Replace));
    // Undoing its creation while it is selected.
    undo();
    EXPECT_EQ(selection().selection(place), (std::vector<entt::entity>{first}));
    redo();

    // Selected explicitly again, so that the destruction starts from a selected entity whatever
    // the redo left in place.
    ASSERT_TRUE(selection().select({second}, place, SelectionManager::Replace));
    EXPECT_TRUE(destroyVisibilityConfig(document, second));
    EXPECT_EQ(selection().selection(place), (std::vector<entt::entity>{first}));
}

// At the System level nothing is recorded that could bring the entity back, so it skips soft
// deletion. Its handle becomes invalid at once, and the selection has to drop it within the same
// call.
TEST_F(CreateDestroyKindsTest, ASystemLevelDestructionDeselectsAndErasesAtOnce) {
    const entt::entity texture = addTexture(document, ArchetypeLevel::System);
    ASSERT_TRUE(
        selection().select({texture}, mask(SelectionContext::AssetManager), SelectionManager::Replace));
    EXPECT_TRUE(destroyTexture(document, texture));
    // Asks for validity and not isUndead, because the entity no longer exists in the registry.
    EXPECT_FALSE(registry().valid(texture));
    EXPECT_TRUE(selection().selection(mask(SelectionContext::AssetManager)).empty());
    EXPECT_TRUE(stack().history().empty());
}

// An empty list is the way to remove a part's own UV set: afterwards hasMeshUv is false, rather
// than true with no coordinates.
TEST_F(CreateDestroyKindsTest, ClearingAPartsUvRemovesItsOwnSetAndUndoStoresItBack) {
    const entt::entity mesh = addMesh(document, ArchetypeLevel::Public);
    const std::vector<glm::vec2> uv{{0.0f, 0.0f}, {1.0f, 0.5f}};
    ASSERT_TRUE(editMeshUv(document, mesh, 3, uv));
    stack().clear();

    // Moves a full second on, ten times the gap used in the merging test below, so the clearing
    // stands as an edit of its own.
    now += 1000 * kMillisecond;
    ASSERT_TRUE(editMeshUv(document, mesh, 3, {}));
    EXPECT_FALSE(hasMeshUv(document, mesh, 3));
    undo();
    EXPECT_EQ(meshUv(document, mesh, 3), uv);
}

// Before the first edit the part had no set, so undo has to restore that absence and not leave an
// empty set behind.
TEST_F(CreateDestroyKindsTest, UndoingTheFirstUvOfAPartLeavesItWithoutASetOfItsOwn) {
    const entt::entity mesh = addMesh(document, ArchetypeLevel::Public);
    ASSERT_TRUE(editMeshUv(document, mesh, 5, {{0.5f, 0.5f}}));
    undo();
    EXPECT_FALSE(hasMeshUv(document, mesh, 5));
}

// Edits close in time merge only when they touch the same part. Clearing part 1 gives one entry;
// part 2, 100 ms later, gets a second because it is another part; the next edit of part 2, again
// 100 ms later, joins that second entry, so the size stays 2.
TEST_F(CreateDestroyKindsTest, QuickUvEditsMergePerPartOnly) {
    const entt::entity mesh = addMesh(document, ArchetypeLevel::Public);
    ASSERT_TRUE(editMeshUv(document, mesh, 1, {{0.0f, 0.0f}}));
    ASSERT_TRUE(editMeshUv(document, mesh, 2, {{0.0f, 0.0f}}));
    stack().clear();

    now += 1000 * kMillisecond;
    ASSERT_TRUE(editMeshUv(document, mesh, 1, {}));
    now += 100 * kMillisecond;
    ASSERT_TRUE(editMeshUv(document, mesh, 2, {}));
    EXPECT_EQ(stack().history().size(), 2u);
    now += 100 * kMillisecond;
    ASSERT_TRUE(editMeshUv(document, mesh, 2, {{1.0f, 1.0f}}));
    EXPECT_EQ(stack().history().size(), 2u);

    // The first undo takes back both edits of part 2 at once, straight to the value before the
    // clearing; the second restores part 1.
    undo();
    undo();
    EXPECT_EQ(meshUv(document, mesh, 1), (std::vector<glm::vec2>{{0.0f, 0.0f}}));
    EXPECT_EQ(meshUv(document, mesh, 2), (std::vector<glm::vec2>{{0.0f, 0.0f}}));
}

} // namespace
} // namespace quorin::dawn
