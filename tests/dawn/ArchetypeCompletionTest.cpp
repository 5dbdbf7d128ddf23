/*
 * Checks what completing an entity does to it: whether the archetype observers hear of it, whether
 * the soft-deletion mark goes and whether it is woken. The parameterised suite lets each row's
 * maker put UndeadComponent on an entity before completion, then compares the event log and the
 * registry with the row's three flags. The project-settings tests complete an entity holding an
 * HDRI and an atlas text and look at which one is shown. The last tests make scene items, or call
 * the activation functions directly, and look at parenting, change marks and the modified flag.
 */
#include "support/Recorders.h"
#include "support/TestDocument.h"

#include "document/Archetypes.h"
#include "document/Ground.h"
#include "document/Group.h"
#include "document/LightInstance.h"
#include "document/ObjectInstance.h"
#include "document/SceneGraph.h"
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

// Entities completed while they still carry the soft-deletion mark, as a loaded or restored
// entity may: the handler decides by kind whether the mark goes and who hears of the entity.
struct CompletionCase {
    const char* name;
    std::function<entt::entity(TestDocument&)> make;
    // True when exactly one "added" event must be logged for the entity, false when there must be
    // none.
    bool announced;
    // True when completion must take UndeadComponent off; the test compares presence with the
    // negation of this flag.
    bool revived;
    bool awake;
};

// GoogleTest finds this overload through the argument's namespace, so it must stay beside
// CompletionCase; failures then print the row's name instead of its raw bytes.
void PrintTo(const CompletionCase& completion, std::ostream* out) {
    *out << completion.name;
}

// Gives back a maker instead of an entity, because the table of cases is built before any test has
// a document. The pack may be empty, which is how the NoKind row gets an asset with no kind
// component.
template <typename... Kinds> std::function<entt::entity(TestDocument&)> undeadAsset() {
    return [](TestDocument& document) {
        return document.makeAsset<UndeadComponent, Kinds...>("asset");
    };
}

// The scene-item counterpart of undeadAsset: it adds the components by hand and then lets
// makeSceneGraphItem complete the entity.
template <typename... Components> std::function<entt::entity(TestDocument&)> undeadSceneItem() {
    return [](TestDocument& document) {
        Registry& registry = document.registry();
        const entt::entity entity = registry.create();
        // The mark goes on before the completion below, otherwise there would be nothing for the
        // handler to take off or leave.
        registry.emplace<UndeadComponent>(entity);
        (registry.emplace<Components>(entity), ...);
        // Must come last: the kind is told by the components, so they have to be on the entity
        // when it is completed.
        makeSceneGraphItem(document, entity, "item", ArchetypeLevel::Public);
        return entity;
    };
}

class ArchetypeCompletion : public ::testing::TestWithParam<CompletionCase> {
protected:
    // The recorders are built from the document and the log, so they are declared after both;
    // members are built in this order and destroyed in reverse.
    TestDocument document;
    EventLog log;
    ListRecorders recorders{document, log};
};

TEST_P(ArchetypeCompletion, AnnouncesOrActivatesByKind) {
    const CompletionCase& completion = GetParam();
    // The recorders are already listening here, so events sent while the entity is being made are
    // in the log.
    const entt::entity entity = completion.make(document);
    const Registry& registry = document.registry();

    // The whole list is compared, so a second announcement of the same entity fails as surely as a
    // missing one.
    EXPECT_EQ(test::eventsOf(log, "ArchetypeObserver.added"),
              completion.announced ? EventLog{"ArchetypeObserver.added " + test::entityText(entity)}
                                   : EventLog{});
    EXPECT_EQ(registry.all_of<UndeadComponent>(entity), !completion.revived);
    EXPECT_EQ(registry.all_of<AwakeComponent>(entity), completion.awake);
}

