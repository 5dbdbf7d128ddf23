/*
 * Runs imports whose assets are built by hand and checks what the import options do to them in the
 * final processing step: turning the up axis, scaling, enabling views, merging geometry and
 * finalizing meshes. A test passes its options and a build function to an import, runs the steps,
 * then inspects the assets the build function created or those the importer now holds. Most tests
 * give a single option so that its effect stands alone, while one uses the default options to
 * check how the steps combine. Small helpers build meshes, definitions and placements whose
 * coordinates make each result easy to work out by hand.
 */
#include "assets/support/NearVectors.h"
#include "assets/support/ScriptedImporter.h"

#include "asset/PostImportProcessing.h"
#include "asset/asset/FileConfigAsset.h"
#include "asset/asset/MeshAsset.h"
#include "asset/asset/ObjectDefinitionAsset.h"
#include "asset/asset/SceneGraphAsset.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <functional>
#include <optional>
#include <cmath>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace quorin::dawn {
namespace {

using test::ScriptedImporter;
using Kind = ImporterOptionKind;

// Turning and scaling leave small rounding errors, so results are compared within this tolerance
// and not for equality.
constexpr float kEpsilon = 1e-4f;

// The checks of the processing steps allow the looser tolerance above.
void expectNear(const glm::vec3& actual, const glm::vec3& expected) {
    test::expectNear(actual, expected, kEpsilon);
}
// The type of the first argument picks the overload, which lets the tests write the expected value
// as a plain brace list.
void expectNear(const glm::vec2& actual, const glm::vec2& expected) {
    test::expectNear(actual, expected, kEpsilon);
}

// One triangle at `offset`, its normals all `normal`, its texture coordinates `uvs`.
std::shared_ptr<SubMesh> triangle(const glm::vec3& offset, const glm::vec3& normal = {0.0f, 0.0f, 1.0f},
                                  std::vector<glm::vec2> uvs = {}) {
    auto section = std::make_shared<SubMesh>();
    // A right-angled triangle with sides of length 1, flat in z. Its first vertex is the offset
    // itself, which later lets one point identify a whole section.
    section->vertices = {offset, offset + glm::vec3(1.0f, 0.0f, 0.0f), offset + glm::vec3(0.0f, 1.0f, 0.0f)};
    section->normals = {normal, normal, normal};
    section->triangles = {{0, 1, 2}};
    // An empty list leaves the section without texture coordinates, which is a different case from
    // coordinates that are all zero.
    section->uvs = std::move(uvs);
    return section;
}

// Both the index check and the reference cast throw on a mismatch, so a missing section or one of
// another class fails the test instead of reading invalid memory.
const SubMesh& triangles(const MeshAsset& mesh, std::size_t index) {
    return dynamic_cast<const SubMesh&>(*mesh.sections().at(index));
}

// Only the address is made. No material asset stands behind it, since the merging tests group
// sections by address alone.
Uri materialUri(const std::string& name) {
    return Uri("importer", "materials", name);
}

// Keeps the order in which the importer holds its assets, and the merging tests rely on that when
// they treat index 0 as the first result. The type and T must belong together, as a failed cast
// would put a null pointer in the list.
template <typename T> std::vector<std::shared_ptr<T>> assetsOf(const AssetImporter& importer, AssetType kind) {
    std::vector<std::shared_ptr<T>> found;
    for (const auto& asset : importer.assets()) {
        if (asset->descriptor().type == kind) {
            found.push_back(std::dynamic_pointer_cast<T>(asset));
        }
    }
    return found;
}

// An import whose work builds the assets with `build`, with the options given and nothing else.
struct Import {
    // The build function is stored here and called when the steps run, not on construction. Locals
    // that a test captures by reference must therefore outlive the import, and they are still
    // empty before runAllSteps.
    Import(ImporterType type, std::vector<ImporterOption> options,
           std::function<void(ScriptedImporter&)> build)
        : importer(descriptor(type, std::move(options)), [build = std::move(build)](ScriptedImporter& self) {
              build(self);
              // Reports that the work succeeded, so the import goes on to the processing under
              // test.
              return true;
          }) {}

