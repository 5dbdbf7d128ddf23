/*
 * Checks how bounding boxes are derived, from a mesh through its definition and instance up to
 * nested groups. The fixture builds small scenes out of meshes whose boxes are set by hand, and
 * the tests compare the results with boxes worked out on paper. A group's box is expressed in the
 * group's own coordinates, while the accumulated box and that of an instance also include the
 * item's own placement. Lights, soft-deleted items and empty groups must add nothing, and a
 * hierarchy that loops must still give a result.
 */
#include "support/TestDocument.h"

#include "document/Archetypes.h"
#include "document/Group.h"
#include "document/LightInstance.h"
#include "document/ObjectDefinition.h"
#include "document/ObjectInstance.h"
#include "document/SceneGraph.h"
#include "document/components/Components.h"

#include <gtest/gtest.h>

#include <string>

namespace quorin::dawn {
namespace {

using test::TestDocument;

// Compares each axis with a small tolerance, because a quarter turn computed in floats leaves
// values close to the expected ones but not always equal.
void expectBox(const BoundingBox3& box, const glm::vec3& min, const glm::vec3& max) {
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(box.min[axis], min[axis], 1e-5f) << "min on axis " << axis;
        EXPECT_NEAR(box.max[axis], max[axis], 1e-5f) << "max on axis " << axis;
    }
}

// No box is represented by a default-constructed BoundingBox3, which must also report itself as
// invalid; callers can test either.
void expectEmpty(const BoundingBox3& box) {
    EXPECT_EQ(box, BoundingBox3{});
    EXPECT_FALSE(box.isValid());
}

class BoundingBoxes : public ::testing::Test {
protected:
    // Writes the box straight into the component, so the mesh needs no geometry.
    entt::entity meshWithBox(const glm::vec3& min, const glm::vec3& max) {
        const entt::entity mesh = document.makeAsset<MeshComponent, MeshDataComponent>("mesh");
        registry.get<MeshDataComponent>(mesh).boundingBox = BoundingBox3{min, max};
        return mesh;
    }

    // Takes any entity the mesh setter accepts, which includes a material: one test relies on
    // linking the wrong kind of asset.
    entt::entity definitionOf(entt::entity mesh) {
        const entt::entity definition = createObjectDefinition(document, ArchetypeLevel::Public);
        EXPECT_TRUE(setObjectDefinitionMesh(document, definition, mesh));
        return definition;
    }

    // An instance of `definition` below `parent`, at the parent's origin.
    entt::entity instanceOf(entt::entity definition, entt::entity parent) {
        const entt::entity instance = createObjectInstance(document, ArchetypeLevel::Public);
        EXPECT_TRUE(setObjectInstanceDefinition(document, instance, definition));
        attach(instance, parent);
        return instance;
    }

    entt::entity groupBelow(entt::entity parent) {
        const entt::entity group = createGroup(document, ArchetypeLevel::Public);
        attach(group, parent);
        return group;
    }

    // With entt::null the child stays where its creation put it, so helpers can pass the parent on
    // without a check.
    void attach(entt::entity child, entt::entity parent) {
        if (parent != entt::null) {
            EXPECT_TRUE(reparent(document, child, parent));
        }
    }

    // Replaces the whole transform: a rotation or scale left out goes back to none and to 1,
    // whatever the item had before. Rotations are in degrees.
    void place(entt::entity item, const glm::vec3& position, const glm::vec3& rotation = glm::vec3{0.0f},
               const glm::vec3& scale = glm::vec3{1.0f}) {
        Transform transform;
        transform.setPosition(position);
        transform.setRotation(rotation);
        transform.setScale(scale);
        setTransformDirect(document, item, transform);
    }

