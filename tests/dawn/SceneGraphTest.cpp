/*
 * Checks the functions that place scene items in a hierarchy, by comparing world matrices, parent
 * links, Changed marks and observer events with values worked out by hand. Writing a transform
 * also refreshes the world matrices of the subtree below it. Re-parenting rewrites the local
 * transform so that the item keeps its world position, except when it leaves a soft-deleted
 * parent. Tests of transform marks clear them after the set-up, and tests of events attach their
 * recorders only then, because building the scene would leave entries of its own.
 */
#include "support/Recorders.h"
#include "support/TestDocument.h"

#include "document/Archetypes.h"
#include "document/SceneGraph.h"
#include "document/components/Components.h"

#include <gtest/gtest.h>

#include <glm/mat4x4.hpp>

#include <array>
#include <string>
#include <vector>

namespace quorin::dawn {
namespace {

using test::EventLog;
using test::ListRecorders;
using test::TestDocument;

using Rows = std::array<std::array<float, 4>, 4>;

// A matrix written row by row, as on paper; glm stores columns.
glm::mat4 fromRows(const Rows& rows) {
    glm::mat4 m{0.0f};
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            // The first index of a glm matrix is the column: the x translation, in row 0 and
            // column 3 on paper, goes to m[3][0].
            m[column][row] = rows[row][column];
        }
    }
    return m;
}

// Compares cell by cell with a fixed tolerance of 1e-5; the text in what tells which item a failed
// cell belongs to.
void expectMatrixNear(const glm::mat4& actual, const glm::mat4& expected, const std::string& what) {
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            EXPECT_NEAR(actual[column][row], expected[column][row], 1e-5f)
                << what << " row " << row << " column " << column;
        }
    }
}

// A tolerance of 0 asks for exactly equal values.
void expectVectorNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance,
                      const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// Builds a transform that belongs to no entity until setTransformDirect writes it. The angles are
// in degrees.
Transform placed(const glm::vec3& position, const glm::vec3& rotation, const glm::vec3& scale) {
    Transform transform;
    transform.setPosition(position);
    transform.setRotation(rotation);
    transform.setScale(scale);
    return transform;
}

class SceneGraph : public ::testing::Test {
protected:
    Registry& registry() { return document.registry(); }
    const glm::mat4& world(entt::entity entity) { return transformOf(document, entity).matrix(); }

    // Marks stay in the registry until they are cleared, so those left by the set-up have to go
    // before the write under test.
    void clearTransformMarks() { registry().clear<Changed<Transform>>(); }
    bool transformMarked(entt::entity entity) { return registry().all_of<Changed<Transform>>(entity); }

    TestDocument document;
};

// A root group A, a group B under it and an instance C under B, each rotated by a quarter turn
// about another axis and scaled unevenly. The expected world matrices are the products
// T * Rz * Ry * Rx * S down the chain, multiplied out by hand; quarter turns keep them exact.
class ThreeLevelChain : public SceneGraph {
protected:
    ThreeLevelChain() {
        // From the top down, since each parent must exist before the child that names it.
        a = document.makeGroup("A");
        b = document.makeGroup("B", a);
        c = document.makeObjectInstance("C", b);
        // Children first, so that each parent's write has to carry its subtree along.
        setTransformDirect(document, c, placed({0, 1, 0}, {90, 0, 0}, {1, 1, 2}));
        setTransformDirect(document, b, placed({1, 0, 0}, {0, 0, 90}, {1, 3, 1}));
        setTransformDirect(document, a, placed({1, 2, 3}, {0, 90, 0}, {2, 1, 1}));
    }

    entt::entity a = entt::null;
    entt::entity b = entt::null;
    entt::entity c = entt::null;
};