    // Static because it is called while the importer member is still being built. The file name
    // matters: merged meshes take the name "house" from it, even for importer types that would
    // read another format.
    static ImporterDescriptor descriptor(ImporterType type, std::vector<ImporterOption> options) {
        ImporterDescriptor result = test::descriptorOfType(type, "/models/house.obj");
        // Replaces whatever options the descriptor came with, so only those of the test take
        // effect.
        result.options = std::move(options);
        return result;
    }

    ScriptedImporter importer;
};

std::shared_ptr<MeshAsset> addMesh(ScriptedImporter& importer, const std::string& baseName,
                                   std::vector<std::shared_ptr<MeshSection>> sections) {
    // The unique name comes first because the address is built from it. Two meshes with the same
    // base name thus get different addresses.
    const std::string name = importer.makeUniqueName(AssetType::Mesh, baseName);
    const auto mesh = importer.createAsset<MeshAsset>(AssetType::Mesh, importer.makeAssetUri(AssetType::Mesh, name),
                                                      name, true, AssetDescriptor::State::None, "n/a");
    for (auto& section : sections) {
        mesh->addSection(std::move(section));
    }
    return mesh;
}

// Definitions are public while the meshes they use are private. The merging test expects the same
// split for the assets that processing creates.
std::shared_ptr<ObjectDefinitionAsset> addDefinition(ScriptedImporter& importer, const std::string& baseName,
                                                     const MeshAsset& mesh, std::vector<Uri> materials) {
    const std::string name = importer.makeUniqueName(AssetType::ObjectDefinition, baseName);
    const auto definition = importer.createAsset<ObjectDefinitionAsset>(
        AssetType::ObjectDefinition, importer.makeAssetUri(AssetType::ObjectDefinition, name), name, false,
        AssetDescriptor::State::None, "n/a");
    // The mesh is linked by address, not by pointer, so processing has to look it up among the
    // importer's assets.
    definition->setMesh(mesh.descriptor().uri);
    definition->setMaterials(materials);
    return definition;
}

// The name is fixed and not made unique, so this is meant to be called once per import.
std::shared_ptr<SceneGraphAsset> addSceneGraph(ScriptedImporter& importer) {
    return importer.createAsset<SceneGraphAsset>(AssetType::SceneGraph,
                                                 importer.makeAssetUri(AssetType::SceneGraph, "scene"), "scene",
                                                 true, AssetDescriptor::State::None, "n/a");
}

SceneGraphAsset::Node placement(const glm::vec3& position, const glm::vec3& scale = glm::vec3(1.0f)) {
    SceneGraphAsset::Node node;
    node.transform.setPosition(position);
    node.transform.setScale(scale);
    // A placed copy needs an id of its own, even when two copies share a definition and a
    // transform.
    node.instance = foundation::Uid::generate();
    return node;
}

// Gives an import exactly one option, so that a change in the assets can come from no other step.
std::vector<ImporterOption> only(Kind kind, std::optional<ImporterOption::Value> value) {
    return {ImporterOption(kind, 1, true, std::move(value))};
}

TEST(OptionSort, AppliesTheTemplateOrderAndDropsKindsTheTemplateLacks) {
    const OptionSort sorter(importerOptionsFor(ImporterType::WavefrontObj));
    // The numbers given here would put Scale (7) ahead of Up (8), yet Up comes first in the result
    // because the template's order counts. Views is dropped because the template for this importer
    // type does not have it.
    const std::vector<ImporterOption> given = {
        ImporterOption(Kind::Finalize, 9, true, std::nullopt), ImporterOption(Kind::Views, 1, true, std::nullopt),
        ImporterOption(Kind::Scale, 7, true, 2.0f), ImporterOption(Kind::Up, 8, true, 0)};

    std::vector<Kind> kinds;
    for (const ImporterOption& option : sorter.sort(sorter.filter(given))) {
        kinds.push_back(option.kind);
    }
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::Up, Kind::Scale, Kind::Finalize}));
}

