/*
 * Checks which observer lists hear a notification about an entity, and in what order. Recorders
 * attached to the lists append one line per call to a shared log, and the tests compare that log
 * with lines built from a table of expected list names. One table covers being added, renamed,
 * locked, removed and restored, for one entity of each kind in it; the other sends a single facet
 * notification, such as a new position or script, and follows where it is forwarded. Recorders
 * must be attached before the step under test, and the log is cleared between steps so that each
 * comparison sees only its own events.
 */
#include "support/Recorders.h"
#include "support/TestDocument.h"

#include "document/ArchetypeType.h"
#include "document/Archetypes.h"
#include "document/SceneGraph.h"
#include "document/components/Components.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace quorin::dawn {
namespace {

using test::EventLog;
using test::eventsOf;
using test::ListRecorders;
using test::TestDocument;

// Expected lists for one entity event, each written as "<list>.<operation> <entity index>".
EventLog expectedEvents(const std::vector<std::string>& lists, const std::string& operation,
                        entt::entity entity) {
    // The lines keep the order of `lists`, so comparing logs also checks who hears first.
    // {"AssetObserver", "MeshObserver"} with "added" and entity index 3 gives "AssetObserver.added
    // 3", then "MeshObserver.added 3". No lists give an empty log, which means that no recorder
    // may hear the operation.
    EventLog events;
    for (const std::string& list : lists) {
        events.push_back(list + "." + operation + " " + test::entityText(entity));
    }
    return events;
}

struct RoutedKindCase {
    const char* name;
    // Called from the test body, when the recorders are already attached, so that they hear the
    // entity being added.
    std::function<entt::entity(TestDocument&)> make;
    // Handed to `disableArchetype` and `restoreArchetype`, so it must be the type of the entity
    // that `make` creates.
    Archetype::Type kind;
    // The lists that hear of the entity's four entity notifications, in the order they hear
    // them: the family and kind lists that the document routes to, then the ArchetypeObserver
    // list's own observers, which attached after the document.
    std::vector<std::string> lists;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it a failing case would be printed as raw bytes instead of its name.
void PrintTo(const RoutedKindCase& kind, std::ostream* out) {
    *out << kind.name;
}

// Defers the creation: the table stores the callable, and each test runs it on its own document.
// Several component types may be given for a kind that needs more than one, as the free camera
// does with its CameraComponent.
template <typename... Kinds> std::function<entt::entity(TestDocument&)> asset() {
    return [](TestDocument& document) {
        return document.makeAsset<Kinds...>("asset");
    };
}

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. In each row the family list comes first and ArchetypeObserver last. Gizmo and
// Auxiliary have no kind list between the two, and a group, unlike the other scene graph items
// here, is not expected on InstanceObserver.
const std::vector<RoutedKindCase>& kindCases() {
    static const std::vector<RoutedKindCase> cases = {
        {"ObjectDefinition",
         asset<ObjectDefinitionComponent>(),
         Archetype::Type::ObjectDefinition,
         {"AssetObserver", "ObjectDefinitionObserver", "ArchetypeObserver"}},
        {"Environment",
         asset<EnvironmentComponent>(),
         Archetype::Type::Environment,
         {"AssetObserver", "EnvironmentObserver", "ArchetypeObserver"}},
        {"LightDefinition",
         asset<LightDefinitionComponent>(),
         Archetype::Type::LightDefinition,
         {"AssetObserver", "LightDefinitionObserver", "ArchetypeObserver"}},
        {"Camera",
         asset<CameraComponent>(),
         Archetype::Type::Camera,
         {"AssetObserver", "CameraObserver", "ArchetypeObserver"}},
        {"Material",
         asset<MaterialComponent>(),
         Archetype::Type::Material,
         {"AssetObserver", "MaterialObserver", "ArchetypeObserver"}},
        {"Mesh",
         asset<MeshComponent>(),
         Archetype::Type::Mesh,
         {"AssetObserver", "MeshObserver", "ArchetypeObserver"}},
        {"Texture",
         asset<TextureComponent>(),
         Archetype::Type::Texture,
         {"AssetObserver", "TextureObserver", "ArchetypeObserver"}},
        {"Baking",
         asset<BakingComponent>(),
         Archetype::Type::Baking,
         {"AssetObserver", "BakingObserver", "ArchetypeObserver"}},
        {"Render",
         asset<RenderComponent>(),
         Archetype::Type::Render,
         {"AssetObserver", "RenderObserver", "ArchetypeObserver"}},
        {"OrthoCamera",
         asset<OrthoCameraComponent>(),
         Archetype::Type::OrthoCamera,
         {"AssetObserver", "OrthoCameraObserver", "ArchetypeObserver"}},
        {"FreeCamera",
         asset<FreeCameraComponent, CameraComponent>(),
         Archetype::Type::FreeCamera,
         {"AssetObserver", "OrthoCameraObserver", "ArchetypeObserver"}},
        {"VisibilityConfig",
         asset<VisibilityConfigComponent>(),
         Archetype::Type::VisibilityConfig,
         {"AssetObserver", "VisibilityConfigObserver", "ArchetypeObserver"}},
        {"Gizmo", asset<GizmoComponent>(), Archetype::Type::Gizmo, {"AssetObserver", "ArchetypeObserver"}},
        {"Auxiliary",
         asset<AuxiliaryComponent>(),
         Archetype::Type::Auxiliary,
         {"AssetObserver", "ArchetypeObserver"}},
        {"ObjectInstance",
         [](TestDocument& d) { return d.makeObjectInstance("instance"); },
         Archetype::Type::ObjectInstance,
         {"SceneGraphItemObserver", "InstanceObserver", "ObjectInstanceObserver", "ArchetypeObserver"}},
        {"LightInstance",
         [](TestDocument& d) { return d.makeLightInstance("light"); },
         Archetype::Type::LightInstance,
         {"SceneGraphItemObserver", "InstanceObserver", "LightInstanceObserver", "ArchetypeObserver"}},
        {"GroupInstance",
         [](TestDocument& d) { return d.makeGroup("group"); },
         Archetype::Type::GroupInstance,
         {"SceneGraphItemObserver", "GroupInstanceObserver", "ArchetypeObserver"}},
        {"Ground",
         [](TestDocument& d) { return d.makeGround(); },
         Archetype::Type::Ground,
         {"SceneGraphItemObserver", "InstanceObserver", "GroundObserver", "ArchetypeObserver"}},
    };
    return cases;
}

class EntityNotificationRouting : public ::testing::TestWithParam<RoutedKindCase> {
protected:
    TestDocument document;
    EventLog log;
    // Refers to both members above, so it must be declared last: it is then built after them and
    // destroyed before them.
    ListRecorders recorders{document, log};
};

TEST_P(EntityNotificationRouting, ReachesTheFamilyAndKindListsOfTheEntity) {
    const RoutedKindCase& kind = GetParam();
    const entt::entity entity = kind.make(document);
    // Only the lines of one operation are compared, so other notifications that creating the
    // entity may cause do not matter here.
    EXPECT_EQ(eventsOf(log, "added"), expectedEvents(kind.lists, "added", entity));

    log.clear();
    ASSERT_TRUE(setArchetypeName(document, entity, "renamed"));
    EXPECT_EQ(eventsOf(log, "nameChanged"), expectedEvents(kind.lists, "nameChanged", entity));

    log.clear();
    ASSERT_TRUE(setLocked(document, entity, true));
    EXPECT_EQ(eventsOf(log, "lockChanged"), expectedEvents(kind.lists, "lockChanged", entity));

    // Soft deletion does not hide the entity from its lists: `removed` reaches them all.
    log.clear();
    ASSERT_TRUE(disableArchetype(document, entity, kind.kind, false));
    EXPECT_EQ(eventsOf(log, "removed"), expectedEvents(kind.lists, "removed", entity));

    log.clear();
    // A restored entity is announced with `added` again, on the same lists as at its creation. An
    // observer must therefore be ready to hear `added` twice for one entity, with a `removed` in
    // between.
    ASSERT_TRUE(restoreArchetype(document, entity, kind.kind));
    EXPECT_EQ(eventsOf(log, "added"), expectedEvents(kind.lists, "added", entity));
}

// The last argument turns the case name into the test name, so names must be unique within the
// table and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, EntityNotificationRouting, ::testing::ValuesIn(kindCases()),
                         [](const ::testing::TestParamInfo<RoutedKindCase>& info) {
                             return std::string(info.param.name);
                         });

// The instantiated suite above carries the prefix "Kinds/", so this plain test can use the same
// suite name without a clash.
TEST(EntityNotificationRouting, AnObserverOfTwoListsHearsAnInstanceAddedOnEach) {
    TestDocument document;
    struct Both final : ArchetypeObserver, ObjectInstanceObserver {
        // Each base attaches the object to its own list, so the document knows it twice.
        explicit Both(Document& d) : ArchetypeObserver(d), ObjectInstanceObserver(d) {}
        // One override serves both bases, so a call through either list ends here and adds an
        // entry. Creating one instance must leave two equal entries; a document that told each
        // object only once would leave one.
        void added(entt::entity, Archetype::Type type) override { types.push_back(type); }
        std::vector<Archetype::Type> types;
    } both(document);

    document.makeObjectInstance("instance");

    EXPECT_EQ(both.types, (std::vector<Archetype::Type>{Archetype::Type::ObjectInstance,
                                                        Archetype::Type::ObjectInstance}));
}

// Facet notifications: which lists hear them, directly or through the BroadcastObserver.
struct FacetCase {
    const char* name;
    std::function<entt::entity(TestDocument&)> make;
    // Sends the notification straight through the document without changing the entity, so a row
    // tests the routing alone.
    std::function<void(TestDocument&, entt::entity)> tell;
    // Must match the name under which the recorders log the member that `tell` passes, since it
    // both filters the log and builds the expected lines.
    const char* operation;
    // In the order of hearing. Empty means that no recorder may hear the notification, as for the
    // script of a mesh.
    std::vector<std::string> lists;
};

// Needed next to FacetCase for the same reason as the printer of RoutedKindCase.
void PrintTo(const FacetCase& facet, std::ostream* out) {
    *out << facet.name;
}

// Names the list to notify, the member to call on its observers and the arguments. The log keeps
// only list, operation and entity, so the position itself is arbitrary, as are the values in the
// functions below.
void tellPosition(TestDocument& document, entt::entity entity) {
    document.notify<SceneGraphItemObserver>(&BaseSceneGraphObserver::positionChanged, entity,
                                            glm::vec3(1.0f));
}

// ScriptObserver appears in no expected list; the rows name only the kind lists that the script is
// forwarded to. The same goes for the focal, post-process, heliodon and targeted transform lists
// below.
void tellScript(TestDocument& document, entt::entity entity) {
    document.notify<ScriptObserver>(&BaseScriptObserver::scriptChanged, entity, std::string("main = nil"));
}

void tellFov(TestDocument& document, entt::entity entity) {
    document.notify<FocalObserver>(&BaseFocalObserver::fovChanged, entity, 60.0);
}

void tellExposure(TestDocument& document, entt::entity entity) {
    document.notify<PostProcessObserver>(&BasePostProcessObserver::exposureCorrectionChanged, entity, 0.5);
}

void tellDate(TestDocument& document, entt::entity entity) {
    document.notify<HeliodonObserver>(&BaseHeliodonObserver::dateChanged, entity, Date{});
}

// Unlike the script list, TextureSettingsObserver is itself expected in the rows, after the list
// of the material's model. A material without a model is heard there alone.
void tellTextureOffset(TestDocument& document, entt::entity entity) {
    document.notify<TextureSettingsObserver>(&BaseTextureSettingsObserver::textureOffsetChanged, entity,
                                             glm::vec2(0.5f));
}

void tellTarget(TestDocument& document, entt::entity entity) {
    document.notify<TargetedTransformObserver>(&BaseTargetedTransformObserver::targetChanged, entity,
                                               glm::vec3(1.0f));
}

// The model component is added once `makeAsset` has returned, so the material exists for a moment
// without a model. That does not disturb the test, which notifies only after this function is
// done.
template <typename Model> std::function<entt::entity(TestDocument&)> material() {
    return [](TestDocument& document) {
        const entt::entity entity = document.makeAsset<MaterialComponent>("material");
        document.registry().emplace<Model>(entity);
        return entity;
    };
}

// The entity stays usable as an address after the soft deletion, so a notification about it can
// still be sent.
entt::entity softDeletedInstance(TestDocument& document) {
    const entt::entity entity = document.makeObjectInstance("instance");
    disableArchetype(document, entity, Archetype::Type::ObjectInstance, false);
    return entity;
}

const std::vector<FacetCase>& facetCases() {
    // Copied into each row's std::function, so the static table does not depend on this local
    // after the function returns.
    const auto instance = [](TestDocument& d) {
        return d.makeObjectInstance("instance");
    };
    // Rows come in contrasting pairs: a camera's field of view reaches CameraObserver, while an
    // orthographic camera's reaches no recorder. Likewise the live instance is heard on
    // InstanceObserver and the soft-deleted one is not.
    static const std::vector<FacetCase> cases = {
        {"PositionOfAnObjectInstance",
         instance,
         tellPosition,
         "positionChanged",
         {"InstanceObserver", "ObjectInstanceObserver", "SceneGraphItemObserver"}},
        {"PositionOfALightInstance",
         [](TestDocument& d) { return d.makeLightInstance("light"); },
         tellPosition,
         "positionChanged",
         {"InstanceObserver", "LightInstanceObserver", "SceneGraphItemObserver"}},
        {"PositionOfTheGround",
         [](TestDocument& d) { return d.makeGround(); },
         tellPosition,
         "positionChanged",
         {"InstanceObserver", "GroundObserver", "SceneGraphItemObserver"}},
        {"PositionOfAGroup",
         [](TestDocument& d) { return d.makeGroup("group"); },
         tellPosition,
         "positionChanged",
         {"GroupInstanceObserver", "SceneGraphItemObserver"}},
        // A soft-deleted instance is no live instance, but its kind list still hears it.
        {"PositionOfASoftDeletedInstance",
         softDeletedInstance,
         tellPosition,
         "positionChanged",
         {"ObjectInstanceObserver", "SceneGraphItemObserver"}},
        {"ScriptOfAnEnvironment",
         asset<EnvironmentComponent>(),
         tellScript,
         "scriptChanged",
         {"EnvironmentObserver"}},
        {"ScriptOfARealisticMaterial",
         material<RealisticMaterialComponent<Reference>>(),
         tellScript,
         "scriptChanged",
         {"RealisticMaterialObserver"}},
        {"ScriptOfAWaterMaterial",
         material<WaterMaterialComponent<Reference>>(),
         tellScript,
         "scriptChanged",
         {"WaterMaterialObserver"}},
        {"ScriptOfAMaterialWithoutModel", asset<MaterialComponent>(), tellScript, "scriptChanged", {}},
        {"ScriptOfAnObjectInstance", instance, tellScript, "scriptChanged", {"ObjectInstanceObserver"}},
        {"ScriptOfAGroup",
         [](TestDocument& d) { return d.makeGroup("group"); },
         tellScript,
         "scriptChanged",
         {"GroupInstanceObserver"}},
        {"ScriptOfAMesh", asset<MeshComponent>(), tellScript, "scriptChanged", {}},
        {"FovOfACamera", asset<CameraComponent>(), tellFov, "fovChanged", {"CameraObserver"}},
        {"FovOfTheFreeCamera",
         asset<FreeCameraComponent, CameraComponent>(),
         tellFov,
         "fovChanged",
         {"CameraObserver"}},
        {"FovOfAnOrthoCamera", asset<OrthoCameraComponent>(), tellFov, "fovChanged", {}},
        {"ExposureOfACamera",
         asset<CameraComponent>(),
         tellExposure,
         "exposureCorrectionChanged",
         {"CameraObserver"}},
        {"DateOfAnEnvironment",
         asset<EnvironmentComponent>(),
         tellDate,
         "dateChanged",
         {"EnvironmentObserver"}},
        {"DateOfACamera", asset<CameraComponent>(), tellDate, "dateChanged", {}},
        {"TextureOffsetOfAPbrMaterial",
         material<PbrMetallicMaterialComponent<Reference>>(),
         tellTextureOffset,
         "textureOffsetChanged",
         {"PbrMetallicMaterialObserver", "TextureSettingsObserver"}},
        {"TextureOffsetOfAnOverlayMaterial",
         material<OverlayMaterialComponent>(),
         tellTextureOffset,
         "textureOffsetChanged",
         {"OverlayMaterialObserver", "TextureSettingsObserver"}},
        {"TextureOffsetOfAMaterialWithoutModel",
         asset<MaterialComponent>(),
         tellTextureOffset,
         "textureOffsetChanged",
         {"TextureSettingsObserver"}},
        {"TargetOfAnOrthoCamera",
         asset<OrthoCameraComponent>(),
         tellTarget,
         "targetChanged",
         {"OrthoCameraObserver"}},
        {"TargetOfTheFreeCamera",
         asset<FreeCameraComponent, CameraComponent>(),
         tellTarget,
         "targetChanged",
         {"CameraObserver"}},
        {"TargetOfAMesh", asset<MeshComponent>(), tellTarget, "targetChanged", {}},
    };
    return cases;
}

class FacetNotificationRouting : public ::testing::TestWithParam<FacetCase> {
protected:
    TestDocument document;
    EventLog log;
    ListRecorders recorders{document, log};
};

// The recorders attached after the BroadcastObserver, so the lists it forwards to hear the
// notification before the recorder of the list it came from.
TEST_P(FacetNotificationRouting, ReachesTheListsOfTheEntitysKind) {
    const FacetCase& facet = GetParam();
    const entt::entity entity = facet.make(document);
    // Drops what creating the entity logged, and for the soft-deleted instance also its removal.
    log.clear();

    facet.tell(document, entity);

    EXPECT_EQ(eventsOf(log, facet.operation), expectedEvents(facet.lists, facet.operation, entity));
}

// These case names become test names too, under the same rules as those of the kinds.
INSTANTIATE_TEST_SUITE_P(Facets, FacetNotificationRouting, ::testing::ValuesIn(facetCases()),
                         [](const ::testing::TestParamInfo<FacetCase>& info) {
                             return std::string(info.param.name);
                         });

// Setting only the position through this call still reports rotation and scale. Each of the three
// facets goes to InstanceObserver, then ObjectInstanceObserver, then SceneGraphItemObserver, while
// `transformChanged` is heard on the last of these alone.
TEST(FacetNotificationRouting, ATransformWriteTellsTheWholeTransformOnlyToSceneGraphItemObservers) {
    TestDocument document;
    EventLog log;
    ListRecorders recorders{document, log};
    const entt::entity instance = document.makeObjectInstance("instance");
    // Starts from an unmodified document, so that the write is what brings the closing
    // `modifiedChanged`. The log is cleared afterwards, so nothing from this call or from the
    // creation is left in it.
    document.registry().clearModified();
    log.clear();

    ASSERT_TRUE(setInstancePositionDirect(document, instance, {1.0f, 2.0f, 3.0f}));

    // Compares the whole log and not one operation, so an extra, missing or reordered event fails
    // the test: one transform line, three facets on three lists each and one document line make
    // 11.
    EXPECT_EQ(log, (EventLog{
                       "SceneGraphItemObserver.transformChanged " + test::entityText(instance),
                       "InstanceObserver.positionChanged " + test::entityText(instance),
                       "ObjectInstanceObserver.positionChanged " + test::entityText(instance),
                       "SceneGraphItemObserver.positionChanged " + test::entityText(instance),
                       "InstanceObserver.rotationChanged " + test::entityText(instance),
                       "ObjectInstanceObserver.rotationChanged " + test::entityText(instance),
                       "SceneGraphItemObserver.rotationChanged " + test::entityText(instance),
                       "InstanceObserver.scaleChanged " + test::entityText(instance),
                       "ObjectInstanceObserver.scaleChanged " + test::entityText(instance),
                       "SceneGraphItemObserver.scaleChanged " + test::entityText(instance),
                       "DocumentObserver.modifiedChanged",
                   }));
}

TEST(DocumentObserverLists, AnObserverIsListedForExactlyItsLifetime) {
    TestDocument document;
    // Taken as a baseline because the list need not be empty: the document may have observers of
    // its own in it.
    const std::size_t before = document.observers<ArchetypeObserver>().size();
    {
        // Declared before the recorder that writes to it, so it outlives the recorder when the
        // block ends.
        EventLog log;
        test::OpsRecorder<ArchetypeObserver> recorder(document, "ArchetypeObserver", log);
        EXPECT_EQ(document.observers<ArchetypeObserver>().size(), before + 1);
        document.makeAsset<MeshComponent>("mesh");
        // One asset gives one line, since this recorder listens on a single list and the log is
        // not filtered.
        EXPECT_EQ(log.size(), 1u);
    }
    // Leaving the block destroyed the recorder, and that alone must take it off the list; no
    // explicit detach is called.
    EXPECT_EQ(document.observers<ArchetypeObserver>().size(), before);
}

} // namespace
} // namespace quorin::dawn