TEST_F(ThreeLevelChain, WorldMatricesAreTheProductsDownTheChain) {
    expectMatrixNear(world(a), fromRows({{{0, 0, 1, 1}, {0, 1, 0, 2}, {-2, 0, 0, 3}, {0, 0, 0, 1}}}), "A");
    // B's position (1, 0, 0) passes through A: the x scale makes it (2, 0, 0), the turn about y
    // (0, 0, -2), and A's own position (1, 2, 3) brings it to (1, 2, 1), the last column here.
    expectMatrixNear(world(b), fromRows({{{0, 0, 1, 1}, {1, 0, 0, 2}, {0, 6, 0, 1}, {0, 0, 0, 1}}}), "B");
    // C's offset (0, 1, 0) is scaled by B to (0, 3, 0), turned to (-3, 0, 0) and moved to (-2, 0,
    // 0). A then scales it to (-4, 0, 0), turns it to (0, 0, 4) and moves it to (1, 2, 7).
    expectMatrixNear(world(c), fromRows({{{0, 1, 0, 1}, {1, 0, 0, 2}, {0, 0, -12, 7}, {0, 0, 0, 1}}}), "C");
    expectVectorNear(transformOf(document, c).worldPosition(), {1, 2, 7}, 1e-5f, "C's world position");
}

TEST_F(ThreeLevelChain, EditsAnywhereInTheChainReachTheLeaf) {
    // One edit in the middle and one at the root. C is not written, so its new matrix can only
    // come from the refresh of the subtree.
    ASSERT_TRUE(setInstancePositionDirect(document, b, {0, 0, 2}));
    ASSERT_TRUE(setInstanceScaleDirect(document, a, {1, 1, 3}));

    expectMatrixNear(world(a), fromRows({{{0, 0, 3, 1}, {0, 1, 0, 2}, {-1, 0, 0, 3}, {0, 0, 0, 1}}}), "A");
    // B's new offset (0, 0, 2) is scaled by A to (0, 0, 6), turned to (6, 0, 0) and moved to (7,
    // 2, 3).
    expectMatrixNear(world(b), fromRows({{{0, 0, 3, 7}, {1, 0, 0, 2}, {0, 3, 0, 3}, {0, 0, 0, 1}}}), "B");
    expectMatrixNear(world(c), fromRows({{{0, 3, 0, 7}, {1, 0, 0, 2}, {0, 0, -6, 6}, {0, 0, 0, 1}}}), "C");
}

TEST_F(ThreeLevelChain, AWriteMarksTheItemsWhoseWorldMatrixMovedAndNoOthers) {
    // Shares the parent A with B but lies outside B's subtree, so it shows that a write does not
    // spread sideways.
    const entt::entity sibling = document.makeObjectInstance("sibling", a);
    clearTransformMarks();

    ASSERT_TRUE(setInstanceRotationDirect(document, b, {0, 0, 0}));

    EXPECT_TRUE(transformMarked(b));
    EXPECT_TRUE(transformMarked(c));
    EXPECT_FALSE(transformMarked(a));
    EXPECT_FALSE(transformMarked(sibling));
}

TEST_F(ThreeLevelChain, AnEqualLocalTransformIsNoChangeWhateverItsWorldValues) {
    Transform same = transformOf(document, c);
    same.updateMatrix(nullptr); // other world values, same local ones
    clearTransformMarks();

    // Equality has to look at the local values alone. The world values were just recomputed
    // without a parent, and counting them would turn this into a change.
    EXPECT_FALSE(setTransformDirect(document, c, same));
    EXPECT_FALSE(transformMarked(c));
}

TEST_F(ThreeLevelChain, ReparentingRefusesItselfItsDescendantsAndItsCurrentParent) {
    EventLog log;
    ListRecorders recorders{document, log};

    // The refusals in turn: B under itself, A under its grandchild C, which would close a loop,
    // and B under A, where it already is.
    EXPECT_FALSE(reparent(document, b, b));
    EXPECT_FALSE(reparent(document, a, c));
    EXPECT_FALSE(reparent(document, b, a));

    // A refusal has to come before anything is written or told, hence the empty log and the
    // unchanged links on both sides.
    EXPECT_EQ(log, EventLog{});
    EXPECT_EQ(parentOf(document, b), a);
    EXPECT_EQ(parentOf(document, a), entt::entity{entt::null});
    EXPECT_EQ(relationship(document, a).children, std::vector<entt::entity>{b});
}