// The flags read announced, revived, awake. Ordinary assets are announced and lose the mark but
// are not woken, and of the scene items only those with an InstanceComponent are woken, so Group
// stays asleep. The FreeCamera row also carries CameraComponent, yet expects the mark to stay,
// unlike the Camera row: the more special kind decides. The last argument turns the row's name
// into the test's name, so names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ArchetypeCompletion,
    ::testing::Values(
        CompletionCase{"ObjectDefinition", undeadAsset<ObjectDefinitionComponent>(), true, true, false},
        CompletionCase{"Environment", undeadAsset<EnvironmentComponent>(), true, true, false},
        CompletionCase{"Camera", undeadAsset<CameraComponent>(), true, true, false},
        CompletionCase{"Material", undeadAsset<MaterialComponent>(), true, true, false},
        CompletionCase{"Render", undeadAsset<RenderComponent>(), true, true, false},
        CompletionCase{"OrthoCamera", undeadAsset<OrthoCameraComponent>(), true, true, false},
        CompletionCase{"VisibilityConfig", undeadAsset<VisibilityConfigComponent>(), true, true, false},
        // The program's own kinds are announced as they are.
        CompletionCase{"FreeCamera", undeadAsset<FreeCameraComponent, CameraComponent>(), true, false, false},
        CompletionCase{"Auxiliary", undeadAsset<AuxiliaryComponent>(), true, false, false},
        CompletionCase{"GridGizmo", undeadAsset<GridGizmoComponent>(), true, false, false},
        CompletionCase{"NoKind", undeadAsset<>(), false, false, false},
        CompletionCase{"ProjectSettings", undeadAsset<ProjectSettingsComponent>(), false, false, false},
        CompletionCase{"ObjectInstance",
                       undeadSceneItem<LinkComponent<ObjectDefinitionComponent>, ObjectInstanceComponent,
                                       InstanceComponent>(),
                       true, true, true},
        CompletionCase{"LightInstance", undeadSceneItem<LightInstanceComponent, InstanceComponent>(), true,
                       true, true},
        CompletionCase{"Ground", undeadSceneItem<GroundComponent, InstanceComponent>(), true, true, true},
        CompletionCase{"Group", undeadSceneItem<GroupInstanceComponent>(), true, true, false}),
    [](const ::testing::TestParamInfo<CompletionCase>& info) { return std::string(info.param.name); });

// The project settings.

entt::entity makeProjectSettings(TestDocument& document, const std::string& hdri, const std::string& atlas) {
    Registry& registry = document.registry();
    const entt::entity entity = registry.create();
    // Both texts are put on the entity before it is completed, since completion chooses between
    // them; an empty text stands for a value that is not set.
    registry.emplace<HdriComponent>(entity, HdriComponent{hdri});
    registry.emplace<AtlasComponent>(entity, AtlasComponent{atlas});
    registry.emplace<ProjectSettingsComponent>(entity);
    finishArchetype(document, entity, "My Project", ArchetypeLevel::System);
    return entity;
}

class ProjectSettingsCompletion : public ::testing::Test {
protected:
    TestDocument document;
    EventLog log;
    ListRecorders recorders{document, log};
};

// With both texts set, only the HDRI is announced and marked as changed; the atlas must not be
// marked too.
TEST_F(ProjectSettingsCompletion, ShowsTheHdriRatherThanTheAtlas) {
    const entt::entity settings = makeProjectSettings(document, "sky.hdr", "world.atlas");

    EXPECT_EQ(test::eventsOf(log, "ProjectSettingsObserver"),
              EventLog{"ProjectSettingsObserver.hdriChanged sky.hdr"});
    EXPECT_TRUE(document.registry().all_of<Changed<HdriComponent>>(settings));
    EXPECT_FALSE(document.registry().all_of<Changed<AtlasComponent>>(settings));
    // Project settings are not announced as an added archetype, in line with their row in the
    // table above.
    EXPECT_EQ(test::eventsOf(log, "added"), EventLog{});
}

// The atlas gets its turn only because the HDRI text is empty.
TEST_F(ProjectSettingsCompletion, ShowsTheAtlasWhenThereIsNoHdri) {
    const entt::entity settings = makeProjectSettings(document, "", "world.atlas");

    EXPECT_EQ(test::eventsOf(log, "ProjectSettingsObserver"),
              EventLog{"ProjectSettingsObserver.atlasChanged world.atlas"});
    EXPECT_FALSE(document.registry().all_of<Changed<HdriComponent>>(settings));
    EXPECT_TRUE(document.registry().all_of<Changed<AtlasComponent>>(settings));
}

