/*
 * Checks how a mesh handle projects texture coordinates onto one section of a mesh, drops them
 * again and records both in the undo history. The fixture puts an asset into an in-memory library,
 * points a new mesh entity at it by URI and returns a handle to that entity. The tests then
 * compare the coordinates read back from the document with values worked out by hand, or count and
 * undo history steps. Document and history belong to the fixture, so they start fresh for each
 * test.
 */
#include "support/History.h"
#include "support/LibraryDocument.h"

#include "api/Mesh.h"
#include "asset/AssetLibrary.h"
#include "asset/asset/MeshAsset.h"
#include "document/Archetypes.h"
#include "document/Document.h"
#include "document/Mesh.h"
#include "document/Registry.h"
#include "document/Uri.h"
#include "document/components/Components.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quorin::dawn {
namespace {

using test::History;

// An asset library that holds mesh assets by address.
class MeshLibrary final : public AssetLibrary {
public:
    void incrementAssetUse(const Uri& /*uri*/) override {}
    void decrementAssetUse(const Uri& /*uri*/) override {}
    // Returns null for a URI that was not added. Uses are not counted, so an asset stays until
    // another is added under its URI or the library goes.
    std::shared_ptr<BaseAsset> findAsset(const Uri& uri) override {
        const auto found = m_assets.find(uri.toString());
        return found == m_assets.end() ? nullptr : found->second;
    }

    void add(const Uri& uri, std::shared_ptr<BaseAsset> asset) { m_assets[uri.toString()] = std::move(asset); }

private:
    std::map<std::string, std::shared_ptr<BaseAsset>> m_assets;
};

class MeshDocument final : public test::LibraryDocument<MeshLibrary> {};

std::shared_ptr<SubMesh> section(std::vector<glm::vec3> vertices, std::vector<glm::uvec3> triangles) {
    auto sub = std::make_shared<SubMesh>();
    sub->vertices = std::move(vertices);
    sub->triangles = std::move(triangles);
    return sub;
}

// A quad in the plane z = 5, wound counter-clockwise seen from +z unless `flipped`.
std::shared_ptr<SubMesh> quad(bool flipped) {
    // Both triangles share the diagonal from vertex 0 to vertex 2. Swapping the last two indices
    // of each reverses the normal and leaves the vertices as they are.
    std::vector<glm::uvec3> triangles{{0, 1, 2}, {0, 2, 3}};
    if (flipped) {
        triangles = {{0, 2, 1}, {0, 3, 2}};
    }
    return section({{0.0f, 0.0f, 5.0f}, {2.0f, 0.0f, 5.0f}, {2.0f, 3.0f, 5.0f}, {0.0f, 3.0f, 5.0f}}, triangles);
}

class MeshHandle : public ::testing::Test {
protected:
    // A mesh entity whose asset has the given sections, at `level`.
    Mesh meshOf(std::vector<std::shared_ptr<MeshSection>> sections, ArchetypeLevel level = ArchetypeLevel::Public) {
        // The running number gives each mesh of a test its own URI; with a shared one, a later
        // `add` would replace the asset of an earlier mesh.
        const Uri uri("importer", "mesh-" + std::to_string(++m_meshes), "geometry");
        auto asset = std::make_shared<MeshAsset>(AssetDescriptor{});
        for (auto& part : sections) {
            // EXPECT and not ASSERT, because the ASSERT macros return without a value and so do
            // not compile in a function that returns a Mesh.
            EXPECT_TRUE(asset->addSection(std::move(part)));
        }
        document.library().add(uri, asset);
        const entt::entity entity = createMesh(document, level);
        EXPECT_TRUE(setArchetypeUri(document, entity, uri));
        return {entity, &document};
    }