// Under parents scaled unevenly and rotated, the leaf's world matrix is sheared, which no
// position, rotation and scale reproduce; its world position is kept all the same.
TEST_F(ThreeLevelChain, ReparentingToTheRootMakesTheWorldPositionLocal) {
    // A null parent means the root, where local and world position are the same, so C's position
    // becomes (1, 2, 7).
    ASSERT_TRUE(reparent(document, c, entt::null));

    EXPECT_EQ(parentOf(document, c), entt::entity{entt::null});
    EXPECT_TRUE(relationship(document, b).children.empty());
    expectVectorNear(transformPosition(document, c), {1, 2, 7}, 1e-5f, "C's position");
    expectVectorNear(transformOf(document, c).worldPosition(), {1, 2, 7}, 1e-5f, "C's world position");
}

TEST_F(SceneGraph, MovingBetweenGroupsKeepsTheWorldPlacementAndTellsTheHierarchyInOrder) {
    const entt::entity from = document.makeGroup("from");
    const entt::entity to = document.makeGroup("to");
    const entt::entity item = document.makeObjectInstance("item", from);
    // Both groups are scaled evenly. No shear arises, so a position, rotation and scale can
    // reproduce the whole world matrix and not just the position.
    setTransformDirect(document, from, placed({1, 0, 0}, {0, 90, 0}, {2, 2, 2}));
    setTransformDirect(document, to, placed({0, 5, 0}, {0, 0, 45}, {0.5f, 0.5f, 0.5f}));
    setTransformDirect(document, item, placed({1, 2, 3}, {10, 20, 30}, {1, 2, 3}));
    // A copy and not a reference, because the re-parenting rewrites the item's transform.
    const Transform before = transformOf(document, item);
    EventLog log;
    ListRecorders recorders{document, log};

    ASSERT_TRUE(reparent(document, item, to));

    const Transform& after = transformOf(document, item);
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            EXPECT_NEAR(after.matrix()[column][row], before.matrix()[column][row], 1e-4f);
        }
    }
    // 2 * (1, 2, 3) = (2, 4, 6) before the move; under the scale of 0.5 the local scale has to
    // become (4, 8, 12) to give the same.
    expectVectorNear(after.worldScale(), before.worldScale(), 1e-5f, "world scale");
    const std::string id = test::entityText(item);
    // Comparing whole lists makes order and repeats count: childrenChanged comes on both sides of
    // parentChanged, and the transform's events follow once the links are done.
    EXPECT_EQ(
        test::eventsOf(test::eventsOf(log, "SceneGraphItemObserver."), "Changed"),
        (EventLog{
            "SceneGraphItemObserver.childrenChanged " + id, "SceneGraphItemObserver.parentChanged " + id,
            "SceneGraphItemObserver.childrenChanged " + id, "SceneGraphItemObserver.transformChanged " + id,
            "SceneGraphItemObserver.positionChanged " + id, "SceneGraphItemObserver.rotationChanged " + id,
            "SceneGraphItemObserver.scaleChanged " + id}));
    EXPECT_TRUE(registry().all_of<Changed<RelationshipComponent>>(item));
    EXPECT_TRUE(relationship(document, from).children.empty());
    EXPECT_EQ(relationship(document, to).children, std::vector<entt::entity>{item});
}

