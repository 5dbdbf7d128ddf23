/*
 * Checks the document's entity operations from listing and creating through destroying, assigning,
 * placing and duplicating to refilling the default content, against a real project. Mutations go
 * through the document, and the effects are read back through its lists, kind tests, use counts
 * and the undo history. Undo and redo are only queued by the document, so a system update has to
 * follow before their result can be read. Many tests take a baseline of undoable steps after their
 * setup and compare it later, which proves that an operation forms one step or records nothing.
 */
#include "document/DocumentImpl.h"

#include "api/ArchetypeList.h"
#include "api/Auxiliary.h"
#include "api/Camera.h"
#include "api/Environment.h"
#include "api/ObjectInstance.h"
#include "api/ProjectSettings.h"
#include "api/VisibilityConfig.h"

#include "document/Archetypes.h"
#include "document/Camera.h"
#include "document/Ground.h"
#include "document/Material.h"
#include "document/ObjectDefinition.h"
#include "document/ObjectInstance.h"
#include "document/Registry.h"
#include "document/SceneGraph.h"
#include "document/SelectionContext.h"
#include "document/SelectionManager.h"
#include "document/components/StateMarkers.h"
#include "engine/Engine.h"
#include "storage/support/DocumentSystem.h"

#include "foundation/command/CommandStack.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorin::dawn {
namespace {

using Type = Archetype::Type;
using Entities = std::vector<entt::entity>;
// Typed as an entity because entt::null is a tag object of its own type; this form can stand in
// entity lists and be compared and printed like any other handle.
constexpr entt::entity kNull = entt::null;

// GoogleTest builds a new fixture for each test, so entities, selection and history never carry
// over from one test to the next.
class DocumentEntities : public ::testing::Test {
protected:
    // Started before the test body runs, so the tests can rely on default content such as a
    // camera, an environment and a ground without creating it.
    DocumentEntities() { m_project.start(); }

    DocumentImpl& doc() { return m_project.document(); }
    // Applies queued undo and redo requests.
    void tick() { m_project.system().update(0.0); }
    // How many steps the history can undo.
    int undoSteps() {
        // Measures by walking the whole history back and forward again: with three steps recorded
        // it undoes three times, redoes three times and returns 3. The document ends where it was,
        // and tests go on using entity handles they took earlier, so redo has to bring entities
        // back under the same identifiers.
        int steps = 0;
        while (doc().canUndo()) {
            doc().undo();
            // Without this update the undo would stay queued and the next canUndo() would be asked
            // about an unchanged history.
            tick();
            ++steps;
        }
        // Redoes exactly as many steps as were undone, so the count leaves no redo entries of its
        // own behind.
        for (int i = 0; i < steps; ++i) {
            doc().redo();
            tick();
        }
        return steps;
    }

