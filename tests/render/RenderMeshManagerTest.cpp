/*
 * Mesh assets made of sections are turned into kit shapes, one transform per mesh with one child
 * per section, and the children are read back and counted. Builds that fail are covered as well,
 * both for a mesh seen for the first time and for one already cached. The count of live kit
 * objects runs through most cases: a transform and its leaves each count as one, so leftovers from
 * a refused build, a rebuild or a prune show up as a wrong total.
 */
#include "support/KitObjectsTest.h"
#include "support/ManagerScene.h"
#include "support/RenderSupport.h"

#include "document/Mesh.h"
#include "render/manager/RenderMeshManager.h"
#include "render/zavovi/REDhelpers.h"
#include "render/zavovi/REDsdk.h"

#include "RED/RED.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorin::dawn {
namespace {

using test::lineSection;
using test::quadSection;

// What one child of a mesh's kit shape holds.
struct ChildContents {
    bool isMesh = false;
    int vertices = 0;
    int elements = 0; // triangles of a mesh, segments of a line
    // Components per vertex, as for the two below; 0 means that the mesh lacks the channel. For a
    // line they stay 0 because they are not read.
    int uvComponents = 0;
    int normalComponents = 0;
    int tangentComponents = 0;
};

// The casts sort the child into mesh, line or neither, and a child that is neither keeps all
// defaults. Return codes are not looked at: a channel that is absent shows as a count of 0.
// Tangents are read from the first user channel, so the builder and this reader have to agree on
// it.
ChildContents contentsOf(RED::Object* child) {
    ChildContents contents;
    if (auto* mesh = child->As<RED::IMeshShape>()) {
        contents.isMesh = true;
        mesh->GetVerticesCount(contents.vertices);
        const int* triangles = nullptr;
        mesh->GetTriangles(triangles, contents.elements);
        const void* data = nullptr;
        RED::MESH_FORMAT format = RED::MFT_ZERO;
        mesh->GetArray(data, contents.uvComponents, format, RED::MCL_TEX0);
        mesh->GetArray(data, contents.normalComponents, format, RED::MCL_NORMAL);
        mesh->GetArray(data, contents.tangentComponents, format, RED::MCL_USER0);
    } else if (auto* line = child->As<RED::ILineShape>()) {
        line->GetVerticesCount(contents.vertices);
        const int* segments = nullptr;
        line->GetSegments(segments, contents.elements);
    }
    return contents;
}

// A section of a kind the mesh manager does not know.
class StrangeSection final : public MeshSection {
public:
    // The kind is all that the build needs to see in order to refuse the section, so the class
    // carries no vertices.
    [[nodiscard]] SubSectionType topology() const noexcept override { return SubSectionType::Unknown; }
    [[nodiscard]] std::shared_ptr<MeshSection> clone() const override {
        return std::make_shared<StrangeSection>();
    }
};

class MeshManager : public test::KitObjectsTest {
protected:
    void releaseKitObjects() override { manager.clear(); }