TEST(PostImportProcessing, UpAxisTurnsVerticesAndNormalsOfMeshes) {
    struct Case {
        const char* name;
        int up;
        glm::vec3 vertex;
        glm::vec3 normal;
    };
    // X up maps (x, y, z) to (-y, x, z), so (1, 2, 3) becomes (-2, 1, 3). Z up maps it to (x, z,
    // -y), giving (1, 3, -2) and turning a normal along z into one along y. Y up and an unknown
    // number change nothing.
    const Case cases[] = {
        {"X up", 0, {-2.0f, 1.0f, 3.0f}, {0.0f, 0.0f, 1.0f}},
        {"Y up", 1, {1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 1.0f}},
        {"Z up", 2, {1.0f, 3.0f, -2.0f}, {0.0f, 1.0f, 0.0f}},
        {"unknown axis", 7, {1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<MeshAsset> mesh;
        Import import(ImporterType::SolvaneArchive, only(Kind::Up, c.up),
                      [&](ScriptedImporter& self) { mesh = addMesh(self, "m", {triangle({1.0f, 2.0f, 3.0f})}); });
        ASSERT_TRUE(import.importer.runAllSteps());
        expectNear(triangles(*mesh, 0).vertices[0], c.vertex);
        expectNear(triangles(*mesh, 0).normals[0], c.normal);
    }
}

TEST(PostImportProcessing, ScaleMovesGeometryAndPositionsButKeepsNodeRotationsAndScales) {
    std::shared_ptr<MeshAsset> mesh;
    std::shared_ptr<SceneGraphAsset> scene;
    std::shared_ptr<FileConfigAsset> configuration;
    // Of unit length before the import. If normals were scaled along with the vertices, this one
    // would shrink to a hundredth of its length and fail the check.
    const glm::vec3 slanted = glm::normalize(glm::vec3(0.6f, 0.8f, 0.0f));
    Import import(ImporterType::SolvaneArchive, only(Kind::Scale, 0.01f), [&](ScriptedImporter& self) {
        mesh = addMesh(self, "m", {triangle({100.0f, 200.0f, 300.0f}, slanted)});
        scene = addSceneGraph(self);
        // Different values on each axis make it visible if a component is swapped, dropped or
        // scaled by mistake.
        SceneGraphAsset::Node node = placement({100.0f, 0.0f, -50.0f}, {2.0f, 3.0f, 4.0f});
        node.transform.setRotation({10.0f, 20.0f, 30.0f});
        scene->nodes[Uri("importer", "x", "def")].push_back(node);
        // The last two values are the position and the target. Both are points in space, so both
        // must shrink with the scene.
        scene->targetedNodes[Uri("importer", "x", "light")].push_back({"lamp", {}, {}, {0, 500, 0}, {0, 0, 100}});
        configuration = self.createAsset<FileConfigAsset>(AssetType::FileConfig, Uri("importer", "x", "cfg"), "cfg",
                                                          false, AssetDescriptor::State::None, "n/a");
        FileConfigAsset::ViewRecord view;
        view.position = {300.0f, 100.0f, 0.0f};
        view.target = {0.0f, 0.0f, 200.0f};
        configuration->addView(view);
    });
    ASSERT_TRUE(import.importer.runAllSteps());

    expectNear(triangles(*mesh, 0).vertices[0], {1.0f, 2.0f, 3.0f});
    expectNear(triangles(*mesh, 0).normals[0], slanted);
    const SceneGraphAsset::Node& node = scene->nodes.begin()->second.front();
    expectNear(node.transform.position(), {1.0f, 0.0f, -0.5f});
    expectNear(node.transform.rotation(), {10.0f, 20.0f, 30.0f});
    // The node keeps its scale because the mesh it places has already shrunk. Applying 0.01 here
    // as well would make the object a hundred times too small.
    expectNear(node.transform.scale(), {2.0f, 3.0f, 4.0f});
    const SceneGraphAsset::TargetedNode& lamp = scene->targetedNodes.begin()->second.front();
    expectNear(lamp.position, {0.0f, 5.0f, 0.0f});
    expectNear(lamp.target, {0.0f, 0.0f, 1.0f});
    // A view is moved together with its target, which keeps its direction and framing relative to
    // the smaller scene.
    expectNear(configuration->views.front().position, {3.0f, 1.0f, 0.0f});
    expectNear(configuration->views.front().target, {0.0f, 0.0f, 2.0f});
}

TEST(PostImportProcessing, AnAxisChangeTurnsNodeRotationsAndScalesToo) {
    std::shared_ptr<SceneGraphAsset> scene;
    Import import(ImporterType::SolvaneArchive, only(Kind::Up, 2), [&](ScriptedImporter& self) {
        scene = addSceneGraph(self);
        SceneGraphAsset::Node scaled = placement({1.0f, 2.0f, 3.0f}, {1.0f, 2.0f, 3.0f});
        scaled.transform.setRotation({10.0f, 20.0f, 30.0f});
        scene->nodes[Uri("importer", "x", "a")].push_back(scaled);
        scene->nodes[Uri("importer", "x", "b")].push_back(placement({0.0f, 0.0f, 5.0f}));
    });
    ASSERT_TRUE(import.importer.runAllSteps());

    const SceneGraphAsset::Node& scaled = scene->nodes.at(Uri("importer", "x", "a")).front();
    // Z up maps (x, y, z) to (x, z, -y), the same turn that the vertices get.
    expectNear(scaled.transform.position(), {1.0f, 3.0f, -2.0f});
    // The rotation angles follow the same mapping as a position, so (10, 20, 30) becomes (10, 30,
    // -20).
    expectNear(scaled.transform.rotation(), {10.0f, 30.0f, -20.0f});
    // Scale factors change places with their axes but take no sign: (1, 2, 3) becomes (1, 3, 2). A
    // negative factor would mirror the object.
    expectNear(scaled.transform.scale(), {1.0f, 3.0f, 2.0f});
    const SceneGraphAsset::Node& plain = scene->nodes.at(Uri("importer", "x", "b")).front();
    expectNear(plain.transform.position(), {0.0f, 5.0f, 0.0f});
    expectNear(plain.transform.scale(), {1.0f, 1.0f, 1.0f});
}

TEST(PostImportProcessing, ViewsAreEnabledOnlyWhereTheImporterTypeKnowsTheOption) {
    struct Case {
        ImporterType type;
        bool enabled;
    };
    // Both imports are given the same option. The second type does not list it in its template, so
    // it is ignored without failing the import.
    for (const Case& c : {Case{ImporterType::SolvaneArchive, true}, Case{ImporterType::WavefrontObj, false}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        std::shared_ptr<FileConfigAsset> configuration;
        Import import(c.type, only(Kind::Views, std::nullopt), [&](ScriptedImporter& self) {
            configuration = self.createAsset<FileConfigAsset>(AssetType::FileConfig, Uri("importer", "x", "cfg"),
                                                              "cfg", false, AssetDescriptor::State::None, "n/a");
        });
        ASSERT_TRUE(import.importer.runAllSteps());
        EXPECT_EQ(configuration->useHeliodons, c.enabled);
    }
}

TEST(PostImportProcessing, AnOptionValueOfTheWrongKindFailsTheFinalStep) {
    // The up axis is read as an integer, while this option holds a float. No asset is built, which
    // shows that the value is read even when there is nothing to turn.
    Import import(ImporterType::WavefrontObj, only(Kind::Up, 1.5f), [](ScriptedImporter&) {});
    // The exception must leave runAllSteps and not be turned into a false result. The cast only
    // discards the return value inside the macro.
    EXPECT_THROW(static_cast<void>(import.importer.runAllSteps()), std::bad_variant_access);
}

TEST(PostImportProcessing, FinalizeBoundsMeshesAndProjectsCoincidentTextureCoordinates) {
    std::shared_ptr<MeshAsset> mesh;
    const std::vector<glm::vec2> zeros(3, glm::vec2(0.0f));
    const std::vector<glm::vec2> spread = {{0.0f, 0.0f}, {0.5f, 0.0f}, {0.0f, 0.5f}};
    Import import(ImporterType::Medx, only(Kind::Finalize, std::nullopt), [&](ScriptedImporter& self) {
        // This triangle lies in the plane y = 0 and is given no normals, so the expected
        // projection cannot depend on them.
        auto horizontal = std::make_shared<SubMesh>();
        horizontal->vertices = {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
        horizontal->triangles = {{0, 1, 2}};
        horizontal->uvs = zeros;
        mesh = addMesh(self, "m",
                       {triangle({0.0f, 0.0f, 0.0f}, {0, 0, 1}, zeros), triangle({0.0f, 0.0f, 0.0f}, {0, 0, 1}, {}),
                        triangle({0.0f, 0.0f, 0.0f}, {0, 0, 1}, spread), horizontal});
    });
    ASSERT_TRUE(import.importer.runAllSteps());

    // Coordinates that all coincide are replaced by a projection of the vertices. For a triangle
    // facing along z, u is x and v is y, so the vertex (1, 0, 0) gets (1, 0).
    const std::vector<glm::vec2> vertical = triangles(*mesh, 0).uvs;
    ASSERT_EQ(vertical.size(), 3U);
    expectNear(vertical[0], {0.0f, 0.0f});
    expectNear(vertical[1], {1.0f, 0.0f});
    expectNear(vertical[2], {0.0f, 1.0f});
    // A section without texture coordinates is left without them. Only existing but coincident
    // ones are replaced.
    EXPECT_TRUE(triangles(*mesh, 1).uvs.empty());
    // Compared exactly, because usable coordinates must pass through unchanged.
    EXPECT_EQ(triangles(*mesh, 2).uvs, spread);
    const std::vector<glm::vec2> flat = triangles(*mesh, 3).uvs;
    ASSERT_EQ(flat.size(), 3U);
    // For the horizontal triangle u is -z and v is x: the vertex (1, 0, 0) gets (0, 1) and (0, 0,
    // 1) gets (-1, 0).
    expectNear(flat[1], {0.0f, 1.0f});
    expectNear(flat[2], {-1.0f, 0.0f});
    expectNear(mesh->boundingBox().min, {0.0f, 0.0f, 0.0f});
    // The box covers the sections together: y reaches 1 in the upright triangles and z reaches 1
    // only in the horizontal one.
    expectNear(mesh->boundingBox().max, {1.0f, 1.0f, 1.0f});
}

// Definition A (sections a0 with material m1, a1 with m2) placed at x = 0 and x = 10; definition
// B (section b0 with m1) placed once, scaled by 2, at z = 5.
struct CollapseScene {
    // The two sections of the first mesh differ only in z, and the second mesh starts at (1, 1,
    // 1), so the first vertex of a merged section tells which section and which placement it came
    // from.
    explicit CollapseScene(ScriptedImporter& self) {
        const auto meshA = addMesh(self, "mesh", {triangle({0, 0, 0}), triangle({0, 0, 1})});
        const auto meshB = addMesh(self, "mesh_b", {triangle({1, 1, 1})});
        a = addDefinition(self, "A", *meshA, {materialUri("m1"), materialUri("m2")});
        b = addDefinition(self, "B", *meshB, {materialUri("m1")});
        scene = addSceneGraph(self);
        // Placements are filed under the address of their definition, so merging has to replace
        // these entries when it replaces the definitions.
        scene->nodes[a->descriptor().uri] = {placement({0, 0, 0}), placement({10, 0, 0})};
        scene->nodes[b->descriptor().uri] = {placement({0, 0, 5}, glm::vec3(2.0f))};
    }

    std::shared_ptr<ObjectDefinitionAsset> a;
    std::shared_ptr<ObjectDefinitionAsset> b;
    std::shared_ptr<SceneGraphAsset> scene;
};

// One point per section is enough to check both the order of merged sections and the placement
// applied to them.
std::vector<glm::vec3> firstVertices(const MeshAsset& mesh) {
    std::vector<glm::vec3> firsts;
    for (std::size_t i = 0; i < mesh.sections().size(); ++i) {
        firsts.push_back(triangles(mesh, i).vertices.front());
    }
    return firsts;
}

void expectVertices(const std::vector<glm::vec3>& actual, const std::vector<glm::vec3>& expected) {
    // Stops before the loop if the sizes differ, since the loop indexes both lists by the size of
    // the first.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(i);
        expectNear(actual[i], expected[i]);
    }
}

TEST(PostImportProcessing, CollapseByMaterialLeavesOneMeshDefinitionAndNodePerMaterial) {
    // The scene can only be built once the importer is running, so it starts empty and is filled
    // by the build function.
    std::optional<CollapseScene> made;
    // Hierarchy 1 merges by material, 2 merges everything into one mesh, and 0 keeps the
    // definitions as they are.
    Import import(ImporterType::WavefrontObj, only(Kind::Hierarchy, 1),
                  [&](ScriptedImporter& self) { made.emplace(self); });
    ASSERT_TRUE(import.importer.runAllSteps());

    const auto meshes = assetsOf<MeshAsset>(import.importer, AssetType::Mesh);
    const auto definitions = assetsOf<ObjectDefinitionAsset>(import.importer, AssetType::ObjectDefinition);
    ASSERT_EQ(meshes.size(), 2U);
    ASSERT_EQ(definitions.size(), 2U);
    // The original mesh names are gone. Merged meshes are named after the imported file, and the
    // second gets a suffix to keep its name unique.
    EXPECT_EQ(meshes[0]->descriptor().name, "house");
    EXPECT_EQ(meshes[1]->descriptor().name, "house_1");
    EXPECT_TRUE(meshes[0]->descriptor().isPrivate);
    EXPECT_FALSE(definitions[0]->descriptor().isPrivate);

    // m1: a0 at x = 0, a0 at x = 10, then b0 doubled and raised; m2: a1 twice.
    expectVertices(firstVertices(*meshes[0]), {{0, 0, 0}, {10, 0, 0}, {2, 2, 7}});
    // The placement is now part of the vertices: a1 starts at (0, 0, 1), and its copy placed at x
    // = 10 starts at (10, 0, 1).
    expectVertices(firstVertices(*meshes[1]), {{0, 0, 1}, {10, 0, 1}});
    EXPECT_EQ(definitions[0]->mesh(), meshes[0]->descriptor().uri);
    // The list still has one entry per section, so three merged sections need the same material
    // three times.
    EXPECT_EQ(definitions[0]->materials(), std::vector<Uri>(3, materialUri("m1")));
    EXPECT_EQ(definitions[1]->materials(), std::vector<Uri>(2, materialUri("m2")));

    ASSERT_EQ(made->scene->nodes.size(), 2U);
    for (const auto& definition : definitions) {
        const auto& nodes = made->scene->nodes.at(definition->descriptor().uri);
        ASSERT_EQ(nodes.size(), 1U);
        // The placements are already applied to the vertices, so the new node must have the
        // identity transform. Any other would move the geometry a second time.
        EXPECT_EQ(nodes.front().transform, Transform());
        EXPECT_FALSE(nodes.front().instance.isNull());
    }
}

TEST(PostImportProcessing, CollapseAllLeavesOneMeshWithEveryPlacedCopy) {
    std::optional<CollapseScene> made;
    Import import(ImporterType::WavefrontObj, only(Kind::Hierarchy, 2),
                  [&](ScriptedImporter& self) { made.emplace(self); });
    ASSERT_TRUE(import.importer.runAllSteps());

    const auto meshes = assetsOf<MeshAsset>(import.importer, AssetType::Mesh);
    const auto definitions = assetsOf<ObjectDefinitionAsset>(import.importer, AssetType::ObjectDefinition);
    ASSERT_EQ(meshes.size(), 1U);
    ASSERT_EQ(definitions.size(), 1U);
    EXPECT_EQ(meshes[0]->descriptor().name, "house");
    EXPECT_EQ(definitions[0]->descriptor().name, "house");
    // Five sections come from two sections placed twice plus one placed once, grouped by material
    // with the m1 copies first. The scale is applied before the move: b0 at (1, 1, 1) doubles to
    // (2, 2, 2), then 5 is added to z, giving (2, 2, 7).
    expectVertices(firstVertices(*meshes[0]), {{0, 0, 0}, {10, 0, 0}, {2, 2, 7}, {0, 0, 1}, {10, 0, 1}});
    const std::vector<Uri> materials = {materialUri("m1"), materialUri("m1"), materialUri("m1"),
                                        materialUri("m2"), materialUri("m2")};
    EXPECT_EQ(definitions[0]->materials(), materials);
    ASSERT_EQ(made->scene->nodes.size(), 1U);
    // The three placements are replaced by a single node for the merged definition, under its new
    // address.
    EXPECT_EQ(made->scene->nodes.at(definitions[0]->descriptor().uri).size(), 1U);
}

TEST(PostImportProcessing, KeepingTheHierarchyLeavesDefinitionsAndPlacements) {
    std::optional<CollapseScene> made;
    Import import(ImporterType::SolvaneArchive, only(Kind::Hierarchy, 0),
                  [&](ScriptedImporter& self) { made.emplace(self); });
    ASSERT_TRUE(import.importer.runAllSteps());

    EXPECT_EQ(assetsOf<MeshAsset>(import.importer, AssetType::Mesh).size(), 2U);
    // With hierarchy 0 the definition keeps one entry per section of its own mesh, and its two
    // placements stay separate nodes.
    EXPECT_EQ(made->a->materials(), (std::vector<Uri>{materialUri("m1"), materialUri("m2")}));
    EXPECT_EQ(made->scene->nodes.at(made->a->descriptor().uri).size(), 2U);
}

TEST(PostImportProcessing, DefaultObjOptionsCollapseByMaterialThenBoundTheMeshes) {
    std::optional<CollapseScene> made;
    // Takes the whole default set for this importer type. The expected coordinates match those of
    // the merging test, so the default axis and scale leave this scene's geometry as built.
    Import import(ImporterType::WavefrontObj, importerOptionsFor(ImporterType::WavefrontObj),
                  [&](ScriptedImporter& self) { made.emplace(self); });
    ASSERT_TRUE(import.importer.runAllSteps());

    const auto meshes = assetsOf<MeshAsset>(import.importer, AssetType::Mesh);
    ASSERT_EQ(meshes.size(), 2U);
    // Finalize ran after the collapse: the merged meshes have their boxes.
    expectNear(meshes[0]->boundingBox().min, {0, 0, 0});
    // The copy of a0 at x = 10 reaches 11. The highest vertex of b0 is (1, 2, 1), which doubles to
    // y = 4, and its z of 1 doubles to 2 and moves by 5 to 7.
    expectNear(meshes[0]->boundingBox().max, {11, 4, 7});
    expectNear(meshes[1]->boundingBox().max, {11, 1, 1});
}

TEST(PostImportProcessing, CollapsingWithoutSceneGraphKeepsNoDefinition) {
    struct Case {
        int hierarchy;
        std::size_t meshes;
    };
    // Without a scene graph nothing is placed, so there are no copies to merge, and the original
    // mesh and definition are still removed. By material, no group exists and no mesh results.
    // Merging everything still leaves its one mesh, but no definition for it.
    for (const Case& c : {Case{1, 0}, Case{2, 1}}) {
        SCOPED_TRACE(c.hierarchy);
        Import import(ImporterType::WavefrontObj, only(Kind::Hierarchy, c.hierarchy), [](ScriptedImporter& self) {
            const auto mesh = addMesh(self, "mesh", {triangle({0, 0, 0})});
            addDefinition(self, "A", *mesh, {materialUri("m1")});
        });
        ASSERT_TRUE(import.importer.runAllSteps());
        EXPECT_EQ(assetsOf<MeshAsset>(import.importer, AssetType::Mesh).size(), c.meshes);
        EXPECT_TRUE(assetsOf<ObjectDefinitionAsset>(import.importer, AssetType::ObjectDefinition).empty());
    }
}

} // namespace
} // namespace quorin::dawn