TEST_F(ProjectSettingsCompletion, ShowsNothingWithoutEither) {
    const entt::entity settings = makeProjectSettings(document, "", "");

    EXPECT_EQ(test::eventsOf(log, "ProjectSettingsObserver"), EventLog{});
    EXPECT_FALSE(document.registry().all_of<Changed<HdriComponent>>(settings));
    EXPECT_FALSE(document.registry().all_of<Changed<AtlasComponent>>(settings));
}

// The activations of the scene kinds.

class SceneActivation : public ::testing::Test {
protected:
    TestDocument document;
    // Refers to the document's own registry, so it has to be declared after the document.
    Registry& registry = document.registry();
};

TEST_F(SceneActivation, AnInstanceIsWokenAttachedToItsParentAndItsDefinitionMarked) {
    const entt::entity group = document.makeGroup("group");
    // Neither item is given a position of its own, so a world height of 2 below can come only from
    // the group: it shows that the parent's transform reaches both.
    ASSERT_TRUE(setInstancePositionDirect(document, group, {0.0f, 2.0f, 0.0f}));

    const entt::entity instance = document.makeObjectInstance("instance", group);
    const entt::entity light = document.makeLightInstance("light", group);

    // Children are kept in the order in which they were attached, the instance before the light.
    EXPECT_EQ(relationship(document, group).children, (std::vector<entt::entity>{instance, light}));
    EXPECT_FLOAT_EQ(transformOf(document, instance).worldPosition().y, 2.0f);
    EXPECT_FLOAT_EQ(transformOf(document, light).worldPosition().y, 2.0f);
    EXPECT_TRUE(registry.all_of<AwakeComponent>(instance));
    EXPECT_TRUE(registry.all_of<AwakeComponent>(light));
    EXPECT_TRUE(registry.all_of<Changed<LinkComponent<ObjectDefinitionComponent>>>(instance));
    EXPECT_TRUE(registry.all_of<Changed<LinkComponent<LightDefinitionComponent>>>(light));
    EXPECT_TRUE(registry.isModified());
}

// The ground is marked through a link to an object definition, just as an object instance is,
// while a group has no definition and is left asleep.
TEST_F(SceneActivation, TheGroundIsWokenAndAGroupIsNot) {
    const entt::entity ground = document.makeGround();
    const entt::entity group = document.makeGroup("group");

    EXPECT_TRUE(registry.all_of<AwakeComponent>(ground));
    EXPECT_TRUE(registry.all_of<Changed<LinkComponent<ObjectDefinitionComponent>>>(ground));
    EXPECT_FALSE(registry.all_of<AwakeComponent>(group));
}

TEST_F(SceneActivation, RefusesAnEntityOfAnotherKindOrAReleasedOne) {
    const entt::entity group = document.makeGroup("group");
    const entt::entity released = registry.create();
    // The identifier is kept after its entity is gone, which gives the last call below an entity
    // that is no longer valid.
    registry.destroy(released);
    // Making the group counts as a change, so the flag is reset to let the final check speak for
    // the refused calls alone.
    registry.clearModified();

    // The first three calls get a live entity of the wrong kind; the fourth is the right function
    // for a group but gets the released entity.
    EXPECT_FALSE(onObjectInstanceConstructed(document, group));
    EXPECT_FALSE(onLightInstanceConstructed(document, group));
    EXPECT_FALSE(onGroundConstructed(document, group));
    EXPECT_FALSE(onGroupConstructed(document, released));

    EXPECT_FALSE(registry.all_of<AwakeComponent>(group));
    EXPECT_FALSE(registry.isModified());
}

TEST_F(SceneActivation, ASkipSaveInstanceLeavesTheDocumentUnmodified) {
    registry.clearModified();
    const entt::entity instance = registry.create();
    // Added before the completion, which must find it there in order to leave the modified flag
    // alone; the instance is woken all the same.
    registry.emplace<SkipSaveComponent>(instance);
    registry.emplace<ObjectInstanceComponent>(instance);
    registry.emplace<InstanceComponent>(instance);
    makeSceneGraphItem(document, instance, "preview", ArchetypeLevel::Public);

    EXPECT_TRUE(registry.all_of<AwakeComponent>(instance));
    EXPECT_FALSE(registry.isModified());
}

} // namespace
} // namespace quorin::dawn
