/*
 * Changes the assets an importer has produced according to the options in its descriptor.
 * postProcessImport keeps the options known for the importer's type, sorts them and applies them
 * one after another, each working on the assets the previous one left behind. The steps turn or
 * scale geometry, scene graph and views together, compute boxes and texture coordinates, or merge
 * the scene into fewer meshes. Merging first bakes the placements into the vertices, then groups
 * sections by material, and only then drops the old definitions and meshes.
 */
#include "asset/PostImportProcessing.h"

#include "asset/AssetImporter.h"
#include "asset/asset/FileConfigAsset.h"
#include "asset/asset/MeshAsset.h"
#include "asset/asset/MeshGeometry.h"
#include "asset/asset/ObjectDefinitionAsset.h"
#include "asset/asset/SceneGraphAsset.h"
#include "document/ImporterDescriptor.h"

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace quorin::dawn {
namespace {

using SectionList = std::vector<std::shared_ptr<MeshSection>>;
// Sections by material, in the order in which the materials first occur.
using MaterialGroups = std::vector<std::pair<Uri, SectionList>>;

// The fourth component of 1 makes the translation of the matrix count.
glm::vec3 transformPoint(const glm::mat4& matrix, const glm::vec3& point) {
    return glm::vec3(matrix * glm::vec4(point, 1.0f));
}

// Normals go through the normal matrix like points (the matrices here have no translation) and
// are renormalised.
glm::vec3 transformNormal(const glm::mat4& normalMatrix, const glm::vec3& normal) {
    // For an affine matrix the inverse transpose has (0, 0, 0, 1) as its fourth column, so the 1
    // appended here adds nothing to x, y and z.
    return glm::normalize(glm::vec3(normalMatrix * glm::vec4(normal, 1.0f)));
}

// Changes the section in place, so callers that need the original must clone it first, as
// bakeInstances does. Lines have vertices but no normals to turn, and a section of another type is
// left unchanged.
void transformSection(MeshSection& section, const glm::mat4& matrix, const glm::mat4& normalMatrix) {
    if (auto* mesh = dynamic_cast<SubMesh*>(&section)) {
        for (glm::vec3& vertex : mesh->vertices) {
            vertex = transformPoint(matrix, vertex);
        }
        for (glm::vec3& normal : mesh->normals) {
            normal = transformNormal(normalMatrix, normal);
        }
    } else if (auto* line = dynamic_cast<SubLine*>(&section)) {
        for (glm::vec3& vertex : line->vertices) {
            vertex = transformPoint(matrix, vertex);
        }
    }
}

// Decides by the descriptor's type. If the first asset of that type is not a T, the result is null
// and the search does not go on.
template <typename T> std::shared_ptr<T> firstAssetOf(const AssetImporter& importer, AssetType kind) {
    for (const auto& asset : importer.assets()) {
        if (asset != nullptr && asset->descriptor().type == kind) {
            return std::dynamic_pointer_cast<T>(asset);
        }
    }
    return nullptr;
}

// Unlike firstAssetOf, skips an asset of the right type that is not a T. The result holds shared
// pointers of its own, so it does not depend on the importer's list staying the same.
template <typename T> std::vector<std::shared_ptr<T>> assetsOf(const AssetImporter& importer, AssetType kind) {
    std::vector<std::shared_ptr<T>> found;
    for (const auto& asset : importer.assets()) {
        if (asset == nullptr || asset->descriptor().type != kind) {
            continue;
        }
        if (auto typed = std::dynamic_pointer_cast<T>(asset)) {
            found.push_back(std::move(typed));
        }
    }
    return found;
}

// The box of every vertex of the mesh's triangle and line sections; the empty box without any.
BoundingBox3 boxOfSections(const MeshAsset& mesh) {
    // The growth by min and max relies on a new box starting out empty.
    BoundingBox3 box;
    const auto extend = [&box](const std::vector<glm::vec3>& vertices) {
        for (const glm::vec3& vertex : vertices) {
            box.min = glm::min(box.min, vertex);
            box.max = glm::max(box.max, vertex);
        }
    };
    for (const auto& section : mesh.sections()) {
        if (const auto* triangles = dynamic_cast<const SubMesh*>(section.get())) {
            extend(triangles->vertices);
        } else if (const auto* line = dynamic_cast<const SubLine*>(section.get())) {
            extend(line->vertices);
        }
    }
    return box;
}

void addIdentityNode(SceneGraphAsset& sceneGraph, const Uri& definition, const std::string& name) {
    SceneGraphAsset::Node node;
    node.name = name;
    node.instance = foundation::Uid::generate();
    // Creates the definition's entry if the scene graph has none yet. The transform of the node is
    // left as constructed.
    sceneGraph.nodes[definition].push_back(std::move(node));
}

std::shared_ptr<MeshAsset> createMesh(AssetImporter& importer, const std::string& baseName) {
    // The name is made unique first, and the address is derived from it, because callers pass the
    // same base name repeatedly: collapseByMaterial uses the file stem for each material.
    const std::string name = importer.makeUniqueName(AssetType::Mesh, baseName);
    return importer.createAsset<MeshAsset>(AssetType::Mesh, importer.makeAssetUri(AssetType::Mesh, name), name,
                                           true, AssetDescriptor::State::None, "n/a");
}

// The collapse functions pass the name of the mesh just made as base name, so that the two are
// named alike.
std::shared_ptr<ObjectDefinitionAsset> createDefinition(AssetImporter& importer, const std::string& baseName) {
    const std::string name = importer.makeUniqueName(AssetType::ObjectDefinition, baseName);
    return importer.createAsset<ObjectDefinitionAsset>(AssetType::ObjectDefinition,
                                                       importer.makeAssetUri(AssetType::ObjectDefinition, name),
                                                       name, false, AssetDescriptor::State::None, "n/a");
}

// Gives every placed definition of the scene graph one new mesh holding a copy of its geometry
// per placement, in world position, with one material slot per copied section; the definition
// is then placed once, at the origin.
void bakeInstances(AssetImporter& importer) {
    const auto sceneGraph = firstAssetOf<SceneGraphAsset>(importer, AssetType::SceneGraph);
    if (sceneGraph == nullptr) {
        return;
    }
    // The keys are copied so that the work below, which edits the node lists, does not run inside
    // an iteration over the map.
    std::vector<Uri> keys;
    keys.reserve(sceneGraph->nodes.size());
    for (const auto& [key, nodes] : sceneGraph->nodes) {
        keys.push_back(key);
    }
    for (const Uri& key : keys) {
        // A copy, because the node list is cleared and refilled further down.
        const std::vector<SceneGraphAsset::Node> placements = sceneGraph->nodes[key];
        const auto definition = std::dynamic_pointer_cast<ObjectDefinitionAsset>(importer.findAsset(key));
        // An entry without a definition, or whose definition has no mesh, is skipped and keeps its
        // placements.
        if (definition == nullptr) {
            continue;
        }
        const auto mesh = std::dynamic_pointer_cast<MeshAsset>(importer.findAsset(definition->mesh()));
        if (mesh == nullptr) {
            continue;
        }
        const auto baked = createMesh(importer, mesh->descriptor().name);
        std::vector<Uri> materials;
        for (SceneGraphAsset::Node placement : placements) {
            // The matrix is read on the next line and has to match the transform first. The
            // placement is a copy, so the node in the scene graph is not touched.
            placement.transform.updateMatrix(nullptr);
            const glm::mat4& matrix = placement.transform.matrix();
            const glm::mat4 normalMatrix = glm::transpose(glm::inverse(matrix));
            for (std::size_t i = 0; i < mesh->sections().size(); ++i) {
                // Each placement needs vertices of its own, and the source mesh may serve other
                // definitions, so the section is cloned before it is moved. A mesh of 2 sections
                // placed 3 times yields up to 6 sections.
                const std::shared_ptr<MeshSection> copy = mesh->sections()[i]->clone();
                transformSection(*copy, matrix, normalMatrix);
                // A material is added only for a section the mesh accepted, which keeps the
                // material list parallel to the sections. A section without a material gets an
                // empty address so that the later indexes do not shift.
                if (baked->addSection(copy)) {
                    materials.push_back(i < definition->materials().size() ? definition->materials()[i] : Uri());
                }
            }
        }
        // The placements are now inside the geometry: the definition stands once, at the origin.
        sceneGraph->nodes[key].clear();
        addIdentityNode(*sceneGraph, key, definition->descriptor().name);
        // The mesh and the longer material list belong together: the old list would cover only the
        // sections of one placement.
        definition->setMesh(baked->descriptor().uri);
        definition->setMaterials(materials);
    }
}

// Collects sections across all definitions that have a mesh. The groups share ownership of the
// sections, which keeps them alive when the meshes are dropped afterwards.
MaterialGroups groupSectionsByMaterial(const AssetImporter& importer) {
    MaterialGroups groups;
    for (const auto& definition : assetsOf<ObjectDefinitionAsset>(importer, AssetType::ObjectDefinition)) {
        const auto mesh = std::dynamic_pointer_cast<MeshAsset>(importer.findAsset(definition->mesh()));
        if (mesh == nullptr) {
            continue;
        }
        const std::vector<Uri>& materials = definition->materials();
        // Section and material are paired by index, so the shorter list ends the loop. Materials
        // A, B, A give the group A with sections 0 and 2, then B with section 1.
        for (std::size_t i = 0; i < materials.size() && i < mesh->sections().size(); ++i) {
            auto group = std::find_if(groups.begin(), groups.end(),
                                      [&](const auto& entry) { return entry.first == materials[i]; });
            if (group == groups.end()) {
                groups.emplace_back(materials[i], SectionList());
                group = std::prev(groups.end());
            }
            const std::shared_ptr<MeshSection>& section = mesh->sections()[i];
            // Definitions may share a mesh, so the same section can turn up again under one
            // material; comparing pointers keeps it from being added twice.
            if (std::find(group->second.begin(), group->second.end(), section) == group->second.end()) {
                group->second.push_back(section);
            }
        }
    }
    return groups;
}

// Call this after groupSectionsByMaterial, which needs both kinds of asset. Scene graph nodes are
// keyed by definition address, so the callers clear them afterwards.
void dropDefinitionsAndMeshes(AssetImporter& importer) {
    importer.dropAssetsOfType(AssetType::ObjectDefinition);
    importer.dropAssetsOfType(AssetType::Mesh);
}

std::string sourceStem(const AssetImporter& importer) {
    // Removes the directory and the last extension: "models/house.v2.obj" gives "house.v2".
    return importer.descriptor().path.stem().string();
}

void applyOption(AssetImporter& importer, const ImporterOption& option) {
    switch (option.kind) {
    case ImporterOptionKind::Finalize:
        finalizeMeshes(importer);
        break;
    case ImporterOptionKind::Up: {
        // The value must hold an int here and a float for the scale, since std::get throws on
        // another type. Axis 1 needs no change, because upAxisMatrix would return the identity.
        const int axis = std::get<int>(option.value.value());
        if (axis == 0 || axis == 2) {
            transformImportedAssets(importer, upAxisMatrix(axis), true);
        }
        break;
    }
    case ImporterOptionKind::Scale: {
        const float scale = std::get<float>(option.value.value());
        // A factor of exactly 1 would change nothing, so the pass over all vertices is skipped.
        // With 0.01 a coordinate of 250 becomes 2.5.
        if (scale != 1.0f) {
            const glm::mat4 matrix(glm::vec4(scale, 0.0f, 0.0f, 0.0f), glm::vec4(0.0f, scale, 0.0f, 0.0f),
                                   glm::vec4(0.0f, 0.0f, scale, 0.0f), glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
            transformImportedAssets(importer, matrix, false);
        }
        break;
    }
    case ImporterOptionKind::Hierarchy: {
        // 1 makes one mesh per material and 2 a single mesh; other values keep the hierarchy as
        // imported.
        const int hierarchy = std::get<int>(option.value.value());
        if (hierarchy == 1) {
            collapseByMaterial(importer);
        } else if (hierarchy == 2) {
            collapseAll(importer);
        }
        break;
    }
    case ImporterOptionKind::Views:
        if (const auto configuration = firstAssetOf<FileConfigAsset>(importer, AssetType::FileConfig)) {
            configuration->useHeliodons = true;
        }
        break;
    default:
        break;
    }
}

} // namespace

OptionSort::OptionSort(const std::vector<ImporterOption>& options) {
    for (const ImporterOption& option : options) {
        // If a kind is listed more than once, the first order counts, because try_emplace leaves
        // an existing entry alone.
        m_orders.try_emplace(static_cast<std::int32_t>(option.kind), option.order);
    }
}

// Drops options whose kind has no order and keeps the sequence of the rest. Run it before sort,
// which relies on known kinds.
std::vector<ImporterOption> OptionSort::filter(const std::vector<ImporterOption>& options) const {
    std::vector<ImporterOption> kept;
    std::copy_if(options.begin(), options.end(), std::back_inserter(kept), [this](const ImporterOption& option) {
        return m_orders.contains(static_cast<std::int32_t>(option.kind));
    });
    return kept;
}

std::vector<ImporterOption> OptionSort::sort(std::vector<ImporterOption> options) const {
    const auto orderOf = [this](const ImporterOption& option) -> std::optional<std::uint32_t> {
        const auto found = m_orders.find(static_cast<std::int32_t>(option.kind));
        return found == m_orders.end() ? std::nullopt : std::optional<std::uint32_t>(found->second);
    };
    // Options of equal order keep their given sequence. An option without an order would compare
    // as equal to all others, which is no consistent ordering next to ranked ones, so the list
    // should have passed filter.
    std::stable_sort(options.begin(), options.end(), [&](const ImporterOption& a, const ImporterOption& b) {
        const auto first = orderOf(a);
        const auto second = orderOf(b);
        return first && second && *first < *second;
    });
    return options;
}

glm::mat4 upAxisMatrix(std::int32_t upAxis) {
    // The vectors are columns: x goes to y and y to minus x, a quarter turn about z. The point (1,
    // 2, 3) becomes (-2, 1, 3).
    if (upAxis == 0) {
        return {glm::vec4(0.0f, 1.0f, 0.0f, 0.0f), glm::vec4(-1.0f, 0.0f, 0.0f, 0.0f),
                glm::vec4(0.0f, 0.0f, 1.0f, 0.0f), glm::vec4(0.0f, 0.0f, 0.0f, 1.0f)};
    }
    // A quarter turn about x: z goes to y and y to minus z, so (1, 2, 3) becomes (1, 3, -2). Like
    // the matrix above it is a pure rotation and does not mirror the geometry.
    if (upAxis == 2) {
        return {glm::vec4(1.0f, 0.0f, 0.0f, 0.0f), glm::vec4(0.0f, 0.0f, -1.0f, 0.0f),
                glm::vec4(0.0f, 1.0f, 0.0f, 0.0f), glm::vec4(0.0f, 0.0f, 0.0f, 1.0f)};
    }
    return glm::mat4(1.0f);
}

void postProcessImport(AssetImporter& importer) {
    // The order comes from the option list of the importer's type, not from the options stored in
    // the descriptor, which supply the values.
    const OptionSort sorter(importerOptionsFor(importer.descriptor().type));
    const std::vector<ImporterOption> options = sorter.filter(importer.descriptor().options);
    for (const ImporterOption& option : sorter.sort(options)) {
        applyOption(importer, option);
    }
}

void transformImportedAssets(AssetImporter& importer, const glm::mat4& matrix, bool axisChange) {
    // Computed once for all meshes. The inverse requires a matrix that can be inverted, so a scale
    // of 0 must not get here.
    const glm::mat4 normalMatrix = glm::transpose(glm::inverse(matrix));
    for (const auto& asset : importer.assets()) {
        if (auto* mesh = dynamic_cast<MeshAsset*>(asset.get())) {
            for (const auto& section : mesh->sections()) {
                transformSection(*section, matrix, normalMatrix);
            }
        } else if (auto* configuration = dynamic_cast<FileConfigAsset*>(asset.get())) {
            transformViews(*configuration, matrix);
        } else if (auto* sceneGraph = dynamic_cast<SceneGraphAsset*>(asset.get())) {
            // An axis change also has to adapt the rotation and scale of the nodes. A uniform
            // scale commutes with both, so with the vertices already scaled it is enough to scale
            // the node positions.
            if (axisChange) {
                transformSceneGraph(*sceneGraph, matrix);
            } else {
                transformScenePositions(*sceneGraph, matrix);
            }
        }
    }
}

void finalizeMeshes(AssetImporter& importer) {
    for (const auto& mesh : assetsOf<MeshAsset>(importer, AssetType::Mesh)) {
        // The box describes the vertices as they are now; the transforms in this namespace move
        // vertices without setting it again.
        mesh->setBoundingBox(boxOfSections(*mesh));
        for (const auto& section : mesh->sections()) {
            auto* triangles = dynamic_cast<SubMesh*>(section.get());
            // Texture coordinates that are usable stay as imported; line sections are skipped,
            // since the cast gives null for them.
            if (triangles != nullptr && !hasUsableUvs(*triangles)) {
                triangles->uvs = computeOrthogonalUv(*triangles);
            }
        }
    }
}

// Merges everything into one mesh with a single definition, placed once.
void collapseAll(AssetImporter& importer) {
    // Sections from different placements can share one mesh only in world position, so baking has
    // to come before grouping.
    bakeInstances(importer);
    const MaterialGroups groups = groupSectionsByMaterial(importer);
    dropDefinitionsAndMeshes(importer);

    const auto mesh = createMesh(importer, sourceStem(importer));
    std::vector<Uri> materials;
    // Going group by group puts sections of one material next to each other: sections with
    // materials A, B, A are stored with the material list A, A, B.
    for (const auto& [material, sections] : groups) {
        for (const auto& section : sections) {
            if (mesh->addSection(section)) {
                materials.push_back(material);
            }
        }
    }
    const auto sceneGraph = firstAssetOf<SceneGraphAsset>(importer, AssetType::SceneGraph);
    if (sceneGraph == nullptr) {
        return;
    }
    // The old nodes are keyed by definitions that were just dropped, so they go before the new one
    // is placed.
    sceneGraph->nodes.clear();
    const auto definition = createDefinition(importer, mesh->descriptor().name);
    definition->setMesh(mesh->descriptor().uri);
    definition->setMaterials(materials);
    addIdentityNode(*sceneGraph, definition->descriptor().uri, definition->descriptor().name);
}

// Like collapseAll up to the grouping, then gives each material a mesh and a definition of its
// own, named after the source file and placed once.
void collapseByMaterial(AssetImporter& importer) {
    bakeInstances(importer);
    const MaterialGroups groups = groupSectionsByMaterial(importer);
    dropDefinitionsAndMeshes(importer);

    const auto sceneGraph = firstAssetOf<SceneGraphAsset>(importer, AssetType::SceneGraph);
    if (sceneGraph == nullptr) {
        return;
    }
    sceneGraph->nodes.clear();
    for (const auto& [material, sections] : groups) {
        const auto mesh = createMesh(importer, sourceStem(importer));
        const auto definition = createDefinition(importer, mesh->descriptor().name);
        definition->setMesh(mesh->descriptor().uri);
        addIdentityNode(*sceneGraph, definition->descriptor().uri, definition->descriptor().name);
        std::vector<Uri> materials;
        for (const auto& section : sections) {
            // The material is the same for the whole group but is repeated per accepted section,
            // because slots are matched to sections by index.
            if (mesh->addSection(section)) {
                materials.push_back(material);
            }
        }
        definition->setMaterials(materials);
    }
}

void transformSceneGraph(SceneGraphAsset& sceneGraph, const glm::mat4& matrix) {
    constexpr float kRadians = 0.017453292f;
    constexpr float kDegrees = 57.29578f;
    for (auto& [key, nodes] : sceneGraph.nodes) {
        for (SceneGraphAsset::Node& node : nodes) {
            Transform& transform = node.transform;
            transform.setPosition(transformPoint(matrix, transform.position()));
            transform.setRotation(transformPoint(matrix, transform.rotation() * kRadians) * kDegrees);
            // A scale of (1, 1, 1) stays the same under the axis matrices once the signs are
            // removed, so it can be skipped.
            if (transform.scale() != glm::vec3(1.0f)) {
                // The scale follows its axes, but the minus sign in an axis matrix must not mirror
                // the node. With up axis 0 the scale (2, 3, 4) is mapped to (-3, 2, 4) and stored
                // as (3, 2, 4).
                transform.setScale(glm::abs(transformPoint(matrix, transform.scale())));
            }
            // Rebuilds the matrix so that it agrees with the values just set.
            transform.updateMatrix(nullptr);
        }
    }
    // These nodes are described by two points instead of a transform; mapping both turns the
    // direction between them as well.
    for (auto& [key, nodes] : sceneGraph.targetedNodes) {
        for (SceneGraphAsset::TargetedNode& node : nodes) {
            node.position = transformPoint(matrix, node.position);
            node.target = transformPoint(matrix, node.target);
        }
    }
}

// The counterpart of transformSceneGraph for a uniform scale: positions and targets move, while
// the rotation and scale of the nodes stay.
void transformScenePositions(SceneGraphAsset& sceneGraph, const glm::mat4& matrix) {
    for (auto& [key, nodes] : sceneGraph.nodes) {
        for (SceneGraphAsset::Node& node : nodes) {
            node.transform.setPosition(transformPoint(matrix, node.transform.position()));
            node.transform.updateMatrix(nullptr);
        }
    }
    for (auto& [key, nodes] : sceneGraph.targetedNodes) {
        for (SceneGraphAsset::TargetedNode& node : nodes) {
            node.position = transformPoint(matrix, node.position);
            node.target = transformPoint(matrix, node.target);
        }
    }
}

// Saved views get the same matrix as the geometry, so they keep showing the same part of the
// model. Position and target must be mapped together, or the viewing direction would change.
void transformViews(FileConfigAsset& configuration, const glm::mat4& matrix) {
    for (FileConfigAsset::ViewRecord& view : configuration.views) {
        view.position = transformPoint(matrix, view.position);
        view.target = transformPoint(matrix, view.target);
    }
}

} // namespace quorin::dawn