    MeshDocument document;
    // Built from `document`, so it must be declared after it; it is then also destroyed before it.
    History history{document};

private:
    int m_meshes = 0;
};

TEST_F(MeshHandle, OrthogonalCoordinatesAreOffsetsInEachTrianglesPlane) {
    struct Case {
        const char* name;
        bool flipped;
        float uSign;
    };
    // Facing +z, u is x and v is y. The flipped winding mirrors u only: vertex 2 at (2, 3, 5)
    // moves from (2, 3) to (-2, 3). The 5 along the normal must not show in either.
    for (const Case& c : {Case{"facing +z", false, 1.0f}, Case{"facing -z", true, -1.0f}}) {
        SCOPED_TRACE(c.name);
        Mesh mesh = meshOf({quad(c.flipped)});
        ASSERT_TRUE(mesh.generateOrthogonalUv(0));
        const std::vector<glm::vec2> uv = meshUv(document, mesh.entity(), 0);
        const std::vector<glm::vec2> expected{{0.0f, 0.0f}, {2.0f * c.uSign, 0.0f}, {2.0f * c.uSign, 3.0f},
                                              {0.0f, 3.0f}};
        ASSERT_EQ(uv.size(), expected.size());
        for (std::size_t vertex = 0; vertex < uv.size(); ++vertex) {
            EXPECT_NEAR(uv[vertex].x, expected[vertex].x, 1e-5f) << "vertex " << vertex;
            EXPECT_NEAR(uv[vertex].y, expected[vertex].y, 1e-5f) << "vertex " << vertex;
        }
    }
}

TEST_F(MeshHandle, SphericalCoordinatesGoOnceAroundTheCentre) {
    // The six axis points around the origin, and the origin itself in one more triangle.
    Mesh mesh = meshOf({section({{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}, {0, 0, 0}},
                                {{0, 2, 4}, {1, 3, 5}, {6, 0, 2}})});
    ASSERT_TRUE(mesh.generateSphericalUv(0));
    const std::vector<glm::vec2> uv = meshUv(document, mesh.entity(), 0);
    // The values fit u = 1 + atan2(z, x) / pi and v = acos(y) / pi: (0, 0, 1) gives u = 1 + 0.5
    // and v = 0.5. The origin has no direction and must land on the +y pole's (1, 0), not on NaN.
    const std::vector<glm::vec2> expected{{1.0f, 0.5f}, {2.0f, 0.5f}, {1.0f, 0.0f}, {1.0f, 1.0f},
                                          {1.5f, 0.5f}, {0.5f, 0.5f}, {1.0f, 0.0f}};
    ASSERT_EQ(uv.size(), expected.size());
    for (std::size_t vertex = 0; vertex < uv.size(); ++vertex) {
        EXPECT_NEAR(uv[vertex].x, expected[vertex].x, 1e-5f) << "u of vertex " << vertex;
        EXPECT_NEAR(uv[vertex].y, expected[vertex].y, 1e-5f) << "v of vertex " << vertex;
    }
}

TEST_F(MeshHandle, RestoringAndUndoingFollowTheOwnCoordinatesOfThePart) {
    Mesh mesh = meshOf({quad(false), quad(true)});
    EXPECT_FALSE(mesh.hasGeneratedUv(1));
    ASSERT_TRUE(mesh.generateOrthogonalUv(1));
    EXPECT_TRUE(mesh.hasGeneratedUv(1));
    EXPECT_FALSE(mesh.hasGeneratedUv(0)) << "only the part asked for";
    // Keeps the restore below from merging into the projection's step, since the two undos need a
    // step each.
    history.wait();

    ASSERT_TRUE(mesh.clearUv(1));
    EXPECT_FALSE(mesh.hasGeneratedUv(1));
    EXPECT_FALSE(mesh.clearUv(1)) << "nothing left to restore";
    history.undo();
    EXPECT_TRUE(mesh.hasGeneratedUv(1));
    history.undo();
    EXPECT_FALSE(mesh.hasGeneratedUv(1)) << "the part shows its asset's coordinates again";
    // Undone steps still count, and the `clearUv` that returned false added none.
    EXPECT_EQ(history.size(), 2u);
}

TEST_F(MeshHandle, AQuickSecondProjectionMergesIntoOneStep) {
    Mesh mesh = meshOf({quad(false)});
    ASSERT_TRUE(mesh.generateOrthogonalUv(0));
    ASSERT_TRUE(mesh.generateSphericalUv(0));
    // With no wait between the calls they share a step, so one undo goes back past both to the
    // asset's coordinates.
    EXPECT_EQ(history.size(), 1u);
    history.undo();
    EXPECT_FALSE(mesh.hasGeneratedUv(0));
}

TEST_F(MeshHandle, APartThatIsNoTriangleSectionWorksAsRestore) {
    auto lines = std::make_shared<SubLine>();
    lines->vertices = {{0, 0, 0}, {1, 0, 0}};
    lines->segments = {{0, 1}};
    Mesh mesh = meshOf({quad(false), lines});

    EXPECT_FALSE(mesh.generateOrthogonalUv(7)) << "beyond the sections, without coordinates of its own";
    EXPECT_FALSE(mesh.generateSphericalUv(1)) << "a line section";
    EXPECT_EQ(history.size(), 0u);

    // Index 7 still has no section, but now it has coordinates of its own. The projection finds no
    // triangles, drops those coordinates and returns true for that change.
    ASSERT_TRUE(setMeshUv(document, mesh.entity(), 7, {{0.5f, 0.5f}}));
    EXPECT_TRUE(mesh.generateOrthogonalUv(7));
    EXPECT_FALSE(mesh.hasGeneratedUv(7));
}

TEST_F(MeshHandle, ASystemMeshChangesWithoutAnUndoStepAndOtherEntitiesNever) {
    Mesh system = meshOf({quad(false)}, ArchetypeLevel::System);
    ASSERT_TRUE(system.generateOrthogonalUv(0));
    EXPECT_TRUE(system.hasGeneratedUv(0));
    EXPECT_EQ(history.size(), 0u);

    Mesh notAMesh{createMesh(document, ArchetypeLevel::Public), &document};
    // Without this component the entity no longer counts as a mesh, although the handle still has
    // an entity and a document.
    document.registry().remove<MeshDataComponent>(notAMesh.entity());
    EXPECT_FALSE(notAMesh.generateOrthogonalUv(0));
    EXPECT_FALSE(notAMesh.hasGeneratedUv(0));
    EXPECT_FALSE(Mesh().clearUv(0));
}

} // namespace
} // namespace quorin::dawn