    test::DocumentSystem m_project;
};

// The handles of one kind come in the order of the document's lists, each naming its entity in
// this document.
TEST_F(DocumentEntities, HandlesOfAKindFollowTheDocumentsLists) {
    // A second environment beside the default one makes the later front() checks meaningful: they
    // pass only if the newest entity leads the list.
    const entt::entity environment = doc().createArchetype(Type::Environment);
    const entt::entity first = doc().createArchetype(Type::ObjectInstance);
    const entt::entity second = doc().createArchetype(Type::ObjectInstance);
    struct Case {
        Type type;
        Entities handles;
    };
    // Generic because getArchetypes yields a different handle type for each kind; reducing them to
    // plain entities makes them comparable with the document's lists.
    const auto entities = [](const auto& handles) {
        Entities result;
        for (const auto& handle : handles) {
            result.push_back(handle.entity());
        }
        return result;
    };
    const Case cases[] = {
        {Type::Camera, entities(getArchetypes<Camera>(doc()))},
        {Type::Environment, entities(getArchetypes<Environment>(doc()))},
        {Type::ObjectInstance, entities(getArchetypes<ObjectInstance>(doc()))},
        {Type::VisibilityConfig, entities(getArchetypes<VisibilityConfig>(doc()))},
    };
    for (const Case& c : cases) {
        // The kind is streamed as a number so that a failure in the loop tells which case broke.
        EXPECT_EQ(c.handles, doc().entitiesOfType(c.type)) << static_cast<std::uint64_t>(c.type);
        // Guards the comparison above, which two empty lists would also satisfy.
        EXPECT_FALSE(c.handles.empty());
    }
    // The instance created last comes first.
    EXPECT_EQ(entities(getArchetypes<ObjectInstance>(doc())), (Entities{second, first}));
    // Handles are equal when built from the same entity and document, so a handle made by hand
    // matches the listed one.
    EXPECT_EQ(getArchetypes<Environment>(doc()).front(), Environment(environment, &doc()));
    EXPECT_EQ(getArchetypes<Environment>(doc()).front().heliodon().entity(), environment);
}

TEST_F(DocumentEntities, ListsByKindFollowTheKindTableAndNewestFirst) {
    // The qualification is needed because the local variable hides the function of the same name,
    // even inside its own initialiser.
    const entt::entity freeCamera = dawn::freeCamera(doc());
    // Read before another camera is created; afterwards front() would give the newer one.
    const entt::entity defaultCamera = doc().entitiesOfType(Type::Camera).front();
    const entt::entity newer = doc().createArchetype(Type::Camera);

    EXPECT_EQ(doc().entitiesOfType(Type::Camera), (Entities{newer, defaultCamera, freeCamera}));
    // A mask of two kinds joins their lists without removing duplicates. The free camera appears
    // twice, once for its own kind and once among the cameras, and its kind leads although it is
    // written second in the mask.
    EXPECT_EQ(doc().entitiesOfType(Type::Camera | Type::FreeCamera),
              (Entities{freeCamera, newer, defaultCamera, freeCamera}));
    // Auxiliary lists no entity even though the document hands out an auxiliary handle.
    for (const Type mask : {Type::Auxiliary, Type::SceneGraphItem, Type::Instance, Type::None}) {
        EXPECT_TRUE(doc().entitiesOfType(mask).empty()) << static_cast<std::uint64_t>(mask);
    }

    ASSERT_TRUE(doc().destroy(Type::Camera, newer));
    EXPECT_EQ(doc().entitiesOfType(Type::Camera), (Entities{defaultCamera, freeCamera}));
    // The predicate narrows the list to entities it accepts, which is how the free camera is kept
    // out of a plain camera query.
    EXPECT_EQ(doc().collectEntitiesOfType(Type::Camera, [&](entt::entity e) { return e != freeCamera; }),
              Entities{defaultCamera});
}

TEST_F(DocumentEntities, KindTestsTakeExactlyOneKindOfALiveEntity) {
    const entt::entity camera = doc().entitiesOfType(Type::Camera).front();
    EXPECT_TRUE(doc().isOfType(Type::Camera, camera));
    // One entity can answer to a broader kind as well as to its own, yet the combined mask on the
    // next line is refused although one of its bits fits.
    EXPECT_TRUE(doc().isOfType(Type::Asset, camera));
    EXPECT_FALSE(doc().isOfType(Type::Camera | Type::Material, camera));
    EXPECT_FALSE(doc().isOfType(Type::Gizmo, camera));
    EXPECT_FALSE(doc().isOfType(Type::Camera, kNull));

    const entt::entity made = doc().createArchetype(Type::Camera);
    ASSERT_TRUE(doc().destroy(Type::Camera, made));
    // Destroying hides the entity from isOfType while typeOf still reports its kind, so typeOf
    // cannot serve as a test for being alive.
    EXPECT_FALSE(doc().isOfType(Type::Camera, made));
    EXPECT_EQ(doc().typeOf(made), Type::Camera) << "a soft-deleted entity keeps its kind";
    EXPECT_EQ(doc().typeOf(kNull), std::nullopt);
}

TEST_F(DocumentEntities, CreationIsOneUndoStepAndRefusedKindsRecordNothing) {
    // These kinds yield a null entity, and the check after the loop shows that a refusal leaves
    // the history empty.
    for (const Type refused : {Type::Ground, Type::ProjectSettings, Type::FreeCamera, Type::Asset, Type::Gizmo}) {
        EXPECT_EQ(doc().createArchetype(refused), kNull) << static_cast<std::uint64_t>(refused);
    }
    EXPECT_FALSE(doc().canUndo());

    // The order matters at the end of the test: the visibility configuration is created last, so a
    // single undo removes exactly that one.
    const Type created[] = {Type::ObjectDefinition, Type::Environment, Type::LightDefinition, Type::Camera,
                            Type::Material,         Type::Baking,      Type::OrthoCamera,     Type::ObjectInstance,
                            Type::GroupInstance,    Type::LightInstance, Type::VisibilityConfig};
    int steps = 0;
    for (const Type type : created) {
        const entt::entity entity = doc().createArchetype(type);
        ASSERT_TRUE(doc().isOfType(type, entity)) << static_cast<std::uint64_t>(type);
        // The count undoes and redoes the whole history each time round, so the creations are also
        // replayed repeatedly, up to eleven steps in the last round.
        EXPECT_EQ(undoSteps(), ++steps);
    }
    doc().undo();
    tick();
    // Of the two configurations, the default one and the created one, only the default remains.
    EXPECT_TRUE(doc().entitiesOfType(Type::VisibilityConfig).size() == 1U);
}

TEST_F(DocumentEntities, DestructionKeepsWhatTheDocumentNeeds) {
    const entt::entity environment = doc().entitiesOfType(Type::Environment).front();
    const entt::entity visibility = doc().entitiesOfType(Type::VisibilityConfig).front();
    const entt::entity settings = doc().entitiesOfType(Type::ProjectSettings).front();
    const entt::entity ground = doc().entitiesOfType(Type::Ground).front();

    EXPECT_FALSE(doc().canDestroy(Type::Environment, environment)) << "the last environment";
    EXPECT_FALSE(doc().canDestroy(Type::VisibilityConfig, visibility)) << "the last configuration";
    EXPECT_FALSE(doc().canDestroy(Type::FreeCamera, dawn::freeCamera(doc())));
    EXPECT_FALSE(doc().destroy(Type::ProjectSettings, settings));
    EXPECT_FALSE(doc().destroy(Type::Ground, ground));

    // The rule depends on how many live environments there are, not on which one is the default:
    // with two the first may go, and once the second is destroyed the first is protected again.
    const entt::entity second = doc().createArchetype(Type::Environment);
    EXPECT_TRUE(doc().canDestroy(Type::Environment, environment));
    EXPECT_TRUE(doc().destroy(Type::Environment, second));
    EXPECT_FALSE(doc().canDestroy(Type::Environment, environment));

    const entt::entity instance = doc().createArchetype(Type::ObjectInstance);
    EXPECT_TRUE(doc().canDestroy(Type::ObjectInstance, instance));
}

TEST_F(DocumentEntities, AnAssetInUseCannotBeDestroyed) {
    const entt::entity material = doc().createArchetype(Type::Material);
    const entt::entity definition = doc().createArchetype(Type::ObjectDefinition);
    // Gives the definition one empty slot, since assigning a material fills an existing slot and
    // does not add one.
    ASSERT_TRUE(setObjectDefinitionMaterials(doc(), definition, {kNull}));
    EXPECT_EQ(doc().useCount(Type::Material, material), 0U);
    EXPECT_TRUE(doc().canDestroy(Type::Material, material));

    doc().assignMaterial(material, definition, 0, false);
    EXPECT_EQ(doc().useCount(Type::Material, material), 1U);
    // A single use is enough to block destruction; destroy() applies the same rule as canDestroy()
    // and reports the refusal by returning false.
    EXPECT_FALSE(doc().canDestroy(Type::Material, material));
    EXPECT_FALSE(doc().destroy(Type::Material, material));

    const entt::entity instance = doc().createArchetype(Type::ObjectInstance);
    // The largest 32-bit value marks a question that has no answer, here an instance asked about
    // as a material and a kind whose uses are not counted. It differs from 0, which means a
    // countable entity that nobody uses.
    EXPECT_EQ(doc().useCount(Type::Material, instance), 0xFFFFFFFFU);
    EXPECT_EQ(doc().useCount(Type::ObjectInstance, instance), 0xFFFFFFFFU);
}

TEST_F(DocumentEntities, AssigningAMaterialIsOneStepAndIgnoresSlotsBeyondTheList) {
    const entt::entity material = doc().createArchetype(Type::Material);
    const entt::entity definition = doc().createArchetype(Type::ObjectDefinition);
    // Two slots make 0 and 1 the valid indices, so the index 2 used below is the first one past
    // the end.
    ASSERT_TRUE(setObjectDefinitionMaterials(doc(), definition, {kNull, kNull}));
    // Taken after the setup, so the checks do not depend on how many steps the setup recorded.
    const int before = undoSteps();

    doc().assignMaterial(material, definition, 2, false);
    EXPECT_EQ(undoSteps(), before);
    doc().assignMaterial(material, definition, 1, false);
    EXPECT_EQ(objectDefinitionMaterials(doc(), definition), (Entities{kNull, material}));
    EXPECT_EQ(undoSteps(), before + 1);
    doc().assignMaterial(material, definition, 1, false);
    EXPECT_EQ(undoSteps(), before + 1) << "already in the slot";
    // Passes the definition itself as the material; the wrong kind is ignored without touching the
    // slot or the history.
    doc().assignMaterial(definition, definition, 0, false);
    EXPECT_EQ(undoSteps(), before + 1) << "not a material";
}

TEST_F(DocumentEntities, AReplacedMaterialIsPurgedInTheSameStepWhenAskedAndUnused) {
    const entt::entity first = doc().createArchetype(Type::Material);
    const entt::entity second = doc().createArchetype(Type::Material);
    const entt::entity third = doc().createArchetype(Type::Material);
    const entt::entity definition = doc().createArchetype(Type::ObjectDefinition);
    ASSERT_TRUE(setObjectDefinitionMaterials(doc(), definition, {first}));
    const int before = undoSteps();

    // The last argument asks for the replaced material to be purged. It is false here, so the
    // first material survives although no slot holds it any more.
    doc().assignMaterial(second, definition, 0, false);
    EXPECT_TRUE(doc().isMaterial(first)) << "kept unless asked";
    doc().assignMaterial(third, definition, 0, true);
    EXPECT_FALSE(doc().isMaterial(second));
    // Two assignments make two steps; the purge of the second material adds none of its own.
    EXPECT_EQ(undoSteps(), before + 2);

    // One undo must restore both halves of the step, the purged material and the slot that pointed
    // to it.
    doc().undo();
    tick();
    EXPECT_TRUE(doc().isMaterial(second));
    EXPECT_EQ(objectDefinitionMaterials(doc(), definition), Entities{second});
}

TEST_F(DocumentEntities, HandlesOfTheSingularEntitiesAndTheCurrentCamera) {
    EXPECT_EQ(doc().projectSettings().entity(), doc().entitiesOfType(Type::ProjectSettings).front());
    EXPECT_EQ(doc().projectSettings().name(), "My Project");
    EXPECT_TRUE(doc().auxiliary().document() == &doc());
    // No camera has been selected by this test, so the free camera is the current one.
    const std::optional<Camera> current = doc().currentCamera();
    ASSERT_TRUE(current.has_value());
    EXPECT_EQ(current->entity(), dawn::freeCamera(doc()));
}

TEST_F(DocumentEntities, InstantiatingPlacesOneNamedInstanceInOneStep) {
    const entt::entity definition = doc().createArchetype(Type::ObjectDefinition);
    setArchetypeName(doc(), definition, "Chair");
    const entt::entity ground = doc().entitiesOfType(Type::Ground).front();
    const int before = undoSteps();

    // The ground is passed as the surface hit, not as a scene parent, so the new instance ends up
    // at the root with a null parent.
    doc().instantiate(definition, {1.0f, 2.0f, 3.0f}, ground);
    const Entities instances = doc().entitiesOfType(Type::ObjectInstance);
    ASSERT_EQ(instances.size(), 1U);
    const entt::entity instance = instances.front();
    EXPECT_EQ(archetypeName(doc(), instance), "Chair");
    EXPECT_EQ(parentOf(doc(), instance), kNull) << "the ground is no parent";
    EXPECT_EQ(transformOf(doc(), instance).position(), glm::vec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(doc().useCount(Type::ObjectDefinition, definition), 1U);
    // Creating, naming, positioning and linking the instance to its definition together count as
    // one step, which the undo below takes back whole.
    EXPECT_EQ(undoSteps(), before + 1);

    doc().undo();
    tick();
    EXPECT_TRUE(doc().entitiesOfType(Type::ObjectInstance).empty());
}

TEST_F(DocumentEntities, LightsArePlacedAtTheRootAndOtherKindsNotAtAll) {
    const entt::entity light = doc().createArchetype(Type::LightDefinition);
    const entt::entity group = doc().createArchetype(Type::GroupInstance);
    // A group is offered as the parent on purpose; the light instance still lands at the root.
    doc().instantiate(light, {0.0f, 1.0f, 0.0f}, group);
    const Entities lights = doc().entitiesOfType(Type::LightInstance);
    ASSERT_EQ(lights.size(), 1U);
    EXPECT_EQ(parentOf(doc(), lights.front()), kNull);

    // Taken before the material is created, so the expected difference of one is that creation and
    // the refused placement contributes nothing.
    const int before = undoSteps();
    const entt::entity material = doc().createArchetype(Type::Material);
    EXPECT_FALSE(doc().canInstantiate(material));
    doc().instantiate(material, {}, kNull);
    EXPECT_EQ(undoSteps(), before + 1) << "only the material's creation";
    // This overload reports a refusal as an empty optional, whereas the other gives the caller no
    // result to inspect.
    EXPECT_EQ(doc().instantiate(material, ArchetypeLevel::Public, {}, kNull), std::nullopt);
}

TEST_F(DocumentEntities, ExportableAreTexturesDefinitionsAndMaterialsButOverlays) {
    const entt::entity realistic = doc().createArchetype(Type::Material);
    // Pins the model a new material starts with, so the change to Overlay below is what flips the
    // answer.
    ASSERT_EQ(materialModel(doc(), realistic), MaterialModel::Realistic);
    EXPECT_TRUE(doc().isExportable(realistic));
    ASSERT_TRUE(setMaterialModel(doc(), realistic, MaterialModel::Overlay));
    EXPECT_FALSE(doc().isExportable(realistic));
    EXPECT_TRUE(doc().isExportable(doc().createArchetype(Type::ObjectDefinition)));
    EXPECT_FALSE(doc().isExportable(doc().entitiesOfType(Type::Camera).front()));
}

TEST_F(DocumentEntities, DuplicableKindsAndScenesWhoseChildrenAreDuplicable) {
    const entt::entity camera = doc().entitiesOfType(Type::Camera).front();
    EXPECT_TRUE(doc().canDuplicate(Type::Camera, camera));
    // The free camera can be copied although it can be neither created directly nor destroyed.
    EXPECT_TRUE(doc().canDuplicate(Type::FreeCamera, dawn::freeCamera(doc())));
    EXPECT_FALSE(doc().canDuplicate(Type::ProjectSettings, doc().entitiesOfType(Type::ProjectSettings).front()));
    EXPECT_FALSE(doc().canDuplicate(Type::Ground, doc().entitiesOfType(Type::Ground).front()));
    // Duplication wants the concrete kind: the same camera passes isOfType as an asset but is
    // refused here under that kind.
    EXPECT_FALSE(doc().canDuplicate(Type::Asset, camera));

    const entt::entity group = doc().createArchetype(Type::GroupInstance);
    EXPECT_TRUE(doc().canDuplicate(Type::GroupInstance, group)) << "no children";
    const entt::entity child = doc().createArchetype(Type::ObjectInstance);
    // Moves a duplicable instance into the group, so the second check has a child to consider
    // while the first had none.
    ASSERT_TRUE(reparent(doc(), child, group));
    EXPECT_TRUE(doc().canDuplicate(Type::GroupInstance, group));
}

TEST_F(DocumentEntities, DuplicationIsOneStepAndAFreeCameraBecomesACamera) {
    const int before = undoSteps();
    // Copying the free camera yields an ordinary camera, so the document does not gain a second
    // free one.
    const entt::entity copy = doc().duplicate(Type::FreeCamera, dawn::freeCamera(doc()));
    ASSERT_TRUE(doc().isOfType(Type::Camera, copy));
    EXPECT_FALSE(doc().isOfType(Type::FreeCamera, copy));
    EXPECT_EQ(undoSteps(), before + 1);
    // A refused duplication returns the null entity and leaves the step count where it was.
    EXPECT_EQ(doc().duplicate(Type::Ground, doc().entitiesOfType(Type::Ground).front()), kNull);
    EXPECT_EQ(undoSteps(), before + 1);

    const entt::entity group = doc().createArchetype(Type::GroupInstance);
    const entt::entity parent = doc().createArchetype(Type::GroupInstance);
    ASSERT_TRUE(reparent(doc(), group, parent));
    const entt::entity groupCopy = doc().duplicate(Type::GroupInstance, group);
    ASSERT_TRUE(doc().isOfType(Type::GroupInstance, groupCopy));
    EXPECT_EQ(parentOf(doc(), groupCopy), parent) << "the copy keeps the parent";
}

TEST_F(DocumentEntities, MakeUniqueReplacesASharedDefinitionByItsOwnCopy) {
    // The default content holds the ground's definition.
    const std::size_t defaults = doc().entitiesOfType(Type::ObjectDefinition).size();
    const entt::entity definition = doc().createArchetype(Type::ObjectDefinition);
    // Placed twice so that both instances share one definition, the situation makeUnique is meant
    // to resolve.
    doc().instantiate(definition, {}, kNull);
    doc().instantiate(definition, {}, kNull);
    const Entities instances = doc().entitiesOfType(Type::ObjectInstance);
    ASSERT_EQ(instances.size(), 2U);
    const int before = undoSteps();

    // Replaces only this instance's definition; the original stays because the other instance
    // still uses it.
    doc().makeUnique(instances[0]);
    const entt::entity own = objectInstanceDefinition(doc(), instances[0]);
    EXPECT_NE(own, definition);
    EXPECT_TRUE(doc().isObjectDefinition(definition)) << "still used by the other instance";
    EXPECT_EQ(undoSteps(), before + 1);

    // By now this instance is the sole user, yet it still receives a fresh copy. The original then
    // has no users and is removed, leaving the defaults plus two copies.
    doc().makeUnique(instances[1]);
    EXPECT_FALSE(doc().isObjectDefinition(definition)) << "the unused original goes in the same step";
    EXPECT_EQ(doc().entitiesOfType(Type::ObjectDefinition).size(), defaults + 2);
    EXPECT_EQ(undoSteps(), before + 2);
}

TEST_F(DocumentEntities, TheCurrentCameraIsTheSelectedCamera) {
    EXPECT_EQ(doc().currentCameraEntity(), dawn::freeCamera(doc()));
    const entt::entity camera = doc().entitiesOfType(Type::Camera).front();
    // Selecting a camera is all it takes to make it current; the assertion stops the test if the
    // selection was refused.
    ASSERT_TRUE(doc().selectionManager().select({camera}, 32, SelectionManager::Replace).has_value());
    EXPECT_EQ(doc().currentCameraEntity(), camera);
}

// Filling a document that has its default content (the engine initialised twice, or a second
// reset) finds every default entity instead of adding a second set.
TEST_F(DocumentEntities, ResetToDefaultsOnAFilledDocumentAddsNothing) {
    const Type kinds[] = {Type::ProjectSettings, Type::Ground, Type::Environment,      Type::FreeCamera,
                          Type::Camera,          Type::Baking, Type::VisibilityConfig, Type::Auxiliary};
    std::vector<Entities> before;
    for (const Type kind : kinds) {
        before.push_back(doc().entitiesOfType(kind));
    }
    // Counts archetype components across kinds, so an extra entity of a kind missing from the
    // table above would be noticed too.
    const std::size_t entities = doc().registry().storage<ArchetypeComponent>().size();
    const Entities environment =
        doc().selectionManager().selection(static_cast<std::uint64_t>(SelectionContext::Environment));

    // Exercises both ways of filling the document, the direct reset and a repeated engine
    // initialisation, which must still report success.
    doc().resetToDefaults();
    EXPECT_TRUE(m_project.system().engine().initialize());

    for (std::size_t i = 0; i < std::size(kinds); ++i) {
        EXPECT_EQ(doc().entitiesOfType(kinds[i]), before[i]) << static_cast<std::uint64_t>(kinds[i]);
    }
    // Fixes the absolute number, because the comparison with the earlier lists would also pass if
    // the project had started with two environments.
    EXPECT_EQ(doc().entitiesOfType(Type::Environment).size(), 1U);
    EXPECT_EQ(doc().registry().storage<ArchetypeComponent>().size(), entities);
    EXPECT_EQ(doc().selectionManager().selection(static_cast<std::uint64_t>(SelectionContext::Environment)),
              environment);
    // Finding the defaults in place must not mark the entities as modified.
    EXPECT_EQ(doc().modifiedFlags() & DocumentImpl::entitiesModified, 0U);
}

// A document whose default camera was deleted gets one back; the other kinds stay single.
TEST_F(DocumentEntities, ResetToDefaultsMakesOnlyWhatIsMissing) {
    const entt::entity freeCamera = dawn::freeCamera(doc());
    // The camera list includes the free camera, so it is filtered out to reach the default one,
    // the only camera that may be destroyed here.
    const entt::entity defaultCamera =
        doc().collectEntitiesOfType(Type::Camera, [&](entt::entity e) { return e != freeCamera; }).front();
    ASSERT_TRUE(doc().destroy(Type::Camera, defaultCamera));
    const Entities environments = doc().entitiesOfType(Type::Environment);

    doc().resetToDefaults();
    const Entities cameras =
        doc().collectEntitiesOfType(Type::Camera, [&](entt::entity e) { return e != freeCamera; });
    // Exactly one ordinary camera comes back, and the assertion also protects the front() call
    // that follows.
    ASSERT_EQ(cameras.size(), 1U);
    EXPECT_EQ(archetypeName(doc(), cameras.front()), "Default");
    // Compares entities rather than counts, so an environment that was replaced by a new one would
    // fail as well.
    EXPECT_EQ(doc().entitiesOfType(Type::Environment), environments);
}

} // namespace
} // namespace quorin::dawn
