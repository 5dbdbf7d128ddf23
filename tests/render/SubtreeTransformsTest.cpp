// Placing the world geometry of a scene-graph subtree from another transform than the
// document's: the live instances of the subtree move, everything else stays, and the document
// is not touched.

#include "support/ManagerScene.h"

#include "render/RenderTargets.h"
#include "render/ZavoviManager.h"
#include "render/zavovi/REDhelpers.h"
#include "render/zavovi/REDsdk.h"
#include "render/zavovi/World.h"

#include "document/CreateDestroy.h"
#include "document/Edits.h"
#include "document/Group.h"
#include "document/ObjectInstance.h"
#include "document/Registry.h"
#include "document/SceneGraph.h"
#include "document/components/SharedComponents.h"

#include "foundation/task/TaskList.h"

#include "ART/ART.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <optional>

namespace quorin::dawn {
namespace {

// Builds one definition, a quad with a realistic material, that the tests' instances share, and
// compares where the kit places those instances with what the document says.
class SubtreeTransforms : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(zavovi::ResourceManager::instance(), nullptr);
        zavovi::World::setupEarthSystem();
        // The manager is made only here because the world's earth system has to be set up before
        // it. It works on the scene's document and on the task list, so both are declared ahead of
        // it and are destroyed after it.
        manager.emplace(scene.document, tasks);
        ASSERT_TRUE(manager->initialize());
        const entt::entity mesh = scene.mesh({test::quadSection(true, true)});
        definition = scene.definition(mesh, {scene.material(MaterialModel::Realistic)});
    }

    // With a null parent the new instance is not reparented at all, which makes it the outsider
    // that a subtree walk must not reach. The checks are EXPECT since ASSERT cannot be used in a
    // function that returns a value.
    entt::entity instanceUnder(entt::entity parent) {
        const entt::entity instance = addObjectInstance(scene.document, ArchetypeLevel::Public, entt::null);
        EXPECT_TRUE(editObjectInstanceDefinition(scene.document, instance, definition));
        if (parent != entt::null) {
            EXPECT_TRUE(reparent(scene.document, instance, parent));
        }
        return instance;
    }

    // Reads the matrix from the kit's geometry, not from the document. An instance without
    // geometry fails the test and gives a zero matrix, which equals no real placement, as those
    // have 1 in the last diagonal element.
    glm::mat4 placed(entt::entity instance) {
        RED::Object* geometry = manager->instanceGeometry(instance);
        EXPECT_NE(geometry, nullptr);
        return geometry != nullptr ? zavovi::toGlm(geometry->As<ART::IGeometryInstance>()->GetMatrix())
                                   : glm::mat4(0.0f);
    }

    test::ManagerScene scene;
    foundation::TaskList tasks;
    std::optional<ZavoviManager> manager;
    entt::entity definition = entt::null;
};

TEST_F(SubtreeTransforms, TheLiveInstancesOfTheSubtreeMoveAndNothingElse) {
    const entt::entity group = createGroup(scene.document, ArchetypeLevel::Public);
    const entt::entity inner = createGroup(scene.document, ArchetypeLevel::Public);
    ASSERT_TRUE(reparent(scene.document, inner, group));
    const entt::entity child = instanceUnder(group);
    const entt::entity grandchild = instanceUnder(inner);
    const entt::entity binned = instanceUnder(group);
    const entt::entity outside = instanceUnder(entt::null);
    // The update gives all four instances their kit geometry. It comes before the soft delete so
    // that the binned instance has a placement to compare later.
    manager->update(nullptr, nullptr);
    scene.softDelete(binned);
    const glm::mat4 binnedBefore = placed(binned);
    const glm::mat4 outsideBefore = placed(outside);
    const Transform childInDocument = transformOf(scene.document, child);

    Transform away;
    away.setPosition({10.0f, 0.0f, -3.0f});
    // The matrix is brought up to date by hand, as the expected placement below reads it directly.
    away.updateMatrix(nullptr);
    // Every entity gets the same transform, and it is taken as a world transform: the grandchild
    // is expected exactly where the child is, with nothing added for the inner group between them.
    applySubtreeTransforms(scene.document, *manager, group, [&](entt::entity) { return away; });

    // The world origin stands on the left, so a point goes through the document's transform first
    // and then into the earth's frame: the quad's own origin goes to (10, 0, -3) in the document,
    // then onto the earth.
    const glm::mat4 expected = zavovi::toGlm(manager->origin()) * away.matrix();
    EXPECT_EQ(placed(child), expected);
    EXPECT_EQ(placed(grandchild), expected) << "descendants of nested groups move too";
    EXPECT_EQ(placed(binned), binnedBefore) << "a binned instance is left alone";
    EXPECT_EQ(placed(outside), outsideBefore);
    EXPECT_TRUE(transformOf(scene.document, child) == childInDocument) << "the document is not changed";

    // With the document's own transforms the subtree goes back.
    applySubtreeTransforms(scene.document, *manager, group,
                           [&](entt::entity entity) { return transformOf(scene.document, entity); });
    EXPECT_EQ(placed(child), zavovi::toGlm(manager->origin()) * transformOf(scene.document, child).matrix());
}

TEST_F(SubtreeTransforms, AHierarchyThatLoopsBackIsWalkedOnce) {
    const entt::entity group = createGroup(scene.document, ArchetypeLevel::Public);
    const entt::entity child = instanceUnder(group);
    manager->update(nullptr, nullptr);
    ASSERT_NE(manager->instanceGeometry(child), nullptr);
    // A damaged relationship: the group is listed among its own children.
    scene.document.registry().get<RelationshipComponent>(group).children.push_back(group);
    int calls = 0;
    // The group's children are now the instance and the group itself. Only instances ask for a
    // transform, so a walk that skips the group when it meets it again makes one call; one that
    // entered it again would count the instance twice or never end.
    applySubtreeTransforms(scene.document, *manager, group, [&](entt::entity entity) {
        ++calls;
        return transformOf(scene.document, entity);
    });
    EXPECT_EQ(calls, 1) << "the one instance, once";
}

} // namespace
} // namespace quorin::dawn
