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
    Relink()
        : first(document.makeAsset<ObjectDefinitionComponent>("first")),
          second(document.makeAsset<ObjectDefinitionComponent>("second")) {}

    std::uint32_t count(entt::entity entity) { return useCount(document, entity); }
    std::string told(entt::entity entity, const std::string& change) {
        return "AssetObserver.useCountChanged " + change + " " + test::entityText(entity);
    }

    TestDocument document;
    entt::entity first;
    entt::entity second;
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
    EXPECT_EQ(log, (EventLog{told(first, "0->1"), told(first, "1->0"), told(second, "0->1")}));
}

TEST_F(Relink, ToAnInvalidTargetOnlyReleasesTheOldOne) {
    relink(link, document, first);
    const entt::entity released = document.registry().create();
    document.registry().destroy(released);
    log.clear();

    relink(link, document, released);

    EXPECT_EQ(link, entt::entity{entt::null});
    EXPECT_EQ(count(first), 0u);
    EXPECT_EQ(log, EventLog{told(first, "1->0")});
}

TEST_F(Relink, CountsASoftDeletedTargetLikeALiveOne) {
    ASSERT_TRUE(disableArchetype(document, first, Archetype::Type::ObjectDefinition, true));

    relink(link, document, first);

    EXPECT_EQ(link, first);
    EXPECT_EQ(count(first), 1u);
}

TEST_F(Relink, ASoftDeletedHolderKeepsItsTargetInUse) {
    const entt::entity instance = document.makeObjectInstance("instance");
    relink(document.registry().get<LinkComponent<ObjectDefinitionComponent>>(instance).target, document,
           first);

    ASSERT_TRUE(disableArchetype(document, instance, Archetype::Type::ObjectInstance, false));

    EXPECT_EQ(count(first), 1u);
    EXPECT_FALSE(disableArchetype(document, first, Archetype::Type::ObjectDefinition, true));
}

TEST_F(Relink, ToTheSameTargetLowersAndRaisesItsCount) {
    relink(link, document, first);
    log.clear();

    relink(link, document, first);

    EXPECT_EQ(count(first), 1u);
    EXPECT_EQ(log, (EventLog{told(first, "1->0"), told(first, "0->1")}));
}

// A damaged project may hold a link that its target's count does not know of.
TEST_F(Relink, NeverTakesACountBelowZero) {
    link = first;

    relink(link, document, entt::null);

    EXPECT_EQ(count(first), 0u);
    EXPECT_EQ(log, EventLog{});
}

struct KindCase {
    const char* name;
    std::function<entt::entity(Registry&)> make;
    Archetype::Type expected;
};

void PrintTo(const KindCase& kind, std::ostream* out) {
    *out << kind.name;
}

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

using Type = Archetype::Type;

INSTANTIATE_TEST_SUITE_P(
    Kinds, ArchetypeTypeOf,
    ::testing::Values(
        KindCase{"ObjectDefinition", carrying<ObjectDefinitionComponent>(), Type::ObjectDefinition},
        KindCase{"Environment", carrying<EnvironmentComponent>(), Type::Environment},
        KindCase{"LightDefinition", carrying<LightDefinitionComponent>(), Type::LightDefinition},
        KindCase{"Camera", carrying<CameraComponent>(), Type::Camera},
        KindCase{"Material", carrying<MaterialComponent>(), Type::Material},
        KindCase{"Mesh", carrying<MeshComponent>(), Type::Mesh},
        KindCase{"Texture", carrying<TextureComponent>(), Type::Texture},
        KindCase{"Baking", carrying<BakingComponent>(), Type::Baking},
        KindCase{"Render", carrying<RenderComponent>(), Type::Render},
        KindCase{"Gizmo", carrying<GizmoComponent>(), Type::Gizmo},
        KindCase{"HighlightGizmo", carrying<HighlightGizmoComponent>(), Type::HighlightGizmo},
        KindCase{"SpotLightGizmo", carrying<SpotLightGizmoComponent>(), Type::SpotLightGizmo},
        KindCase{"SafeFrame", carrying<SafeFrameComponent>(), Type::SafeFrame},
        KindCase{"BoundingBox", carrying<BoundingBoxComponent>(), Type::BoundingBox},
        KindCase{"CompassGizmo", carrying<CompassGizmoComponent>(), Type::CompassGizmo},
        KindCase{"CameraGizmo", carrying<CameraGizmoComponent>(), Type::CameraGizmo},
        KindCase{"CameraTargetGizmo", carrying<CameraTargetGizmoComponent>(), Type::CameraTargetGizmo},
        KindCase{"TargetGizmo", carrying<TargetGizmoComponent>(), Type::TargetGizmo},
        KindCase{"GridGizmo", carrying<GridGizmoComponent>(), Type::GridGizmo},
        KindCase{"OrthoCamera", carrying<OrthoCameraComponent>(), Type::OrthoCamera},
        KindCase{"ObjectInstance", carrying<ObjectInstanceComponent>(), Type::ObjectInstance},
        KindCase{"GroupInstance", carrying<GroupInstanceComponent>(), Type::GroupInstance},
        KindCase{"LightInstance", carrying<LightInstanceComponent>(), Type::LightInstance},
        KindCase{"ProjectSettings", carrying<ProjectSettingsComponent>(), Type::ProjectSettings},
        KindCase{"VisibilityConfig", carrying<VisibilityConfigComponent>(), Type::VisibilityConfig},
        KindCase{"Ground", carrying<GroundComponent>(), Type::Ground},
        KindCase{"FreeCamera", carrying<FreeCameraComponent>(), Type::FreeCamera},
        KindCase{"Auxiliary", carrying<AuxiliaryComponent>(), Type::Auxiliary},
        // Entities with several markers: the order decides.
        KindCase{"FreeCameraBeforeCamera", carrying<CameraComponent, FreeCameraComponent>(),
                 Type::FreeCamera},
        KindCase{"OrthoCameraBeforeCamera", carrying<CameraComponent, OrthoCameraComponent>(),
                 Type::OrthoCamera},
        KindCase{"VisibilityConfigFirst", carrying<ObjectInstanceComponent, VisibilityConfigComponent>(),
                 Type::VisibilityConfig},
        KindCase{"GroundAfterObjectInstance", carrying<GroundComponent, ObjectInstanceComponent>(),
                 Type::ObjectInstance},
        KindCase{"NoMarker", carrying<NameComponent, AssetComponent>(), Type::None},
        KindCase{"Null", [](Registry&) { return entt::entity{entt::null}; }, Type::None},
        KindCase{"ReleasedId",
                 [](Registry& registry) {
                     const entt::entity entity = registry.create();
                     registry.emplace<MeshComponent>(entity);
                     registry.destroy(entity);
                     return entity;
                 },
                 Type::None}),
    [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace quorin::dawn
