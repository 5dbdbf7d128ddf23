/*
 * Writes an OBJ file and its MTL, imports them through the asset library, and sets up material,
 * sun, camera and renders on the placed result. The constructor runs these steps in a fixed order,
 * since later ones use the entities that earlier ones stored in members. Each step checks its
 * outcome with require, which throws and so abandons the construction. Once built, the scene
 * predicts where chosen world points appear in a still image, using the document's camera and a
 * sun computed apart from the document's heliodon.
 */
#include "render/support/SunlitScene.h"

#include "api/Archetype.h"
#include "api/Camera.h"
#include "api/Ground.h"
#include "api/Heliodon.h"
#include "api/Material.h"
#include "api/ProjectSettings.h"
#include "api/RealisticMaterial.h"
#include "api/Render.h"
#include "api/Transform.h"
#include "asset/AssetLibraryImpl.h"
#include "document/Archetypes.h"
#include "document/DocumentImpl.h"
#include "document/ObjectInstance.h"
#include "document/SceneGraph.h"
#include "document/SelectionContext.h"
#include "document/SelectionManager.h"
#include "heliodon/DateTime.h"
#include "system/SystemImpl.h"

#include "foundation/task/TaskList.h"

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>
#include <glm/trigonometric.hpp>

#include <cmath>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

namespace quorin::test {

namespace fs = std::filesystem;
using dawn::Archetype;

namespace {

// The box's faces each carry their own normal, so that the faces stay flat when smoothed. Faces
// run counter-clockwise seen from outside.
const char* const kObj = R"(mtllib yard.mtl
o box
v -1 0 -1
v 1 0 -1
v 1 2 -1
v -1 2 -1
v -1 0 1
v 1 0 1
v 1 2 1
v -1 2 1
vn 0 0 -1
vn 0 0 1
vn 0 -1 0
vn 0 1 0
vn -1 0 0
vn 1 0 0
usemtl plaster
f 1//1 4//1 3//1 2//1
f 5//2 6//2 7//2 8//2
f 1//3 2//3 6//3 5//3
f 4//4 8//4 7//4 3//4
f 1//5 5//5 8//5 4//5
f 2//6 3//6 7//6 6//6
)";

// A slab of the house (its roof, a balcony) from one corner to the other, in the box's object and
// material, so that the import keeps one object: its eight vertices follow the `previous` ones and
// its faces reuse the box's six normals, counter-clockwise seen from outside as the box's are.
std::string slabObj(const glm::vec3& low, const glm::vec3& high, int previous) {
    std::string text;
    // Corners come in the order of the box's own vertices: four at low z, then four at high z,
    // each group running low-low, high-low, high-high, low-high in x and y. Corner 6, for example,
    // has 6 % 4 = 2, so x, y and z are all high, like the box's seventh vertex (1 2 1).
    for (int corner = 0; corner < 8; ++corner) {
        const bool z = corner >= 4;
        const bool x = corner % 4 == 1 || corner % 4 == 2;
        const bool y = corner % 4 >= 2;
        text += "v " + std::to_string(x ? high.x : low.x) + ' ' + std::to_string(y ? high.y : low.y) + ' ' +
                std::to_string(z ? high.z : low.z) + '\n';
    }
    // Row n pairs with normal n + 1 of the box, so the order of the rows matters. Indices count
    // from 1 as OBJ's do: with `previous` = 8, the fourth row becomes "f 12//4 16//4 15//4 11//4",
    // the slab's top.
    static constexpr int kFaces[6][4] = {{1, 4, 3, 2}, {5, 6, 7, 8}, {1, 2, 6, 5},
                                         {4, 8, 7, 3}, {1, 5, 8, 4}, {2, 3, 7, 6}};
    for (int face = 0; face < 6; ++face) {
        text += 'f';
        for (const int vertex : kFaces[face]) {
            text += ' ' + std::to_string(previous + vertex) + "//" + std::to_string(face + 1);
        }
        text += '\n';
    }
    return text;
}

// The material name has to match the usemtl line of kObj.
const char* const kMtl = "newmtl plaster\nKd 0.5 0.5 0.5\n";

// Bounds the wait in placeImport, so that an import which never settles ends in an exception and
// not in a hanging test.
constexpr int kMaxTicks = 200000;

// Both type bits joined, so that one query finds the imported item whether it was placed as an
// object or as a group.
const auto kPlacedTypes =
    static_cast<Archetype::Type>(static_cast<std::uint64_t>(Archetype::Type::ObjectInstance) |
                                 static_cast<std::uint64_t>(Archetype::Type::GroupInstance));

// Returns the first match and skips entities that are not live items of the scene graph, even if
// their name fits. The result is entt::null when nothing matches, which the caller has to check.
entt::entity liveItemNamed(dawn::DocumentImpl& document, const std::string& name) {
    for (const entt::entity entity : document.entitiesOfType(kPlacedTypes)) {
        if (dawn::isLiveSceneGraphItem(document, entity) && dawn::archetypeName(document, entity) == name) {
            return entity;
        }
    }
    return entt::null;
}

// The step's text ends up in the exception's message, so it should tell which part of the build
// stopped.
void require(bool condition, const std::string& step) {
    if (!condition) {
        throw std::runtime_error("sunlit scene: " + step);
    }
}

// Replaces the current selection of the given context. Only an empty answer counts as failure; the
// boolean inside it is not looked at.
void select(dawn::DocumentImpl& document, entt::entity entity, dawn::SelectionContext context) {
    const std::optional<bool> selected = document.selectionManager().select(
        {entity}, static_cast<std::uint64_t>(context), dawn::SelectionManager::Replace);
    require(selected.has_value(), "selecting " + dawn::archetypeName(document, entity));
}

} // namespace

