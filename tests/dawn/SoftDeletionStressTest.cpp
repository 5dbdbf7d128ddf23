/*
 * Drives a document through seeded pseudo-random runs of creating, linking, selecting, destroying,
 * duplicating, undoing and redoing, then judges the end state. Entities returned by the creating
 * calls go into one list that is never pruned, so destroyed ones can still be looked up at the
 * end. Each of them must then be erased, soft-deleted or alive, with a notification count that
 * fits, and no link or selection may point at something gone. A separate test pins down the moment
 * when a soft-deleted entity is finally erased from the registry.
 */
#include "support/TestDocument.h"

#include "document/ArchetypeType.h"
#include "document/Archetypes.h"
#include "document/CreateDestroy.h"
#include "document/Duplicate.h"
#include "document/Edits.h"
#include "document/LightInstance.h"
#include "document/ObjectDefinition.h"
#include "document/ObjectInstance.h"
#include "document/Render.h"
#include "document/SelectionContext.h"
#include "document/SelectionManager.h"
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

using test::TestDocument;

// Walked both when selecting and when checking the selections at the end, so a context left out of
// this list is neither exercised nor verified.
constexpr SelectionContext kContexts[] = {SelectionContext::AssetManager, SelectionContext::SceneGraph,
                                          SelectionContext::View,         SelectionContext::Camera,
                                          SelectionContext::Environment,  SelectionContext::VisibilityConfig};

// Checks every `added` and `removed` as it comes: the entity must still exist when the observers
// hear of it. Keeps the net count per entity id: +1 per `added`, -1 per `removed`.
class CheckingArchetypeObserver final : public ArchetypeObserver {
public:
    // Only a pointer to the document is kept, so the document must outlive the observer. In the
    // stress test it does: the observer is a local of the test body, the document a member of the
    // fixture.
    explicit CheckingArchetypeObserver(TestDocument& document)
        : ArchetypeObserver(static_cast<Document&>(document)), m_document(&document) {}

    void added(entt::entity entity, Archetype::Type) override {
        EXPECT_TRUE(m_document->registry().valid(entity));
        // A missing key starts at 0. Ids carry EnTT's version, so a recycled slot gets a key of
        // its own and does not mix its count with that of its predecessor.
        ++m_net[entity];
    }
    void removed(entt::entity entity, Archetype::Type) override {
        EXPECT_TRUE(m_document->registry().valid(entity));
        --m_net[entity];
    }

    // An entity never heard of gives 0, the same as one whose `added` and `removed` balance.
    [[nodiscard]] int of(entt::entity entity) const {
        const auto found = m_net.find(entity);
        return found == m_net.end() ? 0 : found->second;
    }

private:
    TestDocument* m_document;
    std::map<entt::entity, int> m_net;
};

// The parameter is the seed of the random run. GoogleTest builds a new fixture for each seed, so
// no document or entity list carries over from one run to the next.
class SoftDeletionStressTest : public testing::TestWithParam<unsigned> {
protected:
    foundation::CommandStack& stack() { return document.commandStack(); }
    Registry& registry() { return document.registry(); }
    // A soft-deleted entity is still valid in the registry and is told apart only by its
    // UndeadComponent. Validity has to be tested first, because all_of may not be asked about an
    // entity that no longer exists.
    bool isAlive(entt::entity entity) {
        return registry().valid(entity) && !registry().all_of<UndeadComponent>(entity);
    }

    // Rebuilds the list of candidates on each call, since undo, redo and destruction change who is
    // alive without touching `made`. Null entries in `made` drop out here because the registry
    // does not count null as valid. The result is null when nothing is alive, which callers must
    // handle.
    entt::entity anyAlive(std::mt19937& random) {
        std::vector<entt::entity> alive;
        for (const entt::entity entity : made) {
            if (isAlive(entity)) {
                alive.push_back(entity);
            }
        }
        return alive.empty() ? entt::null : alive[random() % alive.size()];
    }

    void create(std::mt19937& random) {
        // A parent is drawn whatever kind comes next, but it is used only if it happens to be a
        // group; otherwise the new entity gets a null parent. Nested groups arise this way over
        // several steps.
        const entt::entity parent = anyAlive(random);
        const bool underGroup = parent != entt::null && registry().all_of<GroupInstanceComponent>(parent);
        const entt::entity under = underGroup ? parent : entt::null;
        constexpr auto level = ArchetypeLevel::Public;
        switch (random() % 8) {
        case 0:
            made.push_back(addCamera(document, level));
            break;
        case 1:
            made.push_back(addGroupInstance(document, level, under));
            break;
        case 2:
            made.push_back(addObjectInstance(document, level, under));
            break;
        case 3:
            made.push_back(addLightInstance(document, level, under));
            break;
        case 4:
            made.push_back(addMaterial(document, level));
            break;
        case 5:
            made.push_back(addRender(document, level));
            break;
        case 6:
            made.push_back(addMesh(document, level));
            break;
        default:
            made.push_back(addVisibilityConfig(document, level));
            break;
        }
    }

