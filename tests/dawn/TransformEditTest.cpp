#include "support/TestDocument.h"

#include "document/Edits.h"
#include "document/SceneGraph.h"
#include "foundation/command/CommandStack.h"

#include <gtest/gtest.h>

#include <glm/mat4x4.hpp>

namespace quorin::dawn {
namespace {

using test::TestDocument;

void expectMatrixNear(const glm::mat4& actual, const glm::mat4& expected) {
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            EXPECT_NEAR(actual[column][row], expected[column][row], 1e-5f) << "row " << row << " column " << column;
        }
    }
}

// Undoable edits of a parent carry the world values of its whole subtree along, forwards and
// back: a root A, a group B under it scaled unevenly, an instance C under B.
TEST(TransformEdit, EditsAndTheirUndoCarryTheWorldValuesDownTheHierarchy) {
    TestDocument document;
    const entt::entity a = document.makeGroup("A");
    const entt::entity b = document.makeGroup("B", a);
    const entt::entity c = document.makeObjectInstance("C", b);
    document.commandStack().clear();
    ASSERT_TRUE(editScale(document, b, {1.0f, 3.0f, 1.0f}));
    ASSERT_TRUE(editPosition(document, c, {0.0f, 1.0f, 0.0f}));
    const glm::mat4 before = transformOf(document, c).matrix();
    EXPECT_EQ(transformOf(document, c).worldPosition(), glm::vec3(0.0f, 3.0f, 0.0f));

    // A quarter turn about z takes B's stretched y axis, and C with it, to world -x.
    ASSERT_TRUE(editRotation(document, a, {0.0f, 0.0f, 90.0f}));
    ASSERT_TRUE(editPosition(document, a, {10.0f, 0.0f, 0.0f}));
    const glm::vec3 moved = transformOf(document, c).worldPosition();
    EXPECT_NEAR(moved.x, 7.0f, 1e-5f);
    EXPECT_NEAR(moved.y, 0.0f, 1e-5f);
    EXPECT_NEAR(moved.z, 0.0f, 1e-5f);

    foundation::CommandStack& stack = document.commandStack();
    while (stack.index() > 2) {
        stack.undo();
        stack.processRequests();
    }
    expectMatrixNear(transformOf(document, c).matrix(), before);
}

} // namespace
} // namespace quorin::dawn
