/*
 * Tests the handles that pair an entity with its document, for object definitions, object
 * instances and groups. The fixture builds the chain they read, from an instance to its definition
 * to that definition's mesh, and the tests break it at different links to see that the lookup then
 * gives an empty optional. Bounding boxes follow the same chain and end in world space for
 * instances and groups. A History on the same document shows which calls were recorded as edits.
 */
#include "support/History.h"
#include "support/TestDocument.h"

#include "api/GroupInstance.h"
#include "api/Instance.h"
#include "api/ObjectDefinition.h"
#include "api/ObjectInstance.h"
#include "document/Archetypes.h"
#include "document/Group.h"
#include "document/ObjectDefinition.h"
#include "document/ObjectInstance.h"
#include "document/SceneGraph.h"
#include "document/components/Components.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorin::dawn {
namespace {

using test::History;
using test::TestDocument;

// A failed ASSERT_TRUE returns from this helper only. That keeps an empty optional from being
// dereferenced, while the calling test runs on with the failure recorded.
void expectBox(const std::optional<BoundingBox3>& box, const glm::vec3& min, const glm::vec3& max) {
    ASSERT_TRUE(box.has_value());
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(box->min[axis], min[axis], 1e-5f) << "min on axis " << axis;
        EXPECT_NEAR(box->max[axis], max[axis], 1e-5f) << "max on axis " << axis;
    }
}

class DefinitionHandles : public ::testing::Test {
protected:
    entt::entity meshWithBox(const glm::vec3& min, const glm::vec3& max) {
        const entt::entity mesh = document.makeAsset<MeshComponent, MeshDataComponent>("mesh");
        // makeAsset alone leaves the mesh without a box, which ADefinitionsBoxIsItsMeshsBoxOrNone
        // relies on, so the box is written into the component here.
        document.registry().get<MeshDataComponent>(mesh).boundingBox = BoundingBox3{min, max};
        return mesh;
    }

    ObjectDefinition definitionOf(entt::entity mesh) {
        const entt::entity definition = createObjectDefinition(document, ArchetypeLevel::Public);
        // EXPECT is used because ASSERT macros need a function that returns void. The setter also
        // accepts an entity that is not a mesh, as AMeshIsNamedOnlyWhileItIsAMesh shows by passing
        // a material.
        EXPECT_TRUE(setObjectDefinitionMesh(document, definition, mesh));
        return {definition, &document};
    }

    ObjectInstance instanceOf(const ObjectDefinition& definition) {
        const entt::entity instance = createObjectInstance(document, ArchetypeLevel::Public);
        EXPECT_TRUE(setObjectInstanceDefinition(document, instance, definition.entity()));
        return {instance, &document};
    }

    // Must stay declared before history, which is constructed from it and, as the later member,
    // destroyed first.
    TestDocument document;
    History history{document};
};

TEST_F(DefinitionHandles, SlotNamesAreOneUndoableEditOrNothingWhenEqual) {
    ObjectDefinition definition{createObjectDefinition(document, ArchetypeLevel::Public), &document};
    const std::vector<std::string> names{"wood", "glass", "steel"};
    ASSERT_TRUE(definition.setMaterialSlots(names));
    history.wait();

    // Setting the names already held returns false and adds no history entry. The comparison is
    // case-sensitive, so "Steel" in place of "steel" counts as a change.
    EXPECT_FALSE(definition.setMaterialSlots(names));
    EXPECT_EQ(history.size(), 1u);
    EXPECT_TRUE(definition.setMaterialSlots({"wood", "glass", "Steel"}));
    history.wait();
    EXPECT_TRUE(definition.setMaterialSlots({"wood", "glass"}));
    EXPECT_EQ(history.size(), 3u);

    // Of the three entries, the two undos take back the shortened list and the "Steel" edit, which
    // leaves the names set first.
    history.undo();
    history.undo();
    EXPECT_EQ(definition.materialSlots(), names);
}

TEST_F(DefinitionHandles, AMeshIsNamedOnlyWhileItIsAMesh) {
    const entt::entity mesh = meshWithBox({0, 0, 0}, {1, 1, 1});
    ObjectDefinition definition = definitionOf(mesh);
    ASSERT_TRUE(definition.mesh().has_value());
    EXPECT_EQ(definition.mesh()->entity(), mesh);

    // The mesh is destroyed in the registry directly, so nothing tells the definition, and mesh()
    // has to check the entity it names on each read. The two checks after it cover a definition
    // that never got a mesh and one whose mesh is a material.
    document.registry().destroy(mesh);
    EXPECT_FALSE(definition.mesh().has_value());
    EXPECT_FALSE(ObjectDefinition(createObjectDefinition(document, ArchetypeLevel::Public), &document)
                     .mesh()
                     .has_value());
    EXPECT_FALSE(definitionOf(document.makeAsset<MaterialComponent>("material")).mesh().has_value());
}