// The file must exist before the import, and the box must be placed before its material can be
// assigned. The renders come last because makeRender links them to the camera and the environment.
SunlitScene::SunlitScene(dawn::SystemImpl& system, const fs::path& folder, std::uint32_t height,
                         std::uint32_t panoramaHeight, const std::function<void()>& tick,
                         const SunlitMoment& moment)
    : m_system(system), m_folder(folder), m_height(height), m_panoramaHeight(panoramaHeight),
      m_moment(moment), m_objFile(folder / "yard.obj"), m_artOutput(folder / "art.png"),
      m_rayOutput(folder / "ray.png"), m_panoramaOutput(folder / "panorama.png") {
    writeObj();
    placeImport(tick);
    assignBoxMaterial();
    setUpSun();
    setUpCamera();
    m_artRender = makeRender("Art still", false, false, m_artOutput);
    m_rayRender = makeRender("Ray still", true, false, m_rayOutput);
    m_panoramaRender = makeRender("Panorama", false, true, m_panoramaOutput);
}

// The fraction is cut off, not rounded: a height of 100 gives 133.33 and so a width of 133.
std::uint32_t SunlitScene::width() const {
    return static_cast<std::uint32_t>(double(m_height) * kRatio);
}

void SunlitScene::writeObj() const {
    std::string obj = kObj;
    // Counts the vertices written so far, beginning with the box's eight. Every part added must
    // move it on, or the faces of the next part would point at the wrong corners.
    int vertices = 8;
    const auto addSlab = [&](const glm::vec3& low, const glm::vec3& high) {
        obj += slabObj(low, high, vertices);
        vertices += 8;
    };
    if (m_moment.roof) {
        // The slab runs from (-1.6, 2, -1.6) to (1.6, 2.2, 1.6), resting on the top of the box.
        const float reach = kBoxHalfSide + kRoofOverhang;
        addSlab({-reach, kBoxHeight, -reach}, {reach, kBoxHeight + kRoofThickness, reach});
    }
    if (m_moment.balcony) {
        addSlab(kBalconyLow, kBalconyHigh);
    }
    std::string mtl = kMtl;
    if (m_moment.site) {
        // Its four corners follow the vertices written before them; it faces up (the box's fourth
        // normal).
        const std::string h = std::to_string(kSiteHalfSide);
        // The corners run counter-clockwise seen from above. The site has to follow the slabs: a
        // usemtl line holds for all faces after it, so slabs written later would turn to grass.
        // With both slabs present its face uses vertices 25 to 28.
        obj += "v -" + h + " 0 -" + h + "\nv -" + h + " 0 " + h + "\nv " + h + " 0 " + h + "\nv " + h + " 0 -" +
               h + "\nusemtl grass\nf";
        for (int corner = 1; corner <= 4; ++corner) {
            obj += ' ' + std::to_string(vertices + corner) + "//4";
        }
        obj += '\n';
        mtl += "newmtl grass\nKd " + std::to_string(kSiteColor.r) + ' ' + std::to_string(kSiteColor.g) + ' ' +
               std::to_string(kSiteColor.b) + '\n';
    }
    // Each stream is a temporary that closes at the end of its statement, so both files are
    // complete before the size check and the import. The MTL's name must agree with the mtllib
    // line of kObj.
    std::ofstream(m_objFile, std::ios::binary) << obj;
    std::ofstream(m_folder / "yard.mtl", std::ios::binary) << mtl;
    require(fs::file_size(m_objFile) > 0, "writing " + m_objFile.string());
}