    // Links and selections that make soft deletion matter: definitions, meshes, renders.
    void link(std::mt19937& random) {
        const entt::entity entity = anyAlive(random);
        if (entity == entt::null) {
            return;
        }
        if (registry().all_of<ObjectInstanceComponent>(entity)) {
            const entt::entity definition = addObjectDefinition(document, ArchetypeLevel::Public);
            // Recorded like other creations, so that a later step may destroy the definition while
            // the instance still refers to it.
            made.push_back(definition);
            static_cast<void>(editObjectInstanceDefinition(document, entity, definition));
        } else if (registry().all_of<VisibilityConfigComponent>(entity)) {
            // Cannot be null, as `entity` itself is alive, but it may be `entity` itself. The
            // edit's result is dropped: a refused edit is as good as an accepted one, since only
            // the end state is judged.
            const entt::entity hidden = anyAlive(random);
            static_cast<void>(editVisibilityConfigHiddenEntities(document, entity, {hidden}));
        }
        selectEverywhere(entity);
    }

    // Selects the entity in every selection context that accepts its kind.
    void selectEverywhere(entt::entity entity) {
        const Archetype::Type type = archetypeType(registry(), entity);
        for (const SelectionContext context : kContexts) {
            if (!acceptsKind(context, type)) {
                continue;
            }
            // These two contexts gather selections over the steps, the others hold just the latest
            // one.
            const bool many =
                context == SelectionContext::AssetManager || context == SelectionContext::SceneGraph;
            static_cast<void>(
                document.selectionManager().select({entity}, static_cast<std::uint64_t>(context),
                                                   many ? SelectionManager::Add : SelectionManager::Replace));
        }
    }

    void destroy(std::mt19937& random) {
        const entt::entity entity = anyAlive(random);
        if (entity == entt::null) {
            return;
        }
        // The destroying function must match the kind. A kind without a case is left alone and the
        // step does nothing.
        switch (archetypeType(registry(), entity)) {
        case Archetype::Type::Camera:
            destroyCamera(document, entity);
            break;
        case Archetype::Type::GroupInstance:
            destroyGroupInstance(document, entity);
            break;
        case Archetype::Type::ObjectInstance:
            destroyObjectInstance(document, entity);
            break;
        case Archetype::Type::LightInstance:
            destroyLightInstance(document, entity);
            break;
        case Archetype::Type::Material:
            destroyMaterial(document, entity);
            break;
        case Archetype::Type::Render:
            destroyRender(document, entity);
            break;
        case Archetype::Type::Mesh:
            destroyMesh(document, entity);
            break;
        case Archetype::Type::ObjectDefinition:
            destroyObjectDefinition(document, entity);
            break;
        case Archetype::Type::VisibilityConfig:
            destroyVisibilityConfig(document, entity);
            break;
        default:
            break;
        }
    }

    void duplicate(std::mt19937& random) {
        const entt::entity entity = anyAlive(random);
        if (entity == entt::null) {
            return;
        }
        constexpr auto level = ArchetypeLevel::Public;
        // A group whose children cannot be duplicated falls through to the tests below, and
        // usually nothing is copied. Kinds other than group, camera and render are never
        // duplicated.
        if (registry().all_of<GroupInstanceComponent>(entity) && canDuplicateChildren(document, entity)) {
            made.push_back(duplicateGroupInstance(document, entity, level, entt::null));
        } else if (registry().all_of<CameraComponent>(entity)) {
            made.push_back(duplicateCamera(document, entity, level));
        } else if (registry().all_of<RenderComponent>(entity)) {
            made.push_back(duplicateRender(document, entity, level));
        }
    }

