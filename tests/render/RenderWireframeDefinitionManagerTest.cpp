#include "support/ManagerScene.h"

#include "render/manager/RenderMeshManager.h"
#include "render/manager/RenderWireframeDefinitionManager.h"
#include "render/manager/RenderWireframeMaterialManager.h"
#include "render/zavovi/REDhelpers.h"
#include "render/zavovi/REDsdk.h"

#include "RED/RED.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <utility>
#include <vector>

namespace quorin::dawn {
namespace {

using Point = std::array<float, 3>;
using Edge = std::pair<Point, Point>;

// A triangle section over its own corners, three per triangle, so that every corner is shared
// only by position.
std::shared_ptr<SubMesh> triangles(const std::vector<std::array<glm::vec3, 3>>& corners) {
    auto section = std::make_shared<SubMesh>();
    for (const auto& triangle : corners) {
        const auto first = static_cast<std::uint32_t>(section->vertices.size());
        section->vertices.insert(section->vertices.end(), triangle.begin(), triangle.end());
        section->triangles.push_back({first, first + 1, first + 2});
    }
    return section;
}

// The twelve triangles of the unit cube, counter-clockwise seen from outside.
std::shared_ptr<SubMesh> cube() {
    const glm::vec3 p[8] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                            {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                             {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};
    std::vector<std::array<glm::vec3, 3>> corners;
    for (const auto& f : faces) {
        corners.push_back({p[f[0]], p[f[1]], p[f[2]]});
        corners.push_back({p[f[0]], p[f[2]], p[f[3]]});
    }
    return triangles(corners);
}

struct Wireframe {
    std::vector<Point> vertices;
    std::set<Edge> edges; // each edge with its lower end first
    int segments = 0;
};

Wireframe wireframeOf(RED::Object* shape) {
    Wireframe result;
    auto* line = shape != nullptr ? shape->As<RED::ILineShape>() : nullptr;
    if (line == nullptr) {
        return result;
    }
    int count = 0;
    line->GetVerticesCount(count);
    const float* data = nullptr;
    int components = 0;
    RED::MESH_FORMAT format = RED::MFT_ZERO;
    line->GetArray(data, components, format, RED::MCL_VERTEX);
    for (int v = 0; data != nullptr && v < count; ++v) {
        result.vertices.push_back({data[v * 3], data[v * 3 + 1], data[v * 3 + 2]});
    }
    const int* segments = nullptr;
    line->GetSegments(segments, result.segments);
    for (int s = 0; s < result.segments; ++s) {
        const Point a = result.vertices.at(std::size_t(segments[s * 2]));
        const Point b = result.vertices.at(std::size_t(segments[s * 2 + 1]));
        result.edges.insert(std::minmax(a, b));
    }
    return result;
}

class WireframeDefinitions : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(zavovi::ResourceManager::instance(), nullptr);
        m_liveBefore = RED::Factory::GetLiveObjectsCount();
    }
    void TearDown() override {
        definitions.clear();
        meshes.clear();
        materials.clear();
        EXPECT_EQ(RED::Factory::GetLiveObjectsCount(), m_liveBefore) << "kit objects outlived the caches";
    }

    // The wireframe of a one-part mesh, through a definition as the views build it.
    Wireframe wireframe(const std::shared_ptr<MeshSection>& section) {
        const entt::entity definition = scene.definition(scene.mesh({section}), {});
        const auto shape = definitions.get(definition);
        EXPECT_TRUE(shape);
        if (!shape || zavovi::childrenCount(shape.get()) != 1) {
            ADD_FAILURE() << "one wireframe child expected";
            return {};
        }
        return wireframeOf(zavovi::child(shape.get(), 0));
    }

    test::ManagerScene scene;
    RenderMeshManager meshes{scene.document};
    RenderWireframeMaterialManager materials{scene.document};
    RenderWireframeDefinitionManager definitions{scene.document, meshes, materials};

private:
    std::size_t m_liveBefore = 0;
};

TEST_F(WireframeDefinitions, OnlyEdgesThatBoundAFaceAreDrawn) {
    const struct {
        std::shared_ptr<SubMesh> section;
        std::size_t vertices;
        int segments;
        const char* what;
    } cases[] = {
        {test::quadSection(false, false), 4, 4, "a flat quad: its outline without the diagonal"},
        {cube(), 8, 12, "a cube: twelve edges over eight corners"},
        {triangles({{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}}, {{{0, 0, 0}, {1, 1, 0}, {0, 1, 1}}}}), 4, 5,
         "a folded quad keeps its fold"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Wireframe result = wireframe(c.section);
        EXPECT_EQ(result.vertices.size(), c.vertices);
        EXPECT_EQ(result.segments, c.segments);
        EXPECT_EQ(result.edges.size(), std::size_t(c.segments)) << "each edge drawn once";
    }
    const Wireframe quad = wireframe(test::quadSection(false, false));
    EXPECT_EQ(quad.edges.count(Edge{{0, 0, 0}, {1, 1, 0}}), 0u) << "no diagonal";
    EXPECT_EQ(quad.edges.count(Edge{{0, 0, 0}, {1, 0, 0}}), 1u);
}

TEST_F(WireframeDefinitions, NearbyCornersMergeKeepingTheFirstPosition) {
    // The second triangle's corner lies within 0.00005 of the first one's on every axis.
    const Wireframe result = wireframe(
        triangles({{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}}, {{{0.00002f, 0.00001f, 0}, {1, 1, 0}, {0, 1, 0}}}}));
    EXPECT_EQ(result.vertices.size(), 4u);
    EXPECT_EQ(result.segments, 4) << "the merged corner closes the outline";
    EXPECT_EQ(result.vertices.front(), (Point{0, 0, 0}));
}

TEST_F(WireframeDefinitions, ADegenerateTriangleCountsAsFacingUp) {
    // A face with normal +Y and a sliver along its edge: their shared edge vanishes.
    const struct {
        std::array<glm::vec3, 3> sliver;
        int segments;
        const char* what;
    } cases[] = {
        {{glm::vec3{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 4, "three corners on one line"},
        // Its third corner lies within 0.00001 of the first: no face, although it has some area.
        {{glm::vec3{0, 0, 0}, {1, 0, 0}, {0.000004f, 0.000008f, 0}}, 3, "two corners that coincide"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Wireframe result = wireframe(triangles({{{{0, 0, 0}, {1, 0, 0}, {0, 0, -1}}}, c.sliver}));
        EXPECT_EQ(result.segments, c.segments);
        EXPECT_EQ(result.edges.count(Edge{{0, 0, 0}, {1, 0, 0}}), 0u);
    }
}

TEST_F(WireframeDefinitions, LinePartsGetNoWireframeAndPartsTheirWireframeMaterial) {
    const entt::entity material = scene.material(MaterialModel::Overlay);
    const entt::entity definition =
        scene.definition(scene.mesh({test::lineSection(), test::quadSection(false, false)}), {material});
    const auto shape = definitions.get(definition);
    ASSERT_TRUE(shape);
    ASSERT_EQ(zavovi::childrenCount(shape.get()), 1) << "only the triangle part";
    RED::Object* part = zavovi::child(shape.get(), 0);
    RED::Object* partMaterial = nullptr;
    part->As<RED::IShape>()->GetMaterial(partMaterial);
    EXPECT_EQ(partMaterial, materials.defaultMaterial().get()) << "part 1 has no material of its own";
    EXPECT_EQ(wireframeOf(part).segments, 4);
}

} // namespace
} // namespace quorin::dawn
