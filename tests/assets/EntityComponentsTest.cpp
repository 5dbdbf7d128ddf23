/*
 * Checks the functions that create and edit single entities in a document: names, texture handles,
 * scripts, mesh coordinates and overlays. Each test builds its own AssetDocument, calls the free
 * functions on its registry and reads the result back through them or from the components. Edits
 * are judged by three signs: the returned bool, the Changed mark on the entity, and whether the
 * command stack can undo.
 */
#include "support/AssetDocument.h"

#include "api/Texture.h"
#include "asset/asset/ObjectDefinitionAsset.h"
#include "asset/asset/OverlayAsset.h"
#include "asset/asset/TextureAsset.h"
#include "document/Archetypes.h"
#include "document/Environment.h"
#include "document/Mesh.h"
#include "document/ObjectDefinition.h"
#include "document/Script.h"
#include "document/Texture.h"
#include "document/components/Components.h"
#include "foundation/command/CommandStack.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

using namespace quorin;
using namespace quorin::dawn;
using quorin::test::AssetDocument;

// The stack's requests are processed straight after the undo, so the checks that follow see the
// restored state.
void undoOnce(AssetDocument& document) {
    document.commandStack().undo();
    document.commandStack().processRequests();
}

TEST(EntityComponents, NewTexturesAndMeshesTakeAPrefixAndThreeRandomCharacters) {
    struct Case {
        std::string_view prefix;
        entt::entity (*create)(Document&, ArchetypeLevel);
    };
    const Case cases[] = {{"Texture-", &createTexture}, {"Mesh-", &createMesh}};
    for (const Case& c : cases) {
        AssetDocument document;
        const std::string name = archetypeName(document, c.create(document, ArchetypeLevel::Public));
        // The length is checked first, as the substr and search below rely on it: "Texture-" gives
        // 8 + 3 = 11 characters and "Mesh-" 5 + 3 = 8.
        ASSERT_EQ(name.size(), c.prefix.size() + 3) << name;
        EXPECT_EQ(name.substr(0, c.prefix.size()), c.prefix);
        // The search starts behind the prefix, whose own letters would fail it. npos means the
        // three characters are lowercase hexadecimal digits.
        EXPECT_EQ(name.find_first_not_of("abcdef0123456789", c.prefix.size()), std::string::npos) << name;
    }
}

TEST(EntityComponents, ATextureHandleReadsItsAssetAndDefaultsWithoutOne) {
    AssetDocument document;
    auto asset = std::make_shared<TextureAsset>(
        AssetDescriptor(AssetType::Texture, Uri("procedural", "checker"), "checker", {}, false));
    asset->setImage({16, 8}, foundation::DataBuffer{1}, TextureFormat::R8);
    // The entity holds just the asset's Uri, so the handle can reach the 16 by 8 image only if the
    // library knows the asset.
    document.library().add(asset);
    const entt::entity shown = createTexture(document, ArchetypeLevel::Public);
    ASSERT_TRUE(setArchetypeUri(document, shown, asset->descriptor().uri));
    const entt::entity bare = createTexture(document, ArchetypeLevel::Public);

    const Texture texture(shown, &document);
    EXPECT_EQ(texture.format(), TextureFormat::R8);
    EXPECT_EQ(texture.size(), glm::uvec2(16, 8));
    // An entity without an asset reads as RGB24 with size 0 by 0, and a handle without entity or
    // document must also give a zero size instead of failing.
    const Texture withoutAsset(bare, &document);
    EXPECT_EQ(withoutAsset.format(), TextureFormat::RGB24);
    EXPECT_EQ(withoutAsset.size(), glm::uvec2(0, 0));
    EXPECT_EQ(Texture().size(), glm::uvec2(0, 0));
}

TEST(EntityComponents, ScriptEditsAreUndoableAndAnUnchangedTextMakesNoStep) {
    AssetDocument document;
    const entt::entity environment = createEnvironment(document, ArchetypeLevel::Public);
    // Takes off any mark left by the creation, so that a mark found later comes from setScript.
    // EnTT's remove accepts an entity that lacks the component.
    document.registry().remove<Changed<ScriptComponent>>(environment);

    // Writing back the present text returns false, adds no step and sets no mark, so observers
    // aren't told of a change that didn't happen.
    EXPECT_FALSE(setScript(document, environment, script(document, environment)));
    EXPECT_FALSE(document.commandStack().canUndo());
    EXPECT_FALSE(document.registry().all_of<Changed<ScriptComponent>>(environment));

    ASSERT_TRUE(setScript(document, environment, "sun()"));
    EXPECT_EQ(script(document, environment), "sun()");
    EXPECT_TRUE(document.registry().all_of<Changed<ScriptComponent>>(environment));
    undoOnce(document);
    EXPECT_EQ(script(document, environment), "");
    // Nothing is left to undo, so the edit was exactly one step and creating the environment added
    // none.
    EXPECT_FALSE(document.commandStack().canUndo());
}

