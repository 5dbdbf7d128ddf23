/*
 * Tests the import of Wavefront OBJ models from end to end, and the OBJ reader by itself. The
 * import tests write OBJ, MTL and image files into a temporary folder, run the importer the
 * factory makes for them, then check the assets it holds and the entries of its journal. The
 * reader tests call readObjFile directly and compare what it made with expected values, with
 * tinyobjloader's result, or with a read of the same file in other block sizes. Imports that could
 * hang run on a thread under a deadline; those that need an answer or a cancel run on a thread
 * while the test acts as the user.
 */
#include "support/ImageFixtures.h"
#include "support/ImportedAssets.h"
#include "support/NearVectors.h"
#include "support/CpuTime.h"
#include "support/TempDir.h"

#include "asset/AssetImporter.h"
#include "asset/ImportCodes.h"
#include "asset/ObjAssetImporter.h"
#include "asset/ObjTextReader.h"
#include "asset/asset/FileConfigAsset.h"
#include "asset/asset/MaterialAsset.h"
#include "asset/asset/MeshAsset.h"
#include "asset/asset/ObjectDefinitionAsset.h"
#include "asset/asset/SceneGraphAsset.h"
#include "asset/asset/TextureAsset.h"

#include <gtest/gtest.h>
#include <tiny_obj_loader.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <random>
#include <thread>

#include <sys/stat.h>

namespace {

using namespace quorin;
using namespace quorin::dawn;
using namespace quorin::test;
namespace fs = std::filesystem;

using test::expectNear;

// The assets of one import, sorted by kind.
struct Imported : ImportedAssets {
    // The processor time the import took: what it cost, however slowly a loaded machine ran it.
    double cpuSeconds = 0.0;

    // The reference outlives the local pointer to the asset, so it relies on the import still
    // holding the mesh: keep the Imported alive while using it. An index past the end makes at()
    // throw, and a section that is no SubMesh makes the cast throw; GoogleTest reports either as a
    // failure of the test.
    [[nodiscard]] const SubMesh& section(const std::string& mesh, std::size_t index) const {
        const auto asset = byName<MeshAsset>(mesh);
        EXPECT_NE(asset, nullptr) << mesh;
        EXPECT_LT(index, asset->sections().size());
        return dynamic_cast<const SubMesh&>(*asset->sections().at(index));
    }

    // Looks a material up by URI, the form in which an object definition lists its materials.
    // Casting to a reference makes a material of another model throw std::bad_cast rather than
    // yield a null pointer.
    [[nodiscard]] const RealisticMaterialAsset& realistic(const Uri& uri) const {
        const auto material = byUri<MaterialAsset>(uri);
        EXPECT_NE(material, nullptr);
        return dynamic_cast<const RealisticMaterialAsset&>(*material->modelAsset());
    }

    // Whether the journal says that the import left out the file `subject`, for the reason `code`.
    [[nodiscard]] bool hasLeftOut(LeftOutCode code, const std::string& subject) const {
        // The subject must match whole, unlike the text in hasEntry, and the level must be exactly
        // Warning. The subject is not always a file: for materials over the limit it is the number
        // left out, such as "4".
        const auto& entries = importer->journal().entries();
        return std::any_of(entries.begin(), entries.end(), [&](const JournalEntry& entry) {
            return entry.level == LogLevel::Warning && entry.code == codeOf(code) && entry.subject == subject;
        });
    }

    // Strictly above: asked about Warning, it ignores warnings and answers true only for something
    // graver. Tests of imports that leave files out use it to show that nothing worse than a
    // warning was recorded.
    [[nodiscard]] bool hasEntryAbove(LogLevel level) const {
        const auto& entries = importer->journal().entries();
        return std::any_of(entries.begin(), entries.end(),
                           [&](const JournalEntry& entry) { return entry.level > level; });
    }

    [[nodiscard]] bool hasEntry(LogLevel level, std::uint32_t code, const std::string& text) const {
        const auto& entries = importer->journal().entries();
        return std::any_of(entries.begin(), entries.end(), [&](const JournalEntry& entry) {
            return entry.level == level && entry.code == code &&
                   entry.message.find(text) != std::string::npos;
        });
    }
};

// GoogleTest builds a new fixture for each test, so m_dir starts anew every time. The cases looped
// over inside one test share that folder, which is why several tests give each case a numbered
// subfolder, so that files of one case cannot serve the next.
class ObjImport : public ::testing::Test {
protected:
    // The name may contain folders, which are made first. Binary mode keeps "\r\n", lone "\r" and
    // zero bytes as given, which the tests of line ends depend on. The stream is a temporary,
    // closed at the end of its statement, so the file is complete when the path is returned; a
    // file already there is replaced.
    fs::path write(const std::string& name, const std::string& text) const {
        const fs::path path = m_dir.path() / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Makes the importer without running any step, so a test can still change the files, or start
    // the steps on a thread of its own. The type set here is what the factory goes by.
    [[nodiscard]] static std::shared_ptr<AssetImporter> importerOf(const fs::path& path) {
        ImporterDescriptor descriptor(path, foundation::Uid::generate(), {});
        descriptor.type = ImporterType::WavefrontObj;
        return createImporter(nullptr, descriptor);
    }

    // Runs every step on the calling thread. An import that asks for a missing texture waits for
    // an answer that nobody could give here, so such imports need a thread of their own, as in the
    // tests that call answer().
    [[nodiscard]] static Imported import(const fs::path& path) {
        Imported result;
        result.importer = importerOf(path);
        result.succeeded = result.importer->runAllSteps();
        return result;
    }

    // The import on a thread of its own, given a deadline: a read that waits for good (a FIFO,
    // a device read to no end) fails the test and ends the process rather than blocking it. The
    // deadline only ends an import that hangs; what an import costs is its processor time (this
    // thread spends none while it waits).
    [[nodiscard]] static Imported importWithinDeadline(const fs::path& path) {
        Imported result;
        result.importer = importerOf(path);
        std::promise<bool> ended;
        std::future<bool> outcome = ended.get_future();
        const double begin = test::processCpuSeconds();
        // The thread shares ownership of the importer but refers to the promise on this stack
        // frame. That holds because the frame is left only after join(), or not at all when the
        // deadline ends the process.
        std::thread steps([importer = result.importer, &ended] { ended.set_value(importer->runAllSteps()); });
        if (outcome.wait_for(std::chrono::seconds(120)) != std::future_status::ready) {
            ADD_FAILURE() << "the import of " << path << " still runs after 120 s";
            // std::_Exit flushes no streams, so the failure just recorded is flushed by hand
            // first. Returning instead would destroy a thread that is still joinable, which calls
            // std::terminate, and joining it would wait for the very read that hangs.
            std::fflush(stdout);
            std::_Exit(1);
        }
        steps.join();
        // Taken after the join, so that all the thread spent is counted. The clock is that of the
        // whole process: anything else running in it meanwhile would be counted too.
        result.cpuSeconds = test::processCpuSeconds() - begin;
        result.succeeded = outcome.get();
        return result;
    }

    TempDir m_dir;
};

// A unit cube of quads with texture coordinates and one normal per face.
const char* const kCube = R"(# cube
mtllib cube.mtl
v 0 0 0
v 1 0 0
v 1 1 0
v 0 1 0
v 0 0 1
v 1 0 1
v 1 1 1
v 0 1 1
vt 0 0
vt 1 0
vt 1 1
vt 0 1
vn 0 0 -1
vn 0 0 1
vn 0 -1 0
vn 0 1 0
vn -1 0 0
vn 1 0 0
usemtl wood
f 1/1/1 4/4/1 3/3/1 2/2/1
f 5/1/2 6/2/2 7/3/2 8/4/2
f 1/1/3 2/2/3 6/3/3 5/4/3
f 4/1/4 8/2/4 7/3/4 3/4/4
f 1/1/5 5/2/5 8/3/5 4/4/5
f 2/1/6 3/2/6 7/3/6 6/4/6
)";

// Follows one model through each kind of asset an import makes: file configuration, scene graph,
// object definition, mesh, material and texture. Each refers to the next by URI, and the test
// walks those links rather than trusting the names alone.
TEST_F(ObjImport, ATexturedCubeBecomesOneTexturedSectionWithTheFilesNormalsAndUvs) {
    fs::create_directories(m_dir.path() / "maps");
    ASSERT_TRUE(saveBitmap(patternBitmap(4, 4, 24), FIF_PNG, m_dir.path() / "maps" / "wood.png"));
    write("cube.mtl", "newmtl wood\nKd 0.5 0.25 0.125\nTf 1 1 1\nmap_Kd \"maps/wood.png\"\n");
    const Imported result = import(write("cube.obj", kCube));
    ASSERT_TRUE(result.succeeded);

    const auto configs = result.all<FileConfigAsset>();
    const auto graphs = result.all<SceneGraphAsset>();
    ASSERT_EQ(configs.size(), 1u);
    ASSERT_EQ(graphs.size(), 1u);
    EXPECT_EQ(configs[0]->descriptor().name, "cube.obj");
    EXPECT_EQ(graphs[0]->descriptor().name, "cube");
    EXPECT_EQ(configs[0]->sceneGraph, graphs[0]->descriptor().uri);

    // The cube has no "o" or "g" statement, so its only shape is named after the file and its
    // number: "cube_1". Six quads give 6 x 2 = 12 triangles, and with three vertices for each
    // triangle 36 vertices, normals and texture coordinates.
    const SubMesh& section = result.section("cube_1", 0);
    ASSERT_EQ(section.triangles.size(), 12u);
    ASSERT_EQ(section.vertices.size(), 36u);
    ASSERT_EQ(section.normals.size(), 36u);
    ASSERT_EQ(section.uvs.size(), 36u);
    for (std::size_t t = 0; t < section.triangles.size(); ++t) {
        // Vertices are never shared between triangles.
        EXPECT_EQ(section.triangles[t], glm::uvec3(3 * t, 3 * t + 1, 3 * t + 2));
    }
    // The first quad (z = 0, normal -Z) gives the first two triangles.
    for (std::size_t v = 0; v < 6; ++v) {
        expectNear(section.normals[v], {0, 0, -1});
        EXPECT_EQ(section.vertices[v].z, 0.0f);
        // Holds because the first face pairs its corners so: position 4 at (0, 1) with texture
        // coordinate 4, which is (0, 1), position 3 at (1, 1) with (1, 1), and so on. Swapped
        // corners or a flipped V axis would show here.
        EXPECT_EQ(section.uvs[v], glm::vec2(section.vertices[v].x, section.vertices[v].y));
    }
    const auto mesh = result.byName<MeshAsset>("cube_1");
    EXPECT_EQ(mesh->boundingBox().min, glm::vec3(0.0f));
    EXPECT_EQ(mesh->boundingBox().max, glm::vec3(1.0f));

    const auto definition = result.byName<ObjectDefinitionAsset>("cube_1");
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(definition->mesh(), mesh->descriptor().uri);
    ASSERT_EQ(definition->materials().size(), 1u);
    const auto material = result.byUri<MaterialAsset>(definition->materials()[0]);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->descriptor().name, "wood");
    EXPECT_EQ(material->model(), MaterialModel::Realistic);
    const RealisticMaterialAsset& realistic = result.realistic(material->descriptor().uri);
    expectNear(realistic.channels.diffuse.color, {0.5f, 0.25f, 0.125f});
    EXPECT_NEAR(realistic.channels.transmission.value, 1.000002, 1e-9);
    EXPECT_EQ(realistic.channels.ior.value, 1.0);
    // The cast picks the visibility component of the material, whose field `model` shares its name
    // with the model() called above.
    const auto& sections = static_cast<const MaterialVisibilityComponent&>(*material);
    EXPECT_EQ(sections.model, MaterialVisibility::Private);
    EXPECT_EQ(sections.third, MaterialVisibility::Private);

