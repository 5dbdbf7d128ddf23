/*
 * Checks the helper entities a document makes on request, such as gizmos and the safe frame, along
 * with the skip-save mark and the reading of an overlay material's kind from its address. One
 * parameterized fixture runs the same tests over a table of helper kinds, with recorders writing
 * observer calls into a shared log. The first request for a kind makes the entity and later ones
 * find it again, until the registry is cleared. Helpers must stay out of the modified flag, both
 * when made and when edited.
 */
#include "support/Recorders.h"
#include "support/TestDocument.h"

#include "document/ArchetypeType.h"
#include "document/Archetypes.h"
#include "document/HelperEntities.h"
#include "document/Registry.h"
#include "document/components/Components.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace quorin::dawn {
namespace {

using test::entityText;
using test::EventLog;
using test::eventsOf;
using test::ListRecorders;
using test::TestDocument;

// Hides the tag type behind plain function pointers, so that one test body can run for kinds whose
// component types differ.
struct HelperCase {
    // Used twice: as the archetype name the helper is expected to carry and as the suffix of the
    // test's name, so it must be unique and made of letters, digits or underscores.
    const char* name;
    entt::entity (*find)(Document&);
    bool (*carriesKind)(const Registry&, entt::entity);
    // Counts the entities carrying the kind's component, which shows whether a second request made
    // a duplicate.
    std::size_t (*kindCount)(const Registry&);
    Archetype::Type type;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// HelperCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const HelperCase& helper, std::ostream* out) {
    *out << helper.name;
}

// Looks up the component through HelperKind. The lambdas capture nothing, since Component is a
// type, and so convert to the plain function pointers of HelperCase.
template <typename Tag> HelperCase helperCase(const char* name, Archetype::Type type) {
    using Component = typename HelperKind<Tag>::Component;
    return HelperCase{
        name, &helperEntity<Tag>,
        [](const Registry& registry, entt::entity entity) { return registry.all_of<Component>(entity); },
        [](const Registry& registry) { return registry.storage<Component>().size(); }, type};
}

// The recorders take both the document and the log, so both have to be declared before them.
class HelperEntity : public ::testing::TestWithParam<HelperCase> {
protected:
    TestDocument document;
    EventLog log;
    ListRecorders recorders{document, log};
};

TEST_P(HelperEntity, IsMadeOnceAsAnUnsavedSystemEntityOfItsKind) {
    const HelperCase& helper = GetParam();
    const Registry& registry = document.registry();

    const entt::entity first = helper.find(document);
    const entt::entity second = helper.find(document);

    EXPECT_EQ(first, second);
    EXPECT_EQ(helper.kindCount(registry), 1u);
    EXPECT_TRUE(helper.carriesKind(registry, first));
    EXPECT_EQ(archetypeName(document, first), helper.name);
    EXPECT_EQ(archetypeLevel(document, first), ArchetypeLevel::System);
    EXPECT_EQ(archetypeType(registry, first), helper.type);
    EXPECT_TRUE(registry.all_of<SkipSaveComponent>(first));
    // The extra parentheses keep the commas of the template arguments from splitting the macro's
    // argument. The ASSERT after it guards the get, which needs the component to be there.
    EXPECT_TRUE((registry.all_of<Uri, TimedThumbnailImpl, Counter, AssetComponent>(first)));
    ASSERT_TRUE(registry.all_of<LinkComponent<ObjectDefinitionComponent>>(first));
    EXPECT_EQ(registry.get<LinkComponent<ObjectDefinitionComponent>>(first).target, entt::null);
    EXPECT_FALSE(registry.isModified());
    EXPECT_TRUE(eventsOf(log, "DocumentObserver").empty());
    // Announced once, to the entity list only: no kind list hears of helpers.
    EXPECT_EQ(eventsOf(log, ".added"), (EventLog{"AssetObserver.added " + entityText(first),
                                                 "ArchetypeObserver.added " + entityText(first)}));
}

TEST_P(HelperEntity, EditsOfAHelperNeverMarkTheDocumentModified) {
    const entt::entity helper = GetParam().find(document);

    // Both setters must report true: a clear flag would prove nothing if the edits had been
    // refused.
    EXPECT_TRUE(setArchetypeName(document, helper, "renamed"));
    EXPECT_TRUE(setLocked(document, helper, true));

    EXPECT_FALSE(document.registry().isModified());
}

// A row ties a tag to its expected name and archetype type, and a kind without a row is not
// covered by the parameterized tests. The last argument turns the row's name into the test's
// suffix.
INSTANTIATE_TEST_SUITE_P(
    Kinds, HelperEntity,
    ::testing::Values(helperCase<GizmoEntity>("Gizmo", Archetype::Type::Gizmo),
                      helperCase<HighlightGizmoEntity>("HighlightGizmo", Archetype::Type::HighlightGizmo),
                      helperCase<SafeFrameEntity>("SafeFrame", Archetype::Type::SafeFrame),
                      helperCase<BoundingBoxEntity>("BoundingBox", Archetype::Type::BoundingBox),
                      helperCase<SpotLightGizmoEntity>("SpotLightGizmo", Archetype::Type::SpotLightGizmo),
                      helperCase<CompassGizmoEntity>("CompassGizmo", Archetype::Type::CompassGizmo),
                      helperCase<CameraGizmoEntity>("CameraGizmo", Archetype::Type::CameraGizmo),
                      helperCase<CameraTargetGizmoEntity>("CameraTargetGizmo",
                                                          Archetype::Type::CameraTargetGizmo),
                      helperCase<TargetGizmoEntity>("TargetGizmo", Archetype::Type::TargetGizmo),
                      helperCase<GridGizmoEntity>("GridGizmo", Archetype::Type::GridGizmo)),
    [](const ::testing::TestParamInfo<HelperCase>& info) { return std::string(info.param.name); });

TEST(HelperEntities, EachKindHasItsOwnEntity) {
    TestDocument document;
    const entt::entity gizmo = helperEntity<GizmoEntity>(document);
    const entt::entity grid = helperEntity<GridGizmoEntity>(document);

    EXPECT_NE(gizmo, grid);
    // Making the grid in between must not displace the gizmo: the earlier entity is found again.
    EXPECT_EQ(helperEntity<GizmoEntity>(document), gizmo);
}

TEST(HelperEntities, ClearingTheRegistryLetsTheNextRequestMakeANewHelper) {
    TestDocument document;
    const entt::entity before = helperEntity<BoundingBoxEntity>(document);
    document.registry().clear();

    const entt::entity after = helperEntity<BoundingBoxEntity>(document);

    // The old identifier must be invalid although a new helper exists, so a lookup that simply
    // remembered it would hand out a dead entity here.
    EXPECT_FALSE(document.registry().valid(before));
    EXPECT_TRUE(document.registry().valid(after));
    EXPECT_EQ(document.registry().storage<BoundingBoxComponent>().size(), 1u);
}

// EnTT passes the value bound in connect first, then the registry and the entity. The sink keeps a
// reference to the counter, which therefore has to outlive the connection.
void countSignal(int& count, entt::registry&, entt::entity) {
    ++count;
}

TEST(HelperEntities, TheSkipSaveMarkIsAddedWithItsSignalAndWithoutTouchingTheModifiedFlag) {
    TestDocument document;
    const entt::entity mesh = document.makeAsset<MeshComponent>("mesh");
    Registry& registry = document.registry();
    // Making the mesh may have set the flag; clearing it here ties the last check to the mark
    // alone.
    registry.clearModified();
    int constructed = 0;
    // The listener has to be connected before the mark is added, or the construction would go
    // uncounted.
    registry.on_construct<SkipSaveComponent>().connect<&countSignal>(constructed);

    emplaceSkipSaveComponent(registry, mesh);

    EXPECT_TRUE(registry.all_of<SkipSaveComponent>(mesh));
    EXPECT_EQ(constructed, 1);
    EXPECT_FALSE(registry.isModified());
}

// Stands in for the overlay asset factory: an overlay address whose path is "gizmo" names kind 7.
std::optional<std::uint32_t> readGizmoKind(const Uri& uri) {
    // Scheme and path must both match; the third part of the address plays no role, so "material"
    // and "mesh" addresses read alike.
    if (uri.scheme() == kOverlayScheme && uri.path() == "gizmo") {
        return 7u;
    }
    return std::nullopt;
}

class OverlayMaterialKind : public ::testing::Test {
protected:
    // The material is made in the document, so the document must be declared above it to exist by
    // then.
    OverlayMaterialKind() : material(document.makeAsset<MaterialComponent>("material")) {}