    test::ManagerScene scene;
    RenderMeshManager manager{scene.document};
};

TEST_F(MeshManager, EachSectionBecomesOneChildInSectionOrder) {
    const entt::entity mesh = scene.mesh(
        {quadSection(true, true), lineSection(), quadSection(false, false), quadSection(true, false)});
    const auto shape = manager.get(mesh);
    ASSERT_TRUE(shape);
    ASSERT_EQ(zavovi::childrenCount(shape.get()), 4);

    const struct {
        // In field order: mesh or line, vertices, elements, then the components of coordinates,
        // normals and tangents. {true, 4, 2, 0, 3, 4} is a quad of four vertices and two triangles
        // without coordinates, with three-part normals and four-part tangents. The rows follow the
        // order of the sections above, and tangents appear exactly where normals do.
        ChildContents expected;
        const char* what;
    } cases[] = {
        {{true, 4, 2, 2, 3, 4}, "normals and coordinates: both, and tangents"},
        {{false, 3, 2, 0, 0, 0}, "a line section: vertices and segments"},
        {{true, 4, 2, 0, 0, 0}, "neither: no normal channel and no tangents"},
        {{true, 4, 2, 0, 3, 4}, "normals without coordinates: normals and tangents"},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(cases[i].what);
        const ChildContents actual = contentsOf(zavovi::child(shape.get(), i));
        const ChildContents& expected = cases[i].expected;
        EXPECT_EQ(actual.isMesh, expected.isMesh);
        EXPECT_EQ(actual.vertices, expected.vertices);
        EXPECT_EQ(actual.elements, expected.elements);
        EXPECT_EQ(actual.uvComponents, expected.uvComponents);
        EXPECT_EQ(actual.normalComponents, expected.normalComponents);
        EXPECT_EQ(actual.tangentComponents, expected.tangentComponents);
    }
    EXPECT_EQ(live(), 5u) << "one transform and four leaves";
}

TEST_F(MeshManager, APartsOwnCoordinatesReplaceTheAssets) {
    const entt::entity mesh = scene.mesh({quadSection(false, true), quadSection(false, true)});
    // One pair for each of the quad's four vertices. The first differs from the asset's (0, 0), so
    // looking at the first vertex is enough to tell whose coordinates a part has.
    const std::vector<glm::vec2> own = {{0.5f, 0.5f}, {2, 0}, {2, 2}, {0, 2}};
    ASSERT_TRUE(setMeshUv(scene.document, mesh, 1, own));

    const auto shape = manager.get(mesh);
    ASSERT_TRUE(shape);
    const auto firstUv = [&](int part) {
        const float* data = nullptr;
        int components = 0;
        RED::MESH_FORMAT format = RED::MFT_ZERO;
        zavovi::child(shape.get(), part)
            ->As<RED::IMeshShape>()
            ->GetArray(data, components, format, RED::MCL_TEX0);
        // The values are copied out of the kit's array. Without a coordinate channel the result is
        // (-1, -1), which matches neither expectation and so fails the check.
        return data != nullptr ? glm::vec2(data[0], data[1]) : glm::vec2(-1.0f);
    };
    EXPECT_EQ(firstUv(0), glm::vec2(0.0f, 0.0f)) << "part 0 keeps the asset's";
    EXPECT_EQ(firstUv(1), glm::vec2(0.5f, 0.5f)) << "part 1 takes its own";
}

TEST_F(MeshManager, AMeshWithoutSectionsIsAnEmptyShape) {
    const entt::entity mesh = scene.mesh({});
    const auto shape = manager.get(mesh);
    // No sections is a valid mesh and gives a shape, unlike a mesh without an asset, for which get
    // returns null.
    ASSERT_TRUE(shape);
    EXPECT_EQ(zavovi::childrenCount(shape.get()), 0);
}

TEST_F(MeshManager, WhatCannotBeShownIsNotCachedAndSaysSo) {
    const entt::entity deleted = scene.mesh({quadSection(true, true)});
    scene.softDelete(deleted);
    const struct {
        entt::entity entity;
        const char* what;
    } cases[] = {
        {scene.meshWithoutAsset(), "an address without asset"},
        {scene.material(MaterialModel::Realistic), "not a mesh"},
        {deleted, "in the bin"},
        {entt::entity{4000}, "not an entity of the document"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new capture for each row, so that each refusal has to write exactly one line of its
        // own.
        test::LogCapture log;
        EXPECT_FALSE(manager.get(c.entity));
        EXPECT_EQ(log.count("Mesh asset not found"), 1);
        EXPECT_FALSE(manager.contains(c.entity));
        EXPECT_EQ(live(), 0u) << "the new transform was deleted again";
    }
}

TEST_F(MeshManager, ASectionOfAnUnknownKindStopsTheBuildAfterTheSectionsBeforeIt) {
    const entt::entity mesh = scene.mesh({quadSection(true, true)});
    const auto shape = manager.get(mesh);
    ASSERT_TRUE(shape);

    // The unknown section stands in the middle on purpose: the line before it must be built and
    // the quad after it must not, which leaves one child.
    scene.replaceMeshAsset(mesh,
                           {lineSection(), std::make_shared<StrangeSection>(), quadSection(true, true)});
    test::LogCapture log;
    // The refresh works on the cached transform, so a failure leaves the partly built shape with
    // everyone who holds it; the old quad is already gone by then.
    EXPECT_FALSE(manager.update(mesh));
    EXPECT_EQ(log.count("Bad mesh asset"), 1);
    ASSERT_EQ(zavovi::childrenCount(shape.get()), 1) << "the line before it was built";
    EXPECT_FALSE(contentsOf(zavovi::child(shape.get(), 0)).isMesh);

    // On a first build the same failure leaves nothing: no entry, and no transform in the live
    // count below.
    const entt::entity strange = scene.mesh({std::make_shared<StrangeSection>()});
    EXPECT_FALSE(manager.get(strange));
    EXPECT_FALSE(manager.contains(strange));
    EXPECT_EQ(live(), 2u) << "the first mesh's transform and its line";
}

TEST_F(MeshManager, UpdateRebuildsTheSameShapeFromTheCurrentAsset) {
    const entt::entity mesh = scene.mesh({quadSection(true, true), lineSection(), quadSection(true, true)});
    const auto shape = manager.get(mesh);
    ASSERT_EQ(zavovi::childrenCount(shape.get()), 3);

    // From quad, line, quad to line, quad: both the number and the kinds at each place change, so
    // a child that was kept or put in the wrong place shows.
    scene.replaceMeshAsset(mesh, {lineSection(), quadSection(false, false)});
    ASSERT_TRUE(manager.update(mesh));
    EXPECT_EQ(manager.get(mesh), shape) << "rebuilt in place";
    ASSERT_EQ(zavovi::childrenCount(shape.get()), 2);
    EXPECT_FALSE(contentsOf(zavovi::child(shape.get(), 0)).isMesh);
    EXPECT_TRUE(contentsOf(zavovi::child(shape.get(), 1)).isMesh);
    EXPECT_EQ(live(), 3u) << "the old children are gone";
}

TEST_F(MeshManager, PruneLogsOnceAndFreesTheShapeWithItsChildren) {
    const entt::entity kept = scene.mesh({quadSection(true, true)});
    const entt::entity dropped = scene.mesh({quadSection(true, true), lineSection()});
    const auto held = manager.get(kept);
    manager.get(dropped);
    // Two objects for the kept mesh and three for the dropped one, each transform included.
    EXPECT_EQ(live(), 5u);

    test::LogCapture log;
    manager.prune();
    // One line for the mesh, not one for each of its two sections.
    EXPECT_EQ(log.count("Prune unused mesh"), 1);
    EXPECT_TRUE(manager.contains(kept));
    EXPECT_FALSE(manager.contains(dropped));
    // Five less the dropped transform and its two leaves.
    EXPECT_EQ(live(), 2u);
}

} // namespace
} // namespace quorin::dawn