    // Called for soft-deleted entities as well as living ones, because undo can bring the former
    // back and their links must still lead somewhere.
    void expectNoDanglingReference(entt::entity entity) {
        const std::string text = std::to_string(entt::to_integral(entity));
        // Null stands for a link that is not set and needs its own test, as null is never valid. A
        // soft-deleted target passes: the link must lead to an existing entity, not to a living
        // one.
        const auto validOrNull = [this](entt::entity target) {
            return target == entt::null || registry().valid(target);
        };
        if (const auto* relationship = registry().try_get<RelationshipComponent>(entity)) {
            EXPECT_TRUE(validOrNull(relationship->parent)) << text;
            for (const entt::entity child : relationship->children) {
                // Null is not accepted here, unlike for the parent: a child list has no unset
                // places.
                EXPECT_TRUE(registry().valid(child)) << text;
            }
        }
        if (registry().all_of<ObjectInstanceComponent>(entity)) {
            EXPECT_TRUE(validOrNull(objectInstanceDefinition(document, entity))) << text;
        }
        if (registry().all_of<RenderComponent>(entity)) {
            EXPECT_TRUE(validOrNull(renderCamera(document, entity))) << text;
            EXPECT_TRUE(validOrNull(renderEnvironment(document, entity))) << text;
            EXPECT_TRUE(validOrNull(renderVisibilityConfig(document, entity))) << text;
        }
        if (registry().all_of<ObjectDefinitionComponent>(entity)) {
            EXPECT_TRUE(validOrNull(objectDefinitionMesh(document, entity))) << text;
        }
    }

    TestDocument document;
    std::vector<entt::entity> made;
};

TEST_P(SoftDeletionStressTest, StepsOfCreationDestructionUndoAndRedoLeaveNothingDangling) {
    // Must be created before the first step, or the early `added` calls would be missed and the
    // counts below would come out too low.
    CheckingArchetypeObserver notifications(document);
    // The sequence of mt19937 is fixed by the C++ standard, and the choices use plain modulo, so a
    // failing seed draws the same numbers on any platform.
    std::mt19937 random(GetParam());
    for (int step = 0; step < 40; ++step) {
        // Two of the seven outcomes create, to keep the document from running empty. An undo or
        // redo may also be drawn first, when there is nothing to undo or redo yet.
        switch (random() % 7) {
        case 0:
        case 1:
            create(random);
            break;
        case 2:
            link(random);
            break;
        case 3:
            destroy(random);
            break;
        case 4:
            duplicate(random);
            break;
        case 5:
            stack().undo();
            stack().processRequests();
            break;
        default:
            stack().redo();
            stack().processRequests();
            break;
        }
    }

    std::map<std::string, int> states;
    for (const entt::entity entity : made) {
        if (entity == entt::null) {
            continue;
        }
        const std::string text = std::to_string(entt::to_integral(entity));
        if (!registry().valid(entity)) {
            ++states["erased"];
            EXPECT_EQ(notifications.of(entity), 0) << text;
            continue;
        }
        const bool alive = isAlive(entity);
        ++states[alive ? "alive" : "soft-deleted"];
        // Soft deletion must be announced as `removed` and its undo as `added`. Creating gives 1,
        // destroying 0, undoing the destruction 1 again; a missed or doubled call leaves another
        // number.
        EXPECT_EQ(notifications.of(entity), alive ? 1 : 0) << text;
        expectNoDanglingReference(entity);
    }
    for (const SelectionContext context : kContexts) {
        for (const entt::entity selected :
             document.selectionManager().selection(static_cast<std::uint64_t>(context))) {
            // Stricter than the check on links: a selected entity must be alive, not merely valid,
            // so soft deletion has to take it out of the selections.
            EXPECT_TRUE(selected == entt::null || isAlive(selected)) << selectionContextToString(context);
        }
    }
    // Keeps a run from passing merely because nothing survived to be checked.
    EXPECT_GE(states["alive"], 1);
}

INSTANTIATE_TEST_SUITE_P(Seeds, SoftDeletionStressTest, testing::Values(1u, 2u, 3u, 5u, 8u, 13u));

TEST(SoftDeletionStress, ADestroyedEntityIsErasedOnlyWhenTheHistoryForgetsItsDestruction) {
    TestDocument document;
    const entt::entity camera = addCamera(document, ArchetypeLevel::Public);
    EXPECT_TRUE(destroyCamera(document, camera));
    // Relies on each addMaterial taking one history entry. With a limit of 3 the loop adds two
    // materials, which leaves the destruction as the oldest of three entries and the camera still
    // valid. The one after the loop pushes the destruction out, and only then is the camera
    // erased.
    for (std::uint64_t entry = 1; entry < document.commandStack().limit(); ++entry) {
        addMaterial(document, ArchetypeLevel::Public);
        ASSERT_TRUE(document.registry().valid(camera)) << entry;
    }
    addMaterial(document, ArchetypeLevel::Public);
    EXPECT_FALSE(document.registry().valid(camera));
}

} // namespace
} // namespace quorin::dawn