// Below a parent that is rotated and scaled differently along its axes, the position has to be
// brought into the parent's space by undoing the rotation before the scale.
TEST_F(SceneGraph, MovingUnderARotatedUnevenlyScaledParentKeepsTheWorldPosition) {
    const entt::entity parent = document.makeGroup("parent");
    const entt::entity item = document.makeObjectInstance("item");
    setTransformDirect(document, parent, placed({0, 0, 0}, {0, 90, 0}, {2, 1, 1}));
    setTransformDirect(document, item, placed({1, 0, 0}, {0, 0, 0}, {1, 1, 1}));

    ASSERT_TRUE(reparent(document, item, parent));

    // Undoing the turn takes (1, 0, 0) to (0, 0, 1), which the x scale of 2 leaves alone. Undoing
    // the scale first would give (0.5, 0, 0) and then (0, 0, 0.5), which stands at (0.5, 0, 0) in
    // the world.
    expectVectorNear(transformOf(document, item).worldPosition(), {1, 0, 0}, 1e-5f, "world position");
    expectVectorNear(transformPosition(document, item), {0, 0, 1}, 1e-5f, "local position");
}

TEST_F(SceneGraph, MovingAwayFromASoftDeletedParentLeavesItsChildrenListAlone) {
    const entt::entity group = document.makeGroup("group");
    const entt::entity item = document.makeObjectInstance("item", group);
    setTransformDirect(document, group, placed({0, 3, 0}, {0, 0, 0}, {1, 1, 1}));
    setTransformDirect(document, item, placed({1, 0, 0}, {0, 0, 0}, {1, 1, 1}));
    // Soft deletion keeps the group's entity and its children list, so the checks below can still
    // read them.
    ASSERT_TRUE(disableArchetype(document, group, Archetype::Type::GroupInstance, false));

    ASSERT_TRUE(reparent(document, item, entt::null));

    EXPECT_EQ(parentOf(document, item), entt::entity{entt::null});
    EXPECT_EQ(relationship(document, group).children, std::vector<entt::entity>{item});
    // Here the local values are kept and not the world place: under the live group the item stood
    // at (1, 3, 0), now it stands at (1, 0, 0).
    expectVectorNear(transformPosition(document, item), {1, 0, 0}, 0.0f, "local position kept");
    expectVectorNear(transformOf(document, item).worldPosition(), {1, 0, 0}, 0.0f, "world position");
}

TEST_F(SceneGraph, AncestryIsFoundDownTheWholeSubtree) {
    const entt::entity top = document.makeGroup("top");
    const entt::entity middle = document.makeGroup("middle", top);
    const entt::entity leaf = document.makeObjectInstance("leaf", middle);
    const entt::entity other = document.makeGroup("other");

    // The first argument is the ancestor asked about, the second the item below it. The relation
    // holds across levels, as from top to leaf, but not upwards, and null on either side gives
    // false.
    EXPECT_TRUE(isAncestorOf(top, leaf, registry()));
    EXPECT_TRUE(isAncestorOf(middle, leaf, registry()));
    EXPECT_FALSE(isAncestorOf(leaf, top, registry()));
    EXPECT_FALSE(isAncestorOf(other, leaf, registry()));
    EXPECT_FALSE(isAncestorOf(top, entt::null, registry()));
    EXPECT_FALSE(isAncestorOf(entt::null, leaf, registry()));
}

// A damaged project may hold children lists that loop; walking them must end.
TEST_F(SceneGraph, ALoopingHierarchyIsWalkedToAnEnd) {
    const entt::entity first = document.makeGroup("first");
    const entt::entity second = document.makeGroup("second", first);
    // Written straight into the registry, since reparent refuses such a loop. After the next line
    // first and second are each other's parent and child.
    registry().get<RelationshipComponent>(first).parent = second;
    registry().get<RelationshipComponent>(second).children.push_back(first);

    // What is checked here is that the call returns at all.
    refreshSceneGraphItem(registry(), first);

    EXPECT_TRUE(isAncestorOf(first, second, registry()));
    // The hard case for a looping list: nothing is found, so the search cannot stop at a match and
    // has to end by itself.
    EXPECT_FALSE(isAncestorOf(first, document.makeGroup("outside"), registry()));
}

} // namespace
} // namespace quorin::dawn