    // The quoted map name is found without its quotes, relative to the OBJ's folder.
    const auto texture = result.byUri<TextureAsset>(realistic.channels.diffuse.texture);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->size(), glm::uvec2(4, 4));
    EXPECT_EQ(texture->descriptor().state, AssetState::None);

    // The scene graph places the definition once, at the origin.
    ASSERT_EQ(graphs[0]->nodes.size(), 1u);
    // Nodes are grouped under the URI of the definition they place, so at() throws if the graph
    // placed something else.
    const auto& nodes = graphs[0]->nodes.at(definition->descriptor().uri);
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].name, "cube_1");
    EXPECT_EQ(nodes[0].transform.position(), glm::vec3(0.0f));
    EXPECT_EQ(nodes[0].transform.scale(), glm::vec3(1.0f));
    EXPECT_FALSE(nodes[0].instance.isNull());
    // The node's stored flag is set: it is shown when placed.
    EXPECT_TRUE(nodes[0].visible);
}

// Sections follow the order in which faces first use a material, not the order of the MTL file,
// and a later return to a material adds to its section. The order matters since the definition's
// list of materials runs parallel to the sections of its mesh.
TEST_F(ObjImport, FacesOfSeveralMaterialsGiveOneSectionPerMaterialInOrderOfFirstUse) {
    write("two.mtl", "newmtl A\nKd 1 0 0\nd 0.25\nnewmtl B\nKd 0 1 0\nnewmtl Unused\nKd 0 0 1\n");
    const Imported result = import(write("two.obj", R"(mtllib two.mtl
v 0 0 0
v 1 0 0
v 1 1 0
v 0 1 0
o panel
usemtl A
f 1 2 3
usemtl B
f 1 3 4
f 3 1 2
usemtl A
f 4 3 1
)"));
    ASSERT_TRUE(result.succeeded);
    const auto mesh = result.byName<MeshAsset>("two_panel");
    ASSERT_NE(mesh, nullptr);
    // The faces use A, B, B, A. The last one goes back to section 0 instead of opening a third, so
    // each section ends with two triangles. The mesh name joins the file's name and the object's:
    // "two" and "panel".
    ASSERT_EQ(mesh->sections().size(), 2u);
    EXPECT_EQ(result.section("two_panel", 0).triangles.size(), 2u);
    EXPECT_EQ(result.section("two_panel", 1).triangles.size(), 2u);
    // Section 0 holds the first and the last face, both of material A.
    expectNear(result.section("two_panel", 0).vertices[3], {0, 1, 0});

    const auto definition = result.byName<ObjectDefinitionAsset>("two_panel");
    // Entry i is the material of section i, so A must come first here.
    ASSERT_EQ(definition->materials().size(), 2u);
    EXPECT_EQ(result.byUri<MaterialAsset>(definition->materials()[0])->descriptor().name, "A");
    EXPECT_EQ(result.byUri<MaterialAsset>(definition->materials()[1])->descriptor().name, "B");
    // An opacity of 0.25 lets three quarters through; B is opaque.
    EXPECT_NEAR(result.realistic(definition->materials()[0]).channels.transmission.value, 0.75, 1e-6);
    EXPECT_EQ(result.realistic(definition->materials()[1]).channels.transmission.value, 0.0);
    // A material no face uses is still imported.
    EXPECT_NE(result.byName<MaterialAsset>("Unused"), nullptr);
    // A, B and Unused. No default material is added, as every face names a material that exists.
    EXPECT_EQ(result.all<MaterialAsset>().size(), 3u);
}

// The faces are appended to the same six positions in every case. A polygon of n corners must give
// n - 2 triangles, whatever way it is cut.
struct PolygonCase {
    std::string name;
    std::string faces;
    std::size_t triangles;
};

TEST_F(ObjImport, PolygonsAreTriangulatedAndNegativeIndicesCountBackwards) {
    const std::string vertices = "v 0 0 0\nv 2 0 0\nv 3 1 0\nv 1 2 0\nv -1 1 0\nv 0 0 5\n";
    // A negative index counts back from the last position read so far: with six positions, -6 is
    // the first and -4 the third. The mixed case gives 1 + 3 + 1 = 5 triangles, its last face
    // reaching the sixth position through -1.
    const std::vector<PolygonCase> cases = {
        {"triangle", "f 1 2 3\n", 1},
        {"quad", "f 1 2 3 4\n", 2},
        {"pentagon", "f 1 2 3 4 5\n", 3},
        {"negative triangle", "f -6 -5 -4\n", 1},
        {"negative quad", "f -6 -5 -4 -3\n", 2},
        {"mixed", "f 1 2 3\nf 1 2 3 4 5\nf -1 -6 -5\n", 5},
    };
    for (const PolygonCase& test : cases) {
        SCOPED_TRACE(test.name);
        const Imported result = import(write("poly.obj", vertices + test.faces));
        ASSERT_TRUE(result.succeeded);
        const SubMesh& section = result.section("poly_1", 0);
        EXPECT_EQ(section.triangles.size(), test.triangles);
        EXPECT_EQ(section.vertices.size(), 3 * test.triangles);
        // Every vertex of the polygon's plane keeps z = 0, the last one is the apex at z = 5.
        EXPECT_EQ(section.vertices[0], glm::vec3(0.0f));
    }
    // The cases above look only at the first vertex, which cannot show the order of the others.
    // This one compares all three: -6, -5, -4 must give positions 1, 2, 3 in that order.
    const Imported negative = import(write("neg.obj", vertices + "f -6 -5 -4\n"));
    const SubMesh& section = negative.section("neg_1", 0);
    EXPECT_EQ(section.vertices, (std::vector<glm::vec3>{{0, 0, 0}, {2, 0, 0}, {3, 1, 0}}));
}

// Each group becomes a mesh of its own, so the four ways a corner can come by its normal are
// checked apart from each other on almost the same positions.
TEST_F(ObjImport, MissingOrUnusableNormalsTakeTheFaceNormal) {
    const Imported result = import(write("normals.obj", R"(v 0 0 0
v 1 0 0
v 0 1 0
v 2 0 0
vn 0 0 0
vn 0.6 0.8 0
g given
f 1//2 2//2 3//2
g zero
f 1//1 2//1 3//1
g none
f 1 3 2
g flat
f 1 2 4
)"));
    ASSERT_TRUE(result.succeeded);
    // "given" keeps the file's normal although the face itself points along Z. "zero" refers to a
    // normal without length and takes the face's: (1, 0, 0) x (0, 1, 0) = (0, 0, 1). "none" winds
    // the other way round, hence -Z. "flat" has its corners at x = 0, 1 and 2 on one line, so
    // there is no face normal either, and the fallback is +Y.
    const struct {
        const char* mesh;
        glm::vec3 normal;
    } cases[] = {
        {"normals_given", {0.6f, 0.8f, 0}},
        {"normals_zero", {0, 0, 1}},
        {"normals_none", {0, 0, -1}},
        {"normals_flat", {0, 1, 0}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.mesh);
        const SubMesh& section = result.section(test.mesh, 0);
        ASSERT_EQ(section.normals.size(), 3u);
        for (const glm::vec3& normal : section.normals) {
            expectNear(normal, test.normal);
        }
        // No texture coordinates in the file: the section has none.
        EXPECT_TRUE(section.uvs.empty());
    }
}

// Smoothing applies by position within a group: a corner takes the mean over the group's faces
// that meet at its position. The third face reuses the same three positions after "s off", to show
// that it neither takes the mean nor changes it.
TEST_F(ObjImport, CornersOfASmoothingGroupWithoutNormalsShareTheMeanFaceNormal) {
    // Two faces folded along the edge 1-2: one in the plane z = 0, one in the plane x = 0.
    const Imported result = import(write("fold.obj", R"(v 0 0 0
v 0 1 0
v 1 0 0
v 0 0 1
s 1
f 1 3 2
f 1 2 4
s off
f 1 3 2
)"));
    ASSERT_TRUE(result.succeeded);
    const SubMesh& section = result.section("fold_1", 0);
    ASSERT_EQ(section.normals.size(), 9u);
    // The first face has the normal (1, 0, 0) x (0, 1, 0) = (0, 0, 1), the second (0, 1, 0) x (0,
    // 0, 1) = (1, 0, 0). Their sum (1, 0, 1), brought to length 1, is about (0.707, 0, 0.707). The
    // corners run 1, 3, 2 and then 1, 2, 4, so indices 1 and 5 are the ones off the shared edge.
    const glm::vec3 mean = glm::normalize(glm::vec3(1, 0, 1));
    // Corners on the shared edge take the mean; the others keep their face normal.
    expectNear(section.normals[0], mean);
    expectNear(section.normals[1], {0, 0, 1});
    expectNear(section.normals[2], mean);
    expectNear(section.normals[3], mean);
    expectNear(section.normals[4], mean);
    expectNear(section.normals[5], {1, 0, 0});
    // Outside the group the face is flat.
    for (std::size_t v = 6; v < 9; ++v) {
        expectNear(section.normals[v], {0, 0, 1});
    }
}

// Texture coordinates are all or nothing for a section: once one corner has some, corners without
// take (0, 0), so that the array keeps the length of the vertices. A section where no corner has
// any keeps an empty array, as the test of the normals shows.
TEST_F(ObjImport, TextureCoordinatesStayOnePerVertexWhenSomeCornersLackThem) {
    const Imported result = import(write("partial.obj", R"(v 0 0 0
v 1 0 0
v 0 1 0
vt 0.5 0.25
f 1 2 3
f 1/1 2/1 3
)"));
    ASSERT_TRUE(result.succeeded);
    const SubMesh& section = result.section("partial_1", 0);
    ASSERT_EQ(section.uvs.size(), section.vertices.size());
    EXPECT_EQ(section.uvs,
              (std::vector<glm::vec2>{{0, 0}, {0, 0}, {0, 0}, {0.5f, 0.25f}, {0.5f, 0.25f}, {0, 0}}));
}

// Mesh and definition of a shape bear the same name. A second "wall" gets a number at its end, and
// each shape must keep its own URI and key, or the later one would stand for both.
TEST_F(ObjImport, ShapesAreNamedAfterTheFileAndMadeUnique) {
    const Imported result = import(write("house.obj", R"(v 0 0 0
v 1 0 0
v 0 1 0
f 2 1 3
o wall
f 1 2 3
o wall
f 1 3 2
)"));
    ASSERT_TRUE(result.succeeded);
    const auto meshes = result.all<MeshAsset>();
    ASSERT_EQ(meshes.size(), 3u);
    // Faces before any object name form an unnamed shape, numbered from 1.
    EXPECT_EQ(meshes[0]->descriptor().name, "house_1");
    EXPECT_EQ(meshes[1]->descriptor().name, "house_wall");
    EXPECT_EQ(meshes[2]->descriptor().name, "house_wall_1");
    EXPECT_NE(meshes[1]->descriptor().uri, meshes[2]->descriptor().uri);
    // The keys of same-named shapes differ by the shape's index.
    EXPECT_NE(meshes[1]->descriptor().ref, meshes[2]->descriptor().ref);
    const auto definitions = result.all<ObjectDefinitionAsset>();
    ASSERT_EQ(definitions.size(), 3u);
    EXPECT_EQ(definitions[2]->descriptor().name, "house_wall_1");
    // The definition must point at the mesh of its own shape, not at the first mesh called "wall".
    EXPECT_EQ(definitions[2]->mesh(), meshes[2]->descriptor().uri);
    // Each shape without material gets its own default material.
    const auto materials = result.all<MaterialAsset>();
    ASSERT_EQ(materials.size(), 3u);
    EXPECT_EQ(materials[0]->descriptor().name, "Default");
    EXPECT_EQ(materials[1]->descriptor().name, "Default_1");
    EXPECT_EQ(definitions[1]->materials(), std::vector<Uri>{materials[1]->descriptor().uri});
    // One entry for each definition: the shapes with equal names have not been merged in the
    // scene.
    EXPECT_EQ(result.all<SceneGraphAsset>()[0]->nodes.size(), 3u);
}

// The journal tells the order of the steps: parse, materials, then each shape's mesh followed by
// its definition (with the default material made on the way).
TEST_F(ObjImport, EachShapesMeshIsFollowedByItsDefinition) {
    write("steps.mtl", "newmtl A\n");
    const Imported result = import(write("steps.obj", R"(mtllib steps.mtl
v 0 0 0
v 1 0 0
v 0 1 0
o first
usemtl A
f 1 2 3
o second
usemtl none
f 1 3 2
)"));
    ASSERT_TRUE(result.succeeded);
    std::vector<std::string> steps;
    // Warnings are passed over: the second shape uses a material that no file defines, and what
    // the journal warns of on that account is no step.
    for (const JournalEntry& entry : result.importer->journal().entries()) {
        if (entry.level == LogLevel::Debug || entry.level == LogLevel::Info) {
            // Keeps the text before " : ", which names the step and drops its details. In a
            // message without that mark, find() returns npos and the whole message is kept.
            steps.push_back(entry.message.substr(0, entry.message.find(" : ")));
        }
    }
    // Material A is made before the shapes, so the first mesh is followed directly by its
    // definition. The second "Material" is the default one, made only once the second shape turns
    // out to need it, between that shape's mesh and its definition.
    const std::vector<std::string> expected = {"Import begin", "Material", "Mesh n°1",  "Definition",
                                               "Mesh n°2",     "Material", "Definition"};
    EXPECT_EQ(steps, expected);
}

TEST_F(ObjImport, AMissingMtlIsAWarningAndTheFacesTakeTheDefaultMaterial) {
    const Imported result = import(write("lost.obj", "mtllib gone.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\n"
                                                     "usemtl red\nf 1 2 3\n"));
    ASSERT_TRUE(result.succeeded);
    // The entry is recognised by the file name in its message. The import still succeeds: with its
    // only material file gone, "red" names nothing and the face falls back to the default.
    EXPECT_TRUE(result.hasEntry(LogLevel::Warning, 0, "gone.mtl"));
    const auto definition = result.byName<ObjectDefinitionAsset>("lost_1");
    ASSERT_NE(definition, nullptr);
    ASSERT_EQ(definition->materials().size(), 1u);
    EXPECT_EQ(result.byUri<MaterialAsset>(definition->materials()[0])->descriptor().name, "Default");
}

// A "mtllib" statement may name several files, each adding its materials: every one is read.
// What cannot be read is named, and so is a material the faces use that no file read defines,
// unless a material file left out already explains it.
TEST_F(ObjImport, EveryMaterialFileOfAStatementIsReadAndAMaterialNoneDefinesIsNamed) {
    // One face is written for each entry of `used`, all in a single shape, so `sections` lists the
    // distinct materials in order of first use. In the last case marble, stone, marble gives two
    // sections: the third face joins the first under the default material.
    struct Case {
        const char* what;
        std::string statement;
        std::vector<std::string> used;
        std::vector<std::string> sections; // the definition's materials, in order
        std::vector<std::pair<LeftOutCode, std::string>> leftOut;
    };
    // With gone.mtl missing, "stone" has no definition either, yet only the file is listed as left
    // out: the missing file already accounts for it. "marble" is listed because every file named
    // was read and none defines it.
    const std::vector<Case> cases = {
        {"two files, both there", "mtllib a.mtl b.mtl", {"wood", "stone"}, {"wood", "stone"}, {}},
        {"three files over two statements",
         "mtllib a.mtl\nmtllib b.mtl c.mtl",
         {"glass", "stone", "wood"},
         {"glass", "stone", "wood"},
         {}},
        {"the second file missing",
         "mtllib a.mtl gone.mtl",
         {"wood", "stone"},
         {"wood", "Default"},
         {{LeftOutCode::MaterialFileMissing, "gone.mtl"}}},
        {"a material no file defines",
         "mtllib a.mtl b.mtl",
         {"marble", "stone", "marble"},
         {"Default", "stone"},
         {{LeftOutCode::MaterialMissing, "marble"}}},
    };
    int number = 0;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        const std::string folder = "libraries" + std::to_string(++number) + "/";
        // All three files are written in every case, so what an import finds depends only on the
        // statement. A reader that took every MTL file of the folder would fail the case where
        // "stone" must fall back to the default.
        write(folder + "a.mtl", "newmtl wood\nKd 0.5 0.25 0.125\n");
        write(folder + "b.mtl", "newmtl stone\nKd 0.5 0.5 0.5\n");
        write(folder + "c.mtl", "newmtl glass\nKd 0.9 0.9 0.9\n");
        std::string obj = test.statement + "\nv 0 0 0\nv 1 0 0\nv 0 1 0\n";
        for (const std::string& material : test.used) {
            obj += "usemtl " + material + "\nf 1 2 3\n";
        }
        const Imported result = importWithinDeadline(write(folder + "house.obj", obj));
        ASSERT_TRUE(result.succeeded);
        const auto definition = result.byName<ObjectDefinitionAsset>("house_1");
        ASSERT_NE(definition, nullptr);
        std::vector<std::string> names;
        for (const Uri& material : definition->materials()) {
            names.push_back(result.byUri<MaterialAsset>(material)->descriptor().name);
        }
        EXPECT_EQ(names, test.sections);
        std::vector<std::pair<LeftOutCode, std::string>> leftOut;
        for (const JournalEntry& entry : result.importer->journal().entries()) {
            if (isLeftOutCode(entry.code)) {
                leftOut.emplace_back(LeftOutCode(entry.code), entry.subject);
            }
        }
        // Compares the whole list in order, so an entry too many fails the test as much as one
        // missing.
        EXPECT_EQ(leftOut, test.leftOut);
        EXPECT_FALSE(result.hasEntryAbove(LogLevel::Warning));
    }
}

// Material files that hold more materials than one import makes: the first ones, in the order
// of the files, become materials; faces of a material beyond take the default material, and the
// journal says how many were left out. At the limit itself nothing is left out.
TEST_F(ObjImport, MaterialsBeyondTheLimitAreLeftOutAndTheirFacesTakeTheDefaultMaterial) {
    // In the last case the first file leaves room for one material: of the five in the second file
    // one is imported and 5 - 1 = 4 are left out. The limit thus applies to the files of a
    // statement together, not to each.
    const struct {
        // How many materials each material file holds.
        std::vector<std::size_t> files;
        std::size_t leftOut;
        const char* what;
    } cases[] = {
        {{kMaxImportedMaterials}, 0, "as many as the limit"},
        {{kMaxImportedMaterials + 3}, 3, "three over the limit"},
        {{kMaxImportedMaterials - 1, 5}, 4, "over the limit in the second file"},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = "limit" + std::to_string(++number) + "/";
        std::string statement = "mtllib";
        // Ends as the name of the last material of the last file, such as "f1m5". It is the one
        // certain to lie beyond the limit whenever anything is left out.
        std::string last;
        for (std::size_t file = 0; file < c.files.size(); ++file) {
            std::string mtl;
            for (std::size_t i = 1; i <= c.files[file]; ++i) {
                last = "f" + std::to_string(file) + "m" + std::to_string(i);
                mtl += "newmtl " + last + "\nKd 0.5 0.5 0.5\n";
            }
            const std::string name = "many" + std::to_string(file) + ".mtl";
            write(folder + name, mtl);
            statement += " " + name;
        }
        const Imported result = importWithinDeadline(write(
            folder + "many.obj",
            statement + "\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl f0m1\nf 1 2 3\nusemtl " + last + "\nf 1 2 3\n"));
        ASSERT_TRUE(result.succeeded);
        const auto definition = result.byName<ObjectDefinitionAsset>("many_1");
        ASSERT_NE(definition, nullptr);
        std::vector<std::string> sections;
        for (const Uri& material : definition->materials()) {
            sections.push_back(result.byUri<MaterialAsset>(material)->descriptor().name);
        }
        // The first material of the first file is within the limit in every case, so the first
        // face keeps its own. Only the second face, which uses the last material, can fall back to
        // the default.
        const std::vector<std::string> expected = {"f0m1", c.leftOut == 0 ? last : std::string("Default")};
        EXPECT_EQ(sections, expected);
        // The imported materials and, when a face needs it, the default one.
        EXPECT_EQ(result.all<MaterialAsset>().size(), kMaxImportedMaterials + (c.leftOut == 0 ? 0 : 1));
        EXPECT_EQ(result.hasLeftOut(LeftOutCode::MaterialsOverLimit, std::to_string(c.leftOut)),
                  c.leftOut != 0);
        // The faces of a material left out are not reported once more as those of an unknown one.
        EXPECT_FALSE(result.hasLeftOut(LeftOutCode::MaterialMissing, last));
        EXPECT_FALSE(result.hasEntryAbove(LogLevel::Warning));
    }
}

// Plays the user who is asked for a texture: the steps run on a thread, the test waits for the
// question, adds a folder and answers. The MTL writes its path with a backslash, and the name
// asked for is only the part after it.
TEST_F(ObjImport, AMissingTextureWaitsForTheUserAndIsFoundWhereTheAnswerPoints) {
    write(
        "cube.mtl",
        "newmtl wood\nmap_Kd textures\\wood.png\nmap_Ks shine.png\nnewmtl oak\nmap_Kd textures\\wood.png\n");
    const auto importer = importerOf(write("scene/cube.obj", std::string(kCube)));
    // Moving the MTL next to the OBJ after the importer is made works since no step has run yet:
    // files are read from runAllSteps() on.
    fs::rename(m_dir.path() / "cube.mtl", m_dir.path() / "scene" / "cube.mtl");
    ASSERT_TRUE(saveBitmap(patternBitmap(2, 2, 24), FIF_PNG, m_dir.path() / "scene" / "shine.png"));

    bool succeeded = false;
    std::atomic<bool> done{false};
    std::thread steps([&] {
        succeeded = importer->runAllSteps();
        done = true;
    });
    // Ends when the import asks for a file, or when it is over. Without the second condition an
    // import that never asks would leave this loop turning for good. `succeeded` is a plain bool
    // because it is read only after the join.
    while (importer->missingFileName().empty() && !done) {
        std::this_thread::yield();
    }
    // The checks made while the thread runs are EXPECT and not ASSERT: an ASSERT would leave the
    // test with a joinable thread, and its destructor would end the whole process.
    EXPECT_EQ(importer->missingFileName(), "wood.png");
    const fs::path found = m_dir.path() / "found";
    fs::create_directories(found);
    EXPECT_TRUE(saveBitmap(patternBitmap(3, 3, 24), FIF_PNG, found / "wood.png"));
    // The folder must be added before answer(), which lets the waiting import go on and look
    // again.
    importer->addSearchPaths({found});
    importer->answer();
    steps.join();
    ASSERT_TRUE(succeeded);

    // Fills the base's fields by position, importer and then success, so that the lookups of
    // Imported serve an importer this test ran itself.
    const Imported result{importer, succeeded};
    const auto textures = result.all<TextureAsset>();
    // Both materials share the one wood texture; the specular map is imported but not assigned.
    ASSERT_EQ(textures.size(), 2u);
    const Uri wood =
        result.realistic(result.byName<MaterialAsset>("wood")->descriptor().uri).channels.diffuse.texture;
    const Uri oak =
        result.realistic(result.byName<MaterialAsset>("oak")->descriptor().uri).channels.diffuse.texture;
    EXPECT_EQ(wood, oak);
    ASSERT_NE(result.byUri<TextureAsset>(wood), nullptr);
    // Each image has a size of its own: 3 x 3 can only be the file from the folder the answer
    // pointed to, while shine.png is 2 x 2.
    EXPECT_EQ(result.byUri<TextureAsset>(wood)->size(), glm::uvec2(3, 3));
}

// The other answer a user can give. The skip is recorded under the file's name before answer()
// lets the import go on; the material then refers to a placeholder marked Unfound rather than to
// nothing.
TEST_F(ObjImport, ASkippedTextureLeavesAPlaceholderAndTheImportGoesOn) {
    write("cube.mtl", "newmtl wood\nmap_Kd lost.png\n");
    const auto importer = importerOf(write("cube.obj", kCube));
    bool succeeded = false;
    std::atomic<bool> done{false};
    std::thread steps([&] {
        succeeded = importer->runAllSteps();
        done = true;
    });
    while (importer->missingFileName().empty() && !done) {
        std::this_thread::yield();
    }
    importer->skipFile("lost.png");
    importer->answer();
    steps.join();
    ASSERT_TRUE(succeeded);

    const Imported result{importer, succeeded};
    const Uri texture =
        result.realistic(result.byName<MaterialAsset>("wood")->descriptor().uri).channels.diffuse.texture;
    const auto placeholder = result.byUri<TextureAsset>(texture);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->descriptor().state, AssetState::Unfound);
    EXPECT_NE(result.byName<MeshAsset>("cube_1"), nullptr);
    // The entry that says what the import left out names the texture.
    std::vector<std::string> leftOut;
    for (const JournalEntry& entry : importer->journal().entries()) {
        if (isLeftOutCode(entry.code)) {
            leftOut.push_back(std::to_string(entry.code) + ":" + entry.subject);
        }
    }
    EXPECT_EQ(leftOut, std::vector<std::string>{std::to_string(codeOf(LeftOutCode::TextureMissing)) + ":lost.png"});
}

// What an OBJ or its MTL names, made by the test in the OBJ's folder; the name to write in the
// statement.
struct NamedFileCase {
    // `name` serves twice: as the text written in the statement and as the subject the journal
    // must give. `make` receives the folder of the case before the OBJ file is written, and does
    // nothing where the case needs no file of its own.
    const char* what;
    std::string name;
    std::function<void(const fs::path& folder)> make;
    LeftOutCode code;
};

// Opening a FIFO to read waits until someone opens it to write, and no test does. The ASSERT
// leaves only this helper, so the calling test goes on after a failure here.
void makeFifo(const fs::path& path) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
}

// The link leads to something that exists and whose reading never ends. Only a check that follows
// the link sees that its target is no regular file.
void makeLinkToZeros(const fs::path& path) {
    fs::create_symlink("/dev/zero", path);
}

// The target is the link's own name, taken relative to the folder the link is in, so following it
// leads back to itself and the system gives up with an error. There is nothing to examine, which
// is why it counts as missing or unreadable, not as an irregular file.
void makeLinkLoop(const fs::path& path) {
    fs::create_symlink(path.filename(), path);
}

// Material and texture files are read only when they are regular files, and an MTL file only up
// to its bound: the model comes in without what was left out, the journal names it and says why,
// and nothing waits for a writer or reads for ever.
TEST_F(ObjImport, MaterialFilesThatCannotBeReadAreLeftOutWithoutWaiting) {
    // In the relative path, surplus ".." steps do no harm, as the parent of the root folder is the
    // root itself: the path reaches /dev/zero from any folder that is not nested more deeply than
    // it has steps.
    const std::vector<NamedFileCase> cases = {
        {"a FIFO", "pipe.mtl", [](const fs::path& folder) { makeFifo(folder / "pipe.mtl"); },
         LeftOutCode::MaterialFileNotRegular},
        {"a link to a device", "zero.mtl",
         [](const fs::path& folder) { makeLinkToZeros(folder / "zero.mtl"); },
         LeftOutCode::MaterialFileNotRegular},
        {"a device by a relative path", "../../../../../../../../../../../../../../dev/zero",
         [](const fs::path&) {}, LeftOutCode::MaterialFileNotRegular},
        {"a folder", "folder.mtl",
         [](const fs::path& folder) { fs::create_directory(folder / "folder.mtl"); },
         LeftOutCode::MaterialFileNotRegular},
        {"the OBJ file itself", "model.obj", [](const fs::path&) {}, LeftOutCode::MaterialFileIsTheModel},
        {"a missing file", "gone.mtl", [](const fs::path&) {}, LeftOutCode::MaterialFileMissing},
        {"a link that loops", "loop.mtl", [](const fs::path& folder) { makeLinkLoop(folder / "loop.mtl"); },
         LeftOutCode::MaterialFileMissing},
        {"a file over 64 MB", "huge.mtl",
         [](const fs::path& folder) {
             std::ofstream(folder / "huge.mtl") << "newmtl wood\nKd 1 0 0\n";
             // Growing the file leaves a gap that reads as zeros, so it need not be written out.
             // It ends one byte over the bound, the smallest size to be refused. It begins with a
             // sound "wood" material, so reading just its start would give the face that material
             // instead of the expected default.
             fs::resize_file(folder / "huge.mtl", kMaxMaterialFileBytes + 1);
         },
         LeftOutCode::MaterialFileTooLarge},
    };
    int number = 0;
    for (const NamedFileCase& test : cases) {
        SCOPED_TRACE(test.what);
        const fs::path folder = m_dir.path() / ("material" + std::to_string(++number));
        fs::create_directories(folder);
        test.make(folder);
        const fs::path obj = folder / "model.obj";
        // Every case uses the same material name, defined by no file that may be read, so the face
        // must end with the default material whatever the reason for leaving the file out.
        std::ofstream(obj) << "mtllib " << test.name << "\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl wood\nf 1 2 3\n";

        const Imported result = importWithinDeadline(obj);
        ASSERT_TRUE(result.succeeded);
        EXPECT_TRUE(result.hasLeftOut(test.code, test.name));
        EXPECT_FALSE(result.hasEntryAbove(LogLevel::Warning));
        const auto definition = result.byName<ObjectDefinitionAsset>("model_1");
        ASSERT_NE(definition, nullptr);
        ASSERT_EQ(definition->materials().size(), 1u);
        EXPECT_EQ(result.byUri<MaterialAsset>(definition->materials()[0])->descriptor().name, "Default");
    }
}

// Here the named file is present but of no use, so the import must not stop to ask for it as it
// does for one that is absent: nobody answers in this test, and a question would run into the
// deadline.
TEST_F(ObjImport, TexturesThatCannotBeImportedAreLeftOutWithoutWaitingAndTheImportGoesOn) {
    const std::vector<NamedFileCase> cases = {
        {"a FIFO", "pipe.png", [](const fs::path& folder) { makeFifo(folder / "pipe.png"); },
         LeftOutCode::TextureNotRegular},
        {"a link to a device", "zero.png",
         [](const fs::path& folder) { makeLinkToZeros(folder / "zero.png"); },
         LeftOutCode::TextureNotRegular},
        {"a folder", "maps", [](const fs::path& folder) { fs::create_directory(folder / "maps"); },
         LeftOutCode::TextureNotRegular},
        {"a link that loops", "texloop.png",
         [](const fs::path& folder) { makeLinkLoop(folder / "texloop.png"); },
         LeftOutCode::TextureUnreadable},
        // 30000 x 30000 pixels would take 2.5 GB once decoded.
        {"an image beyond the size limit", "huge.png",
         [](const fs::path& folder) {
             // Only a header is written, so the file is tiny and the refusal has to come from the
             // size it declares, before any pixel is decoded.
             const std::vector<std::uint8_t> header = pngHeaderDeclaring(30000, 30000);
             std::ofstream(folder / "huge.png", std::ios::binary)
                 .write(reinterpret_cast<const char*>(header.data()),
                        static_cast<std::streamsize>(header.size()));
         },
         LeftOutCode::TextureTooLarge},
        {"a file that is no image", "notes.png",
         [](const fs::path& folder) { std::ofstream(folder / "notes.png") << "not an image"; },
         LeftOutCode::TextureUnreadable},
        {"an image cut short", "cut.png",
         [](const fs::path& folder) {
             std::vector<std::uint8_t> bytes = pngOfStoredPixels(512, 512);
             // Only the first 3000 bytes are kept, so the file starts as a proper PNG and ends
             // before its pixels do. That must be told apart from a file that is no image at all.
             bytes.resize(3000);
             std::ofstream(folder / "cut.png", std::ios::binary)
                 .write(reinterpret_cast<const char*>(bytes.data()),
                        static_cast<std::streamsize>(bytes.size()));
         },
         LeftOutCode::TextureCutShort},
    };
    int number = 0;
    for (const NamedFileCase& test : cases) {
        SCOPED_TRACE(test.what);
        const fs::path folder = m_dir.path() / ("texture" + std::to_string(++number));
        fs::create_directories(folder);
        test.make(folder);
        std::ofstream(folder / "cube.mtl") << "newmtl wood\nKd 0.5 0.25 0.125\nmap_Kd " << test.name << "\n";
        const fs::path obj = folder / "cube.obj";
        std::ofstream(obj) << kCube;

        const Imported result = importWithinDeadline(obj);
        ASSERT_TRUE(result.succeeded);
        EXPECT_TRUE(result.hasLeftOut(test.code, test.name));
        // The texture's own failure does not fail the model's import.
        EXPECT_FALSE(result.hasEntryAbove(LogLevel::Warning));
        const auto wood = result.byName<MaterialAsset>("wood");
        ASSERT_NE(wood, nullptr);
        // The reference stays unset, unlike after a skip by the user, where it leads to a
        // placeholder. The material itself and the mesh come in as usual.
        EXPECT_FALSE(result.realistic(wood->descriptor().uri).channels.diffuse.texture.isValid());
        EXPECT_NE(result.byName<MeshAsset>("cube_1"), nullptr);
    }
}

// Only the OBJ's own folder is searched for its MTL, taken whole: a ":" in it is no list
// separator.
TEST_F(ObjImport, AFolderWithAColonInItsNameKeepsTheModelsMaterialsAndTextures) {
    const fs::path folder = m_dir.path() / "Client: Müller";
    fs::create_directories(folder);
    ASSERT_TRUE(saveBitmap(patternBitmap(4, 4, 24), FIF_PNG, folder / "wood.png"));
    write("Client: Müller/cube.mtl", "newmtl wood\nKd 0.5 0.25 0.125\nmap_Kd wood.png\n");
    // What splitting the folder at ":" would read instead: " Müller/cube.mtl" below the working
    // folder.
    write(" Müller/cube.mtl", "newmtl stone\nKd 0.5 0.5 0.5\n");
    const fs::path previous = fs::current_path();
    // The stray MTL can only be reached by a path relative to the working folder, so the test
    // moves there for the import. The working folder belongs to the whole process, so it is set
    // back before the first check that could leave the test.
    fs::current_path(m_dir.path());
    const Imported result = import(write("Client: Müller/cube.obj", kCube));
    fs::current_path(previous);
    ASSERT_TRUE(result.succeeded);
    const auto wood = result.byName<MaterialAsset>("wood");
    ASSERT_NE(wood, nullptr);
    // "stone" exists only in the stray file: finding it would mean that the folder's name had been
    // split at the colon.
    EXPECT_EQ(result.byName<MaterialAsset>("stone"), nullptr);
    const RealisticMaterialAsset& realistic = result.realistic(wood->descriptor().uri);
    ASSERT_TRUE(realistic.channels.diffuse.texture.isValid());
    EXPECT_EQ(result.byUri<TextureAsset>(realistic.channels.diffuse.texture)->size(), glm::uvec2(4, 4));
    const auto definition = result.byName<ObjectDefinitionAsset>("cube_1");
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(definition->materials(), std::vector<Uri>{wood->descriptor().uri});
}

struct BlankNameCase {
    const char* what;
    // The MTL files of the folder, each holding the material "wood" textured by "cape wall.png".
    std::vector<std::string> files;
    std::string statement;
};

TEST_F(ObjImport, FileNamesWithBlanksAreTakenWholeWhenTheyNameAFile) {
    // The text after "mtllib" is first taken as one name, without the blanks around it, and split
    // at blanks only if no such file exists. In the last case there is no "cape house.mtl", so the
    // names are "cape", which is missing, and "house.mtl", which supplies the material.
    const std::vector<BlankNameCase> cases = {
        {"a name with a blank", {"cape house.mtl"}, "mtllib cape house.mtl"},
        {"a name with a blank, blanks after it", {"cape house.mtl"}, "mtllib  cape house.mtl \t"},
        {"two names, both there", {"cape.mtl", "house.mtl"}, "mtllib cape.mtl house.mtl"},
        {"two names, no file of the whole text", {"house.mtl"}, "mtllib cape house.mtl"},
    };
    int number = 0;
    for (const BlankNameCase& test : cases) {
        SCOPED_TRACE(test.what);
        const std::string folder = "blanks" + std::to_string(++number) + "/";
        for (const std::string& file : test.files) {
            // The texture's name has a blank as well, so each case also checks that "map_Kd" takes
            // the rest of its line as one name.
            write(folder + file, "newmtl wood\nKd 0.5 0.25 0.125\nmap_Kd cape wall.png\n");
        }
        ASSERT_TRUE(saveBitmap(patternBitmap(4, 4, 24), FIF_PNG, m_dir.path() / folder / "cape wall.png"));
        const Imported result = importWithinDeadline(
            write(folder + "house.obj", test.statement + "\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl wood\nf 1 2 3\n"));
        ASSERT_TRUE(result.succeeded);
        const auto definition = result.byName<ObjectDefinitionAsset>("house_1");
        ASSERT_NE(definition, nullptr);
        ASSERT_EQ(definition->materials().size(), 1u);
        const auto wood = result.byUri<MaterialAsset>(definition->materials()[0]);
        EXPECT_EQ(wood->descriptor().name, "wood");
        const RealisticMaterialAsset& realistic = result.realistic(wood->descriptor().uri);
        ASSERT_TRUE(realistic.channels.diffuse.texture.isValid());
        EXPECT_EQ(result.byUri<TextureAsset>(realistic.channels.diffuse.texture)->size(), glm::uvec2(4, 4));
    }
}

// A site outline of `corners` corners in the plane z = 0, counter-clockwise: a star whose points
// alternate between two radii, so that every other corner is reflex.
std::string starOutline(std::size_t corners) {
    std::string text;
    // A line such as "v -100.000000 -99.000000 0" takes up to 28 characters and an index such as "
    // 50000" six more, so 40 for each corner leave room to spare and the text does not have to
    // grow.
    text.reserve(corners * 40);
    for (std::size_t k = 0; k < corners; ++k) {
        const double angle = 2.0 * 3.14159265358979323846 * static_cast<double>(k) / static_cast<double>(corners);
        // An inner corner is reflex when the line between its two neighbours passes outside it,
        // that is when 100 * cos(2 * pi / corners) exceeds 99. This holds from 45 corners on. The
        // count should be even, or two outer corners meet where the outline closes.
        const double radius = k % 2 == 0 ? 100.0 : 99.0;
        text += "v " + std::to_string(radius * std::cos(angle)) + " " + std::to_string(radius * std::sin(angle)) +
                " 0\n";
    }
    text += "f";
    for (std::size_t k = 1; k <= corners; ++k) {
        text += " " + std::to_string(k);
    }
    return text + "\n";
}

// The shoelace sum over x and y, leaving z out: positive for counter-clockwise outlines, negative
// for clockwise ones. For (0, 0), (1, 0), (0, 1) the terms are 0, 1 and 0, so the area is 0.5, and
// -0.5 the other way round. The modulo closes the outline from the last corner to the first; an
// empty one gives 0.
double signedAreaOfOutline(const std::vector<glm::vec3>& outline) {
    double area = 0.0;
    for (std::size_t k = 0; k < outline.size(); ++k) {
        const glm::vec3& a = outline[k];
        const glm::vec3& b = outline[(k + 1) % outline.size()];
        area += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return area / 2.0;
}

// Cutting ears takes the square of the corners or more: an outline of 50,000 corners took over a
// minute, and is now triangulated well within the import's deadline, into a sound cover of the
// outline.
TEST_F(ObjImport, AFaceOfManyCornersIsTriangulatedInTimeCloseToProportionalToIt) {
    constexpr std::size_t kCorners = 50'000;
    const Imported result = importWithinDeadline(write("site.obj", starOutline(kCorners)));
    ASSERT_TRUE(result.succeeded);
    std::printf("the outline of %zu corners was imported in %.2f processor s\n", kCorners, result.cpuSeconds);
    // Processor time rather than elapsed time, so that a busy machine does not fail the test. The
    // deadline of importWithinDeadline is a separate and wider bound.
    EXPECT_LT(result.cpuSeconds, 30.0);
    const SubMesh& section = result.section("site_1", 0);
    ASSERT_EQ(section.triangles.size(), kCorners - 2);
    std::vector<glm::vec3> outline;
    for (std::size_t k = 0; k < kCorners; ++k) {
        const double angle = 2.0 * 3.14159265358979323846 * static_cast<double>(k) / static_cast<double>(kCorners);
        const double radius = k % 2 == 0 ? 100.0 : 99.0;
        // Computed the same way as in starOutline, though the file holds only six decimals of each
        // number. The tolerance of the comparison of areas takes up the difference.
        outline.emplace_back(radius * std::cos(angle), radius * std::sin(angle), 0.0);
    }
    double area = 0.0;
    std::size_t turned = 0;
    for (const glm::uvec3& triangle : section.triangles) {
        const std::vector<glm::vec3> corners = {section.vertices[triangle.x], section.vertices[triangle.y],
                                                section.vertices[triangle.z]};
        const double each = signedAreaOfOutline(corners);
        // Slivers between corners that lie almost in line may turn within rounding.
        turned += each < -1e-6 ? 1 : 0;
        area += each;
    }
    EXPECT_EQ(turned, 0u) << "every triangle turns as the outline does";
    // The two checks work together: if no triangle is turned over and the areas add up to that of
    // the outline, about 31,100 here, then overlaps cannot be hiding gaps. Either check alone
    // would let a wrong cover pass.
    EXPECT_NEAR(area, signedAreaOfOutline(outline), 1e-4 * signedAreaOfOutline(outline));
}

// An outline whose every edge crosses half of the others (a star drawn in one stroke): cut into
// ears, or split at each of its millions of crossings, it took minutes; it is refused as an
// outline at its first crossing and kept as a fan of triangles.
TEST_F(ObjImport, AFaceWhoseOutlineCrossesItselfEverywhereIsCutInBoundedTime) {
    // Has to be odd. The face steps 5001 / 2 = 2500 corners at a time, and as 5001 = 2 * 2500 + 1
    // the two numbers share no factor, so every corner comes up exactly once: 1, 2501, 5001, 2500
    // and so on.
    constexpr std::size_t kCorners = 5001;
    std::string text;
    for (std::size_t k = 0; k < kCorners; ++k) {
        const double angle = 2.0 * 3.14159265358979323846 * static_cast<double>(k) / static_cast<double>(kCorners);
        text += "v " + std::to_string(100.0 * std::cos(angle)) + " " + std::to_string(100.0 * std::sin(angle)) + " 0\n";
    }
    text += "f";
    for (std::size_t k = 0; k < kCorners; ++k) {
        text += " " + std::to_string(1 + k * (kCorners / 2) % kCorners);
    }
    const Imported result = importWithinDeadline(write("star.obj", text + "\n"));
    ASSERT_TRUE(result.succeeded);
    std::printf("the crossing outline of %zu corners was imported in %.2f processor s\n", kCorners,
                result.cpuSeconds);
    EXPECT_LT(result.cpuSeconds, 30.0);
    // A fan from one corner also gives n - 2 triangles, here 4999, so the count of a face does not
    // depend on whether its outline could be cut properly.
    EXPECT_EQ(result.section("star_1", 0).triangles.size(), kCorners - 2);
}

// Cancelling an import while it reads a large file stops the reading where it is, rather than
// once the whole file is read.
TEST_F(ObjImport, CancellingStopsTheReadingOfTheFileAsItGoes) {
    // Two million lines of 8 bytes make 16 MB, enough for the reading to be still under way when
    // the cancel arrives. The face at the end makes the file a valid model, so that only the
    // cancel can make the step fail.
    constexpr std::size_t kPositions = 2'000'000;
    std::string text;
    text.reserve(kPositions * 8 + 16);
    for (std::size_t k = 0; k < kPositions; ++k) {
        text += "v 0 0 0\n";
    }
    text += "f 1 2 3\n";
    const std::shared_ptr<AssetImporter> importer = importerOf(write("contours.obj", text));
    std::atomic<bool> ended{false};
    // Starts as true, so that the false expected below must come from the step itself.
    bool succeeded = true;
    std::thread step([&] {
        // Runs the first step only, the one that reads the file.
        succeeded = importer->runNextStep();
        ended = true;
    });
    // The user's Cancel, pressed again and again until the step ends: the first one the step
    // hears of ends it.
    while (!ended) {
        importer->cancel();
        std::this_thread::yield();
    }
    step.join();
    EXPECT_FALSE(succeeded);
    EXPECT_TRUE(importer->isCancelled());
    const auto& entries = importer->journal().entries();
    const auto cancelled = std::find_if(entries.begin(), entries.end(), [](const JournalEntry& entry) {
        return entry.message.find("cancelled on line") != std::string::npos;
    });
    ASSERT_NE(cancelled, entries.end());
    // A cancel is the user's wish and no fault of the file, so the journal must not record it as
    // critical.
    EXPECT_FALSE(std::any_of(entries.begin(), entries.end(),
                             [](const JournalEntry& entry) { return entry.level >= LogLevel::Critical; }));
    EXPECT_TRUE(importer->assets().empty());
}

// `code` tells two failures apart: 4 for content that is refused, kNoGeometryCode for a file that
// reads without complaint but yields no face.
struct MalformedCase {
    std::string name;
    std::string content;
    std::uint32_t code;
};

TEST_F(ObjImport, MalformedFilesFailWithAJournalEntry) {
    const std::string triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    std::string binary;
    for (int i = 0; i < 4096; ++i) {
        // As 7919 is odd, each run of 256 steps goes through all 256 byte values once, zeros and
        // line ends included. The product stays near 32 million, well within an int.
        binary.push_back(static_cast<char>((i * 7919) % 256));
    }
    // The large indices are chosen so that cutting them to 32 bits would make them valid:
    // 4294967297 is 2^32 + 1 and would become 1, and -4294967295 would become 1 as well. A
    // position cut off after two numbers is no fault in itself; that file fails for having no
    // face.
    const std::vector<MalformedCase> cases = {
        {"empty", "", kNoGeometryCode},
        {"all zeros", std::string(4096, '\0'), kNoGeometryCode},
        {"only comments", "# nothing\n\n", kNoGeometryCode},
        {"truncated", "v 0 0 0\nv 1 0 0\nv 0 1", kNoGeometryCode},
        {"truncated face", triangle + "f 1 2 3\nf 1 2 9", 4},
        {"vertex index past the end", triangle + "f 1 2 4\n", 4},
        {"negative index past the start", triangle + "f -1 -2 -4\n", 4},
        {"quad index past the end", triangle + "f 1 2 3 7\nf 1 2 3\n", 4},
        {"negative quad index past the start", triangle + "f -1 -2 -3 -7\nf 1 2 3\n", 4},
        {"polygon index past the end", triangle + "f 1 2 3 99 2\n", 4},
        {"zero index", triangle + "f 0 1 2\n", 4},
        {"normal index past the end", triangle + "vn 0 0 1\nf 1//1 2//2 3//1\n", 4},
        {"texcoord index past the end", triangle + "vt 0 0\nf 1/3 2/1 3/1\n", 4},
        {"infinite coordinate", "v 1e999 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", 4},
        // The parser reads these as 0, and indices with atoi, which wraps them into valid ones.
        {"nan coordinate", "v nan 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", 4},
        {"inf coordinate", "v 0 0 0\nv 1 -inf 0\nv 0 1 0\nf 1 2 3\n", 4},
        {"nan normal", triangle + "vn 0 nan 1\nf 1//1 2//1 3//1\n", 4},
        {"nan texture coordinate", triangle + "vt nan 0\nf 1/1 2/1 3/1\n", 4},
        {"vertex index beyond 32 bits", triangle + "f 4294967297 2 3\n", 4},
        {"negative index beyond 32 bits", triangle + "f -4294967295 -2 -3\n", 4},
        {"texcoord index beyond 32 bits", triangle + "vt 0 0\nf 1/4294967297 2/1 3/1\n", 4},
        {"normal index beyond 32 bits", triangle + "vn 0 0 1\nf 1//4294967297 2//1 3//1\n", 4},
        {"line index beyond 32 bits", triangle + "f 1 2 3\nl 1 4294967298\n", 4},
        {"number behind a lone carriage return", "v 0 0 0\rv 1 0 nan\rv 0 1 0\rf 1 2 3\r", 4},
        {"binary", binary, kNoGeometryCode},
        {"lines only", triangle + "l 1 2\n", kNoGeometryCode},
    };
    for (const MalformedCase& test : cases) {
        SCOPED_TRACE(test.name);
        const Imported result = import(write("bad.obj", test.content));
        EXPECT_FALSE(result.succeeded);
        EXPECT_TRUE(result.hasEntry(LogLevel::Critical, test.code, "bad.obj"));
        EXPECT_TRUE(result.all<MeshAsset>().empty() || test.code == kNoGeometryCode);
    }
}

// The counterpart of the malformed cases: signs, a bare leading or trailing point, exponents,
// tabs, comments behind numbers, a fourth number on a position and CRLF ends must all pass the
// strict check of numbers.
TEST_F(ObjImport, StrictNumberReadingAcceptsEveryFormTheFormatAllows) {
    const std::string content = "# comment\r\n"
                                "v +0 -0.0 .5e0   # trailing comment\r\n"
                                "v 1. 0 0 1.0\r\n"
                                "\tv 0 1E+0 0\r\n"
                                "vt 0 0\r\nvt 1 0\r\nvt 0 1\r\n"
                                "vn 0 0 1\r\n"
                                "f 1/1/1 2/2/1 3/3/1\r\n"
                                "f -3//-1 -2//-1 -1//-1\r\n"
                                "f 1/1 2/2 +3/3\r\n";
    const Imported result = import(write("fine.obj", content));
    EXPECT_TRUE(result.succeeded);
    EXPECT_FALSE(result.hasEntry(LogLevel::Critical, 4, "fine.obj"));
}

// `line` counts from 1, and "\n", "\r\n" and a lone "\r" each end one line.
struct MalformedLineCase {
    std::string name;
    std::string content;
    std::size_t line;
};

TEST_F(ObjImport, AMalformedNumberIsReportedWithItsLine) {
    const std::string triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    const std::vector<MalformedLineCase> cases = {
        {"after mixed line ends", "v 0 0 0\nv 1 0 0\r\nv 0 1 0\rv 1e999 0 0\n", 4},
        {"blank lines with CRLF count once", "v 0 0 0\r\n\r\nv 1e400 0 0\r\n", 3},
        {"last line without its end", "# " + std::string(3000, 'c') + "\nv 0 0 nan", 2},
        {"two points", "v 1.5.2 0 0\n", 1},
        {"exponent without digits", "v 1e 0 0\n", 1},
        {"two signs", "v +-1 0 0\n", 1},
        {"hexadecimal", "v 0x1p3 0 0\n", 1},
        {"decimal comma", "v 1,5 0 0\n", 1},
        {"comment glued to a number", "v 1# 0 0\n", 1},
        {"infinite texture coordinate", triangle + "vt 0 inf\n", 4},
        {"fourth index", triangle + "f 1/2/3/4 2 3\n", 4},
        {"letter for an index", triangle + "f 1/x 2 3\n", 4},
        {"index one past 32 bits", triangle + "f 2147483648 2 3\n", 4},
        {"negative index past 32 bits", triangle + "f -2147483648 2 3\n", 4},
        {"eleven digits", triangle + "f 00000000001 2 3\n", 4},
        {"line after blank lines", triangle + "f 1 2 3\n\n\nl 1 99999999999\n", 7},
    };
    for (const MalformedLineCase& test : cases) {
        SCOPED_TRACE(test.name);
        const Imported result = import(write("bad.obj", test.content));
        EXPECT_FALSE(result.succeeded);
        EXPECT_TRUE(
            result.hasEntry(LogLevel::Critical, 4,
                            "Malformed number on line " + std::to_string(test.line) + " of the OBJ file"));
        EXPECT_TRUE(result.all<MeshAsset>().empty());
    }
}

// Calls the reader without the importer, to see the numbers and indices themselves before anything
// is made of them.
TEST_F(ObjImport, NumbersAreReadWithTheirExactValuesInEveryFormTheFormatAllows) {
    const fs::path path = write("forms.obj", "v +1.5e+2 -.25 1.\n"
                                             "v 1E-2 5e-400 -5e-400\n"
                                             "v 00012 0.000 -0\n"
                                             "v 1 2 3 4\n"
                                             "vt 0.5 0.25 0.75\n"
                                             "vn 0 0 1 # a comment\n"
                                             "f +1/1/1 -3/-1/-1 3/1/1 # corners may carry comments too\n"
                                             "f 1// 2/ 3//1\n");
    ObjContents contents;
    const ObjReadResult read = readObjFile(path, path.parent_path(), contents);
    ASSERT_EQ(read.fault, ObjReadResult::Fault::None);
    // Three floats for each of the four positions: the fourth number of "v 1 2 3 4" is not among
    // them. EXPECT_FLOAT_EQ takes 0 and -0 as equal, so the signs of the zeros need the separate
    // checks below.
    const std::vector<float> expected = {150, -0.25f, 1, 0.01f, 0, 0, 12, 0, 0, 1, 2, 3};
    ASSERT_EQ(contents.attributes.vertices.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_FLOAT_EQ(contents.attributes.vertices[i], expected[i]) << i;
    }
    // A number too close to 0 for double precision reads as 0 of its sign.
    EXPECT_FALSE(std::signbit(contents.attributes.vertices[4]));
    EXPECT_TRUE(std::signbit(contents.attributes.vertices[5]));
    EXPECT_TRUE(std::signbit(contents.attributes.vertices[8]));
    // The third number of "vt" is dropped, leaving two floats for each texture coordinate.
    EXPECT_EQ(contents.attributes.texcoords, (std::vector<float>{0.5f, 0.25f}));
    ASSERT_EQ(contents.shapes.size(), 1u);
    std::vector<std::array<int, 3>> corners;
    for (const tinyobj::index_t& index : contents.shapes[0].mesh.indices) {
        corners.push_back({index.vertex_index, index.texcoord_index, index.normal_index});
    }
    // Indices come out counted from 0, with -1 where the file gives none. With four positions
    // read, "-3/-1/-1" means position 4 - 3 = 1, texture coordinate 0 and normal 0. "1//" and "2/"
    // leave both of their other indices at -1.
    const std::vector<std::array<int, 3>> expectedCorners = {{0, 0, 0},   {1, 0, 0},   {2, 0, 0},
                                                             {0, -1, -1}, {1, -1, -1}, {2, -1, 0}};
    EXPECT_EQ(corners, expectedCorners);
}

// What an OBJ reading made, in comparable forms.
struct ReadShape {
    std::string name;
    std::vector<std::array<int, 3>> faces;
    std::vector<unsigned char> faceSizes;
    std::vector<int> materials;
    std::vector<unsigned> smoothingGroups;
    std::vector<std::array<int, 3>> lines;
    std::vector<int> lineSizes;
    std::vector<std::array<int, 3>> points;
    // Compares every field, so a field added here is checked at once. It has to be filled in
    // shapesOf too, whose brace list follows the order of declaration.
    bool operator==(const ReadShape&) const = default;
};

// Keeps the order position, texture coordinate, normal, and passes on -1 for an index the file
// does not give.
std::vector<std::array<int, 3>> cornersOf(const std::vector<tinyobj::index_t>& indices) {
    std::vector<std::array<int, 3>> corners;
    for (const tinyobj::index_t& index : indices) {
        corners.push_back({index.vertex_index, index.texcoord_index, index.normal_index});
    }
    return corners;
}

std::vector<ReadShape> shapesOf(const ObjContents& contents) {
    std::vector<ReadShape> shapes;
    for (const tinyobj::shape_t& shape : contents.shapes) {
        shapes.push_back({shape.name, cornersOf(shape.mesh.indices), shape.mesh.num_face_vertices,
                          shape.mesh.material_ids, shape.mesh.smoothing_group_ids,
                          cornersOf(shape.lines.indices), shape.lines.num_line_vertices,
                          cornersOf(shape.points.indices)});
    }
    return shapes;
}

// Numbers are compared exactly, with no tolerance, since both sides must have parsed them to the
// same float. Warnings must agree word for word; materials are compared by name only. The checks
// of sizes are ASSERTs as the loops below index both sides; a failure leaves this helper, not the
// test that called it.
void expectSameContents(const ObjContents& actual, const ObjContents& expected) {
    EXPECT_EQ(actual.attributes.vertices, expected.attributes.vertices);
    EXPECT_EQ(actual.attributes.normals, expected.attributes.normals);
    EXPECT_EQ(actual.attributes.texcoords, expected.attributes.texcoords);
    const std::vector<ReadShape> actualShapes = shapesOf(actual);
    const std::vector<ReadShape> expectedShapes = shapesOf(expected);
    ASSERT_EQ(actualShapes.size(), expectedShapes.size());
    for (std::size_t i = 0; i < actualShapes.size(); ++i) {
        SCOPED_TRACE(expectedShapes[i].name);
        // Checked by itself because a difference here prints the corners, while the comparison of
        // whole shapes can only say that they differ.
        EXPECT_EQ(actualShapes[i].faces, expectedShapes[i].faces);
        EXPECT_TRUE(actualShapes[i] == expectedShapes[i]);
    }
    ASSERT_EQ(actual.materials.size(), expected.materials.size());
    for (std::size_t i = 0; i < actual.materials.size(); ++i) {
        EXPECT_EQ(actual.materials[i].name, expected.materials[i].name);
    }
    EXPECT_EQ(actual.warning, expected.warning);
}

// A small building: quads split along either diagonal, concave polygons in each plane, a polygon
// whose first corners are in line, relative indices, materials found and missing, named and
// unnamed groups, smoothing groups, an object of lines and points, vertex colours and a third
// texture coordinate.
const char* const kBuilding = R"(mtllib building.mtl
# walls
v 0 0 0
v 4 0 0
v 4 3 0
v 0 3 0
v 0 0 -5
v 4 0 -5
v 4 3 -5
v 0 3 -5
v 2 4.5 0 0.5 0.25 1
v 2 4.5 -5
vt 0 0
vt 1 0
vt 1 1
vt 0 1 0.5
vn 0 0 1
vn 0 0 -1
o walls
usemtl brick
s 1
f 1/1/1 2/2/1 3/3/1 4/4/1
f 5/1/2 8/4/2 7/3/2 6/2/2
s off
f 1 5 6 2
usemtl roof
g gable front
f 4 3 9
f -7 -3 -4
s 2
g 
f 3 7 10 9
v 0 0 1
v 1 -3 1
v 2 0 1
v 1 3 1
f -4 -3 -2 -1
usemtl missing
o floor plan
v 0 1 0
v 3 1 0
v 3 1 1
v 1 1 1
v 1 1 3
v 0 1 3
f -6 -5 -4 -3 -2 -1
v 5 0 0
v 5 2 0
v 5 2 2
v 5 1 1
v 5 0 2
f -5 -4 -3 -2 -1
v 0 0 7
v 1 0 7
v 2 0 7
v 2 2 7
v 1 1 7
v 0 2 7
f -6 -5 -4 -3 -2 -1
o ridge line
l 9 10
l 1 2 3
p 9 10
)";

// Defines two of the three materials the building uses. "missing" is left out so that faces with
// an unknown material are compared too.
const char* const kBuildingMtl = "newmtl brick\nKd 0.5 0.25 0.125\nnewmtl roof\nKd 0.25 0.25 0.25\n";

// Takes tinyobjloader as the reference: for files both accept, the reader must give the same
// numbers, shapes, triangles and warnings. The building is also rewritten with other line ends and
// blanks.
TEST_F(ObjImport, TheReaderMakesWhatTinyobjloaderMakesOfWellFormedFiles) {
    write("building.mtl", kBuildingMtl);
    std::string crlf;
    std::string cr;
    std::string tabs;
    bool lineOrPoint = false;
    for (const char c : std::string(kBuilding)) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        cr += c == '\n' ? '\r' : c;
        // tinyobjloader reads the first reference of a line or point statement twice when
        // blanks other than one space precede it, so those keep their single spaces.
        if (tabs.empty() || tabs.back() == '\n') {
            // Decided by the first character of each line and kept until the next one: "v 0 0 0"
            // gets a blank, a tab and a blank in place of each space, while "l 9 10" is copied as
            // it is.
            lineOrPoint = c == 'l' || c == 'p';
        }
        tabs += c == ' ' && !lineOrPoint ? std::string(" \t ") : std::string(1, c);
    }
    // The quad past the end is no fault at this level: the reader passes it on as tinyobjloader
    // does, and the import refuses such an index later with code 4. The star has the most corners
    // that are still cut into ears, where the triangles must match one by one.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"building", kBuilding},
        {"building with CRLF", crlf},
        {"building with lone CR", cr},
        {"building with tabs", tabs},
        {"faces before their vertices, a degenerate face, an empty group name, a missing MTL",
         "mtllib nowhere.mtl\nf 1 2 3 4\nf 1 2 3 4 5\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv -1 0.5 0\n"
         "g \nf 1 2\nusemtl unknown\nf 1 2 3\n"},
        {"a quad past the end of the positions", "v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3 9\n"},
        {"no final line end", "v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3"},
        {"a star of the most corners cut into ears", starOutline(kMaxEarCutCorners)},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        const fs::path path = write("building.obj", text);
        ObjContents expected;
        // The two last arguments ask for faces cut into triangles and for default vertex colours.
        ASSERT_TRUE(tinyobj::LoadObj(&expected.attributes, &expected.shapes, &expected.materials,
                                     &expected.warning, &expected.error, path.string().c_str(),
                                     m_dir.path().string().c_str(), true, true));
        ObjContents actual;
        const ObjReadResult read = readObjFile(path, m_dir.path(), actual);
        EXPECT_EQ(read.fault, ObjReadResult::Fault::None);
        expectSameContents(actual, expected);
        if (name == "building") {
            // The file gives every kind of shape something to check.
            ASSERT_EQ(expected.shapes.size(), 5u);
            EXPECT_EQ(expected.materials.size(), 2u);
            EXPECT_FALSE(expected.shapes[4].lines.indices.empty());
        }
    }
}

TEST_F(ObjImport, ReadingInBlocksOfAnySizeGivesWhatOneBlockGives) {
    write("building.mtl", kBuildingMtl);
    // The comment line takes 154 bytes with its end, more than the largest block tried, so at
    // least one line runs over several blocks at every size.
    std::string text = std::string("# ") + std::string(150, '-') + "\r\n";
    for (const char c : std::string(kBuilding)) {
        // Line ends of every kind, a CRLF now and then split across two blocks.
        text +=
            c == '\n' ? (text.size() % 3 == 0 ? std::string("\r") : std::string("\r\n")) : std::string(1, c);
    }
    const fs::path path = write("building.obj", text);
    ObjContents whole;
    ASSERT_EQ(readObjFile(path, m_dir.path(), whole).fault, ObjReadResult::Fault::None);
    ASSERT_FALSE(whole.shapes.empty());
    // The same text with a malformed number on its last line, so that the line count has to
    // survive all the block borders before it.
    const fs::path bad = write("bad.obj", text + "vn 0 1 0\r\nv 1 2 1e999\r\n");
    ObjContents wholeBad;
    const ObjReadResult wholeFault = readObjFile(bad, m_dir.path(), wholeBad);
    ASSERT_EQ(wholeFault.fault, ObjReadResult::Fault::MalformedNumber);
    // The last argument sets how many bytes are read at a time. With 1, every number, keyword and
    // CRLF is split; the sizes up to 64 move the borders through all sorts of places.
    for (std::size_t block = 1; block <= 64; ++block) {
        SCOPED_TRACE(block);
        ObjContents contents;
        ASSERT_EQ(readObjFile(path, m_dir.path(), contents, block).fault, ObjReadResult::Fault::None);
        expectSameContents(contents, whole);
        const ObjReadResult fault = readObjFile(bad, m_dir.path(), contents, block);
        EXPECT_EQ(fault.fault, ObjReadResult::Fault::MalformedNumber);
        EXPECT_EQ(fault.line, wholeFault.line);
    }
}

// Damaged copies of a file: whatever the reader makes of each, success or a fault at a line, it
// makes the same of it in blocks of any size.
TEST_F(ObjImport, DamagedFilesReadAlikeInBlocksOfAnySize) {
    write("building.mtl", kBuildingMtl);
    const std::string alphabet = "0123456789/-+.eE# \t\r\nvfnt";
    // The fixed seed makes the same damage on every run, as the standard lays down the sequence of
    // mt19937, so a failure can be repeated. The damaged text is part of the trace.
    std::mt19937 random(20261214);
    std::size_t faults = 0;
    for (int round = 0; round < 150; ++round) {
        std::string text = kBuilding;
        for (int change = 0; change < 4; ++change) {
            // The text cannot be empty here: four changes remove at most four characters of the
            // building.
            const std::size_t at = random() % text.size();
            const char c = alphabet[random() % alphabet.size()];
            switch (random() % 3) {
            case 0:
                text[at] = c;
                break;
            case 1:
                text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), c);
                break;
            default:
                text.erase(at, 1);
                break;
            }
        }
        SCOPED_TRACE(text);
        const fs::path path = write("damaged.obj", text);
        ObjContents whole;
        const ObjReadResult wholeRead = readObjFile(path, m_dir.path(), whole);
        faults += wholeRead.fault != ObjReadResult::Fault::None ? 1 : 0;
        // From 1 to 16 bytes, so that the borders fall within most lines.
        const std::size_t block = 1 + random() % 16;
        ObjContents blocks;
        const ObjReadResult blockRead = readObjFile(path, m_dir.path(), blocks, block);
        ASSERT_EQ(blockRead.fault, wholeRead.fault) << block;
        ASSERT_EQ(blockRead.line, wholeRead.line) << block;
        // After a fault only the kind and the line must agree; what had been read up to then is
        // not compared.
        if (wholeRead.fault == ObjReadResult::Fault::None) {
            expectSameContents(blocks, whole);
        }
    }
    // The damage reaches both outcomes.
    EXPECT_GT(faults, 0u);
    EXPECT_LT(faults, 150u);
}

TEST_F(ObjImport, AFileThatCannotBeReadFailsTheFirstStep) {
    const Imported missing = import(m_dir.path() / "absent.obj");
    EXPECT_FALSE(missing.succeeded);
    // A file that cannot be opened is reported with code 4, like refused content, and the message
    // names it.
    EXPECT_TRUE(missing.hasEntry(LogLevel::Critical, 4, "absent.obj"));
    EXPECT_TRUE(missing.importer->assets().empty());
    // The import stopped at the failed step: the later steps are still pending.
    EXPECT_FALSE(missing.importer->isFinished());
}

TEST_F(ObjImport, TheFactoryMakesTheObjImporterForObjFiles) {
    // An empty file is enough, since no step is run: the factory goes by the type in the
    // descriptor and not by what the file holds.
    const auto importer = importerOf(write("a.obj", ""));
    EXPECT_NE(std::dynamic_pointer_cast<ObjAssetImporter>(importer), nullptr);
}

} // namespace