TEST_F(DefinitionHandles, ADefinitionsBoxIsItsMeshsBoxOrNone) {
    expectBox(definitionOf(meshWithBox({0, 0, 0}, {2, 1, 1})).boundingBox(), {0, 0, 0}, {2, 1, 1});
    // A mesh without bounds and a definition without a mesh both give no box, not an empty one at
    // the origin.
    EXPECT_FALSE(definitionOf(document.makeAsset<MeshComponent, MeshDataComponent>("no bounds yet"))
                     .boundingBox()
                     .has_value());
    EXPECT_FALSE(
        ObjectDefinition(createObjectDefinition(document, ArchetypeLevel::Public), &document).boundingBox());
}

// The instance's box is in world space, through its parent's placement too.
TEST_F(DefinitionHandles, AnInstancesBoxIsItsDefinitionsBoxInTheWorld) {
    ObjectInstance instance = instanceOf(definitionOf(meshWithBox({0, 0, 0}, {2, 1, 1})));
    ASSERT_TRUE(instance.setPosition({5, 0, 0}));
    ASSERT_TRUE(instance.setScale({2, 2, 2}));
    // Scaling comes before moving: the far corner {2, 1, 1} doubles to {4, 2, 2} and then shifts
    // by 5 along x to {9, 2, 2}.
    expectBox(instance.boundingBox(), {5, 0, 0}, {9, 2, 2});

    GroupInstance group{createGroup(document, ArchetypeLevel::Public), &document};
    ASSERT_TRUE(group.setPosition({0, 100, 0}));
    // Taking a parent keeps the instance where it is in the world, so its box is unchanged
    // although the group stands at y = 100. Only the group's later move from 100 to 110 lifts the
    // box, by 10.
    ASSERT_TRUE(instance.setParent(group.entity()));
    expectBox(instance.boundingBox(), {5, 0, 0}, {9, 2, 2});
    ASSERT_TRUE(group.setPosition({0, 110, 0}));
    expectBox(instance.boundingBox(), {5, 10, 0}, {9, 12, 2});
    // Read as a group, an object instance has no subtree.
    EXPECT_FALSE(Instance(instance).boundingBox().has_value());
}

TEST_F(DefinitionHandles, AnInstanceNamesItsDefinitionOnlyWhileItIsOne) {
    ObjectDefinition definition = definitionOf(meshWithBox({0, 0, 0}, {1, 1, 1}));
    ObjectInstance instance = instanceOf(definition);
    ASSERT_TRUE(instance.definition().has_value());
    EXPECT_TRUE(*instance.definition() == definition);

    // With the definition gone the box has no source either, so both reads must come back empty
    // although the instance itself is still alive.
    document.registry().destroy(definition.entity());
    EXPECT_FALSE(instance.definition().has_value());
    EXPECT_FALSE(instance.boundingBox().has_value());
    EXPECT_FALSE(
        ObjectInstance(createObjectInstance(document, ArchetypeLevel::Public), &document).definition());
}

TEST_F(DefinitionHandles, AGroupsBoxGathersItsObjectsOrIsNone) {
    Instance group{createGroup(document, ArchetypeLevel::Public), &document};
    EXPECT_FALSE(group.boundingBox().has_value());

    ObjectInstance first = instanceOf(definitionOf(meshWithBox({0, 0, 0}, {1, 1, 1})));
    ObjectInstance second = instanceOf(definitionOf(meshWithBox({0, 0, 0}, {1, 1, 1})));
    ASSERT_TRUE(first.setParent(group.entity()));
    ASSERT_TRUE(second.setParent(group.entity()));
    ASSERT_TRUE(second.setPosition({4, 0, 0}));
    // The second box is shifted by 4 and covers x from 4 to 5; joined with the first, from 0 to 1,
    // it gives 0 to 5.
    expectBox(group.boundingBox(), {0, 0, 0}, {5, 1, 1});
}

TEST_F(DefinitionHandles, AGoneOrForeignDefinitionReadsNothingAndEditsNothing) {
    const entt::entity material = document.makeAsset<MaterialComponent>("material");
    // The two handles fail in different ways: one names a live entity of another kind, the other
    // is default-constructed and was given neither entity nor document. Reads give empty results,
    // and the refused edit must leave the history empty.
    for (ObjectDefinition handle : {ObjectDefinition{material, &document}, ObjectDefinition{}}) {
        EXPECT_TRUE(handle.materialSlots().empty());
        EXPECT_TRUE(handle.materials().empty());
        EXPECT_FALSE(handle.setMaterialSlots({"a"}));
        EXPECT_FALSE(handle.boundingBox().has_value());
    }
    EXPECT_EQ(history.size(), 0u);
}

} // namespace
} // namespace quorin::dawn