void SunlitScene::placeImport(const std::function<void()>& tick) {
    dawn::DocumentImpl& document = m_system.documentImpl();
    dawn::AssetLibraryImpl& library = document.assetLibraryImpl();
    library.importAndInstantiate(m_objFile, {});
    // The import's steps run on worker threads: each tick gives them the rest of the time slice.
    const auto settled = [&] {
        return document.tasks().empty() && library.tasks().empty();
    };
    for (int ticks = 0; ticks < kMaxTicks && !settled(); ++ticks) {
        tick();
        std::this_thread::yield();
    }
    // The loop also ends at the tick limit, so the state is tested once more to tell the two cases
    // apart.
    require(settled(), "the import of " + m_objFile.filename().string() + " did not finish");
    m_box = liveItemNamed(document, "yard_box");
    require(m_box != entt::null, "the imported box was not placed");
    // The document's own ground, which both render paths draw, carries the box.
    const std::optional<dawn::Ground> ground = document.projectSettings().ground();
    require(ground.has_value(), "finding the document's ground");
    m_ground = ground->entity();
}

// Needs m_box from placeImport. The material is assigned to the box's definition, not to the
// placed instance. The model is set and read back before the colour, because the colour is written
// through the realistic view of the material.
void SunlitScene::assignBoxMaterial() {
    dawn::DocumentImpl& document = m_system.documentImpl();
    m_boxMaterial = document.createArchetype(Archetype::Type::Material);
    require(m_boxMaterial != entt::null, "making the box's material");
    dawn::Material material(m_boxMaterial, &document);
    static_cast<void>(material.setName("Box plaster"));
    static_cast<void>(material.setModel(dawn::MaterialModel::Realistic));
    require(material.model() == dawn::MaterialModel::Realistic, "making the box's material realistic");
    static_cast<void>(dawn::RealisticMaterial(m_boxMaterial, &document).setDiffuse(0, kBoxColor));
    const entt::entity definition = dawn::objectInstanceDefinition(document, m_box);
    require(definition != entt::null, "finding the box's definition");
    document.assignMaterial(m_boxMaterial, definition, 0, true);
}

// The place, time zone, date and time come from the same moment that expectedSun uses, and the
// north angle is 0. Changing one here without the other would make the predicted shadow disagree
// with the scene.
void SunlitScene::setUpSun() {
    dawn::DocumentImpl& document = m_system.documentImpl();
    dawn::ProjectSettings settings = document.projectSettings();
    static_cast<void>(settings.setGeoCoords(m_moment.place));
    static_cast<void>(settings.setTimezone(m_moment.timezone));
    static_cast<void>(settings.setNorthAngle(0.0));
    m_environment = document.createArchetype(Archetype::Type::Environment);
    require(m_environment != entt::null, "making the environment");
    dawn::Heliodon heliodon(m_environment, &document);
    static_cast<void>(heliodon.setName("Summer morning"));
    static_cast<void>(heliodon.setMode(dawn::HeliodonMode::DateTime));
    static_cast<void>(heliodon.setDate(m_moment.date));
    static_cast<void>(heliodon.setTime(m_moment.time));
    select(document, m_environment, dawn::SelectionContext::Environment);
}

void SunlitScene::setUpCamera() {
    dawn::DocumentImpl& document = m_system.documentImpl();
    m_camera = document.createArchetype(Archetype::Type::Camera);
    require(m_camera != entt::null, "making the camera");
    dawn::Camera camera(m_camera, &document);
    static_cast<void>(camera.setName("South-west view"));
    static_cast<void>(camera.setRatio(kRatio));
    static_cast<void>(camera.setFov(kFov));
    static_cast<void>(camera.setPosition(kEye));
    static_cast<void>(camera.setTarget(kTarget));
    // The position is read back with a small tolerance, since exact equality of floats could fail
    // through rounding alone.
    require(glm::distance(camera.position(), kEye) < 1e-4F, "placing the camera");
    select(document, m_camera, dawn::SelectionContext::Camera);
}