    TestDocument document;
    Registry& registry = document.registry();
    // Has to stay below `document` and `registry`, since its initializer uses both through the
    // helpers.
    const entt::entity unitCube = definitionOf(meshWithBox({0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}));
};

TEST_F(BoundingBoxes, ADefinitionHasItsMeshsBoxOrNone) {
    const BoundingBox3 meshBox{{-1.0f, 0.0f, -2.0f}, {1.0f, 2.0f, 2.0f}};
    const entt::entity withMesh = definitionOf(meshWithBox(meshBox.min, meshBox.max));
    const entt::entity withoutMesh = createObjectDefinition(document, ArchetypeLevel::Public);
    // The link to a material is accepted, yet it must lead to an empty box like a missing mesh.
    const entt::entity linkedToAMaterial = definitionOf(document.makeAsset<MaterialComponent>("material"));

    EXPECT_EQ(objectDefinitionBoundingBox(document, withMesh), meshBox);
    expectEmpty(objectDefinitionBoundingBox(document, withoutMesh));
    expectEmpty(objectDefinitionBoundingBox(document, linkedToAMaterial));
}

TEST_F(BoundingBoxes, AnInstanceWithoutDefinitionOrMeshHasNone) {
    const entt::entity unlinked = createObjectInstance(document, ArchetypeLevel::Public);
    const entt::entity meshless =
        instanceOf(createObjectDefinition(document, ArchetypeLevel::Public), entt::null);

    expectEmpty(objectInstanceBoundingBox(document, unlinked));
    expectEmpty(objectInstanceBoundingBox(document, meshless));
}

// Scaled by 2 along x, the box spans x 0..2, y 0..2, z 0..3; turned a quarter about y, x takes
// z's span and z the negated x span; moved 10 along x.
TEST_F(BoundingBoxes, AnInstancePlacesItsMeshsBoxInItsParentsCoordinates) {
    const entt::entity definition = definitionOf(meshWithBox({0.0f, 0.0f, 0.0f}, {1.0f, 2.0f, 3.0f}));
    const entt::entity parent = createGroup(document, ArchetypeLevel::Public);
    // An offset large enough to stand out if the parent's placement leaked into the instance's
    // box.
    place(parent, {100.0f, 0.0f, 0.0f});
    const entt::entity instance = instanceOf(definition, parent);

    place(instance, {10.0f, 0.0f, 0.0f}, {0.0f, 90.0f, 0.0f}, {2.0f, 1.0f, 1.0f});

    expectBox(objectInstanceBoundingBox(document, instance), {10.0f, 0.0f, -2.0f}, {13.0f, 2.0f, 0.0f});
    // 100 from the parent plus 10 from the instance: the parent's move is in effect, and the box
    // above leaves it out.
    EXPECT_NEAR(transformOf(document, instance).worldPosition().x, 110.0f, 1e-4f);
}

TEST_F(BoundingBoxes, AGroupWithoutLiveObjectsHasNone) {
    const entt::entity empty = createGroup(document, ArchetypeLevel::Public);
    const entt::entity lit = createGroup(document, ArchetypeLevel::Public);
    attach(createLightInstance(document, ArchetypeLevel::Public), lit);
    const entt::entity deadOnly = createGroup(document, ArchetypeLevel::Public);
    // The cube is the group's one object, so once it is soft-deleted the group must count as
    // empty.
    const entt::entity dead = instanceOf(unitCube, deadOnly);
    ASSERT_TRUE(disableArchetype(document, dead, Archetype::Type::ObjectInstance, false));
    const entt::entity withEmptyGroup = createGroup(document, ArchetypeLevel::Public);
    attach(groupBelow(entt::null), withEmptyGroup);

    for (const entt::entity group : {empty, lit, deadOnly, withEmptyGroup}) {
        // Both functions have to agree here: an empty box stays empty and does not turn into a
        // point at the group's position.
        expectEmpty(groupBoundingBox(document, group));
        expectEmpty(accumulateBoundingBox(document, group));
    }
}

// The outer group holds a unit cube at its origin, a light, a soft-deleted cube and a
// soft-deleted group far away, and an inner group moved 5 along x and doubled, whose cube sits 1
// along x: the inner cube spans x 7..9 and y, z 0..2 in the outer group.
class NestedGroups : public BoundingBoxes {
protected:
    void SetUp() override {
        instanceOf(unitCube, outer);
        attach(createLightInstance(document, ArchetypeLevel::Public), outer);
        const entt::entity deadCube = instanceOf(unitCube, outer);
        // If this cube were counted, the outer box would start at x -50 instead of 0.
        place(deadCube, {-50.0f, 0.0f, 0.0f});
        ASSERT_TRUE(disableArchetype(document, deadCube, Archetype::Type::ObjectInstance, false));
        const entt::entity deadGroup = groupBelow(outer);
        // The cube itself stays live and just its group is disabled below, so the walk has to skip
        // the whole branch rather than test the objects alone.
        place(instanceOf(unitCube, deadGroup), {-70.0f, 0.0f, 0.0f});
        ASSERT_TRUE(disableArchetype(document, deadGroup, Archetype::Type::GroupInstance, false));

        place(instanceOf(unitCube, inner), {1.0f, 0.0f, 0.0f});
        place(inner, {5.0f, 0.0f, 0.0f}, glm::vec3{0.0f}, glm::vec3{2.0f});
    }

    // Declared before `inner`, whose initializer attaches it to this group.
    const entt::entity outer = createGroup(document, ArchetypeLevel::Public);
    const entt::entity inner = groupBelow(outer);
};

TEST_F(NestedGroups, ComposeTheLocalPlacementsDownTheHierarchy) {
    expectBox(groupBoundingBox(document, inner), {1.0f, 0.0f, 0.0f}, {2.0f, 1.0f, 1.0f});
    // Doubled and then moved by 5, the cube's x range 1..2 becomes 2 * 1 + 5 = 7 to 2 * 2 + 5 = 9.
    expectBox(accumulateBoundingBox(document, inner), {7.0f, 0.0f, 0.0f}, {9.0f, 2.0f, 2.0f});
    // The union of the live cube at 0..1 and the inner group's placed box at 7..9; the gap between
    // them is part of the box.
    expectBox(groupBoundingBox(document, outer), {0.0f, 0.0f, 0.0f}, {9.0f, 2.0f, 2.0f});
}

TEST_F(NestedGroups, AGroupsOwnPlacementMovesOnlyItsPlacedBox) {
    place(outer, {1000.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 90.0f});

    expectBox(groupBoundingBox(document, outer), {0.0f, 0.0f, 0.0f}, {9.0f, 2.0f, 2.0f});
    // A quarter turn about z takes x to y and y to -x.
    expectBox(accumulateBoundingBox(document, outer), {998.0f, 0.0f, 0.0f}, {1000.0f, 9.0f, 2.0f});
}

// A damaged project may hold a group among its own children.
TEST_F(NestedGroups, ALoopingHierarchyIsWalkedToAnEnd) {
    // Written into the component directly, to get a loop of outer, inner and outer again without
    // going through reparent. The expected box is the one without the loop, so meeting the outer
    // group a second time must add nothing.
    registry.get<RelationshipComponent>(inner).children.push_back(outer);

    expectBox(groupBoundingBox(document, outer), {0.0f, 0.0f, 0.0f}, {9.0f, 2.0f, 2.0f});
}

} // namespace
} // namespace quorin::dawn
