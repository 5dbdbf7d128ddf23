/*
 * Follows entities through the three states that undo gives them: alive, soft-deleted but still
 * valid in the registry, and erased for good. Creating and destroying switch between the first
 * two, and an entity is erased once the history drops the command that could bring it back. The
 * tests also check that links, parents and hidden lists are released by a destruction and restored
 * by one undo. A seeded random walk at the end mixes these operations and checks that observer
 * notifications still balance.
 */
#include "support/UndoDocumentTest.h"

#include "document/Archetypes.h"
#include "document/CreateDestroy.h"
#include "document/Edits.h"
#include "document/LightInstance.h"
#include "document/ObjectDefinition.h"
#include "document/SceneGraph.h"
#include "document/VisibilityConfig.h"
#include "document/components/Components.h"
#include "document/observers/EntityObservers.h"
#include "foundation/command/CommandStack.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace quorin::dawn {
namespace {

class CreateDestroyTest : public test::UndoDocumentTest {};

// Undo keeps the entity and its components in the registry, so handles held elsewhere stay usable
// and redo revives the same id instead of creating a new one.
TEST_F(CreateDestroyTest, UndoingACreationSoftDeletesAndRedoBringsBackTheSameEntity) {
    const entt::entity camera = addCamera(document, ArchetypeLevel::Public);
    ASSERT_NE(camera, entt::null);
    EXPECT_EQ(stack().history().size(), 1u);
    EXPECT_FALSE(isUndead(camera));

    undo();
    ASSERT_TRUE(registry().valid(camera));
    EXPECT_TRUE(isUndead(camera));

    redo();
    EXPECT_TRUE(registry().valid(camera));
    EXPECT_FALSE(isUndead(camera));
    EXPECT_TRUE(registry().all_of<CameraComponent>(camera));
}

TEST_F(CreateDestroyTest, AnUndoneCreationIsErasedWhenTheHistoryForgetsIt) {
    const entt::entity camera = addCamera(document, ArchetypeLevel::Public);
    undo();
    ASSERT_TRUE(registry().valid(camera));

    // Recording a new command after an undo discards what could have been redone. With it goes the
    // last way back to the camera, so its entity is erased.
    addMaterial(document, ArchetypeLevel::Public);
    EXPECT_FALSE(registry().valid(camera));
}

// destroyCamera takes no level: the one given at creation decides, so the same call that
// soft-deletes a Public camera erases this one without a command.
TEST_F(CreateDestroyTest, TheSystemLevelCreatesAndErasesWithoutCommands) {
    const entt::entity camera = addCamera(document, ArchetypeLevel::System);
    ASSERT_TRUE(registry().valid(camera));
    EXPECT_TRUE(stack().history().empty());

    EXPECT_TRUE(destroyCamera(document, camera));
    EXPECT_FALSE(registry().valid(camera));
    EXPECT_TRUE(stack().history().empty());
}

TEST_F(CreateDestroyTest, AUsedLightDefinitionIsNotDestroyed) {
    const entt::entity definition = addLightDefinition(document, ArchetypeLevel::Public);
    const entt::entity instance = addLightInstance(document, ArchetypeLevel::Public, entt::null);
    ASSERT_TRUE(editLightInstanceDefinition(document, instance, definition));
    // The set-up steps have been recorded too, so the check compares with this size instead of
    // expecting an empty history.
    const auto entries = stack().history().size();

    EXPECT_FALSE(destroyLightDefinition(document, definition));
    EXPECT_FALSE(isUndead(definition));
    EXPECT_EQ(stack().history().size(), entries);
}

// The tree is root, then group, then an object and a light side by side. Destroying the middle
// group must take both children along but leave root alive.
TEST_F(CreateDestroyTest, DestroyingAGroupTakesItsSubtreeAndItsHidingAndOneUndoRestoresAll) {
    const entt::entity root = addGroupInstance(document, ArchetypeLevel::Public, entt::null);
    const entt::entity group = addGroupInstance(document, ArchetypeLevel::Public, root);
    const entt::entity object = addObjectInstance(document, ArchetypeLevel::Public, group);
    const entt::entity light = addLightInstance(document, ArchetypeLevel::Public, group);
    const entt::entity configuration = addVisibilityConfig(document, ArchetypeLevel::Public);
    // The group is listed twice on purpose, to pin down how duplicates are treated.
    ASSERT_TRUE(editVisibilityConfigHiddenEntities(document, configuration, {object, group, group}));
    ASSERT_EQ(parentOf(document, object), group);

    // The batch gathers everything the destruction records into one entry, so the single undo
    // below restores all of it.
    stack().beginBatch();
    EXPECT_TRUE(destroyGroupInstance(document, group));
    stack().endBatch();
    EXPECT_TRUE(isUndead(group));
    EXPECT_TRUE(isUndead(object));
    EXPECT_TRUE(isUndead(light));
    EXPECT_EQ(parentOf(document, group), entt::null);
    EXPECT_TRUE(registry().get<RelationshipComponent>(root).children.empty());
    // Each destroyed entity takes one occurrence of itself out of the list: object, group, group
    // loses the object and one group, which leaves a single group. Undo then has to restore the
    // earlier order as well as the entries.
    EXPECT_EQ(visibilityConfigHiddenList(document, configuration), (std::vector<entt::entity>{group}));

    undo();
    for (const entt::entity entity : {group, object, light}) {
        EXPECT_FALSE(isUndead(entity));
    }
    EXPECT_EQ(parentOf(document, group), root);
    EXPECT_EQ(parentOf(document, object), group);
    EXPECT_EQ(parentOf(document, light), group);
    EXPECT_EQ(visibilityConfigHiddenList(document, configuration),
              (std::vector<entt::entity>{object, group, group}));
}

// Destroying the definition empties its links and its URI while the entity is still valid, so the
// material's use count falls to 0 even though undo can still bring the definition back.
TEST_F(CreateDestroyTest, DestroyingADefinitionUnlinksItAndOneUndoBringsItBackWithItsLinks) {
    const entt::entity mesh = document.makeAsset<MeshComponent>("mesh");
    const entt::entity material = addMaterial(document, ArchetypeLevel::Public);
    const entt::entity definition = addObjectDefinition(document, ArchetypeLevel::Public);
    ASSERT_TRUE(editObjectDefinitionMesh(document, definition, mesh));
    ASSERT_TRUE(editObjectDefinitionMaterials(document, definition, {material}));
    ASSERT_TRUE(editArchetypeUri(document, definition, Uri("importer", "1234", "chair")));

    stack().beginBatch();
    EXPECT_TRUE(destroyObjectDefinition(document, definition));
    stack().endBatch();
    EXPECT_TRUE(isUndead(definition));
    EXPECT_EQ(objectDefinitionMesh(document, definition), entt::null);
    EXPECT_TRUE(objectDefinitionMaterials(document, definition).empty());
    EXPECT_TRUE(archetypeUri(document, definition).toString().empty());
    EXPECT_EQ(useCount(document, material), 0u);

    undo();
    EXPECT_FALSE(isUndead(definition));
    EXPECT_EQ(objectDefinitionMesh(document, definition), mesh);
    EXPECT_EQ(objectDefinitionMaterials(document, definition), (std::vector<entt::entity>{material}));
    EXPECT_EQ(archetypeUri(document, definition).toString(), Uri("importer", "1234", "chair").toString());
    EXPECT_EQ(useCount(document, material), 1u);
}

// Each destruction is one entry and 21 are made, one more than the history keeps, so exactly the
// oldest falls off. Its entity is erased, while the other twenty stay soft-deleted because they
// can still be undone. If the limit changes, the 21 has to follow it.
TEST_F(CreateDestroyTest, ADestructionFallingOffTheHistoryErasesItsEntity) {
    std::vector<entt::entity> publicOnes;
    for (int i = 0; i < 21; ++i) {
        publicOnes.push_back(addMaterial(document, ArchetypeLevel::Public));
    }
    // The creations are forgotten first, so that only destructions compete for room in the
    // history.
    stack().clear();
    for (const entt::entity material : publicOnes) {
        stack().beginBatch();
        ASSERT_TRUE(destroyMaterial(document, material));
        stack().endBatch();
    }
    EXPECT_EQ(stack().history().size(), stack().limit());
    EXPECT_FALSE(registry().valid(publicOnes.front()));
    for (std::size_t i = 1; i < publicOnes.size(); ++i) {
        EXPECT_TRUE(registry().valid(publicOnes[i]));
        EXPECT_TRUE(isUndead(publicOnes[i]));
    }
}

// Net notifications per entity id (index and version): +1 for each `added`, -1 for each
// `removed`.
class NetNotifications final : public ArchetypeObserver {
public:
    using ArchetypeObserver::ArchetypeObserver;

