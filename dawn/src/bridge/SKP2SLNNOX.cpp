/*
 * Collects what the converter reports through callbacks and stores it as assets of the importer.
 * Points and texture coordinates gather in the outer or the inner lists as m_loopState says;
 * endDrawable() triangulates them into parallel section arrays, one section per material URI, and
 * endNode() moves those arrays into a mesh, an object definition and a scene-graph node. The order
 * matters: beginDrawable() has to come before a drawable's loops and material, and the material
 * has to be set before endDrawable() picks its section. Views and heliodons are filled in one
 * pending record that their end callback hands to the configuration.
 */
#include "bridge/SKP2SLNNOX.h"

#include "asset/ImportCodes.h"
#include "asset/asset/MaterialAsset.h"
#include "asset/asset/MeshAsset.h"
#include "asset/asset/ObjectDefinitionAsset.h"
#include "asset/asset/SceneGraphAsset.h"
#include "bridge/FaceTriangulation.h"
#include "bridge/SkpAssetImporter.h"
#include "bridge/ViewPicture.h"

#include <glm/common.hpp>

#include <cmath>
#include <ctime>
#include <limits>
#include <stdexcept>

namespace quorin::dawn {
namespace {

// Journal code for drawables that are dropped, and also for those kept with their texture
// coordinates set to zero.
constexpr std::uint32_t kFaceFault = 11;
constexpr std::uint32_t kViewFault = 4;
// Handed to makeImportedRealistic() for a new material; setMaterialColor() replaces the diffuse
// colour when the converter reports one.
const glm::vec3 kDefaultDiffuse{0.0f, 0.6f, 0.898f};

// A coordinate in single precision; beyond its range infinite (which the triangulation refuses)
// rather than the undefined result of a plain conversion.
float toFloat(double value) {
    // A NaN fails this comparison and is converted as it stands, so it stays a NaN in single
    // precision.
    if (std::abs(value) > static_cast<double>(std::numeric_limits<float>::max())) {
        return value > 0.0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(value);
}

// The source keeps its length, but its elements have been moved from and must not be read
// afterwards.
template <typename T> void appendMoved(std::vector<T>& target, std::vector<T>& source) {
    target.insert(target.end(), std::make_move_iterator(source.begin()),
                  std::make_move_iterator(source.end()));
}

} // namespace

// Keeps a plain pointer to the importer, which must therefore outlive the receiver. The two assets
// are made here, so they exist even when the conversion later fails.
SKP2SLNNOX::SKP2SLNNOX(SkpAssetImporter& importer, std::uint64_t maxTriangles)
    : m_importer(&importer), m_maxTriangles(maxTriangles) {
    const std::filesystem::path& path = importer.descriptor().path;
    m_configuration = makeAsset<FileConfigAsset>(AssetType::FileConfig, path.filename().string(), false);
    m_sceneGraph = makeAsset<SceneGraphAsset>(AssetType::SceneGraph, path.stem().string(), false);
    m_configuration->sceneGraph = m_sceneGraph->descriptor().uri;
}

SKP2SLNNOX::~SKP2SLNNOX() = default;

std::string SKP2SLNNOX::stopReason() const {
    // The converter's own error comes first; m_stopReason is used when it reports none.
    const std::string converter = lastError();
    return converter.empty() ? m_stopReason : converter;
}

// The URI is built from the unique name, not the wanted one, so two nodes of the same name get
// separate assets.
template <typename T>
std::shared_ptr<T> SKP2SLNNOX::makeAsset(AssetType kind, const std::string& wanted, bool isPrivate) {
    const std::string name = m_importer->makeUniqueName(kind, wanted);
    return m_importer->createAsset<T>(kind, m_importer->makeAssetUri(kind, name), name, isPrivate,
                                      AssetDescriptor::State::None, "n/a");
}

// Narrows to single precision before scaling, so an oversized coordinate is already infinite when
// it is multiplied. A coordinate of 100 inches becomes 2.54 metres.
glm::vec3 SKP2SLNNOX::toMetres(const SUPoint3D& point) const {
    const auto scale = static_cast<float>(m_unitScale);
    return {toFloat(point.x) * scale, toFloat(point.y) * scale, toFloat(point.z) * scale};
}

// The five lists are parallel: index i means the same section in each. They must be cleared and
// grown together.
void SKP2SLNNOX::clearSections() {
    m_sectionTriangles.clear();
    m_sectionPositions.clear();
    m_sectionNormals.clear();
    m_sectionUvs.clear();
    m_sectionMaterials.clear();
}

// Sections of one node are held at a time; whatever an earlier node left without its endNode() is
// dropped here.
void SKP2SLNNOX::beginNode(const std::string& /*name*/, const std::string& /*guid*/) {
    clearSections();
}

void SKP2SLNNOX::endNode(const std::string& name, const std::string& guid) {
    // No material entry means that no drawable of the node was triangulated, so the node gets no
    // mesh, definition or scene-graph entry.
    if (m_sectionMaterials.empty()) {
        clearSections();
        return;
    }
    // A nameless node takes its identifier as the name of its mesh, its definition and its
    // scene-graph node.
    const std::string wanted = name.empty() ? guid : name;
    LoggerFront& logger = m_importer->logger();

    const auto mesh = makeAsset<MeshAsset>(AssetType::Mesh, wanted, true);
    BoundingBox3 box;
    std::vector<Uri> materials;
    for (std::size_t i = 0; i < m_sectionMaterials.size(); ++i) {
        auto section = std::make_shared<SubMesh>();
        // The arrays are moved out, not copied; clearSections() at the end removes the emptied
        // slots.
        section->triangles = std::move(m_sectionTriangles[i]);
        section->vertices = std::move(m_sectionPositions[i]);
        section->normals = std::move(m_sectionNormals[i]);
        section->uvs = std::move(m_sectionUvs[i]);
        for (const glm::vec3& vertex : section->vertices) {
            box.min = glm::min(box.min, vertex);
            box.max = glm::max(box.max, vertex);
        }
        // Positions are finite (the triangulation refuses others), so no section is refused.
        if (mesh->addSection(std::move(section))) {
            // Added together with its section, so material i of the definition keeps belonging to
            // section i of the mesh.
            materials.push_back(m_sectionMaterials[i]);
        }
    }
    mesh->setBoundingBox(box);
    logger.debug("Mesh : {}", mesh->descriptor().name);

    const auto definition = makeAsset<ObjectDefinitionAsset>(AssetType::ObjectDefinition, wanted, false);
    definition->setMesh(mesh->descriptor().uri);
    definition->setMaterials(materials);
    logger.debug("Definition : {}", definition->descriptor().name);

    SceneGraphAsset::Node node;
    node.name = wanted;
    node.visible = true;
    node.instance = foundation::Uid::generate();
    // Nodes are grouped under the URI of the definition they place.
    m_sceneGraph->nodes[definition->descriptor().uri].push_back(std::move(node));
    clearSections();
}

void SKP2SLNNOX::beginDrawable() {
    m_loopState = 0;
    m_outerVertices.clear();
    m_innerVertices.clear();
    m_innerLoops.clear();
    m_outerUvs.clear();
    m_innerUvs.clear();
    m_innerLoopUvs.clear();
    // Without this reset, a drawable that names no material would land in the section of the
    // previous one. With it, such a drawable goes to the section of the empty URI.
    m_currentMaterial = {};
}

void SKP2SLNNOX::beginOuterLoop() {
    m_loopState = 0;
}

// From here on points go to the inner lists. Four points, endLoop(), three points and
// endInnerLoop() give an outer loop of four and one hole of three. The inner lists are cleared as
// well, so a hole must have been stored by endInnerLoop() before the next call.
void SKP2SLNNOX::endLoop(bool /*inner*/) {
    m_loopState = 1;
    m_innerVertices.clear();
    m_innerUvs.clear();
}

void SKP2SLNNOX::endInnerLoop() {
    m_innerLoops.push_back(std::move(m_innerVertices));
    m_innerLoopUvs.push_back(std::move(m_innerUvs));
    // A moved-from vector has no specified content, so both lists are cleared before the next
    // hole.
    m_innerVertices.clear();
    m_innerUvs.clear();
}

// Points and texture coordinates are collected independently of each other; endDrawable() compares
// their counts.
void SKP2SLNNOX::addVertex(const SUPoint3D& point) {
    (m_loopState == 0 ? m_outerVertices : m_innerVertices).push_back(toMetres(point));
}

void SKP2SLNNOX::addUV(const std::array<double, 2>& uv) {
    (m_loopState == 0 ? m_outerUvs : m_innerUvs)
        .emplace_back(static_cast<float>(uv[0]), static_cast<float>(uv[1]));
}

// A known name selects the asset made earlier. The setters that follow write into that shared
// asset, so they change it for the drawables that used it before.
void SKP2SLNNOX::beginMaterial(const std::string& name) {
    if (const auto found = m_materials.find(name); found != m_materials.end()) {
        m_currentMaterial = found->second;
        return;
    }
    const auto material = makeAsset<MaterialAsset>(AssetType::Material, name, false);
    static_cast<void>(makeImportedRealistic(*material, kDefaultDiffuse));
    m_currentMaterial = {material->descriptor().uri, material};
    m_materials.emplace(name, m_currentMaterial);
    m_importer->logger().debug("Material : {}", material->descriptor().name);
}

// Null also after beginDrawable() until beginMaterial() is called; the setters then do nothing.
RealisticMaterialAsset* SKP2SLNNOX::currentRealistic() const {
    return m_currentMaterial.asset == nullptr
               ? nullptr
               : dynamic_cast<RealisticMaterialAsset*>(m_currentMaterial.asset->modelAsset());
}

void SKP2SLNNOX::setMaterialColor(const SUColor& color) {
    if (RealisticMaterialAsset* realistic = currentRealistic()) {
        // Brings 0 to 255 into 0 to 1, so 51 becomes 0.2. The alpha of the colour is not read
        // here.
        realistic->channels.diffuse.color = {static_cast<float>(color.red) / 255.0f,
                                             static_cast<float>(color.green) / 255.0f,
                                             static_cast<float>(color.blue) / 255.0f};
    }
}

void SKP2SLNNOX::setMaterialOpacity(double opacity) {
    if (RealisticMaterialAsset* realistic = currentRealistic()) {
        // Transmission is the complement of opacity: an opacity of 0.25 gives 0.75.
        realistic->channels.transmission.value = 1.0 - opacity;
    }
}

void SKP2SLNNOX::setMaterialTexture(const std::filesystem::path& file) {
    RealisticMaterialAsset* realistic = currentRealistic();
    if (realistic == nullptr) {
        return;
    }
    // When the importer gives no texture, the material keeps its diffuse colour alone.
    if (const std::optional<Uri> texture = m_importer->requestTextureAsset(file)) {
        realistic->channels.diffuse.texture = *texture;
    }
}

void SKP2SLNNOX::textureLeftOut(const std::filesystem::path& file, const std::string& reason) {
    m_importer->logger().leftOut(codeOf(LeftOutCode::TextureNotWritten), file.filename().string(),
                                 "The texture could not be written out of the model ({}) : {}", reason,
                                 file.string());
}

// Sections are matched by the text of the material's URI. A new one grows the five parallel lists
// by one entry each, which keeps their indices in step.
std::size_t SKP2SLNNOX::currentSection() {
    const std::string wanted = m_currentMaterial.uri.toString();
    for (std::size_t i = 0; i < m_sectionMaterials.size(); ++i) {
        if (m_sectionMaterials[i].toString() == wanted) {
            return i;
        }
    }
    m_sectionMaterials.push_back(m_currentMaterial.uri);
    m_sectionTriangles.emplace_back();
    m_sectionPositions.emplace_back();
    m_sectionNormals.emplace_back();
    m_sectionUvs.emplace_back();
    return m_sectionMaterials.size() - 1;
}

void SKP2SLNNOX::endDrawable() {
    LoggerFront& logger = m_importer->logger();
    // The fault is handled before a section is looked up, so a refused drawable leaves no empty
    // section behind.
    const FaceTriangles face = triangulateFace(m_outerVertices, m_innerLoops);
    switch (face.fault) {
    case FaceFault::None:
        break;
    case FaceFault::Odd:
        logger.warning(kFaceFault, "Import error: Something odd while importing");
        return;
    case FaceFault::Linear:
        logger.warning(kFaceFault, "Import error: Can't import linear objects");
        return;
    case FaceFault::WrongTopology:
        logger.error(kFaceFault, "Import error: Triangulation has wrong topology");
        return;
    case FaceFault::NoTriangle:
        logger.warning(kFaceFault, "Import error: We have some missing triangles.");
        return;
    }

    // Counted over the whole conversion, not per node. With a limit of 100, the hundredth triangle
    // is still accepted; the drawable that goes past it is not added.
    m_triangles += face.triangles.size();
    if (m_triangles > m_maxTriangles) {
        // Thrown through the converter, which ends the conversion.
        m_stopReason = "the model places more than " + std::to_string(m_maxTriangles) + " triangles";
        throw std::length_error(m_stopReason);
    }

    // The triangles index one list holding the outer loop and then the holes in order. With four
    // outer points, the first point of the first hole has index 4. The texture coordinates must
    // follow the same order.
    std::vector<glm::vec3> positions = m_outerVertices;
    std::vector<glm::vec2> uvs = m_outerUvs;
    for (std::size_t i = 0; i < m_innerLoops.size(); ++i) {
        positions.insert(positions.end(), m_innerLoops[i].begin(), m_innerLoops[i].end());
        uvs.insert(uvs.end(), m_innerLoopUvs[i].begin(), m_innerLoopUvs[i].end());
    }
    // With unequal counts a coordinate can't be matched to its point, so the whole drawable gets
    // zeros; the section's arrays stay equally long.
    if (uvs.size() != positions.size()) {
        logger.warning(kFaceFault, "nb vertices != nb uvs");
        uvs.assign(positions.size(), glm::vec2(0.0f));
    }

    const std::size_t section = currentSection();
    // Must be read before the positions are appended. If the section already holds 7 points,
    // triangle (0, 1, 2) is stored as (7, 8, 9).
    const auto base = static_cast<std::uint32_t>(m_sectionPositions[section].size());
    // The face is flat, so its points share one normal.
    m_sectionNormals[section].insert(m_sectionNormals[section].end(), positions.size(), face.normal);
    appendMoved(m_sectionPositions[section], positions);
    appendMoved(m_sectionUvs[section], uvs);
    auto& triangles = m_sectionTriangles[section];
    for (const glm::uvec3& triangle : face.triangles) {
        triangles.push_back(triangle + base);
    }
}

void SKP2SLNNOX::beginView(const std::string& name, ViewType /*type*/) {
    // Starts from a fresh record, so nothing carries over from the previous view. The view type is
    // not looked at: each view is stored as a perspective one, tied to the heliodon at index 0.
    m_view = FileConfigAsset::ViewRecord{};
    m_view.name = name;
    m_view.type = RenderType::Perspective;
    m_view.heliodon = 0;
    m_view.output = viewPicturePath(name, m_importer->logger(), kViewFault);
}

// The up vector is not kept. Coordinates too large for single precision become infinite here, and
// endView() then leaves the view out.
void SKP2SLNNOX::setCamera(const SUPoint3D& eye, const SUPoint3D& target, const SUVector3D& /*up*/) {
    m_view.position = toMetres(eye);
    m_view.target = toMetres(target);
}

void SKP2SLNNOX::setPerspectiveFrustumFOV(double fov) {
    m_view.fieldOfView = fov;
}

void SKP2SLNNOX::endView(const std::string& /*name*/, ViewType /*type*/) {
    // A camera beyond single precision (an eye at 1e300 inches) has no place in the document.
    const auto finite = [](const glm::vec3& v) {
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    };
    if (!finite(m_view.position) || !finite(m_view.target) || !std::isfinite(m_view.fieldOfView)) {
        m_importer->logger().warning(
            kViewFault, "The view {} has values that are not finite numbers: it is left out", m_view.name);
        return;
    }
    m_configuration->addView(m_view);
}

void SKP2SLNNOX::beginHeliodon(const std::string& name) {
    m_heliodon.name = name;
    m_heliodon.mode = HeliodonMode::DateTime;
}

// The location and the north angle are ignored; the record takes its name, mode, date and time
// from the other callbacks.
void SKP2SLNNOX::setLocation(double /*latitude*/, double /*longitude*/, double /*northAngle*/) {}

void SKP2SLNNOX::setTime(std::int64_t time) {
    // A time the machine cannot break down (beyond its calendar) keeps the record's date and time.
    const auto seconds = static_cast<std::time_t>(time);
    std::tm local{};
    // The year is checked because adding 1900 to it below could overflow an int.
    if (localtime_r(&seconds, &local) == nullptr || local.tm_year > std::numeric_limits<int>::max() - 1900) {
        return;
    }
    // The C calendar counts months from 0 and years from 1900: month 0 of year 100 becomes month 1
    // of 2000. The fields are in the machine's local time zone.
    m_heliodon.date = {local.tm_mday, local.tm_mon + 1, local.tm_year + 1900};
    m_heliodon.time = {local.tm_hour, local.tm_min, local.tm_sec};
}

void SKP2SLNNOX::endHeliodon(const std::string& /*name*/) {
    m_configuration->addHeliodon(m_heliodon);
}

} // namespace quorin::dawn
