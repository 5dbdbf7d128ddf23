/*
 * Checks how relink moves a counted link from one asset to another, and how archetypeType names an
 * entity's kind from its marker components. The Relink tests share a fixture in which relink
 * writes the link and changes use counts, while attached recorders turn count changes into text
 * lines that the tests compare as a whole. The log therefore proves the order of release and use
 * as well as the final counts. The ArchetypeTypeOf tests are table driven: a case builds an entity
 * in the test's own registry and names the kind expected for it.
 */
#include "support/Recorders.h"
#include "support/TestDocument.h"

#include "document/ArchetypeType.h"
#include "document/Archetypes.h"
#include "document/Links.h"
#include "document/components/Components.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace quorin::dawn {
namespace {

using test::EventLog;
using test::ListRecorders;
using test::TestDocument;

class Relink : public ::testing::Test {
protected:
    // Members are built in the order of their declaration, so both assets exist before the
    // recorders attach, and the log starts without traces of their creation. Declaring recorders
    // above first or second would change that.
    Relink()
        : first(document.makeAsset<ObjectDefinitionComponent>("first")),
          second(document.makeAsset<ObjectDefinitionComponent>("second")) {}

    std::uint32_t count(entt::entity entity) { return useCount(document, entity); }
    // Builds the line expected in the log for one count change, so that a test states only the
    // entity and a step such as "0->1".
    std::string told(entt::entity entity, const std::string& change) {
        return "AssetObserver.useCountChanged " + change + " " + test::entityText(entity);
    }