TEST(EntityComponents, CopyingAScriptReplacesTheTargetsTextUndoably) {
    AssetDocument document;
    const entt::entity source = createEnvironment(document, ArchetypeLevel::Public);
    const entt::entity target = createEnvironment(document, ArchetypeLevel::Public);
    // Written directly, so that the copy is the only step of the history.
    ASSERT_TRUE(setScriptDirect(document, source, "rain()"));
    ASSERT_TRUE(setScriptDirect(document, target, "snow()"));
    ASSERT_TRUE(copyScript(document, source, target));
    EXPECT_EQ(script(document, target), "rain()");
    // The texts are equal by now, so a second copy changes nothing and reports false.
    EXPECT_FALSE(copyScript(document, source, target));
    undoOnce(document);
    EXPECT_EQ(script(document, target), "snow()");
    EXPECT_FALSE(document.commandStack().canUndo());

    const entt::entity mesh = createMesh(document, ArchetypeLevel::Public);
    // A mesh has no script to copy. The call must fail and leave the target's text, not empty it.
    EXPECT_FALSE(copyScript(document, mesh, target));
    EXPECT_EQ(script(document, target), "snow()");
}

TEST(EntityComponents, ReplacedCoordinatesAreKeptPerPart) {
    AssetDocument document;
    const entt::entity mesh = createMesh(document, ArchetypeLevel::Public);
    const std::vector<glm::vec2> first{{0.0f, 1.0f}};
    const std::vector<glm::vec2> third{{0.5f, 0.5f}, {1.0f, 0.0f}};
    ASSERT_TRUE(setMeshUv(document, mesh, 0, first));
    // Part 1 is skipped on purpose: coordinates are kept by part number, so setting part 2 must
    // not make part 1 appear to have any.
    ASSERT_TRUE(setMeshUv(document, mesh, 2, third));
    EXPECT_TRUE(hasMeshUv(document, mesh, 0));
    EXPECT_FALSE(hasMeshUv(document, mesh, 1));
    EXPECT_EQ(meshUv(document, mesh, 2), third);
    EXPECT_TRUE(document.registry().all_of<Changed<MeshComponent>>(mesh));

    // Removing part 0 works once and then reports false. Part 2 keeps its number and its values;
    // the parts don't move up.
    EXPECT_TRUE(removeMeshUv(document, mesh, 0));
    EXPECT_FALSE(removeMeshUv(document, mesh, 0));
    EXPECT_FALSE(hasMeshUv(document, mesh, 0));
    EXPECT_EQ(meshUv(document, mesh, 2), third);
}

TEST(EntityComponents, AnOverlayShowsItsDefinitionOnOneHelperEntityKeptOutOfTheProject) {
    AssetDocument document;
    auto definition = std::make_shared<ObjectDefinitionAsset>(
        AssetDescriptor(AssetType::ObjectDefinition, Uri("overlay", "grid"), "grid definition", {}, true));
    document.library().add(definition);
    GridGizmoOverlayAsset overlay(AssetDescriptor(AssetType::GridGizmo, Uri("overlay", "grid-gizmo"), "grid", {}, true));
    // The overlay refers to its definition by Uri, so the definition has to be in the library when
    // the overlay is instantiated.
    overlay.definition = definition->descriptor().uri;

    const entt::entity holder = overlay.instantiate(document, ArchetypeLevel::Public);
    ASSERT_EQ(holder, GridGizmoOverlayAsset::entity(document));
    // The holder only links to the entity that shows the definition. That helper is at System
    // level although Public was asked for, and its SkipSaveComponent keeps it out of the saved
    // project.
    const entt::entity shown = document.registry().get<LinkComponent<ObjectDefinitionComponent>>(holder).target;
    ASSERT_TRUE(document.registry().valid(shown));
    EXPECT_TRUE(document.registry().all_of<ObjectDefinitionComponent>(shown));
    EXPECT_TRUE(document.registry().all_of<SkipSaveComponent>(shown));
    EXPECT_EQ(archetypeLevel(document, shown), ArchetypeLevel::System);
    EXPECT_TRUE(document.registry().all_of<Changed<LinkComponent<ObjectDefinitionComponent>>>(holder));
    EXPECT_FALSE(document.commandStack().canUndo());

    // A repeated call must find the existing holder. The view is counted as well, since a second
    // holder could exist even if the first one were returned.
    EXPECT_EQ(overlay.instantiate(document, ArchetypeLevel::Public), holder);
    const auto holders = document.registry().view<const GridGizmoComponent>();
    EXPECT_EQ(std::distance(holders.begin(), holders.end()), 1);
}

} // namespace
