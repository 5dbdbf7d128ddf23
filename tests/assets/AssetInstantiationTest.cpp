/*
 * Turns assets into document entities and checks the values they carry, how undo removes them, and
 * what happens for assets that have no entity. Documents are built afresh inside the tests, so no
 * entity or undo step carries over from one to another. The light definition tests share one
 * builder, while the overlay test asks the asset classes directly for their entity.
 */
#include "support/AssetDocument.h"

#include "asset/AssetFactory.h"
#include "asset/asset/LightDefinitionAsset.h"
#include "asset/asset/OverlayAsset.h"
#include "asset/asset/RawDataAsset.h"
#include "document/Archetypes.h"
#include "document/LightDefinition.h"
#include "foundation/command/CommandStack.h"
#include "io/Thumbnail.h"

#include <gtest/gtest.h>

namespace {

using namespace quorin;
using namespace quorin::dawn;
using quorin::test::AssetDocument;

std::shared_ptr<LightDefinitionAsset> lamp() {
    auto asset = std::make_shared<LightDefinitionAsset>(
        AssetDescriptor(AssetType::LightDefinition, Uri("importer", "abc", "1"), "Desk lamp", {}, false,
                        AssetState::None, "n/a"));
    // The numbers set here have exact binary float forms, so the tests can compare them with plain
    // equality and no tolerance.
    asset->enabled = false;
    asset->color = {0.25f, 0.5f, 0.75f};
    asset->intensity = 2.0f;
    asset->angle = 360.0f;
    asset->falloff = 0.5f;
    // One pixel with four different channel values, so a swapped or lost channel breaks the
    // comparison.
    asset->setThumbnail(ThumbnailImpl(1, 1, {Rgba{9, 8, 7, 6}}));
    return asset;
}

TEST(AssetInstantiation, ALightDefinitionBecomesANamedEntityWithItsValues) {
    for (const ArchetypeLevel level : {ArchetypeLevel::Public, ArchetypeLevel::System}) {
        AssetDocument document;
        const auto asset = lamp();
        const entt::entity entity = asset->instantiate(document, level);
        ASSERT_TRUE(document.registry().valid(entity));
        EXPECT_EQ(archetypeName(document, entity), "Desk lamp");
        EXPECT_FALSE(lightDefinitionEnabled(document, entity));
        EXPECT_EQ(lightDefinitionColor(document, entity), glm::vec3(0.25f, 0.5f, 0.75f));
        EXPECT_EQ(lightDefinitionIntensity(document, entity), 2.0f);
        EXPECT_EQ(lightDefinitionAngle(document, entity), 360.0f);
        EXPECT_EQ(lightDefinitionFalloff(document, entity), 0.5f);
        EXPECT_EQ(static_cast<const ThumbnailImpl&>(archetypeThumbnail(document, entity)),
                  asset->thumbnail());
    }
}

TEST(AssetInstantiation, UndoTakesThePublicEntityBack) {
    AssetDocument document;
    // The asset is a temporary that the test releases at the end of this statement, so the undo
    // below runs without the test holding it.
    const entt::entity entity = lamp()->instantiate(document, ArchetypeLevel::Public);
    ASSERT_TRUE(document.registry().valid(entity));
    while (document.commandStack().canUndo()) {
        document.commandStack().undo();
        document.commandStack().processRequests();
    }
    // Undo may destroy the entity or keep it marked with UndeadComponent. Validity is tested first
    // because all_of needs a valid entity.
    EXPECT_TRUE(!document.registry().valid(entity) || document.registry().all_of<UndeadComponent>(entity));
}

TEST(AssetInstantiation, ClassesWithoutEntityGiveTheNullEntity) {
    AssetDocument document;
    const auto raw =
        createAsset(AssetDescriptor(AssetType::RawData, Uri(), "r", {}, false, AssetState::None, "n/a"));
    EXPECT_EQ(raw->instantiate(document, ArchetypeLevel::Public), entt::entity{entt::null});
    // A null result must also leave no step in the undo history.
    EXPECT_FALSE(document.commandStack().canUndo());
}

TEST(AssetInstantiation, AnOverlayKeepsOneHelperEntityPerDocument) {
    AssetDocument document;
    const entt::entity first = GridGizmoOverlayAsset::entity(document);
    const entt::entity second = GridGizmoOverlayAsset::entity(document);
    ASSERT_TRUE(document.registry().valid(first));
    EXPECT_EQ(second, first);
    EXPECT_TRUE(document.registry().all_of<GridGizmoComponent>(first));
    // The helper is kept per overlay class too, not shared between them.
    EXPECT_NE(CompassGizmoOverlayAsset::entity(document), first);
}

} // namespace