    TestDocument document;
    entt::entity material;
};

TEST_F(OverlayMaterialKind, ReadsTheKindFromTheAddressOfALiveMaterial) {
    ASSERT_TRUE(setArchetypeUri(document, material, Uri("overlay", "gizmo", "material")));

    EXPECT_EQ(overlayMaterialKind(document, material, &readGizmoKind), std::optional<std::uint32_t>(7u));
}

TEST_F(OverlayMaterialKind, IsEmptyForAMaterialWithAnotherAddress) {
    // The material is alive and of the right kind here, so the empty result comes from the reader
    // turning the address down.
    ASSERT_TRUE(setArchetypeUri(document, material, Uri("importer", "1234", "wood")));

    EXPECT_EQ(overlayMaterialKind(document, material, &readGizmoKind), std::nullopt);
}

TEST_F(OverlayMaterialKind, IsEmptyForASoftDeletedMaterialOrAnythingElse) {
    // Both entities get an address the reader accepts, so an empty result must come from the soft
    // deletion or from the mesh not being a material.
    ASSERT_TRUE(setArchetypeUri(document, material, Uri("overlay", "gizmo", "material")));
    const entt::entity mesh = document.makeAsset<MeshComponent>("mesh");
    ASSERT_TRUE(setArchetypeUri(document, mesh, Uri("overlay", "gizmo", "mesh")));
    ASSERT_TRUE(disableArchetype(document, material, Archetype::Type::Material, false));

    EXPECT_EQ(overlayMaterialKind(document, material, &readGizmoKind), std::nullopt);
    EXPECT_EQ(overlayMaterialKind(document, mesh, &readGizmoKind), std::nullopt);
    EXPECT_EQ(overlayMaterialKind(document, entt::null, &readGizmoKind), std::nullopt);
}

} // namespace
} // namespace quorin::dawn