    // A missing key starts at zero, so a removal without an earlier addition shows up as -1
    // instead of being lost.
    void added(entt::entity entity, Archetype::Type) override { ++m_net[entity]; }
    void removed(entt::entity entity, Archetype::Type) override { --m_net[entity]; }

    // Looks the id up without inserting it; an entity that was never reported counts as 0.
    [[nodiscard]] int of(entt::entity entity) const {
        const auto found = m_net.find(entity);
        return found == m_net.end() ? 0 : found->second;
    }

private:
    std::map<entt::entity, int> m_net;
};

// Mixes creation, destruction, undo and redo for 25 steps, then checks every entity ever made,
// including those that are erased by then.
TEST_F(CreateDestroyTest, ManyStepsLeaveNoDanglingEntityOrUnbalancedNotification) {
    // Registered before the first step, so that no creation goes uncounted.
    NetNotifications net(document);
    // The fixed seed makes the walk repeatable. The standard prescribes this generator's output,
    // and taking a plain remainder avoids the library distributions, whose results may differ
    // between platforms.
    std::mt19937 random(7);
    std::vector<entt::entity> made;

    for (int step = 0; step < 25; ++step) {
        switch (random() % 5) {
        case 0:
            made.push_back(addCamera(document, ArchetypeLevel::Public));
            break;
        case 1: {
            const entt::entity parent = made.empty() ? entt::null : made.back();
            // The last entity made may have been undone or erased since. Validity is tested before
            // the component lookup, which must not be made with an erased id.
            const bool isGroup = parent != entt::null && registry().valid(parent) && !isUndead(parent) &&
                                 registry().all_of<GroupInstanceComponent>(parent);
            made.push_back(
                addObjectInstance(document, ArchetypeLevel::Public, isGroup ? parent : entt::null));
            // Added after the object, so the group is now the last one made and a following step
            // of this kind can nest its object in it.
            made.push_back(addGroupInstance(document, ArchetypeLevel::Public, entt::null));
            break;
        }
        case 2:
            // Searches from the newest backwards and destroys the first entity still alive; if
            // there is none, the step does nothing.
            for (auto it = made.rbegin(); it != made.rend(); ++it) {
                if (registry().valid(*it) && !isUndead(*it)) {
                    stack().beginBatch();
                    if (registry().all_of<CameraComponent>(*it)) {
                        destroyCamera(document, *it);
                    } else if (registry().all_of<GroupInstanceComponent>(*it)) {
                        // The walk makes only cameras, groups and objects, so whatever is neither
                        // a camera nor a group goes to the object function.
                        destroyGroupInstance(document, *it);
                    } else {
                        destroyObjectInstance(document, *it);
                    }
                    stack().endBatch();
                    break;
                }
            }
            break;
        case 3:
            undo();
            break;
        default:
            redo();
            break;
        }
    }

    std::map<std::string, int> states;
    for (const entt::entity entity : made) {
        const std::string text = std::to_string(entt::to_integral(entity));
        if (!registry().valid(entity)) {
            ++states["erased"];
            // Erasing must not report a second removal: created, soft-deleted and then erased is
            // +1 and -1, which nets 0, while another removal would give -1.
            EXPECT_EQ(net.of(entity), 0) << text;
            continue;
        }
        ++states[isUndead(entity) ? "soft-deleted" : "alive"];
        // A soft deletion counts as removed and a return as added, so created, undone and redone
        // is +1, -1, +1 and nets 1.
        EXPECT_EQ(net.of(entity), isUndead(entity) ? 0 : 1) << text;
        const auto* relationship = registry().try_get<RelationshipComponent>(entity);
        if (relationship == nullptr) {
            continue;
        }
        // Parents and children need only be valid here. A link to a soft-deleted entity passes;
        // one to an erased entity fails.
        if (relationship->parent != entt::null) {
            EXPECT_TRUE(registry().valid(relationship->parent)) << text;
        }
        for (const entt::entity child : relationship->children) {
            EXPECT_TRUE(registry().valid(child)) << text;
        }
    }
    // The walk reaches every state an entity can be in.
    EXPECT_EQ(states.size(), 3u);
}

} // namespace
} // namespace quorin::dawn
