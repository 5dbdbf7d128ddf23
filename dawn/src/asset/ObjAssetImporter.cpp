/*
 * Builds assets from an OBJ file and its MTL materials. import() has the file parsed into m_state
 * and lets validate() refuse it before any asset exists, then makes the file configuration and the
 * scene graph. The steps follow: textures are requested, materials are made, and each shape goes
 * through readMesh, which sorts its triangles into one section per material, and readDefinition,
 * which puts the sections in the mesh and a node in the scene graph. The steps share m_state,
 * where the parsed lists stay for the whole import but the mesh fields hold one shape at a time.
 */
#include "asset/ObjAssetImporter.h"

#include "asset/AssetKey.h"
#include "asset/ImportCodes.h"
#include "asset/ObjTextReader.h"
#include "asset/asset/FileConfigAsset.h"
#include "asset/asset/MaterialAsset.h"
#include "asset/asset/MeshAsset.h"
#include "asset/asset/MeshGeometry.h"
#include "asset/asset/ObjectDefinitionAsset.h"
#include "asset/asset/SceneGraphAsset.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

namespace quorin::dawn {

// What the reader made of the file and what the steps build from it. The reader's results are
// read in place: the steps only read them.
struct ObjImportState {
    // The faces of one shape that share one material id (-1: none), as one triangle section.
    struct Group {
        std::int32_t materialId = -1;
        // Made anew for each group, so no two groups fill the same section; readDefinition passes
        // this pointer to the mesh.
        std::shared_ptr<SubMesh> section = std::make_shared<SubMesh>();
    };

    // Flat lists of floats: three for a position or a normal, two for a texture coordinate.
    // validate() checks the indices into them before a step uses any.
    tinyobj::attrib_t attributes;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warning;
    std::string error;

    // By MTL material index.
    std::vector<Uri> materialUris;
    // Texture map names exactly as the MTL writes them, to the texture asset's address.
    std::unordered_map<std::string, Uri> textures;

    // The shape being read.
    std::shared_ptr<MeshAsset> mesh;
    // Names both the mesh and the definition: readMesh sets it and readDefinition reads it back.
    std::string name;
    // One address for each section, in the order the sections enter the mesh.
    std::vector<Uri> sectionMaterials;
    // Where the next face starts in the shape's index list. It is a running sum of face sizes, so
    // readFace must be called once for each face, in order from face 0.
    std::size_t indexOffset = 0;
    std::vector<Group> groups;
    // Points into `groups` and would dangle if that list grew. reserveGroups makes all groups of
    // the shape before readFace first sets it, so the later lookups only find existing ones.
    Group* group = nullptr;
    // The position in `groups` of each material id's group: faces may change material at each
    // face, among as many materials as the MTL holds.
    std::unordered_map<std::int32_t, std::size_t> groupIndex;
    // Summed face normals per smoothing group and position, for corners that bring no normal.
    std::unordered_map<std::uint64_t, glm::vec3> smoothNormals;

    // The group of the material id, made at the end when the shape has none yet.
    Group& groupOf(std::int32_t materialId) {
        // The present size is the right position only for a new id; try_emplace ignores it for a
        // known one. With groups for the ids 2 and -1, asking for 5 records position 2 and appends
        // a group, while asking for 2 again gives position 0.
        const auto [found, made] = groupIndex.try_emplace(materialId, groups.size());
        if (made) {
            groups.push_back({materialId});
        }
        return groups[found->second];
    }

