/*
 * Makes a public mesh with a box, an object definition that uses the mesh and an instance of that
 * definition, each step needing the entity from the one before.
 */
#include "inspectors/support/PartPlacement.h"

#include "api/BoundingBox3.h"
#include "document/DocumentImpl.h"
#include "document/Mesh.h"
#include "document/ObjectDefinition.h"

#include <gtest/gtest.h>

namespace quorin::test {

entt::entity placePart(dawn::DocumentImpl& document, const glm::vec3& extent) {
    const entt::entity mesh = dawn::createMesh(document, dawn::ArchetypeLevel::Public);
    dawn::BoundingBox3 box;
    box.min = glm::vec3(0.0f);
    box.max = extent;
    // A failed expectation is only recorded, and the steps after it still run.
    EXPECT_TRUE(dawn::setMeshBoundingBox(document, mesh, box));
    const entt::entity part = document.createArchetype(dawn::Archetype::Type::ObjectDefinition);
    EXPECT_TRUE(dawn::setObjectDefinitionMesh(document, part, mesh));
    return *document.instantiate(part, dawn::ArchetypeLevel::Public, glm::vec3(0.0f), entt::null);
}

} // namespace quorin::test
