#include "support/ManagerScene.h"
#include "support/CpuTime.h"

#include "render/manager/RenderMeshManager.h"
#include "render/manager/RenderWireframeDefinitionManager.h"
#include "render/manager/RenderWireframeMaterialManager.h"
#include "render/zavovi/REDhelpers.h"
#include "render/zavovi/REDsdk.h"

#include "RED/RED.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <set>
#include <thread>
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

// A flat grid of side x side quads of one unit on the ground, two triangles each, corners shared.
std::shared_ptr<SubMesh> flatGrid(int side) {
    auto section = std::make_shared<SubMesh>();
    for (int z = 0; z <= side; ++z) {
        for (int x = 0; x <= side; ++x) {
            section->vertices.emplace_back(float(x), 0.0f, float(z));
        }
    }
    const auto corner = [side](int x, int z) { return std::uint32_t(z * (side + 1) + x); };
    for (int z = 0; z < side; ++z) {
        for (int x = 0; x < side; ++x) {
            section->triangles.push_back({corner(x, z), corner(x, z + 1), corner(x + 1, z + 1)});
            section->triangles.push_back({corner(x, z), corner(x + 1, z + 1), corner(x + 1, z)});
        }
    }
    return section;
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

// A definition of more triangles than a tick may outline on the GUI thread: its line shape comes
// at once, empty, and its outline, built on the manager's worker, is handed over at a later
// tick. Before, a mesh of millions of triangles held the GUI thread for the whole outline.
TEST_F(WireframeDefinitions, AnOutlinePastTheTicksBudgetIsBuiltOffTheGuiThreadAndComesLater) {
    constexpr int kSide = 330; // 217,800 triangles, past the budget of one tick
    static_assert(std::size_t(2 * kSide * kSide) > RenderWireframeDefinitionManager::kTrianglesAtOnce);
    const std::shared_ptr<SubMesh> grid = flatGrid(kSide);
    const entt::entity mesh = scene.mesh({grid});
    const entt::entity definition = scene.definition(mesh, {});

    // The same outline built at once, as a highlighted part is: what the GUI thread was held for,
    // in the processor time the calling thread spends, which a loaded machine does not stretch.
    const double builtAt = test::threadCpuSeconds();
    const auto part =
        definitions.buildPartShape(scene.definition(mesh, {}), mesh, scene.material(MaterialModel::Overlay), 0);
    const double atOnce = test::threadCpuSeconds() - builtAt;
    ASSERT_TRUE(part);
    EXPECT_EQ(wireframeOf(zavovi::child(part.get(), 0)).segments, 4 * kSide) << "the grid's border";

    const double askedAt = test::threadCpuSeconds();
    const auto shape = definitions.get(definition);
    const double asked = test::threadCpuSeconds() - askedAt;
    std::printf("outline of %d triangles built at once in %.3f processor s; the shape asked for in %.3f s\n",
                2 * kSide * kSide, atOnce, asked);
    ASSERT_TRUE(shape);
    ASSERT_EQ(zavovi::childrenCount(shape.get()), 1);
    RED::Object* line = zavovi::child(shape.get(), 0);
    EXPECT_EQ(wireframeOf(line).segments, 0) << "no outline yet";
    EXPECT_LT(asked, atOnce / 4);

    // The ticks hand the outline over once the worker has built it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool handed = false;
    while (!handed && std::chrono::steady_clock::now() < deadline) {
        handed = definitions.finishOutlines();
        std::this_thread::yield();
    }
    ASSERT_TRUE(handed);
    EXPECT_FALSE(definitions.buildingOutlines());
    const Wireframe result = wireframeOf(line);
    EXPECT_EQ(result.vertices.size(), std::size_t((kSide + 1) * (kSide + 1)));
    EXPECT_EQ(result.segments, 4 * kSide);
    EXPECT_EQ(result.edges.size(), std::size_t(4 * kSide));
}

// A definition rebuilt or dropped while its outline is still built: the outline under way is
// forgotten (it never reaches a line shape that is gone), and the manager goes at once.
TEST_F(WireframeDefinitions, ADefinitionRebuiltOrDroppedForgetsItsOutlineUnderWay) {
    const entt::entity mesh = scene.mesh({flatGrid(330)});
    const entt::entity rebuilt = scene.definition(mesh, {});
    const entt::entity dropped = scene.definition(mesh, {});
    const entt::entity kept = scene.definition(mesh, {});
    ASSERT_TRUE(definitions.get(rebuilt));
    ASSERT_TRUE(definitions.get(dropped));
    ASSERT_TRUE(definitions.get(kept));
    EXPECT_TRUE(definitions.buildingOutlines());
    // Rebuilt, its outline is started again on the worker; dropped, it gets none.
    static_cast<void>(definitions.finishOutlines());
    ASSERT_TRUE(definitions.update(rebuilt));
    definitions.remove(dropped);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (definitions.buildingOutlines() && std::chrono::steady_clock::now() < deadline) {
        static_cast<void>(definitions.finishOutlines());
        std::this_thread::yield();
    }
    EXPECT_FALSE(definitions.buildingOutlines());
    for (const entt::entity definition : {rebuilt, kept}) {
        const auto shape = definitions.get(definition);
        ASSERT_TRUE(shape);
        ASSERT_EQ(zavovi::childrenCount(shape.get()), 1);
        EXPECT_EQ(wireframeOf(zavovi::child(shape.get(), 0)).segments, 4 * 330);
    }
    // Outlines still under way when the managers go are dropped with them (TearDown counts the
    // kit's live objects).
    const entt::entity last = scene.definition(mesh, {});
    static_cast<void>(definitions.finishOutlines());
    ASSERT_TRUE(definitions.get(last));
    ASSERT_TRUE(definitions.get(scene.definition(mesh, {})));
    EXPECT_TRUE(definitions.buildingOutlines());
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