    // Clears only what belongs to one shape; the parsed lists, the material addresses and the
    // textures serve all shapes and stay. The null mesh left here also tells readDefinition that a
    // shape made none.
    void resetShape() {
        mesh.reset();
        name.clear();
        sectionMaterials.clear();
        indexOffset = 0;
        groups.clear();
        group = nullptr;
        groupIndex.clear();
        smoothNormals.clear();
    }
};

namespace {

constexpr std::uint32_t kParseFailed = 4;
constexpr double kThird = 0.333334;
// The normal given to a triangle for which triangleNormal has no value.
const glm::vec3 kUp{0.0f, 1.0f, 0.0f};

// The index is not checked here, and a negative one would turn into a huge offset; callers rely on
// validate(). Index 2 reads the floats 6, 7 and 8.
glm::vec3 position(const tinyobj::attrib_t& attributes, int index) {
    const auto at = static_cast<std::size_t>(index) * 3;
    return {attributes.vertices[at], attributes.vertices[at + 1], attributes.vertices[at + 2]};
}

// validate() lets -1 through for a corner without a normal, so callers must test for a negative
// index first.
glm::vec3 normal(const tinyobj::attrib_t& attributes, int index) {
    const auto at = static_cast<std::size_t>(index) * 3;
    return {attributes.normals[at], attributes.normals[at + 1], attributes.normals[at + 2]};
}

// Two floats per index: index 2 reads the floats 4 and 5. As with normals, -1 has to be ruled out
// before the call.
glm::vec2 texcoord(const tinyobj::attrib_t& attributes, int index) {
    const auto at = static_cast<std::size_t>(index) * 2;
    return {attributes.texcoords[at], attributes.texcoords[at + 1]};
}

LeftOutCode leftOutCodeOf(SkippedMaterialFile::Reason reason) {
    switch (reason) {
    case SkippedMaterialFile::Reason::Missing:
        return LeftOutCode::MaterialFileMissing;
    case SkippedMaterialFile::Reason::NotRegular:
        return LeftOutCode::MaterialFileNotRegular;
    case SkippedMaterialFile::Reason::TooLarge:
        return LeftOutCode::MaterialFileTooLarge;
    case SkippedMaterialFile::Reason::Unreadable:
        return LeftOutCode::MaterialFileUnreadable;
    case SkippedMaterialFile::Reason::IsTheModel:
        return LeftOutCode::MaterialFileIsTheModel;
    }
    // Reached only by a value outside the named reasons. The switch has no default case, so a
    // compiler can warn when a new reason is not handled.
    return LeftOutCode::MaterialFileUnreadable;
}

// The reader drops a polygon that refers to a missing vertex and only says so in its warnings;
// these are the phrases of such reports.
bool reportsMissingVertices(const std::string& warning) {
    return warning.find("out of bounds") != std::string::npos ||
           warning.find("invalid vertex index") != std::string::npos;
}

bool isFinite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A normal of the file is used unless it is missing, zero or not a number.
bool isUsableNormal(const glm::vec3& v) {
    return isFinite(v) && v != glm::vec3(0.0f);
}

// Whether an index addresses an element of a list of `count` elements; -1 stands for "none"
// where `optional` allows it.
bool isValidIndex(int index, std::size_t count, bool optional) {
    if (index < 0) {
        // For a list of 3 elements, 0 to 2 pass and 3 fails; -1 passes only where `optional` is
        // set, and -2 never does.
        return optional && index == -1;
    }
    return static_cast<std::size_t>(index) < count;
}

std::uint64_t smoothKey(unsigned smoothingGroup, int vertex) {
    // The group fills the upper 32 bits and the position the lower: group 2 and position 5 give 2
    // * 2^32 + 5 = 8589934597. Narrowing the position first keeps sign bits out of the group's
    // half.
    return (static_cast<std::uint64_t>(smoothingGroup) << 32) | static_cast<std::uint32_t>(vertex);
}

// The file a map name of the MTL refers to: quotes dropped, backslashes read as separators (MTL
// files written on other systems use them), and a relative name taken from the OBJ's folder.
std::filesystem::path texturePath(const std::string& name, const std::filesystem::path& folder) {
    std::string text;
    text.reserve(name.size());
    for (const char c : name) {
        if (c != '"') {
            text.push_back(c == '\\' ? '/' : c);
        }
    }
    const std::filesystem::path path(text);
    // With the folder /models, the quoted name "tex\wood.png" becomes /models/tex/wood.png.
    return path.is_absolute() ? path : folder / path;
}

unsigned smoothingGroupOf(const tinyobj::mesh_t& mesh, std::size_t face) {
    // A face past the end of the list gets 0, which the callers take as no smoothing.
    return face < mesh.smoothing_group_ids.size() ? mesh.smoothing_group_ids[face] : 0;
}

// Whether a triangle of a smoothing group has a corner without a usable normal of its own.
bool needsSmoothNormals(const tinyobj::attrib_t& attributes, const tinyobj::mesh_t& mesh) {
    // A cheap test that spares readMesh from building the sums for a shape whose corners bring
    // their own normals. One corner without a usable normal is enough for true.
    std::size_t offset = 0;
    for (std::size_t face = 0; face < mesh.num_face_vertices.size(); ++face) {
        // collectSmoothNormals and readFace size a face by the same rule; if one of them differed,
        // its offsets would drift and it would pair faces with the wrong corners.
        const std::size_t count = std::max<std::size_t>(mesh.num_face_vertices[face], 3);
        if (count == 3 && smoothingGroupOf(mesh, face) != 0 && offset + 3 <= mesh.indices.size()) {
            for (std::size_t k = offset; k < offset + 3; ++k) {
                const int index = mesh.indices[k].normal_index;
                if (index < 0 || !isUsableNormal(normal(attributes, index))) {
                    return true;
                }
            }
        }
        offset += count;
    }
    return false;
}

// Sums the face normals of the triangles of each smoothing group at each of their positions, so
// that corners without a normal of their own share the mean of the faces around them.
void collectSmoothNormals(const tinyobj::attrib_t& attributes, const tinyobj::mesh_t& mesh,
                          std::unordered_map<std::uint64_t, glm::vec3>& sums) {
    std::size_t offset = 0;
    for (std::size_t face = 0; face < mesh.num_face_vertices.size(); ++face) {
        const std::size_t count = std::max<std::size_t>(mesh.num_face_vertices[face], 3);
        const unsigned smoothing = smoothingGroupOf(mesh, face);
        // The face must be a triangle with all three corners inside the index list, as in
        // readFace, so a face that yields no triangle does not bend its neighbours' normals.
        if (count == 3 && smoothing != 0 && offset + 3 <= mesh.indices.size()) {
            const tinyobj::index_t* corners = &mesh.indices[offset];
            const std::optional<glm::vec3> faceNormal = triangleNormal(
                position(attributes, corners[0].vertex_index), position(attributes, corners[1].vertex_index),
                position(attributes, corners[2].vertex_index));
            // A triangle without a normal adds nothing to the sums, as the loop condition fails at
            // once.
            for (int k = 0; k < 3 && faceNormal; ++k) {
                // The group is part of the key, so faces of different groups that meet at a
                // position do not blend. Normals (0, 1, 0) and (1, 0, 0) of one group add up to
                // (1, 1, 0), which readFace scales to about (0.707, 0.707, 0).
                sums[smoothKey(smoothing, corners[k].vertex_index)] += *faceNormal;
            }
        }
        offset += count;
    }
}

// Makes the groups of a shape in order of first appearance, each with room for its triangles.
void reserveGroups(const tinyobj::mesh_t& mesh, ObjImportState& state) {
    std::vector<ObjImportState::Group>& groups = state.groups;
    std::vector<std::size_t> counts;
    std::int32_t current = 0;
    std::size_t group = 0;
    for (std::size_t face = 0; face < mesh.num_face_vertices.size(); ++face) {
        const std::int32_t materialId = face < mesh.material_ids.size() ? mesh.material_ids[face] : -1;
        // Neighbouring faces mostly share a material, so the group is looked up only when the id
        // changes. The test for face 0 forces the first lookup, because the starting value of
        // `current` is itself a possible id.
        if (face == 0 || materialId != current) {
            current = materialId;
            group = static_cast<std::size_t>(&state.groupOf(materialId) - groups.data());
            counts.resize(groups.size());
        }
        ++counts[group];
    }
    for (std::size_t i = 0; i < groups.size(); ++i) {
        SubMesh& section = *groups[i].section;
        // Triangles share no vertices, so each takes three positions and three normals. The
        // texture coordinates get no room here, as a section may have none.
        section.triangles.reserve(counts[i]);
        section.vertices.reserve(3 * counts[i]);
        section.normals.reserve(3 * counts[i]);
    }
}

} // namespace

ObjAssetImporter::ObjAssetImporter(AssetLibrary* library, const ImporterDescriptor& descriptor)
    : AssetImporter(library, descriptor), m_state(std::make_unique<ObjImportState>()) {
    // Textures go first because readMaterials looks their addresses up. The steps for the shapes
    // cannot be queued yet: their number is known only after import() has read the file.
    addImportSteps(1,
                   {ImportStep{13, [this](std::uint32_t) { return readTextures(); }, 0, 0},
                    ImportStep{2, [this](std::uint32_t) { return readMaterials(); }, 0, 0}},
                   1);
}

// Defined here, where ObjImportState is a complete type, as the unique_ptr needs to delete it.
ObjAssetImporter::~ObjAssetImporter() = default;

// The address and the name come from the unique name, but the key comes from `keySource`, so a
// name changed to make it unique leaves the key as it was. T has to be the asset class that
// belongs to `kind`.
template <typename T>
std::shared_ptr<T> ObjAssetImporter::makeAsset(AssetType kind, const std::string& name,
                                               const std::string& keySource) {
    const std::string unique = makeUniqueName(kind, name);
    return createAsset<T>(kind, makeAssetUri(kind, unique), unique, false, AssetDescriptor::State::None,
                          std::to_string(assetKey(kind, keySource)));
}

bool ObjAssetImporter::import() {
    const std::filesystem::path& path = descriptor().path;
    logger().info("Import begin : {}", describeImporter(descriptor()));

    ObjImportState& state = *m_state;
    // Starts from empty lists, so nothing of an earlier run mixes with this one.
    state = ObjImportState{};
    ObjContents contents;
    // The reader gets a way to ask for cancellation, so that a long file can be given up before
    // its end.
    const ObjReadResult read =
        readObjFile(path, path.parent_path(), contents, kObjReadBlock, [this] { return isCancelled(); });
    if (read.fault == ObjReadResult::Fault::Cancelled) {
        logger().info("The reading of the file was cancelled on line {} : {}", read.line, path.string());
        return false;
    }
    // Only these two faults end the import here. A malformed number or a missing vertex is left to
    // validate(), so the reader's warnings and the materials left out are logged first.
    if (read.fault == ObjReadResult::Fault::Unreadable || read.fault == ObjReadResult::Fault::Unparsable) {
        logger().critical(kParseFailed, "Failed to parse the OBJ file : {}", path.string());
        return false;
    }
    state.attributes = std::move(contents.attributes);
    state.shapes = std::move(contents.shapes);
    state.materials = std::move(contents.materials);
    state.warning = std::move(contents.warning);
    state.error = std::move(contents.error);
    if (!state.warning.empty() && logger().admits(LogLevel::Warning)) {
        logger().warning("{}", state.warning);
    }
    for (const SkippedMaterialFile& skipped : contents.skippedMaterialFiles) {
        logger().leftOut(codeOf(leftOutCodeOf(skipped.reason)), skipped.name,
                         "The material file {} is left out; the faces take the default material",
                         skipped.name);
    }
    // The count covers only the materials past the limit, so the total in the message is the limit
    // plus this count.
    if (contents.materialsOverLimit != 0) {
        logger().leftOut(codeOf(LeftOutCode::MaterialsOverLimit), std::to_string(contents.materialsOverLimit),
                         "The material files hold {} materials; the first {} are imported and the faces of "
                         "the {} others take the default material",
                         kMaxImportedMaterials + contents.materialsOverLimit, kMaxImportedMaterials,
                         contents.materialsOverLimit);
    }
    // A material file left out, or materials over the limit, already say why materials are missing.
    if (contents.skippedMaterialFiles.empty() && contents.materialsOverLimit == 0) {
        for (const std::string& material : contents.unknownMaterials) {
            logger().leftOut(codeOf(LeftOutCode::MaterialMissing), material,
                             "The material {} is defined in no material file; its faces take the default "
                             "material",
                             material);
        }
    }
    // The check comes before the first makeAsset, so a refused file leaves no assets behind.
    if (!validate(read)) {
        return false;
    }

    // Both assets are keyed by the full path and differ by their kind. For chair.obj the
    // configuration is named after "chair.obj" and the scene graph after "chair".
    m_fileConfig = makeAsset<FileConfigAsset>(AssetType::FileConfig, path.filename().string(), path.string());
    m_sceneGraph = makeAsset<SceneGraphAsset>(AssetType::SceneGraph, path.stem().string(), path.string());
    m_fileConfig->sceneGraph = m_sceneGraph->descriptor().uri;
    return true;
}

// Once this returns true, the steps may use every position index as it is and every normal or
// texture coordinate index that is not -1. Material ids are not checked here; readDefinition deals
// with those out of range.
bool ObjAssetImporter::validate(const ObjReadResult& read) {
    const ObjImportState& state = *m_state;
    const tinyobj::attrib_t& attributes = state.attributes;
    const std::string path = descriptor().path.string();
    if (read.fault == ObjReadResult::Fault::MalformedNumber) {
        logger().critical(kParseFailed, "Malformed number on line {} of the OBJ file : {}", read.line, path);
        return false;
    }
    if (read.fault == ObjReadResult::Fault::MissingVertex || reportsMissingVertices(state.warning)) {
        logger().critical(kParseFailed, "A face refers to a missing vertex in the OBJ file : {}", path);
        return false;
    }
    const std::size_t positions = attributes.vertices.size() / 3;
    for (std::size_t i = 0; i < positions; ++i) {
        if (!isFinite(position(attributes, static_cast<int>(i)))) {
            // OBJ files count vertices from 1, so the position at index 0 is reported as vertex 1.
            logger().critical(kParseFailed, "Invalid vertex coordinate (vertex {}) in the OBJ file : {}",
                              i + 1, path);
            return false;
        }
    }
    // Only the index ranges matter for these two lists. A normal or texture coordinate that is not
    // finite does not fail the import, because readFace replaces it.
    const std::size_t normals = attributes.normals.size() / 3;
    const std::size_t texcoords = attributes.texcoords.size() / 2;
    for (const tinyobj::shape_t& shape : state.shapes) {
        for (const tinyobj::index_t& index : shape.mesh.indices) {
            if (!isValidIndex(index.vertex_index, positions, false) ||
                !isValidIndex(index.normal_index, normals, true) ||
                !isValidIndex(index.texcoord_index, texcoords, true)) {
                logger().critical(kParseFailed, "A face refers to a missing vertex in the OBJ file : {}",
                                  path);
                return false;
            }
        }
    }
    return true;
}

bool ObjAssetImporter::readTextures() {
    ObjImportState& state = *m_state;
    const std::filesystem::path folder = descriptor().path.parent_path();
    for (const tinyobj::material_t& material : state.materials) {
        for (const std::string* name : {&material.diffuse_texname, &material.specular_texname,
                                        &material.bump_texname, &material.reflection_texname}) {
            // A map shared by several materials is requested once.
            if (name->empty() || state.textures.contains(*name)) {
                continue;
            }
            // A texture without an address stays out of the map: its material goes without a
            // texture, and another material naming the same map asks again.
            if (const std::optional<Uri> texture = requestTextureAsset(texturePath(*name, folder))) {
                state.textures.emplace(*name, *texture);
            }
        }
    }
    // Textures that could not be had do not fail the import.
    return true;
}

bool ObjAssetImporter::readMaterials() {
    ObjImportState& state = *m_state;
    // Groups index this list by their material id, so it needs one entry per parsed material, in
    // the same order.
    state.materialUris.clear();
    for (const tinyobj::material_t& source : state.materials) {
        const auto material = makeAsset<MaterialAsset>(AssetType::Material, source.name, source.name);
        auto& realistic =
            makeImportedRealistic(*material, {source.diffuse[0], source.diffuse[1], source.diffuse[2]});
        const float filterSum = source.transmittance[0] + source.transmittance[1] + source.transmittance[2];
        // The filter colour gives the transmission; an explicit opacity below 1 gives at least
        // its complement, so that a material the MTL makes see-through stays so.
        const double transmission =
            std::max(static_cast<double>(filterSum) * kThird,
                     1.0 - static_cast<double>(std::clamp(source.dissolve, 0.0f, 1.0f)));
        // A filter of 0.3, 0.3, 0.3 alone gives about 0.3; together with an opacity of 0.4 the
        // complement 0.6 is larger and wins. The opacity is clamped first, so 1.5 counts as 1 and
        // adds no transmission.
        realistic.channels.transmission.value = transmission;
        // An empty map name is never found, since readTextures does not enter one.
        if (const auto found = state.textures.find(source.diffuse_texname); found != state.textures.end()) {
            realistic.channels.diffuse.texture = found->second;
        } else {
            realistic.channels.diffuse.texture = Uri();
        }
        state.materialUris.push_back(material->descriptor().uri);
        logger().debug("Material : {}", material->toString());
    }
    // Queued only now that the material addresses are complete. For one shape readDefinition must
    // run right after readMesh, because the next readMesh clears the shape's fields.
    addImportSteps(1,
                   {ImportStep{5, [this](std::uint32_t shape) { return readMesh(shape); }, 0, 0},
                    ImportStep{5, [this](std::uint32_t) { return readDefinition(); }, 0, 0}},
                   static_cast<std::uint32_t>(state.shapes.size()));
    return true;
}

bool ObjAssetImporter::readMesh(std::uint32_t shape) {
    ObjImportState& state = *m_state;
    if (shape >= state.shapes.size()) {
        return false;
    }
    const tinyobj::shape_t& source = state.shapes[shape];
    state.resetShape();
    // A shape of lines or points alone has no surface to show: it makes no mesh and no
    // definition.
    if (source.mesh.num_face_vertices.empty()) {
        return true;
    }
    // A shape without a name takes its 1-based position: the third shape of chair.obj becomes
    // "chair_3".
    const std::string ownName = source.name.empty() ? std::to_string(shape + 1) : source.name;
    state.name = descriptor().path.stem().string() + "_" + ownName;
    // The shape's index is added to the key source, so that two shapes of the same name still have
    // different ones.
    state.mesh = makeAsset<MeshAsset>(AssetType::Mesh, state.name, state.name + std::to_string(shape));
    logger().debug("Mesh n°{} : {}", shape + 1, state.mesh->toString());

    const tinyobj::mesh_t& mesh = source.mesh;
    // The sums have to be complete before the first readFace, since a corner's normal may depend
    // on faces that come later in the list.
    if (needsSmoothNormals(state.attributes, mesh)) {
        collectSmoothNormals(state.attributes, mesh, state.smoothNormals);
    }
    reserveGroups(mesh, state);

    // A shape may hold millions of faces: the import's cancellation is looked at as they go.
    constexpr std::size_t kFacesPerQuestion = std::size_t{1} << 16;
    for (std::size_t face = 0; face < mesh.num_face_vertices.size(); ++face) {
        // Asked at face 65535, then at 131071 and so on; a shape of fewer than 65536 faces never
        // asks.
        if (face % kFacesPerQuestion == kFacesPerQuestion - 1 && isCancelled()) {
            return false;
        }
        readFace(shape, face);
    }
    return true;
}

// Appends one triangle to the section of the face's material and moves indexOffset on to the next
// face.
void ObjAssetImporter::readFace(std::size_t shape, std::size_t face) {
    ObjImportState& state = *m_state;
    const tinyobj::mesh_t& mesh = state.shapes[shape].mesh;
    const std::int32_t materialId = face < mesh.material_ids.size() ? mesh.material_ids[face] : -1;
    if (state.group == nullptr || materialId != state.group->materialId) {
        state.group = &state.groupOf(materialId);
    }

    const std::size_t count = std::max<std::size_t>(mesh.num_face_vertices[face], 3);
    // A face that is no triangle, or that runs past the index list, is skipped, but its size still
    // counts: at offset 6, a face of four corners moves the offset to 10, where the next face
    // begins.
    if (count != 3 || state.indexOffset + 3 > mesh.indices.size()) {
        state.indexOffset += count;
        return;
    }
    const tinyobj::index_t* corners = &mesh.indices[state.indexOffset];
    state.indexOffset += 3;

    const tinyobj::attrib_t& attributes = state.attributes;
    const glm::vec3 points[3] = {position(attributes, corners[0].vertex_index),
                                 position(attributes, corners[1].vertex_index),
                                 position(attributes, corners[2].vertex_index)};
    const glm::vec3 faceNormal = triangleNormal(points[0], points[1], points[2]).value_or(kUp);
    const unsigned smoothing = smoothingGroupOf(mesh, face);

    SubMesh& section = *state.group->section;
    // Each corner becomes a vertex of its own, so it can carry its own normal. A section that
    // already holds two triangles has 6 vertices, and the new triangle is (6, 7, 8).
    const auto base = static_cast<std::uint32_t>(section.vertices.size());
    for (int k = 0; k < 3; ++k) {
        const tinyobj::index_t& corner = corners[k];
        section.vertices.push_back(points[k]);

        // The face normal is the last resort: a usable normal of the file comes first, then the
        // shared one of the smoothing group.
        glm::vec3 cornerNormal = faceNormal;
        if (corner.normal_index >= 0 && isUsableNormal(normal(attributes, corner.normal_index))) {
            cornerNormal = normal(attributes, corner.normal_index);
        } else if (smoothing != 0) {
            const auto shared = state.smoothNormals.find(smoothKey(smoothing, corner.vertex_index));
            // Faces turned opposite ways can cancel out to a zero sum, and normalising that would
            // give values that are not numbers; the face normal stays instead.
            if (shared != state.smoothNormals.end() && isUsableNormal(shared->second)) {
                cornerNormal = glm::normalize(shared->second);
            }
        }
        section.normals.push_back(cornerNormal);

        // The texture coordinates stay one per vertex: a corner without one gets (0, 0) once the
        // section has any, and the first corner with one fills those before it.
        if (corner.texcoord_index >= 0) {
            // The corner's position is already stored, hence the minus one. If the fourth vertex
            // is the first with a coordinate, the list grows to three zeros and then takes this
            // one as its fourth; afterwards the resize changes nothing.
            section.uvs.resize(section.vertices.size() - 1, glm::vec2(0.0f));
            glm::vec2 uv = texcoord(attributes, corner.texcoord_index);
            if (!std::isfinite(uv.x) || !std::isfinite(uv.y)) {
                uv = glm::vec2(0.0f);
            }
            section.uvs.push_back(uv);
        } else if (!section.uvs.empty()) {
            section.uvs.emplace_back(0.0f);
        }
    }
    section.triangles.emplace_back(base, base + 1, base + 2);
}

bool ObjAssetImporter::readDefinition() {
    ObjImportState& state = *m_state;
    // readMesh left no mesh for a shape without faces, so there is nothing to define, and that is
    // no failure.
    if (state.mesh == nullptr) {
        return true;
    }
    // Made when the first group without a material of its own turns up, and then shared by the
    // other such groups of this shape.
    std::optional<Uri> defaultMaterial;
    BoundingBox3 box;
    for (ObjImportState::Group& group : state.groups) {
        SubMesh& section = *group.section;
        for (const glm::vec3& vertex : section.vertices) {
            box.min = glm::min(box.min, vertex);
            box.max = glm::max(box.max, vertex);
        }
        // A section the mesh does not accept fails the step, before a definition or a node is made
        // for the shape.
        if (!state.mesh->addSection(group.section)) {
            logger().critical(kParseFailed, "Invalid geometry in the shape {} of the OBJ file : {}",
                              state.name, descriptor().path.string());
            return false;
        }
        // Both -1 and an id past the end of the list lead to the default material. Either way one
        // address is added per section, which keeps the two lists in step.
        const bool hasMaterial =
            group.materialId >= 0 && static_cast<std::size_t>(group.materialId) < state.materialUris.size();
        if (hasMaterial) {
            state.sectionMaterials.push_back(state.materialUris[static_cast<std::size_t>(group.materialId)]);
            continue;
        }
        if (!defaultMaterial) {
            const auto material = makeAsset<MaterialAsset>(AssetType::Material, "Default", "Default");
            logger().debug("Material : {}", material->toString());
            defaultMaterial = material->descriptor().uri;
        }
        state.sectionMaterials.push_back(*defaultMaterial);
    }
    state.mesh->setBoundingBox(box);

    const auto definition =
        makeAsset<ObjectDefinitionAsset>(AssetType::ObjectDefinition, state.name, state.name);
    definition->setMesh(state.mesh->descriptor().uri);
    definition->setMaterials(state.sectionMaterials);
    logger().debug("Definition : {}", definition->toString());

    SceneGraphAsset::Node node;
    node.name = definition->descriptor().name;
    // The stored flag is set: the node is shown when the import is placed.
    node.visible = true;
    // A fresh identifier tells this placement apart from any other.
    node.instance = foundation::Uid::generate();
    // Nodes are kept under the address of the definition they place; the entry is made on first
    // use.
    m_sceneGraph->nodes[definition->descriptor().uri].push_back(std::move(node));
    return true;
}

// Entries with an empty node list do not count as geometry. A file of points and lines alone
// passes all its steps without making a node, so it is this check that fails it.
bool ObjAssetImporter::checkCompletion() {
    const bool placesSomething =
        m_sceneGraph != nullptr && std::any_of(m_sceneGraph->nodes.begin(), m_sceneGraph->nodes.end(),
                                               [](const auto& entry) { return !entry.second.empty(); });
    if (!placesSomething) {
        logger().critical(kNoGeometryCode, "The file holds no geometry, or it is not an OBJ file : {}",
                          descriptor().path.string());
    }
    return placesSomething;
}

} // namespace quorin::dawn