    TestDocument document;
    entt::entity first;
    entt::entity second;
    // Starts out null, so the first relink of a test has no old target to release and logs a
    // single "0->1".
    entt::entity link = entt::null;
    EventLog log;
    ListRecorders recorders{document, log};
};

TEST_F(Relink, MovesOneUseFromTheOldTargetToTheNewOne) {
    relink(link, document, first);
    relink(link, document, second);

    EXPECT_EQ(link, second);
    EXPECT_EQ(count(first), 0u);
    EXPECT_EQ(count(second), 1u);
    // The old target is released before the new one is counted: first falls from 1 to 0, and after
    // that second rises from 0 to 1.
    EXPECT_EQ(log, (EventLog{told(first, "0->1"), told(first, "1->0"), told(second, "0->1")}));
}

TEST_F(Relink, ToAnInvalidTargetOnlyReleasesTheOldOne) {
    relink(link, document, first);
    // Creating and destroying an entity leaves an id that is not null but no longer valid, which
    // is a different input from entt::null.
    const entt::entity released = document.registry().create();
    document.registry().destroy(released);
    log.clear();

    relink(link, document, released);

    // The link ends up null instead of keeping the stale id, so it cannot later point at an entity
    // that reuses the slot.
    EXPECT_EQ(link, entt::entity{entt::null});
    EXPECT_EQ(count(first), 0u);
    EXPECT_EQ(log, EventLog{told(first, "1->0")});
}

TEST_F(Relink, CountsASoftDeletedTargetLikeALiveOne) {
    // Disabling succeeds here because first has no use yet; with a count of 1 the same call is
    // refused, as the next test shows.
    ASSERT_TRUE(disableArchetype(document, first, Archetype::Type::ObjectDefinition, true));

    relink(link, document, first);

    EXPECT_EQ(link, first);
    EXPECT_EQ(count(first), 1u);
}

TEST_F(Relink, ASoftDeletedHolderKeepsItsTargetInUse) {
    const entt::entity instance = document.makeObjectInstance("instance");
    // The component's own target field is passed by reference, so relink updates the holder in
    // place along with the count.
    relink(document.registry().get<LinkComponent<ObjectDefinitionComponent>>(instance).target, document,
           first);

    ASSERT_TRUE(disableArchetype(document, instance, Archetype::Type::ObjectInstance, false));

    EXPECT_EQ(count(first), 1u);
    // The disabled instance still holds its link, so the count stays at 1 and the definition
    // cannot be disabled.
    EXPECT_FALSE(disableArchetype(document, first, Archetype::Type::ObjectDefinition, true));
}

TEST_F(Relink, ToTheSameTargetLowersAndRaisesItsCount) {
    relink(link, document, first);
    log.clear();

    relink(link, document, first);

    EXPECT_EQ(count(first), 1u);
    // There is no shortcut for an equal target: the count drops to 0 for a moment, and observers
    // see both steps.
    EXPECT_EQ(log, (EventLog{told(first, "1->0"), told(first, "0->1")}));
}

// A damaged project may hold a link that its target's count does not know of.
TEST_F(Relink, NeverTakesACountBelowZero) {
    // Assigning the field directly bypasses relink, so the link names first while its count is
    // still 0.
    link = first;

    relink(link, document, entt::null);

    EXPECT_EQ(count(first), 0u);
    EXPECT_EQ(log, EventLog{});
}

struct KindCase {
    const char* name;
    // Runs inside the test, because the entity has to live in that test's registry, which does not
    // exist when the cases are registered.
    std::function<entt::entity(Registry&)> make;
    Archetype::Type expected;
};

// GoogleTest finds this overload by argument lookup and prints the case name on failure instead of
// the object's bytes.
void PrintTo(const KindCase& kind, std::ostream* out) {
    *out << kind.name;
}

// Adds the markers in the order of the template arguments. In the table's cases with two kinds the
// expected kind is listed second, so being attached first does not decide the result.
template <typename... Markers> std::function<entt::entity(Registry&)> carrying() {
    return [](Registry& registry) {
        const entt::entity entity = registry.create();
        (registry.emplace<Markers>(entity), ...);
        return entity;
    };
}

class ArchetypeTypeOf : public ::testing::TestWithParam<KindCase> {
protected:
    TestDocument document;
};

TEST_P(ArchetypeTypeOf, IsTheFirstKindMarkerInTheFixedOrder) {
    Registry& registry = document.registry();
    EXPECT_EQ(archetypeType(registry, GetParam().make(registry)), GetParam().expected);
}

using ArchetypeType = Archetype::Type;

// The last argument turns the case name into the test name, so names must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ArchetypeTypeOf,
    ::testing::Values(
        KindCase{"ObjectDefinition", carrying<ObjectDefinitionComponent>(), ArchetypeType::ObjectDefinition},
        KindCase{"Environment", carrying<EnvironmentComponent>(), ArchetypeType::Environment},
        KindCase{"LightDefinition", carrying<LightDefinitionComponent>(), ArchetypeType::LightDefinition},
        KindCase{"Camera", carrying<CameraComponent>(), ArchetypeType::Camera},
        KindCase{"Material", carrying<MaterialComponent>(), ArchetypeType::Material},
        KindCase{"Mesh", carrying<MeshComponent>(), ArchetypeType::Mesh},
        KindCase{"Texture", carrying<TextureComponent>(), ArchetypeType::Texture},
        KindCase{"Baking", carrying<BakingComponent>(), ArchetypeType::Baking},
        KindCase{"Render", carrying<RenderComponent>(), ArchetypeType::Render},
        KindCase{"Gizmo", carrying<GizmoComponent>(), ArchetypeType::Gizmo},
        KindCase{"HighlightGizmo", carrying<HighlightGizmoComponent>(), ArchetypeType::HighlightGizmo},
        KindCase{"SpotLightGizmo", carrying<SpotLightGizmoComponent>(), ArchetypeType::SpotLightGizmo},
        KindCase{"SafeFrame", carrying<SafeFrameComponent>(), ArchetypeType::SafeFrame},
        KindCase{"BoundingBox", carrying<BoundingBoxComponent>(), ArchetypeType::BoundingBox},
        KindCase{"CompassGizmo", carrying<CompassGizmoComponent>(), ArchetypeType::CompassGizmo},
        KindCase{"CameraGizmo", carrying<CameraGizmoComponent>(), ArchetypeType::CameraGizmo},
        KindCase{"CameraTargetGizmo", carrying<CameraTargetGizmoComponent>(),
                 ArchetypeType::CameraTargetGizmo},
        KindCase{"TargetGizmo", carrying<TargetGizmoComponent>(), ArchetypeType::TargetGizmo},
        KindCase{"GridGizmo", carrying<GridGizmoComponent>(), ArchetypeType::GridGizmo},
        KindCase{"OrthoCamera", carrying<OrthoCameraComponent>(), ArchetypeType::OrthoCamera},
        KindCase{"ObjectInstance", carrying<ObjectInstanceComponent>(), ArchetypeType::ObjectInstance},
        KindCase{"GroupInstance", carrying<GroupInstanceComponent>(), ArchetypeType::GroupInstance},
        KindCase{"LightInstance", carrying<LightInstanceComponent>(), ArchetypeType::LightInstance},
        KindCase{"ProjectSettings", carrying<ProjectSettingsComponent>(), ArchetypeType::ProjectSettings},
        KindCase{"VisibilityConfig", carrying<VisibilityConfigComponent>(), ArchetypeType::VisibilityConfig},
        KindCase{"Ground", carrying<GroundComponent>(), ArchetypeType::Ground},
        KindCase{"FreeCamera", carrying<FreeCameraComponent>(), ArchetypeType::FreeCamera},
        KindCase{"Auxiliary", carrying<AuxiliaryComponent>(), ArchetypeType::Auxiliary},
        // Entities with several markers: the order decides.
        KindCase{"FreeCameraBeforeCamera", carrying<CameraComponent, FreeCameraComponent>(),
                 ArchetypeType::FreeCamera},
        KindCase{"OrthoCameraBeforeCamera", carrying<CameraComponent, OrthoCameraComponent>(),
                 ArchetypeType::OrthoCamera},
        KindCase{"VisibilityConfigFirst", carrying<ObjectInstanceComponent, VisibilityConfigComponent>(),
                 ArchetypeType::VisibilityConfig},
        KindCase{"GroundAfterObjectInstance", carrying<GroundComponent, ObjectInstanceComponent>(),
                 ArchetypeType::ObjectInstance},
        KindCase{"NoMarker", carrying<NameComponent, AssetComponent>(), ArchetypeType::None},
        KindCase{"Null", [](Registry&) { return entt::entity{entt::null}; }, ArchetypeType::None},
        KindCase{"ReleasedId",
                 [](Registry& registry) {
                     // The id once carried a Mesh marker, but after destroy it is stale, so the
                     // answer has to be None and not Mesh.
                     const entt::entity entity = registry.create();
                     registry.emplace<MeshComponent>(entity);
                     registry.destroy(entity);
                     return entity;
                 },
                 ArchetypeType::None}),
    [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace quorin::dawn