// Camera and environment must already exist. The setters' results are dropped; instead the links,
// the output path and the ray-tracing flag are read back, while name, type and height are not
// checked.
entt::entity SunlitScene::makeRender(const char* name, bool raytraced, bool panorama,
                                     const fs::path& output) {
    dawn::DocumentImpl& document = m_system.documentImpl();
    const entt::entity entity = document.createArchetype(Archetype::Type::Render);
    require(entity != entt::null, std::string("making the render ") + name);
    dawn::Render render(entity, &document);
    static_cast<void>(render.setName(name));
    static_cast<void>(render.setCamera(m_camera));
    static_cast<void>(render.setEnvironment(m_environment));
    static_cast<void>(render.setType(panorama ? dawn::RenderType::Panorama : dawn::RenderType::Perspective));
    static_cast<void>(render.setHeight(panorama ? m_panoramaHeight : m_height));
    static_cast<void>(render.setOutputPath(output));
    static_cast<void>(render.setRaytraced(raytraced));
    require(render.camera() == m_camera && render.environment() == m_environment &&
                render.outputPath() == output && render.isRaytraced() == raytraced,
            std::string("setting up the render ") + name);
    return entity;
}

dawn::SunPosition SunlitScene::expectedSun() const {
    const dawn::DateTime moment{m_moment.date, m_moment.time, m_moment.timezone};
    const std::optional<dawn::SunPosition> sun = dawn::SunPosition::compute(m_moment.place, moment);
    require(sun.has_value(), "computing the sun of the scene's moment");
    return *sun;
}

// The point must lie in front of the camera, where its local z is negative; at z = 0 the division
// has no meaning. A point outside the view gives coordinates outside the image, as nothing is
// clamped.
glm::vec2 SunlitScene::project(const glm::vec3& point, int width, int height) const {
    dawn::DocumentImpl& document = m_system.documentImpl();
    const dawn::Camera camera(m_camera, &document);
    // The camera looks along its local -z with +y up; the field of view is horizontal.
    const glm::mat4 worldToCamera = glm::inverse(camera.transform().matrix());
    const glm::vec3 local = glm::vec3(worldToCamera * glm::vec4(point, 1.0F));
    // Half the extent of the view at distance 1. A field of view of 60 degrees gives tan(30) =
    // 0.577 across, and in a 400 x 300 image 0.433 upwards.
    const double halfWidth = std::tan(glm::radians(camera.fov() * 0.5));
    const double halfHeight = halfWidth * double(height) / double(width);
    const double x = double(local.x) / (-double(local.z) * halfWidth);
    const double y = double(local.y) / (-double(local.z) * halfHeight);
    // Maps -1..1 to pixels and turns y over, because rows count downwards. In a 400 x 300 image, x
    // = 0.5 and y = 0.5 give column 300 and row 75.
    return {float((x + 1.0) * 0.5 * width), float((1.0 - y) * 0.5 * height)};
}

// The south face lies at z = +1, so its centre is (0, 1, 1). The conversion to whole numbers cuts
// off the fraction, which gives the pixel that contains the point.
glm::ivec2 SunlitScene::sunlitFacePixel(int width, int height) const {
    return glm::ivec2(project({0.0F, kBoxHeight * 0.5F, kBoxHalfSide}, width, height));
}

glm::ivec2 SunlitScene::shadowedFacePixel(int width, int height) const {
    return glm::ivec2(project({-kBoxHalfSide, kBoxHeight * 0.5F, 0.0F}, width, height));
}

// Follows the sun's ray from a point 0.6 up the west face down to the ground; the box blocks that
// ray, so the spot is in shadow. With a direction of (0.4, 0.8, 0.4) the factor is 0.75 and the
// ray lands at (-1.3, 0, -0.3). The sun has to be above the horizon, or the division by its y
// fails or runs the wrong way.
glm::ivec2 SunlitScene::castShadowPixel(int width, int height) const {
    const glm::vec3 towardsSun = expectedSun().direction();
    const glm::vec3 onWestFace{-kBoxHalfSide, kBoxHeight * 0.3F, 0.0F};
    return glm::ivec2(project(onWestFace - towardsSun * (onWestFace.y / towardsSun.y), width, height));
}

// A sun in the south-east throws shadows to the north-west. This point lies south of the box and
// also beyond the roof's reach of 1.6, so it stays lit with the roof or the balcony present.
glm::ivec2 SunlitScene::sunlitGroundPixel(int width, int height) const {
    return glm::ivec2(project({-2.5F, 0.0F, 2.5F}, width, height));
}

} // namespace quorin::test
