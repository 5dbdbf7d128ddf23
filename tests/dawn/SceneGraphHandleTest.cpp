/*
 * Checks moving, turning, scaling and re-parenting of scene items through handles made from an
 * entity and a pointer to its document. An edit answers true when it changed something and leaves
 * a step in the history; a refused or equal edit answers false and leaves none, which is why tests
 * compare the history's size as well as the values. Edits of one item that follow each other
 * quickly merge into one step, so a test that needs separate steps waits between them. Undo and
 * redo are checked by reading the values back through the handles.
 */
#include "support/History.h"
#include "support/TestDocument.h"

#include "api/GroupInstance.h"
#include "api/ObjectInstance.h"
#include "api/SceneGraphItem.h"
#include "api/Transform.h"
#include "document/Archetypes.h"
#include "document/Group.h"
#include "document/LightInstance.h"
#include "document/ObjectInstance.h"
#include "document/components/Components.h"
#include "foundation/command/CommandStack.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <memory>
#include <string>
#include <vector>

namespace quorin::dawn {
namespace {

using test::History;
using test::TestDocument;

// The members depend on their order: the history and both handles are built from the document, so
// it comes first and is destroyed last. Group and item both start as roots.
class SceneGraphHandle : public ::testing::Test {
protected:
    TestDocument document;
    History history{document};
    GroupInstance group{createGroup(document, ArchetypeLevel::Public), &document};
    ObjectInstance item{createObjectInstance(document, ArchetypeLevel::Public), &document};
};

TEST_F(SceneGraphHandle, ReparentingKeepsTheWorldPlaceAndIsUndoable) {
    ASSERT_TRUE(group.setPosition({10.0f, 0.0f, 0.0f}));
    history.wait();
    ASSERT_TRUE(item.setPosition({1.0f, 2.0f, 3.0f}));
    // Ends the merge window, so that the undo below has only the re-parenting to take back.
    history.wait();

    EXPECT_TRUE(item.setParent(group.entity()));
    EXPECT_EQ(item.parent(), group.entity());
    EXPECT_EQ(group.children(), std::vector<entt::entity>{item.entity()});
    // The local position is the world one seen from the group: 1 - 10 = -9 on x, with y and z
    // unchanged because the group sits at 0 there.
    EXPECT_NEAR(glm::length(item.position() - glm::vec3(-9.0f, 2.0f, 3.0f)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::length(item.transform().worldPosition() - glm::vec3(1.0f, 2.0f, 3.0f)), 0.0f, 1e-5f);
    // The group is the parent already, and an edit without effect answers false. If it left a
    // step, the undo below would take back that step instead of the re-parenting.
    EXPECT_FALSE(item.setParent(group.entity()));

    history.undo();
    EXPECT_EQ(item.parent(), entt::entity{entt::null});
    EXPECT_TRUE(group.children().empty());
}

TEST_F(SceneGraphHandle, RefusesParentsThatWouldBreakTheHierarchy) {
    GroupInstance inner{createGroup(document, ArchetypeLevel::Public), &document};
    ASSERT_TRUE(inner.setParent(group.entity()));
    history.wait();
    // Counted after the set-up, so that any growth seen at the end comes from the refused calls.
    const std::size_t steps = history.size();

    EXPECT_FALSE(group.setParent(group.entity()));
    // inner already lies under group, so this would close a loop.
    EXPECT_FALSE(group.setParent(inner.entity()));
    // A live entity that is no scene item cannot be a parent either.
    EXPECT_FALSE(item.setParent(document.makeAsset<MaterialComponent>("material")));
    const entt::entity gone = createGroup(document, ArchetypeLevel::Public);
    // The id stays in hand after its entity is destroyed, so setParent has to check that it is
    // still live.
    document.registry().destroy(gone);
    EXPECT_FALSE(item.setParent(gone));
    EXPECT_EQ(history.size(), steps);
    EXPECT_EQ(item.parent(), entt::entity{entt::null});
}

TEST_F(SceneGraphHandle, QuickMovesMergeAndSlowOnesDoNot) {
    ASSERT_TRUE(item.setPosition({1.0f, 0.0f, 0.0f}));
    history.wait(0.3);
    ASSERT_TRUE(item.setPosition({2.0f, 0.0f, 0.0f}));
    // A wait of 0.3 is inside the merge window: one step now leads from 0 to 2.
    EXPECT_EQ(history.size(), 1u);
    history.wait(0.6);
    ASSERT_TRUE(item.setPosition({3.0f, 0.0f, 0.0f}));
    EXPECT_EQ(history.size(), 2u);
    // A move of another item within the window is a step of its own.
    history.wait(0.1);
    ASSERT_TRUE(group.setPosition({0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(history.size(), 3u);

    // The three steps come back in reverse: the group's move, then the item's from 3 to 2, then
    // the merged one from 2 straight to 0 without a stop at 1.
    history.undo();
    history.undo();
    EXPECT_EQ(item.position(), glm::vec3(2.0f, 0.0f, 0.0f));
    history.undo();
    EXPECT_EQ(item.position(), glm::vec3(0.0f));
}

TEST_F(SceneGraphHandle, TurningAndScalingAreEditsAndEqualValuesAreNot) {
    // A new item has rotation 0 and scale 1, so these two calls set what is there already.
    EXPECT_FALSE(item.setRotation(glm::vec3(0.0f)));
    EXPECT_FALSE(item.setScale(glm::vec3(1.0f)));
    EXPECT_TRUE(item.setRotation({0.0f, 90.0f, 0.0f}));
    history.wait();
    // As a float this is about 1.00000012, the next value above 1. The comparison must therefore
    // be exact: a tolerant one would call the scale equal and refuse the edit.
    EXPECT_TRUE(item.setScale({1.0f, 1.0f, 1.0000001f}));
    EXPECT_EQ(item.rotation(), glm::vec3(0.0f, 90.0f, 0.0f));
    EXPECT_EQ(history.size(), 2u);
}

TEST_F(SceneGraphHandle, ALockedOrSoftDeletedItemIsNotMoved) {
    ASSERT_TRUE(setLocked(document, item.entity(), true));
    EXPECT_FALSE(item.setPosition({1.0f, 0.0f, 0.0f}));
    EXPECT_FALSE(item.setParent(group.entity()));

    // Marks the group as soft-deleted: its entity stays live, yet its handle refuses edits as the
    // locked item's does.
    document.registry().emplace<UndeadComponent>(group.entity());
    EXPECT_FALSE(group.setScale({2.0f, 2.0f, 2.0f}));
    // Neither the refusals nor the locking itself left a step.
    EXPECT_EQ(history.size(), 0u);
}

TEST_F(SceneGraphHandle, AHandleOfAGoneOrForeignEntityReadsARootAtTheOriginAndEditsNothing) {
    const entt::entity gone = createGroup(document, ArchetypeLevel::Public);
    document.registry().destroy(gone);
    const entt::entity material = document.makeAsset<MaterialComponent>("material");
    // Three ways to have no item behind a handle: a destroyed entity, a live one of another kind,
    // and a handle made without entity or document. Reads fall back to a root's defaults, which is
    // why the scale is 1 and not 0.
    for (SceneGraphItem handle :
         {SceneGraphItem{gone, &document}, SceneGraphItem{material, &document}, SceneGraphItem{}}) {
        EXPECT_EQ(handle.parent(), entt::entity{entt::null});
        EXPECT_TRUE(handle.children().empty());
        EXPECT_EQ(handle.position(), glm::vec3(0.0f));
        EXPECT_EQ(handle.scale(), glm::vec3(1.0f));
        EXPECT_FALSE(handle.setPosition({1.0f, 1.0f, 1.0f}));
        EXPECT_FALSE(handle.setParent(group.entity()));
    }
    EXPECT_EQ(history.size(), 0u);
}

// Every placement setter of every kind of scene item, through its handle: one undo gives back
// the value before, also after a quick drag merged into one step, and redo the value after.
TEST(SceneGraphHandleUndo, UndoAndRedoRestoreThePlacementOfEveryKindOfItem) {
    using Create = entt::entity (*)(Document&, ArchetypeLevel);
    struct Kind {
        const char* name;
        Create create;
    };
    const Kind kinds[] = {
        {"group", &createGroup},
        {"object instance", &createObjectInstance},
        {"light instance", &createLightInstance},
    };
    // Setter and getter are member pointers of the base handle, so one loop body serves all three
    // values. first must differ from a new item's value and second from first, or the checks could
    // pass without an edit.
    struct Setter {
        const char* name;
        bool (SceneGraphItem::*set)(const glm::vec3&);
        const glm::vec3& (SceneGraphItem::*get)() const;
        glm::vec3 first;
        glm::vec3 second;
    };
    const Setter setters[] = {
        {"position", &SceneGraphItem::setPosition, &SceneGraphItem::position, {1.5f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f}},
        {"rotation", &SceneGraphItem::setRotation, &SceneGraphItem::rotation, {0.0f, 30.0f, 0.0f}, {0.0f, 60.0f, 0.0f}},
        {"scale", &SceneGraphItem::setScale, &SceneGraphItem::scale, {2.0f, 2.0f, 2.0f}, {1.0f, 3.0f, 1.0f}},
    };
    const auto near = [](const glm::vec3& a, const glm::vec3& b) { return glm::distance(a, b) < 1e-4f; };
    for (const Kind& kind : kinds) {
        for (const Setter& setter : setters) {
            SCOPED_TRACE(std::string(kind.name) + " " + setter.name);
            // A new document for each pair, so no steps or merges carry over from the pair before.
            TestDocument document;
            History history{document};
            SceneGraphItem item{kind.create(document, ArchetypeLevel::Public), &document};
            history.wait();
            const std::size_t steps = history.size();
            const glm::vec3 before = (item.*setter.get)();
            ASSERT_FALSE(near(before, setter.first));

            // A single edit.
            ASSERT_TRUE((item.*setter.set)(setter.first));
            EXPECT_EQ(history.size(), steps + 1);
            // An undo moves the history's index at once but is applied on the next tick: the
            // value read in between is still the edited one.
            foundation::CommandStack& stack = document.commandStack();
            stack.undo();
            EXPECT_EQ(stack.index(), steps);
            EXPECT_TRUE(near((item.*setter.get)(), setter.first)) << "not applied before the tick";
            stack.processRequests();
            EXPECT_TRUE(near((item.*setter.get)(), before)) << "undo restores the value before";
            history.redo();
            EXPECT_TRUE(near((item.*setter.get)(), setter.first)) << "redo applies it again";
            history.undo();
            // Keeps the first edit of the drag from merging with anything earlier.
            history.wait();

            // A drag: two quick edits are one step, undone at once.
            ASSERT_TRUE((item.*setter.set)(setter.first));
            history.wait(0.1);
            ASSERT_TRUE((item.*setter.set)(setter.second));
            // Still one above the start: the first edit of the drag took the place of the step
            // undone before, and the second joined it.
            EXPECT_EQ(history.size(), steps + 1) << "the quick edits merged";
            EXPECT_TRUE(near((item.*setter.get)(), setter.second));
            history.undo();
            EXPECT_TRUE(near((item.*setter.get)(), before)) << "one undo takes back the whole drag";
            history.redo();
            EXPECT_TRUE(near((item.*setter.get)(), setter.second));
        }
    }
}

// setParent is virtual: a handle held as its base re-parents the same way.
TEST_F(SceneGraphHandle, ReparentsThroughABaseHandle) {
    // The copy names the same entity and document, so a change made through it can be read through
    // item.
    std::unique_ptr<SceneGraphItem> base = std::make_unique<ObjectInstance>(item);
    EXPECT_TRUE(base->setParent(group.entity()));
    EXPECT_EQ(item.parent(), group.entity());
}

} // namespace
} // namespace quorin::dawn
