// The legacy importer: texture projections case by case, and a scene written through the
// stand-in scene library imported through the program's import queue, placed, saved and opened
// again.
#include "../legacy/support/SceneFixtures.h"
#include "support/EntityLookup.h"
#include "support/ImageFixtures.h"
#include "support/ImportedAssets.h"
#include "support/LibraryProject.h"
#include "support/NearVectors.h"
#include "support/TempDir.h"
#include "support/UnwritableDesktop.h"

#include "api/ObjectDefinition.h"
#include "api/RealisticMaterial.h"
#include "api/Texture.h"
#include "api/Transform.h"
#include "asset/AssetImporter.h"
#include "asset/ImportCodes.h"
#include "asset/asset/FileAsset.h"
#include "asset/asset/FileConfigAsset.h"
#include "asset/asset/LightDefinitionAsset.h"
#include "asset/asset/MaterialAsset.h"
#include "asset/asset/MeshAsset.h"
#include "asset/asset/ObjectDefinitionAsset.h"
#include "asset/asset/SceneGraphAsset.h"
#include "asset/asset/TextureAsset.h"
#include "bridge/QrProjections.h"
#include "document/Archetypes.h"
#include "document/Camera.h"
#include "document/Heliodon.h"
#include "document/ImporterDescriptor.h"
#include "document/LightDefinition.h"
#include "document/LightInstance.h"
#include "document/ObjectInstance.h"
#include "document/Registry.h"
#include "document/Render.h"
#include "document/SceneGraph.h"
#include "document/VisibilityConfig.h"
#include "document/components/Components.h"
#include "foundation/system/KnownFolders.h"
#include "log/JournalEntry.h"

#include "QrSln/CSlnFileWriteStream.h"
#include "QrSln/CSlnLoader.h"
#include "QrSln/CSlnURLTool.h"
#include "QrSln/XCXMLShader.h"
#include "QuorinXML/XMLStream.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <limits>
#include <map>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

using namespace quorin;
using namespace quorin::dawn;
using quorin::test::entityNamed;
using quorin::test::expectNear;
using quorin::test::id;
namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------
// Texture projections.

struct ProjectionCase {
    // The name goes to SCOPED_TRACE, so a failed expectation tells which row of the table it came
    // from.
    const char* name;
    // Mode and flags are given to setMode and setFlags as plain numbers. A row's flags matter
    // beside its mode: with mode 8, the side with normal (1, 0, 0) gets coordinates under flags 0
    // and none under 0x20.
    std::uint32_t mode;
    std::uint32_t flags;
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
    // An empty value means that project() has to decline the point, which is a different result
    // from coordinates of zero.
    std::optional<glm::vec2> expected;
};

// Each row sets up a fresh QrProjections, so no mode or flag carries over from the row before.
// Sizes, angle and offset stay at their defaults here; the next test varies them.
TEST(LegacyProjections, EachModeMapsItsExamples) {
    // The factor 1.5707964 / (2 sin(1.5707964 / 2)) is the arc of a quarter circle over its chord,
    // about 1.1107. The point (3, 4, 0) lies 5 from the axis, so its length becomes about 5.5536,
    // and the direction (0.6, 0.8) then splits it into about 3.332 and 4.443.
    const float radialLength = 5.0f * 1.5707964f / (2.0f * std::sin(1.5707964f / 2.0f));
    // The same arc over chord factor for a point 2 away from the axis, about 2.2214. The row about
    // V therefore expects u = (1 - 2.2214) * 0.01, about -0.0122, while v is a plain (1 - 5) *
    // 0.01 = -0.04.
    const float cylinderArc = 2.0f * 1.5707964f / (2.0f * std::sin(1.5707964f / 2.0f));
    // The planar rows follow (1 - coordinate) * 0.01: x = 2 gives -0.01 and y = 3 gives -0.02, and
    // the depth z has no part in it. For the side with normal (1, 0, 0) the depth 5 is taken off U
    // as well, so u = (1 - 2 - 5) * 0.01 = -0.06.
    const ProjectionCase cases[] = {
        {"planar", 16, 0, {2, 3, 4}, {0, 0, 1}, {0, 0}, glm::vec2(-0.01f, -0.02f)},
        {"planar with sides, facing the axis", 8, 0, {2, 3, 5}, {0, 0, -1}, {0, 0}, glm::vec2(-0.01f, -0.02f)},
        // A side 5 deep is pushed away from the origin by its depth along -n's U part.
        {"planar with sides, a side", 8, 0, {2, 3, 5}, {1, 0, 0}, {0, 0}, glm::vec2(-0.06f, -0.02f)},
        {"facing only, a side is left", 8, 0x20, {2, 3, 5}, {1, 0, 0}, {0, 0}, std::nullopt},
        {"facing only, an oblique face is left", 8, 0x20, {2, 3, 5}, glm::normalize(glm::vec3(1, 0, -1)), {0, 0},
         std::nullopt},
        {"facing only, a facing face", 8, 0x20, {2, 3, 5}, {0, 0, 1}, {0, 0}, glm::vec2(-0.01f, -0.02f)},
        {"cylindrical about V", 1, 0, {2, 5, 0}, {1, 0, 0}, {0, 0},
         glm::vec2((1.0f - cylinderArc) * 0.01f, (1.0f - 5.0f) * 0.01f)},
        {"cylindrical about V, normal along V", 1, 0, {2, 5, 0}, {0, 1, 0}, {0, 0}, std::nullopt},
        {"cylindrical about U, normal along U", 2, 0, {2, 5, 0}, {1, 0, 0}, {0, 0}, std::nullopt},
        {"cylindrical about U", 2, 0, {5, 2, 0}, {0, 1, 0}, {0, 0},
         glm::vec2((1.0f - 5.0f) * 0.01f, (1.0f - cylinderArc) * 0.01f)},
        {"radial, facing the axis", 4, 0, {3, 4, 0}, {0, 0, 1}, {0, 0}, glm::vec2(-0.02f, -0.03f)},
        {"radial, across the axis", 4, 0, {3, 4, 0}, {1, 0, 0}, {0, 0},
         glm::vec2((1.0f - 0.6f * radialLength) * 0.01f, (1.0f - 0.8f * radialLength) * 0.01f)},
        {"from the normal", 32, 0, {7, 8, 9}, {0, 1, 0}, {0, 0}, glm::vec2(0.0f, 0.5f)},
        {"turn of the coordinates", 64, 0, {7, 8, 9}, {0, 0, 1}, {0.25f, 0.75f}, glm::vec2(-0.25f, 0.25f)},
        {"spherical, on the axis", 128, 0, {0, 0, 1}, {0, 0, 1}, {0, 0}, glm::vec2(0.75f, 0.0f)},
        {"spherical, on the equator", 128, 0, {1, 0, 0}, {1, 0, 0}, {0, 0}, glm::vec2(1.0f, 0.5f)},
        {"facet planar, facing down", 256, 0, {2, 3, 0}, {0, 0, -1}, {0, 0}, glm::vec2(0.02f, -0.02f)},
    };
    for (const ProjectionCase& each : cases) {
        SCOPED_TRACE(each.name);
        QrProjections projection;
        projection.setMode(each.mode);
        projection.setFlags(each.flags);
        const std::optional<glm::vec2> uv = projection.project(each.position, each.normal, each.uv);
        // This has to be an assertion that stops the test: once both sides agree on having a
        // value, the check of uv alone is enough to dereference the expected value too.
        ASSERT_EQ(uv.has_value(), each.expected.has_value());
        if (uv) {
            // The tolerance leaves room for the single precision sine and division behind the
            // cylindrical and radial rows.
            EXPECT_NEAR(uv->x, each.expected->x, 1e-5f);
            EXPECT_NEAR(uv->y, each.expected->y, 1e-5f);
        }
    }
}

TEST(LegacyProjections, AngleSizeOffsetAndUnknownModes) {
    // Turned a quarter about z, U runs along y and V along -x.
    QrProjections turned;
    turned.setMode(16);
    // The angle is in degrees. With U along y and V along -x, the point (2, 3, 0) reads as (3,
    // -2), so u = (1 - 3) * 0.01 = -0.02 and v = (1 + 2) * 0.01 = 0.03.
    turned.setAngle(90.0f);
    const auto quarter = turned.project({2, 3, 0}, {0, 0, 1}, {0, 0});
    ASSERT_TRUE(quarter.has_value());
    EXPECT_NEAR(quarter->x, -0.02f, 1e-5f);
    EXPECT_NEAR(quarter->y, 0.03f, 1e-5f);

    // Size and offset: u = (1 - (2 / 4 + 0.5)) * 4 * 0.01.
    QrProjections sized;
    sized.setMode(16);
    // The size divides the coordinate and then multiplies the result. For V, with size 2 and no
    // offset, that is (1 - 3 / 2) * 2 * 0.01 = -0.01. For U the offset brings 2 / 4 up to exactly
    // 1, so the result is 0.
    sized.setSize(4.0f, 2.0f);
    sized.setOffset(0.5f, 0.0f);
    const auto scaled = sized.project({2, 3, 0}, {0, 0, 1}, {0, 0});
    ASSERT_TRUE(scaled.has_value());
    EXPECT_NEAR(scaled->x, 0.0f, 1e-6f);
    EXPECT_NEAR(scaled->y, (1.0f - 1.5f) * 2.0f * 0.01f, 1e-6f);

    // A size of zero does not divide: the results stay numbers.
    QrProjections flat;
    flat.setMode(64);
    // Mode 64 takes half off the coordinate it is given, so 1.0 has to come out as 0.5 even with
    // both sizes at zero. A division by the size would show up here as infinity or not-a-number.
    flat.setSize(0.0f, 0.0f);
    const auto unscaled = flat.project({0, 0, 0}, {0, 0, 1}, {1.0f, 0.0f});
    ASSERT_TRUE(unscaled.has_value());
    EXPECT_TRUE(std::isfinite(unscaled->x) && std::isfinite(unscaled->y));
    EXPECT_NEAR(unscaled->x, 0.5f, 1e-6f);

    // An unknown mode keeps the function chosen before and scales like the planar modes.
    QrProjections unknown;
    // The order of the two calls is the point of this case: 16 selects the planar function, and 3
    // then changes the reported mode but leaves that function in place. The expected results are
    // the same as in the planar row of the first test.
    unknown.setMode(16);
    unknown.setMode(3);
    EXPECT_EQ(unknown.mode(), 3U);
    const auto kept = unknown.project({2, 3, 4}, {0, 0, 1}, {0, 0});
    ASSERT_TRUE(kept.has_value());
    EXPECT_NEAR(kept->x, -0.01f, 1e-6f);
    EXPECT_NEAR(kept->y, -0.02f, 1e-6f);

    // Spherical points off the unit sphere still give numbers.
    QrProjections sphere;
    sphere.setMode(128);
    // The point is 5 from the centre. An arc sine or arc cosine taken of 5 itself would be
    // not-a-number, so finite coordinates show that such distances are dealt with.
    const auto far = sphere.project({0, 0, 5}, {0, 0, 1}, {0, 0});
    ASSERT_TRUE(far.has_value());
    EXPECT_TRUE(std::isfinite(far->x) && std::isfinite(far->y));
}

// ---------------------------------------------------------------------------------------------
// A scene with every kind of element, written through the stand-in scene library.

std::string urlOf(const fs::path& path) {
    // The scene library names files by URL, so the tests pass paths through here before storing
    // them in a material or a file reference. The text is copied into the returned string while
    // the temporary from path2URL still exists.
    return QrSln::CSlnURLTool::path2URL(path.string().c_str()).c_str();
}

// Builds a texture node that the caller owns and has to release once it has been handed to a
// material. The numbers set here come back in expectPlacedRoom and in the alpha channel test, so
// changing one of them means changing the expectations there.
ISlnTCENode* textureMapNode(ISlnTCE* tce, const std::string& texture) {
    ISlnTCENode* node = tce->createNode(eSlnNodeTextureMap);
    node->setText(SlnParam::kTextureURL, texture.c_str());
    node->setBool(SlnParam::kHasTexture, true);
    node->setBool(SlnParam::kTextureOn, true);
    // With mapping code 2 the sizes below decide the texture scale: 100 / 100 = 1 for U and 100 /
    // 50 = 2 for V, the latter negative because V is mirrored. The alpha channel test switches to
    // code 6, where the same sizes have no effect.
    node->setInt(SlnParam::kMappingCode, 2);
    node->setPoint(SlnParam::kAxis, {0, 0, 1});
    node->setPoint(SlnParam::kUDirection, {1, 0, 0});
    node->setPoint(SlnParam::kVDirection, {0, 1, 0});
    node->setDouble(SlnParam::kUSize, 100.0);
    node->setDouble(SlnParam::kVSize, 50.0);
    node->setBool(SlnParam::kMirroredV, true);
    // The four numbers are alpha, red, green and blue. The red 51 gives a transmission of 51 / 255
    // = 0.2 in the room, and it weighs the transparency map of the "Veil" material in the last
    // test.
    node->setColor(SlnParam::kTransparencyColor, {0, 51, 0, 0});
    return node;
}

// Adds a textured material to the end of the list, since -1 appends. The texture is named three
// times, in the root node, in the media and in the media's own map node. The room test still
// expects a single question about the missing file.
ISlnMaterial* addBricks(ISlnList<ISlnMaterial>* list, const CSlnUUID& identifier, const std::string& texture) {
    ISlnMaterial* material = list->createItem(-1);
    material->getInfo()->setId(identifier);
    material->getInfo()->setName("Bricks");
    // The imported material asset takes its name from this kind and not from "Bricks", which is
    // why the tests look it up as "Texture". Tests with more than one such material set a
    // different kind to tell them apart.
    material->getTCE()->setKindName("Texture");
    ISlnTCENode* root = textureMapNode(material->getTCE(), texture);
    material->getTCE()->setRootNode(root);
    // setRootNode keeps its own hold on the node, as tests reach it later through getRootNode. The
    // release gives up the hold that came with createNode.
    root->release();
    material->getMedia()->setURL(texture.c_str());
    // A second node is built for the media, so later changes to the root node leave this one as it
    // is.
    ISlnTCENode* map = textureMapNode(material->getTCE(), texture);
    material->getMedia()->setTextureMapRoot(map);
    map->release();
    return material;
}

// Adds an untextured material with fixed optical values. After import the reflection colour (255,
// 0, 0) is averaged to a reflectance of 1/3, the refraction index stays 1.5, and the blur of 250
// becomes a glossiness of 0.75, that is 1 - 250 / 1000. No kind is set, so the asset is named
// "Basic" unless the caller sets one.
ISlnMaterial* addColour(ISlnList<ISlnMaterial>* list, const CSlnUUID& identifier, const char* name,
                        const CSlnColor& diffuse) {
    ISlnMaterial* material = list->createItem(-1);
    material->getInfo()->setId(identifier);
    material->getInfo()->setName(name);
    ISlnTCENode* root = material->getTCE()->createNode(eSlnNodeColor);
    root->setColor(SlnParam::kDiffuse, diffuse);
    root->setColor(SlnParam::kReflection, {0, 255, 0, 0});
    root->setDouble(SlnParam::kRefractionIndex, 1.5);
    root->setDouble(SlnParam::kBlur, 250.0);
    material->getTCE()->setRootNode(root);
    root->release();
    return material;
}

// The vertex is an index into the object's vertex list. The flag marks u and v as given; corners
// made without this helper leave it unset unless the test sets it.
void addCorner(ISlnFace* face, int vertex, float u, float v) {
    SSlnCorner* corner = face->getCorners()->createItem(-1);
    corner->vertex = vertex;
    corner->flags = SSlnCorner::kHasUV;
    corner->u = u;
    corner->v = v;
}

// Puts an object into the scene and returns the instance, so that callers can chain a position or
// scale. An empty parent identifier leaves it at the top level; otherwise the placement is
// relative to the parent instance.
ISlnObjectInstance* place(ISlnMgr& manager, const CSlnUUID& identifier, const char* name, const CSlnUUID& object,
                          const CSlnUUID& parent = {}) {
    ISlnObjectInstance* instance = manager.getObjectInstances()->createItem(-1);
    instance->getInfo()->setId(identifier);
    instance->getInfo()->setName(name);
    instance->setParentId(parent);
    // The component carries the identifier of the object being placed, while the instance's own
    // identifier was set above. Mixing the two up would leave the instance without an object to
    // show.
    instance->createComponent()->getInfo()->setId(object);
    return instance;
}

// The heliodon is linked by name, so a name that no heliodon has can be stored as well. The layers
// listed are those the view shows; groups left off the lists come out hidden after import.
void setSettings(ISlnViewSettings* settings, const char* heliodon, const std::vector<CSlnUUID>& layers) {
    settings->setHeliodonName(heliodon);
    for (const CSlnUUID& layer : layers) {
        *settings->getLayerIds()->createItem(-1) = layer;
    }
}

// A room: the object "Box" (a textured square and a painted triangle, with an unused material
// between them) placed three times, a parent and its child in a hierarchy and one with
// materials of its own; a spot light in a light group and a bulb in none; a heliodon; two
// perspective views and a panorama. The texture is named where it is not.
void writeRoom(const fs::path& path, const fs::path& missingTexture) {
    auto manager = quorin::test::newManager();
    ISlnLayer* walls = manager->getLayers()->createItem(-1);
    walls->getInfo()->setId(id(0x50));
    walls->getInfo()->setName("Walls");
    // A second layer with neither a name nor objects. The view "Other" lists it beside the walls,
    // so its hidden list can be expected to be empty.
    manager->getLayers()->createItem(-1)->getInfo()->setId(id(0x51));
    ISlnLightGroup* lamps = manager->getLightGroups()->createItem(-1);
    lamps->getInfo()->setId(id(0x60));
    lamps->getInfo()->setName("Lamps");

    ISlnObject* box = manager->getObjects()->createItem(-1);
    box->getInfo()->setId(id(0x10));
    box->setName("Box");
    box->setLayerId(id(0x50));
    // The first four points are the square's corners; the fifth, (2, 0, 0), serves the triangle
    // alone. The order matters, because addCorner refers to the points by index.
    for (const CSlnPoint& p : {CSlnPoint{0, 0, 0}, CSlnPoint{1, 0, 0}, CSlnPoint{1, 1, 0}, CSlnPoint{0, 1, 0},
                               CSlnPoint{2, 0, 0}}) {
        *box->getVertices()->createItem(-1) = p;
    }
    ISlnFace* square = box->getFaces()->createItem(-1);
    // The material is given by its place in the object's list: 0 is the bricks, 1 the unused
    // colour and 2 the paint. Skipping 1 is what lets expectPlacedRoom check that the mesh has two
    // sections and not three.
    square->setMaterialId(0);
    addCorner(square, 0, 0, 0);
    addCorner(square, 1, 1, 0);
    addCorner(square, 2, 1, 1);
    addCorner(square, 3, 0, 1);
    ISlnFace* triangle = box->getFaces()->createItem(-1);
    triangle->setMaterialId(2);
    // The triangle shares vertices 1 and 2 with the square but has coordinates of its own. The
    // import turns V over, so (0.25, 0.25) is expected back as (0.25, 0.75).
    addCorner(triangle, 1, 0.25f, 0.25f);
    addCorner(triangle, 4, 0.5f, 0.25f);
    addCorner(triangle, 2, 0.25f, 0.5f);
    addBricks(box->getMaterials(), id(0x20), urlOf(missingTexture));
    addColour(box->getMaterials(), id(0x21), "Unused", {255, 0, 0, 255});
    addColour(box->getMaterials(), id(0x22), "Paint", {255, 255, 0, 0});

    // No direction is set, so the parent keeps the default one, along y. Local x then points to
    // world -x, and with the scale of 2 the point (1, 0, 0) lands at (10 - 2, 0, 0) = (8, 0, 0).
    ISlnObjectInstance* parent = place(*manager, id(0x30), "Parent", id(0x10));
    parent->setPosition({10, 0, 0});
    parent->setScale({2, 2, 2});
    // The position is given in the parent's axes: one unit along its x, turned and doubled, puts
    // the child at (8, 0, 0). The child has a default direction of its own as well, so its point
    // (1, 1, 1) is turned once to (0, 1, 1) within the parent and then placed at (10, 2, 2).
    place(*manager, id(0x31), "Child", id(0x10), id(0x30))->setPosition({1, 0, 0});
    ISlnObjectInstance* repainted = place(*manager, id(0x32), "Repainted", id(0x10));
    repainted->setPosition({0, 0, 5});
    repainted->setDirection({1, 0, 0});
    // Its own materials replace those of the same identifier: the paint becomes a green lacquer.
    addColour(repainted->getOwnMaterials(), id(0x22), "Lacquer", {255, 0, 255, 0})->getTCE()->setKindName("Lacquer");

    ISlnLight* spot = manager->getLights()->createItem(-1);
    spot->getInfo()->setName("Spot");
    spot->setKind(ISlnLight::eSpot);
    // A half angle: the imported definition holds the full cone of 60 degrees. The power of 1500
    // below becomes an intensity of 1.5.
    spot->setHalfAngle(30);
    spot->setPower(1500);
    spot->setColor({255, 255, 128, 0});
    spot->setPosition({1, 2, 3});
    spot->setTarget({1, 2, 0});
    *spot->getLightGroupIds()->createItem(-1) = id(0x60);
    ISlnLight* bulb = manager->getLights()->createItem(-1);
    bulb->getInfo()->setName("Bulb");
    bulb->setKind(ISlnLight::ePoint);
    // A point light shines all round, so this half angle has to be ignored and the definition has
    // to report 360 degrees.
    bulb->setHalfAngle(10);
    bulb->setPower(100);
    // A light that is switched off is still imported and placed; its definition is what carries
    // the disabled state.
    bulb->setEnabled(false);
    bulb->setPosition({0, 0, 4});
    bulb->setTarget({0, 0, 0});

    ISlnHeliodon* sun = manager->getHeliodons()->createItem(-1);
    sun->getInfo()->setName("Sun");
    // Mode 2 is the one that is imported as date and time. The sun's angles are set below all the
    // same, and expectPlacedRoom checks both.
    sun->setMode(2);
    sun->getDate()->setYear(2021);
    sun->getDate()->setMonth(6);
    sun->getDate()->setDay(21);
    sun->getDate()->setHour(14);
    sun->getDate()->setMinute(5);
    // Daylight saving moves the stored 14:05 back to 13:05, so the clock time written here is not
    // the one found in the document.
    sun->setDaylightSaving(true);
    sun->setNorthAngle(30);
    // The angles are in radians and change their reference on import: an azimuth of -pi / 2 is
    // expected as 0 degrees, and a zenith distance of 0 as an elevation of 90 degrees.
    sun->setSunAzimuth(-std::numbers::pi / 2);
    sun->setSunZenith(0);

    ISlnView* front = manager->getViews()->createItem(-1);
    front->getInfo()->setName("Front");
    front->setEye({0, -10, 2});
    front->setTarget({0, 0, 0});
    front->setFocal(40);
    front->setCurrent(true);
    // "Front" lists the walls but no light group, so exactly this view can show that "Lamps" ends
    // up hidden and "Walls" does not.
    setSettings(front->getSettings(), "Sun", {id(0x50)});
    ISlnView* other = manager->getViews()->createItem(-1);
    other->getInfo()->setName("Other");
    other->setEye({5, 5, 5});
    other->setFocal(30);
    // No heliodon has this name, so the view is there to be imported without one. Together with
    // the light group added below it lists all layers and groups of the scene, and nothing may be
    // hidden.
    setSettings(other->getSettings(), "Missing", {id(0x50), id(0x51)});
    *other->getSettings()->getLightGroupIds()->createItem(-1) = id(0x60);

    // A panorama becomes one render for each of its nodes, numbered from 1: "P-1" and "P-2". The
    // camera of a node looks from its position along the shared direction, so the second one, at
    // (2, 2, 2), targets (3, 2, 2).
    ISlnPanoramaView* panorama = manager->getPanoramaViews()->createItem(-1);
    panorama->getInfo()->setName("P");
    panorama->setDirection({1, 0, 0});
    panorama->setFocal(60);
    setSettings(panorama->getSettings(), "Sun", {});
    panorama->getNodes()->createItem(-1)->setPosition({1, 1, 1});
    panorama->getNodes()->createItem(-1)->setPosition({2, 2, 2});

    QrSln::CSlnFileWriteStream out(path.string().c_str());
    manager->write(out, 0);
    // A fatal assertion in a helper returns from the helper alone. The calling test goes on, so a
    // failed write is reported here first and then again by whatever the import makes of the file.
    ASSERT_FALSE(out.gotError());
}

// Where a point of the definition lands through an instance's local transform.
glm::vec3 placedPoint(DocumentImpl& document, entt::entity instance, const glm::vec3& point) {
    // The transform is copied out of the registry, so updating its matrix changes nothing in the
    // document. Without a parent passed in, the matrix holds the local placement alone.
    Transform transform = document.registry().get<Transform>(instance);
    transform.updateMatrix(nullptr);
    return glm::vec3(transform.matrix() * glm::vec4(point, 1.0f));
}

// A missing asset yields an empty name, so a comparison in the caller fails with a readable
// message and no null pointer is followed.
std::string assetName(quorin::test::LibraryProject& project, entt::entity entity) {
    const auto asset = project.library().getAsset(project.document().registry().get<Uri>(entity));
    return asset == nullptr ? std::string() : asset->descriptor().name;
}

// What the placed room shows in the document; the same before saving and after opening.
void expectPlacedRoom(quorin::test::LibraryProject& project) {
    // The test calls this twice, on the project that imported the scene and on another that opened
    // the saved file. What is checked here must therefore survive saving, and cannot depend on
    // entity numbers or on the source files being present.
    DocumentImpl& document = project.document();
    const entt::entity root = entityNamed(document, "room.sln");
    // The lookups stop the function when they find nothing, because the checks that follow read
    // components of these entities.
    ASSERT_NE(root, entt::null);
    const entt::entity wallsGroup = entityNamed(document, "Walls");
    ASSERT_NE(wallsGroup, entt::null);
    EXPECT_EQ(parentOf(document, wallsGroup), root);
    const entt::entity lampsGroup = entityNamed(document, "Lamps");
    ASSERT_NE(lampsGroup, entt::null);

    // Instances: world placements of the hierarchy, flattened under their layer's group.
    const entt::entity parent = entityNamed<ObjectInstanceComponent>(document, "Parent");
    const entt::entity child = entityNamed<ObjectInstanceComponent>(document, "Child");
    const entt::entity repainted = entityNamed<ObjectInstanceComponent>(document, "Repainted");
    ASSERT_NE(parent, entt::null);
    ASSERT_NE(child, entt::null);
    ASSERT_NE(repainted, entt::null);
    for (const entt::entity instance : {parent, child, repainted}) {
        EXPECT_EQ(parentOf(document, instance), wallsGroup);
    }
    // The parent at (10, 0, 0), twice the size, looking along y (x turns to -x, y to z).
    expectNear(placedPoint(document, parent, {1, 0, 0}), {8, 0, 0});
    expectNear(placedPoint(document, parent, {0, 1, 0}), {10, 0, 2});
    expectNear(placedPoint(document, parent, {0, 0, 1}), {10, 2, 0});
    // The child one unit along its parent's x, with the parent's scale.
    expectNear(placedPoint(document, child, {0, 0, 0}), {8, 0, 0});
    expectNear(placedPoint(document, child, {1, 1, 1}), {10, 2, 2});

    // One mesh, with the two sections that received triangles; the parent and the child share a
    // definition, the repainted instance has its own on the same mesh.
    const entt::entity shared = objectInstanceDefinition(document, parent);
    EXPECT_EQ(objectInstanceDefinition(document, child), shared);
    const entt::entity own = objectInstanceDefinition(document, repainted);
    EXPECT_NE(own, shared);
    const ObjectDefinition sharedDefinition(shared, &document);
    const ObjectDefinition ownDefinition(own, &document);
    ASSERT_TRUE(sharedDefinition.mesh().has_value());
    ASSERT_TRUE(ownDefinition.mesh().has_value());
    // The definitions differ in their materials alone. Comparing the mesh entities shows that the
    // geometry was not duplicated for the repainted instance.
    EXPECT_EQ(sharedDefinition.mesh()->entity(), ownDefinition.mesh()->entity());
    const auto mesh = std::dynamic_pointer_cast<MeshAsset>(
        project.library().getAsset(document.registry().get<Uri>(sharedDefinition.mesh()->entity())));
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->sections().size(), 2U);
    // A cast to a reference throws when the section is of another type, so the test fails here and
    // does not read through a wrong type. The sections come in material order, the square's before
    // the triangle's.
    const auto& squareSection = dynamic_cast<const SubMesh&>(*mesh->sections()[0]);
    const auto& triangleSection = dynamic_cast<const SubMesh&>(*mesh->sections()[1]);
    // The square has four corners and is cut into two triangles, while the painted face is a
    // triangle already.
    EXPECT_EQ(squareSection.triangles.size(), 2U);
    ASSERT_EQ(triangleSection.triangles.size(), 1U);
    // The bricks' planar projection (U size 100, V size 50): u = 1 - x / 100, v = (1 - y / 50) / 2.
    ASSERT_EQ(squareSection.vertices.size(), squareSection.uvs.size());
    for (std::size_t i = 0; i < squareSection.vertices.size(); ++i) {
        const glm::vec3& p = squareSection.vertices[i];
        // The bricks' own projection replaces the corner coordinates written by addCorner. At the
        // vertex (1, 1, 0) it gives u = 1 - 0.01 = 0.99 and v = (1 - 0.02) / 2 = 0.49, where the
        // file said (1, 1).
        expectNear(squareSection.uvs[i], {1.0f - p.x / 100.0f, (1.0f - p.y / 50.0f) * 0.5f});
        expectNear(squareSection.normals[i], {0, 0, 1});
    }
    // The painted triangle keeps its coordinates, v turned over.
    ASSERT_EQ(triangleSection.uvs.size(), 3U);
    expectNear(triangleSection.uvs[0], {0.25f, 0.75f});
    expectNear(triangleSection.uvs[1], {0.5f, 0.75f});
    expectNear(triangleSection.uvs[2], {0.25f, 0.5f});

    const std::vector<entt::entity> sharedMaterials = sharedDefinition.materials();
    ASSERT_EQ(sharedMaterials.size(), 2U);
    const RealisticMaterial bricks(sharedMaterials[0], &document);
    const std::optional<Texture> texture = bricks.texture(0);
    ASSERT_TRUE(texture.has_value());
    // The size is that of the 4 by 2 picture the test saved in another folder, which shows that
    // the file found through the user's answer was the one loaded.
    EXPECT_EQ(texture->size(), glm::uvec2(4, 2));
    const auto bricksAsset =
        std::dynamic_pointer_cast<MaterialAsset>(project.library().getAsset(document.registry().get<Uri>(sharedMaterials[0])));
    ASSERT_NE(bricksAsset, nullptr);
    EXPECT_EQ(bricksAsset->descriptor().name, "Texture");
    // 100 over the sizes, V mirrored; the transparency colour's first byte gives the transmission.
    expectNear(static_cast<const TextureSettingsComponent&>(*bricksAsset).scale, {1.0f, -2.0f});
    const auto& bricksModel = dynamic_cast<const RealisticMaterialAsset&>(*bricksAsset->modelAsset());
    EXPECT_NEAR(bricksModel.channels.transmission.value, 0.2, 1e-9);

    const RealisticMaterial paint(sharedMaterials[1], &document);
    expectNear(paint.diffuse(), {1.0f, 0.0f, 0.0f});
    // The paint has no kind name, so its asset gets the name "Basic" and not "Paint".
    EXPECT_EQ(assetName(project, sharedMaterials[1]), "Basic");
    const auto paintAsset =
        std::dynamic_pointer_cast<MaterialAsset>(project.library().getAsset(document.registry().get<Uri>(sharedMaterials[1])));
    const auto& paintModel = dynamic_cast<const RealisticMaterialAsset&>(*paintAsset->modelAsset());
    // The reflection colour is pure red, and the mean of its three parts is (255 + 0 + 0) / (3 *
    // 255).
    EXPECT_NEAR(paintModel.channels.reflectance.value, 1.0 / 3.0, 1e-9);
    EXPECT_NEAR(paintModel.channels.ior.value, 1.5, 1e-9);
    EXPECT_NEAR(paintModel.channels.glossiness.value, 0.75, 1e-9);
    const std::vector<entt::entity> ownMaterials = ownDefinition.materials();
    ASSERT_EQ(ownMaterials.size(), 2U);
    // An instance's own list replaces materials by identifier. It holds nothing for the bricks, so
    // both definitions refer to the very same material in the first section.
    EXPECT_EQ(document.registry().get<Uri>(ownMaterials[0]), document.registry().get<Uri>(sharedMaterials[0]));
    EXPECT_EQ(assetName(project, ownMaterials[1]), "Lacquer");
    expectNear(RealisticMaterial(ownMaterials[1], &document).diffuse(), {0.0f, 1.0f, 0.0f});

    // Lights: the spot in its light group, the bulb (in no group) under the root.
    const entt::entity spot = entityNamed<LightInstanceComponent>(document, "Spot");
    const entt::entity bulb = entityNamed<LightInstanceComponent>(document, "Bulb");
    ASSERT_NE(spot, entt::null);
    ASSERT_NE(bulb, entt::null);
    EXPECT_EQ(parentOf(document, spot), lampsGroup);
    EXPECT_EQ(parentOf(document, bulb), root);
    const entt::entity spotDefinition = lightInstanceDefinition(document, spot);
    EXPECT_TRUE(lightDefinitionEnabled(document, spotDefinition));
    expectNear(lightDefinitionColor(document, spotDefinition), {1.0f, 128.0f / 255.0f, 0.0f});
    EXPECT_FLOAT_EQ(lightDefinitionIntensity(document, spotDefinition), 1.5f);
    EXPECT_FLOAT_EQ(lightDefinitionAngle(document, spotDefinition), 60.0f);
    const entt::entity bulbDefinition = lightInstanceDefinition(document, bulb);
    EXPECT_FALSE(lightDefinitionEnabled(document, bulbDefinition));
    EXPECT_FLOAT_EQ(lightDefinitionAngle(document, bulbDefinition), 360.0f);
    expectNear(document.registry().get<Transform>(spot).position(), {1, 2, 3});

    // The heliodon: daylight saving takes an hour off; the sun straight up.
    const entt::entity environment = entityNamed(document, "Sun [imported]");
    ASSERT_NE(environment, entt::null);
    EXPECT_EQ(heliodonMode(document, environment), HeliodonMode::DateTime);
    EXPECT_EQ(heliodonDate(document, environment), (Date{21, 6, 2021}));
    EXPECT_EQ(heliodonTime(document, environment), (Time{13, 5, 0}));
    EXPECT_NEAR(sunPosition(document, environment).elevation, 90.0, 1e-9);
    EXPECT_NEAR(sunPosition(document, environment).azimuth, 0.0, 1e-9);

    // Views: cameras and renders, with the groups each view leaves out hidden.
    const entt::entity front = entityNamed<RenderComponent>(document, "Front [imported]");
    ASSERT_NE(front, entt::null);
    EXPECT_EQ(renderEnvironment(document, front), environment);
    EXPECT_EQ(renderType(document, front), RenderType::Perspective);
    EXPECT_EQ(renderOutputPath(document, front), fs::path(foundation::desktopPath()) / "Front.png");
    const entt::entity camera = renderCamera(document, front);
    ASSERT_NE(camera, entt::null);
    expectNear(document.registry().get<TargetedTransform>(camera).position(), {0, -10, 2});
    expectNear(document.registry().get<TargetedTransform>(camera).target(), {0, 0, 0});
    EXPECT_DOUBLE_EQ(fov(document, camera), 40.0);
    std::vector<entt::entity> hidden = visibilityConfigHiddenList(document, renderVisibilityConfig(document, front));
    // The lights' group is hidden because "Front" names no light group. "Walls", which it does
    // name, must be absent from the same list.
    EXPECT_NE(std::find(hidden.begin(), hidden.end(), lampsGroup), hidden.end());
    EXPECT_EQ(std::find(hidden.begin(), hidden.end(), wallsGroup), hidden.end());
    const entt::entity otherView = entityNamed<RenderComponent>(document, "Other [imported]");
    ASSERT_NE(otherView, entt::null);
    EXPECT_TRUE(visibilityConfigHiddenList(document, renderVisibilityConfig(document, otherView)).empty());
    for (const std::string station : {"P-1", "P-2"}) {
        const entt::entity render = entityNamed<RenderComponent>(document, station + " [imported]");
        ASSERT_NE(render, entt::null) << station;
        EXPECT_EQ(renderType(document, render), RenderType::Panorama);
    }
    const entt::entity second = renderCamera(document, entityNamed<RenderComponent>(document, "P-2 [imported]"));
    expectNear(document.registry().get<TargetedTransform>(second).position(), {2, 2, 2});
    expectNear(document.registry().get<TargetedTransform>(second).target(), {3, 2, 2});
}

// The Solvane options, with the file's axes and units kept as they are.
std::vector<ImporterOption> keptAxesOptions() {
    // Changes the up axis and the scale and leaves the other options at their defaults. The
    // expected placements in expectPlacedRoom are the file's own numbers, so any conversion of
    // axes or units would shift them. Options are picked by kind, so their order in the list does
    // not matter.
    std::vector<ImporterOption> options = importerOptionsFor(ImporterType::SolvaneArchive);
    for (ImporterOption& option : options) {
        if (option.kind == ImporterOptionKind::Up) {
            option.value = 1;
        } else if (option.kind == ImporterOptionKind::Scale) {
            option.value = 1.0f;
        }
    }
    return options;
}

TEST(SlnProject, ASceneIsImportedPlacedSavedAndOpenedAgainWithEveryKindOfElement) {
    quorin::test::LibraryProject writer;
    quorin::test::TempDir elsewhere;
    // The texture is not where the scene says; the user points at the folder that holds it.
    const fs::path texture = elsewhere.path() / "bricks.png";
    // The 4 by 2 size is deliberate: expectPlacedRoom recognises the texture by it.
    ASSERT_TRUE(quorin::test::saveBitmap(quorin::test::patternBitmap(4, 2, 24), FIF_PNG, texture));
    const fs::path scene = writer.file("room.sln");
    // The scene names bricks.png in a folder called "textures" that the test never creates, which
    // forces the importer to ask where the file is.
    writeRoom(scene, writer.file("textures") / "bricks.png");

    quorin::test::ImportEvents events(writer.library());
    // The answer to the question has to be in place before the import starts, because the queue
    // may reach the missing texture as soon as it runs.
    events.folders.push_back({elsewhere.path()});
    writer.library().importAndInstantiate(scene, keptAxesOptions());
    // The import goes through the library's queue, so the document can be checked only after
    // settle() reports that the work is done.
    ASSERT_TRUE(writer.settle());
    ASSERT_FALSE(writer.library().importerOfFile(scene).isNull());
    // One question is enough although the material names the texture three times: the first answer
    // has to serve the other mentions.
    EXPECT_EQ(events.questions.load(), 1);
    expectPlacedRoom(writer);

    const fs::path project = writer.file("room.slnx");
    ASSERT_TRUE(writer.document().saveAs(project));
    // With the scene and the texture gone, the second project can take the mesh, the materials and
    // the picture from the saved file alone.
    fs::remove(scene);
    fs::remove(texture);

    quorin::test::LibraryProject reader;
    // A second project with a library of its own, so nothing the first one holds in memory can
    // make the checks pass.
    ASSERT_TRUE(reader.document().open(project));
    ASSERT_TRUE(reader.settle());
    expectPlacedRoom(reader);
}

// ---------------------------------------------------------------------------------------------
// The importer on its own: file kinds, failures and the journal.

// The assets and journal of one import run without a library. Files named in `skipped` are
// given up when they are missing, so that no step waits for an answer.
using SlnImported = quorin::test::ImportedAssets;

// Runs the importer step by step on the calling thread, with no library behind it. The result
// holds the importer also after a failure, so a test can still read its journal.
SlnImported importAlone(const fs::path& path, const std::vector<std::string>& skipped = {}) {
    SlnImported result;
    result.importer = createImporter(nullptr, ImporterDescriptor(path, foundation::Uid::generate(), {}));
    // This cannot be a fatal assertion, since those need a function that returns void. The check
    // below does the leaving.
    EXPECT_NE(result.importer, nullptr);
    if (result.importer == nullptr) {
        return result;
    }
    // The first step opens the file and forgets earlier answers; the skips follow it.
    if (!result.importer->runNextStep()) {
        return result;
    }
    // Skipping before the first step would have no effect, as that step clears the answers.
    // Skipping after it still comes before the remaining steps look for the files.
    for (const std::string& name : skipped) {
        result.importer->skipFile(name);
    }
    result.succeeded = result.importer->runAllSteps();
    return result;
}

// Writes a scene for importAlone. As in writeRoom, a failed write marks the test as failed but
// returns only from this helper.
void save(ISlnMgr& manager, const fs::path& path) {
    QrSln::CSlnFileWriteStream out(path.string().c_str());
    manager.write(out, 0);
    ASSERT_FALSE(out.gotError());
}

// One object with one triangle, placed once; materials as given.
ISlnObject* addTriangleObject(ISlnMgr& manager, const CSlnUUID& identifier, const char* name) {
    // The object is added but not placed. Scene files need a call to place() as well, or the
    // import finds no used definition; the object file in the next test does without one.
    ISlnObject* object = manager.getObjects()->createItem(-1);
    object->getInfo()->setId(identifier);
    object->setName(name);
    for (const CSlnPoint& p : {CSlnPoint{0, 0, 0}, CSlnPoint{1, 0, 0}, CSlnPoint{0, 1, 0}}) {
        *object->getVertices()->createItem(-1) = p;
    }
    ISlnFace* face = object->getFaces()->createItem(-1);
    for (int v = 0; v < 3; ++v) {
        // The corners get a vertex and no coordinate flag, so the triangle has no texture
        // coordinates of its own unless a test adds them.
        face->getCorners()->createItem(-1)->vertex = v;
    }
    return object;
}

TEST(SlnImport, ObjectAndShaderFilesQueueOnlyTheirSteps) {
    quorin::test::TempDir dir;
    auto manager = quorin::test::newManager();
    addTriangleObject(*manager, id(0x10), "Chair");
    addColour(manager->getObjects()->getItem(0)->getMaterials(), id(0x20), "Seat", {255, 0, 0, 255});
    // This view is in the file only to show that an import of the object type leaves it alone; the
    // configuration asset must have no views.
    manager->getViews()->createItem(-1)->getInfo()->setName("Ignored");
    save(*manager, dir.path() / "chair.slno");

    const SlnImported object = importAlone(dir.path() / "chair.slno");
    ASSERT_TRUE(object.succeeded);
    // The type follows from the file's extension: the contents were written by the same save()
    // that the scene tests use.
    EXPECT_EQ(object.importer->descriptor().type, ImporterType::SolvaneObject);
    // No view step runs for an object file; its one object is placed.
    const auto configuration = object.byName<FileConfigAsset>("chair.slno");
    ASSERT_NE(configuration, nullptr);
    EXPECT_TRUE(configuration->views.empty());
    const auto sceneGraph = object.byName<SceneGraphAsset>("chair");
    ASSERT_NE(sceneGraph, nullptr);
    ASSERT_EQ(sceneGraph->nodes.size(), 1U);
    // The nodes are grouped by definition. There is one definition with one node in it, made
    // although the file contains no instance.
    EXPECT_EQ(sceneGraph->nodes.begin()->second.size(), 1U);
    EXPECT_EQ(object.all<ObjectDefinitionAsset>().size(), 1U);
    const std::vector<std::string> infos = object.entries(LogLevel::Info);
    ASSERT_FALSE(infos.empty());
    // Entries read as the code, a colon and the text. Searching backwards from position 0 succeeds
    // only at the very start, so this tests for a prefix.
    EXPECT_EQ(infos.front().rfind("0:Import begin : ", 0), 0U);

    // A shader file: one material and nothing else of the importer's own.
    auto scratch = quorin::test::newManager();
    // The scratch scene is not saved; it just lends a material for the shader to take its values
    // from.
    ISlnMaterial* glass = addColour(scratch->getMaterials(), id(0x21), "Window", {255, 10, 20, 30});
    auto* shader = new Quorin::Vexil::XCXMLShader();
    // The shader is reference counted. This hold is given back by Release() once the text has been
    // written.
    shader->AddRef();
    shader->Init("Solvane", "1.0");
    shader->SetModel(1);
    shader->SetVersion(5);
    shader->SaveProperty(glass);
    QuorinXML::CStringXMLWriteStream text;
    shader->Write(text);
    shader->Release();
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the importer opens the file.
    std::ofstream(dir.path() / "window.slns", std::ios::binary) << text.text();

    const SlnImported material = importAlone(dir.path() / "window.slns");
    ASSERT_TRUE(material.succeeded) << ::testing::PrintToString(material.entries(LogLevel::Critical));
    EXPECT_EQ(material.all<MaterialAsset>().size(), 1U);
    EXPECT_TRUE(material.all<SceneGraphAsset>().empty());
    EXPECT_TRUE(material.all<FileConfigAsset>().empty());
}

TEST(SlnImport, FilesThatCannotBeReadOrLackWhatAnImportNeedsFail) {
    quorin::test::TempDir dir;
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> write;
        LogLevel level;
        // A prefix of the journal entry, starting with its code. The rest of the text may vary,
        // for instance with the path.
        std::string entry;
    };
    // Returns a writer for one kind of incomplete scene. The inner function holds the two switches
    // by value, because it is called after the outer call has returned.
    const auto sceneWith = [](bool definitions, bool views) {
        return [definitions, views](const fs::path& path) {
            auto manager = quorin::test::newManager();
            if (definitions) {
                addTriangleObject(*manager, id(0x10), "Box");
                place(*manager, id(0x30), "Box", id(0x10));
            }
            // The light and the heliodon are in both variants, so a scene does not count as usable
            // for having those alone, and the checks after the loop can find them again.
            manager->getHeliodons()->createItem(-1)->getInfo()->setName("Sun");
            manager->getLights()->createItem(-1)->getInfo()->setName("Lamp");
            if (views) {
                // A panorama with one node but no ordinary view. The import still has to stop with
                // "No view found", so panoramas do not stand in for views.
                manager->getPanoramaViews()->createItem(-1)->getNodes()->createItem(-1);
            }
            save(*manager, path);
        };
    };
    const Case cases[] = {
        {"damaged.sln", [](const fs::path& path) { std::ofstream(path) << "<SlnScene format=\"1\"><Objects>"; },
         LogLevel::Critical, "7:Init from file failed "},
        {"empty.sln", sceneWith(false, false), LogLevel::Critical, "8:No used definitions found!"},
        {"panoramas.sln", sceneWith(true, true), LogLevel::Error, "6:No view found!"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        const fs::path path = dir.path() / each.name;
        each.write(path);
        const SlnImported imported = importAlone(path);
        EXPECT_FALSE(imported.succeeded);
        const std::vector<std::string> entries = imported.entries(each.level);
        // Exactly one entry at the level is expected, so one cause of failure is not reported
        // twice. The missing view is an error, while the other two cases are critical.
        ASSERT_EQ(entries.size(), 1U);
        EXPECT_EQ(entries.front().rfind(each.entry, 0), 0U) << entries.front();
    }

    // Without a view the lights and heliodons made before stay, and no panorama is read.
    const SlnImported panoramas = importAlone(dir.path() / "panoramas.sln");
    EXPECT_EQ(panoramas.all<LightDefinitionAsset>().size(), 1U);
    const auto configuration = panoramas.byName<FileConfigAsset>("panoramas.sln");
    ASSERT_NE(configuration, nullptr);
    EXPECT_EQ(configuration->heliodons.size(), 1U);
    EXPECT_TRUE(configuration->views.empty());
}

TEST(SlnImport, MissingFilesAreRecordedOnceAndWarningsKeepTheirText) {
    quorin::test::TempDir dir;
    auto manager = quorin::test::newManager();
    addTriangleObject(*manager, id(0x10), "Box");
    ISlnMaterial* stone = addColour(manager->getObjects()->getItem(0)->getMaterials(), id(0x20), "Stone",
                                    {255, 9, 9, 9});
    // The folder "gone" does not exist, so the texture cannot be found at the place the scene
    // names.
    stone->getMedia()->setURL(urlOf(dir.path() / "gone" / "stone.png").c_str());
    place(*manager, id(0x30), "First", id(0x10));
    // A second material list on the same object: its materials are relocated again.
    ISlnObjectInstance* second = place(*manager, id(0x31), "Second", id(0x10));
    // The material has the same identifier as the object's own and so replaces it for this
    // instance. It names the same missing picture, which gives the importer a second occasion to
    // record it.
    addColour(second->getOwnMaterials(), id(0x20), "Stone", {255, 1, 1, 1})
        ->getMedia()
        ->setURL(urlOf(dir.path() / "gone" / "stone.png").c_str());
    second->getOwnMaterials()->getItem(0)->getTCE()->setKindName("Marble");
    // A reference to a damaged file whose name holds braces.
    std::ofstream(dir.path() / "{A1}.slna") << "not a scene";
    ISlnObjectInstance* reference = manager->getObjectInstances()->createItem(-1);
    reference->getInfo()->setId(id(0x32));
    reference->createFileReference()->setURL(urlOf(dir.path() / "{A1}.slna").c_str());
    ISlnHeliodon* sun = manager->getHeliodons()->createItem(-1);
    sun->getInfo()->setName("Sun");
    sun->setMode(2);
    sun->setNorthAngle(-400);
    ISlnView* view = manager->getViews()->createItem(-1);
    // The slash would split the picture's file name into a folder and a file, so it is expected as
    // an underscore: Top_Down.png.
    view->getInfo()->setName("Top/Down");
    view->getSettings()->setHeliodonName("Moon");
    save(*manager, dir.path() / "yard.sln");

    // Giving up stone.png in advance keeps the run from waiting for an answer. The damaged
    // reference needs no such entry, since that file is present.
    const SlnImported imported = importAlone(dir.path() / "yard.sln", {"stone.png"});
    ASSERT_TRUE(imported.succeeded) << ::testing::PrintToString(imported.entries(LogLevel::Critical));
    const auto files = imported.all<FileAsset>();
    ASSERT_EQ(files.size(), 1U);
    // The asset takes the file's name without its extension, while its text keeps the full path at
    // which the file was expected.
    EXPECT_EQ(files[0]->descriptor().name, "stone");
    EXPECT_EQ(files[0]->descriptor().state, AssetDescriptor::State::Unfound);
    EXPECT_EQ(files[0]->text, (dir.path() / "gone" / "stone.png").string());
    // Two material lists give two definitions; the missing texture is recorded once.
    EXPECT_EQ(imported.all<ObjectDefinitionAsset>().size(), 2U);
    bool braces = false;
    for (const std::string& warning : imported.entries(LogLevel::Warning)) {
        // The warning has to carry code 4 and the name with its braces intact; the rest of its
        // wording is left open.
        braces = braces || (warning.rfind("4:", 0) == 0 && warning.find("{A1}.slna") != std::string::npos);
    }
    EXPECT_TRUE(braces) << ::testing::PrintToString(imported.entries(LogLevel::Warning));
    // Both files left out are named, each once, by the entries that say so.
    std::vector<std::string> leftOut;
    for (const JournalEntry& entry : imported.importer->journal().entries()) {
        if (isLeftOutCode(entry.code)) {
            leftOut.push_back(std::to_string(entry.code) + ":" + entry.subject);
        }
    }
    // Sorting makes the comparison independent of the order in which the import meets the two
    // files. The expected list has to stand in the same order, compared as text.
    std::sort(leftOut.begin(), leftOut.end());
    EXPECT_EQ(leftOut, (std::vector<std::string>{
                           std::to_string(codeOf(LeftOutCode::ReferencedFileMissing)) + ":stone.png",
                           std::to_string(codeOf(LeftOutCode::ReferencedFileNotLoaded)) + ":{A1}.slna"}));

    const auto configuration = imported.byName<FileConfigAsset>("yard.sln");
    ASSERT_NE(configuration, nullptr);
    // The north angle changes its sign and is brought into one turn: -400 becomes 400, and 400 -
    // 360 = 40.
    EXPECT_DOUBLE_EQ(configuration->northAngle, 40.0);
    ASSERT_EQ(configuration->views.size(), 1U);
    // No heliodon of that name: the index past every record; the picture stays on the desktop.
    EXPECT_EQ(configuration->views[0].heliodon, 0xFFFFFFFFU);
    EXPECT_EQ(configuration->views[0].output, fs::path(foundation::desktopPath()) / "Top_Down.png");
}

// What a scene names that cannot be loaded (a FIFO, a device, a folder, a link that loops, a file
// past the import's size bound, the scene itself) is left out with a warning that names it,
// without waiting for a writer or reading for ever: the entry that says what was left out names
// the file, and the scene comes in with the rest.
TEST(SlnImport, FilesASceneNamesAreReadOnlyWhenTheyAreRegularFiles) {
    struct Case {
        const char* what;
        // An empty name stands for the scene's own file, whose name is known only inside the loop.
        std::string name;
        std::function<void(const fs::path&)> make;
        // Selects how the scene names the file: through the texture of a material, or through an
        // instance that refers to another scene.
        bool texture;
        LeftOutCode code;
    };
    // Opening a FIFO for reading normally blocks until something opens it for writing, and nothing
    // here does. An importer that simply opened it would hang.
    const auto fifo = [](const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path; };
    // Reading from /dev/zero does not come to an end, so a read up to the end of the file would
    // not return.
    const auto zeros = [](const fs::path& path) { fs::create_symlink("/dev/zero", path); };
    // The link's target is its own bare name, which is resolved in the link's own folder. Opening
    // it follows the link back to itself until the system gives up.
    const auto loop = [](const fs::path& path) { fs::create_symlink(path.filename(), path); };
    const auto folder = [](const fs::path& path) {
        fs::create_directory(path);
    };
    // Sparse: past the bound of what one import opens without taking the disk's room.
    const auto huge = [](const fs::path& path) {
        std::ofstream(path).put('<');
        // One byte past the limit is the smallest size that must be refused. Growing the file this
        // way sets its length without writing the bytes between.
        fs::resize_file(path, QrSln::CSlnLoader::kMaxImportBytes + 1);
    };
    // The scene refers to itself; the case names the scene's own file.
    const auto itself = [](const fs::path&) {
    };
    const Case cases[] = {
        {"a FIFO scene", "pipe.sln", fifo, false, LeftOutCode::ReferencedFileNotLoaded},
        {"a link to a device as a scene", "zeros.sln", zeros, false, LeftOutCode::ReferencedFileNotLoaded},
        {"a link that loops as a scene", "loop.sln", loop, false, LeftOutCode::ReferencedFileNotLoaded},
        {"a folder as a scene", "folder.sln", folder, false, LeftOutCode::ReferencedFileNotLoaded},
        {"a scene past the size bound", "huge.sln", huge, false, LeftOutCode::ReferencedFileNotLoaded},
        {"the scene itself", "", itself, false, LeftOutCode::ReferencedFileNotLoaded},
        {"a FIFO texture", "pipe.png", fifo, true, LeftOutCode::TextureNotRegular},
        {"a link that loops as a texture", "loop.png", loop, true, LeftOutCode::TextureUnreadable},
    };
    int number = 0;
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        quorin::test::TempDir dir;
        // Every case has its own directory and a numbered scene name, so the names cannot clash
        // and the warning's text can be matched to the right case.
        const fs::path scene = dir.path() / ("scene" + std::to_string(++number) + ".sln");
        const std::string name = each.name.empty() ? scene.filename().string() : each.name;
        const fs::path named = dir.path() / name;
        each.make(named);
        auto manager = quorin::test::newManager();
        addTriangleObject(*manager, id(0x10), "Box");
        place(*manager, id(0x30), "Box", id(0x10));
        if (each.texture) {
            addBricks(manager->getObjects()->getItem(0)->getMaterials(), id(0x20), urlOf(named));
        } else {
            ISlnObjectInstance* reference = manager->getObjectInstances()->createItem(-1);
            reference->getInfo()->setId(id(0x31));
            reference->createFileReference()->setURL(urlOf(named).c_str());
        }
        // A scene without an ordinary view fails to import, so even tests that do not look at
        // views have to add one.
        manager->getViews()->createItem(-1)->getInfo()->setName("Front");
        save(*manager, scene);

        // The import runs on a thread of its own so that this one can time it. The references it
        // captures stay valid, as the result is collected within the same round of the loop.
        std::future<SlnImported> outcome = std::async(std::launch::async, [&] { return importAlone(scene); });
        if (outcome.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
            ADD_FAILURE() << "the import still runs after 30 s";
            std::fflush(stdout);
            // A future from std::async waits for its task when it is destroyed, so returning from
            // the test would hang on the stuck import. _Exit ends the process without running
            // destructors; it need not flush streams either, hence the flush before it.
            std::_Exit(1);
        }
        const SlnImported imported = outcome.get();
        ASSERT_TRUE(imported.succeeded) << ::testing::PrintToString(imported.entries(LogLevel::Critical));
        EXPECT_TRUE(imported.entries(LogLevel::Critical).empty());
        EXPECT_TRUE(imported.entries(LogLevel::Error).empty());
        const std::vector<std::string> warnings = imported.entries(LogLevel::Warning);
        EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [&](const std::string& warning) {
            return warning.find(name) != std::string::npos;
        })) << ::testing::PrintToString(warnings);
        std::vector<std::string> leftOut;
        for (const JournalEntry& entry : imported.importer->journal().entries()) {
            if (isLeftOutCode(entry.code)) {
                leftOut.push_back(std::to_string(entry.code) + ":" + entry.subject);
            }
        }
        // The whole list is compared, so the file must be reported once, with the code for its
        // kind of failure and with its bare name as the subject.
        EXPECT_EQ(leftOut, std::vector<std::string>{std::to_string(codeOf(each.code)) + ":" + name});
        // The box beside the bad reference is still imported, which shows that the loss is limited
        // to the file named.
        EXPECT_EQ(imported.all<ObjectDefinitionAsset>().size(), 1U);
        EXPECT_TRUE(imported.all<TextureAsset>().empty());
    }
}

TEST(SlnImport, AnAlphaChannelUsedAsTransparencyBecomesTheTransmissionTexture) {
    quorin::test::TempDir dir;
    // 32 bits per pixel with the alpha channel filled in; the other tests save 24-bit pictures,
    // which have none.
    ASSERT_TRUE(quorin::test::saveBitmap(quorin::test::patternBitmap(2, 2, 32, true), FIF_PNG,
                                         dir.path() / "leaves.png"));
    auto manager = quorin::test::newManager();
    addTriangleObject(*manager, id(0x10), "Hedge");
    ISlnMaterial* leaves = addBricks(manager->getObjects()->getItem(0)->getMaterials(), id(0x20),
                                     urlOf(dir.path() / "leaves.png"));
    // The root node is changed after addBricks has built it. The node stored in the media is a
    // separate one and keeps the original settings.
    ISlnTCENode* map = leaves->getTCE()->getRootNode();
    map->setBool(SlnParam::kAlphaAsTransparency, true);
    // A mapping code that keeps the texture size but still mirrors it.
    map->setInt(SlnParam::kMappingCode, 6);
    place(*manager, id(0x30), "Hedge", id(0x10));
    manager->getViews()->createItem(-1)->getInfo()->setName("View");
    save(*manager, dir.path() / "garden.sln");

    const SlnImported imported = importAlone(dir.path() / "garden.sln");
    ASSERT_TRUE(imported.succeeded) << ::testing::PrintToString(imported.entries(LogLevel::Critical));
    const auto material = imported.byName<MaterialAsset>("Texture");
    ASSERT_NE(material, nullptr);
    const auto& realistic = dynamic_cast<const RealisticMaterialAsset&>(*material->modelAsset());
    // The channels refer to textures by URI, so each is looked up among the assets the import
    // produced.
    const auto diffuse = imported.byUri<TextureAsset>(realistic.channels.diffuse.texture);
    ASSERT_NE(diffuse, nullptr);
    EXPECT_TRUE(diffuse->hasAlphaChannel());
    const auto alpha = imported.byUri<TextureAsset>(realistic.channels.transmission.texture);
    ASSERT_NE(alpha, nullptr);
    // The transmission texture is a second asset derived from the picture, marked private and
    // named after it with "_alpha" added.
    EXPECT_EQ(alpha->descriptor().name, diffuse->descriptor().name + "_alpha");
    EXPECT_TRUE(alpha->descriptor().isPrivate);
    EXPECT_EQ(alpha->size(), glm::uvec2(2, 2));
    EXPECT_FALSE(alpha->data().empty());
    // The map's transparency colour weighs the texture; the value stays.
    EXPECT_DOUBLE_EQ(realistic.channels.transmission.value, 0.0);
    // The sizes of 100 and 50 would give (1, -2). With mapping code 6 just the mirroring is left,
    // hence (1, -1).
    expectNear(static_cast<const TextureSettingsComponent&>(*material).scale, {1.0f, -1.0f});
}

TEST(SlnImport, ACarriedLightHangsUnderTheNodeOfItsCarrier) {
    quorin::test::TempDir dir;
    auto lamp = quorin::test::newManager();
    // This geometry goes straight into the scene's own vertex and face lists and not into an
    // object, which is the form the referenced .slna file has here.
    for (const CSlnPoint& p : {CSlnPoint{0, 0, 0}, CSlnPoint{1, 0, 0}, CSlnPoint{0, 1, 0}}) {
        *lamp->getVertices()->createItem(-1) = p;
    }
    ISlnFace* face = lamp->getFaces()->createItem(-1);
    for (int v = 0; v < 3; ++v) {
        face->getCorners()->createItem(-1)->vertex = v;
    }
    save(*lamp, dir.path() / "lamp.slna");

    auto room = quorin::test::newManager();
    ISlnObjectInstance* holder = room->getObjectInstances()->createItem(-1);
    holder->getInfo()->setId(id(0x01));
    holder->getInfo()->setName("Holder");
    holder->createFileReference()->setURL(urlOf(dir.path() / "lamp.slna").c_str());
    holder->setPosition({5, 0, 0});
    holder->setLightSource(true);
    // The light belongs to the holder's file reference, not to the room's list of lights. Its
    // position (0, 0, 2) is relative to the holder.
    ISlnLight* bulb = holder->getFileReference()->getLights()->createItem(-1);
    bulb->getInfo()->setName("Bulb");
    bulb->setPosition({0, 0, 2});
    room->getViews()->createItem(-1)->getInfo()->setName("View");
    save(*room, dir.path() / "room.sln");

    const SlnImported imported = importAlone(dir.path() / "room.sln");
    ASSERT_TRUE(imported.succeeded) << ::testing::PrintToString(imported.entries(LogLevel::Critical));
    const auto sceneGraph = imported.byName<SceneGraphAsset>("room");
    ASSERT_NE(sceneGraph, nullptr);
    ASSERT_EQ(sceneGraph->nodes.size(), 1U);
    ASSERT_EQ(sceneGraph->nodes.begin()->second.size(), 1U);
    const SceneGraphAsset::Node& node = sceneGraph->nodes.begin()->second.front();
    EXPECT_EQ(node.name, "Holder");
    ASSERT_EQ(sceneGraph->targetedNodes.size(), 1U);
    const SceneGraphAsset::TargetedNode& light = sceneGraph->targetedNodes.begin()->second.front();
    EXPECT_EQ(light.name, "Bulb");
    // The light is tied to the instance of the node, so the two are linked by identity and not by
    // name.
    EXPECT_EQ(light.parent, node.instance);
    // The light in the world, carried by the holder.
    EXPECT_NEAR(light.position.x, 5.0f, 1e-5f);
}

} // namespace

namespace {

// Checks all three parts, as a single bad coordinate is enough to spoil a placement or its bounds.
bool finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

TEST(SlnImport, NumbersThatAreNotFiniteNeverReachTheAssets) {
    // Not-a-number, infinity and a double too large for single precision, in placements, lights,
    // views, a panorama, the heliodon, a material and a texture coordinate; beside each, a sound
    // element that is imported as usual.
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    // This value is finite as a double but far beyond the largest float, about 3.4e38. A check
    // made before the narrowing to single precision would let it through.
    const double huge = 1e300;
    quorin::test::TempDir dir;
    auto manager = quorin::test::newManager();
    ISlnObject* box = addTriangleObject(*manager, id(0x10), "Box");
    box->getFaces()->getItem(0)->getCorners()->getItem(0)->u = std::numeric_limits<float>::quiet_NaN();
    for (int c = 0; c < 3; ++c) {
        // The flag has to be set for the coordinates to count. Without it the not-a-number placed
        // above would be ignored as not given, and the case would test nothing.
        box->getFaces()->getItem(0)->getCorners()->getItem(c)->flags = SSlnCorner::kHasUV;
    }
    ISlnMaterial* paint = addColour(box->getMaterials(), id(0x20), "Paint", {255, 10, 20, 30});
    // These two values fall back to defaults while the material itself is kept, so the paint
    // accounts for two warnings.
    paint->getTCE()->getRootNode()->setDouble(SlnParam::kRefractionIndex, nan);
    paint->getTCE()->getRootNode()->setDouble(SlnParam::kBlur, inf);
    // Of the four instances this one alone is sound. The others have not-a-number in the position,
    // infinity in the scale and an oversized position.
    place(*manager, id(0x30), "Good", id(0x10))->setPosition({1, 2, 3});
    place(*manager, id(0x31), "Lost", id(0x10))->setPosition({nan, 0, 0});
    place(*manager, id(0x32), "Wide", id(0x10))->setScale({inf, 1, 1});
    place(*manager, id(0x33), "Far", id(0x10))->setPosition({huge, 0, 0});
    // Each light below differs from the sound "Lamp" in a single argument, so a light that is lost
    // points to the check that removed it.
    const auto light = [&](const char* name, const CSlnPoint& position, const CSlnPoint& target, double power,
                           double halfAngle) {
        ISlnLight* made = manager->getLights()->createItem(-1);
        made->getInfo()->setName(name);
        made->setKind(ISlnLight::eSpot);
        made->setPosition(position);
        made->setTarget(target);
        made->setPower(power);
        made->setHalfAngle(halfAngle);
    };
    light("Lamp", {0, 0, 3}, {0, 0, 0}, 1000, 20);
    light("Nowhere", {nan, 0, 3}, {0, 0, 0}, 1000, 20);
    light("Aimless", {0, 0, 3}, {0, inf, 0}, 1000, 20);
    light("Blinding", {0, 0, 3}, {0, 0, 0}, huge, 20);
    light("Shapeless", {0, 0, 3}, {0, 0, 0}, 1000, nan);
    ISlnHeliodon* sun = manager->getHeliodons()->createItem(-1);
    sun->getInfo()->setName("Sun");
    sun->setMode(2);
    // All three numbers of the heliodon are bad, yet it is kept with finite values in their place
    // and adds a single warning to the count below.
    sun->setNorthAngle(nan);
    sun->setSunAzimuth(inf);
    sun->setSunZenith(huge);
    const auto view = [&](const char* name, const CSlnPoint& eye, double focal) {
        ISlnView* made = manager->getViews()->createItem(-1);
        made->getInfo()->setName(name);
        made->setEye(eye);
        made->setFocal(focal);
    };
    view("Front", {0, -10, 2}, 40);
    view("Blind", {nan, -10, 2}, 40);
    view("Wide", {0, -10, 2}, inf);
    // The two panoramas fail at different levels. "P" has a usable direction and loses just its
    // second station, while the direction of "Q" spoils it as a whole and costs one warning, not
    // one for each station.
    for (const auto& [name, direction] :
         std::vector<std::pair<const char*, CSlnPoint>>{{"P", {1, 0, 0}}, {"Q", {huge, 0, 0}}}) {
        ISlnPanoramaView* panorama = manager->getPanoramaViews()->createItem(-1);
        panorama->getInfo()->setName(name);
        panorama->setDirection(direction);
        panorama->setFocal(60);
        panorama->getNodes()->createItem(-1)->setPosition({1, 1, 1});
        panorama->getNodes()->createItem(-1)->setPosition({inf, 1, 1});
    }
    save(*manager, dir.path() / "wild.sln");

    const SlnImported imported = importAlone(dir.path() / "wild.sln");
    ASSERT_TRUE(imported.succeeded) << ::testing::PrintToString(imported.entries(LogLevel::Critical));

    const auto sceneGraph = imported.byName<SceneGraphAsset>("wild");
    ASSERT_NE(sceneGraph, nullptr);
    std::vector<std::string> placed;
    for (const auto& [definition, nodes] : sceneGraph->nodes) {
        for (const SceneGraphAsset::Node& node : nodes) {
            placed.push_back(node.name);
            // The values are checked again after the conversion to single precision, which is
            // where the oversized numbers would have turned infinite.
            EXPECT_TRUE(finite(node.transform.position()) && finite(node.transform.rotation()) &&
                        finite(node.transform.scale()))
                << node.name;
        }
    }
    EXPECT_EQ(placed, std::vector<std::string>{"Good"});
    std::vector<std::string> lights;
    for (const auto& [definition, nodes] : sceneGraph->targetedNodes) {
        for (const SceneGraphAsset::TargetedNode& node : nodes) {
            lights.push_back(node.name);
            EXPECT_TRUE(finite(node.position) && finite(node.target)) << node.name;
        }
    }
    EXPECT_EQ(lights, std::vector<std::string>{"Lamp"});
    // The definitions are separate from the nodes that place them, so a light could be left out of
    // the scene graph and still leave a bad intensity or angle here.
    for (const auto& definition : imported.all<LightDefinitionAsset>()) {
        EXPECT_TRUE(std::isfinite(definition->intensity) && std::isfinite(definition->angle));
    }

    const auto configuration = imported.byName<FileConfigAsset>("wild.sln");
    ASSERT_NE(configuration, nullptr);
    std::vector<std::string> views;
    for (const FileConfigAsset::ViewRecord& record : configuration->views) {
        views.push_back(record.name);
        EXPECT_TRUE(finite(record.position) && finite(record.target) && std::isfinite(record.fieldOfView))
            << record.name;
    }
    // Only the station with a finite position is left of the panoramas, and it keeps its number:
    // "P-1".
    EXPECT_EQ(views, (std::vector<std::string>{"Front", "P-1"}));
    ASSERT_EQ(configuration->heliodons.size(), 1U);
    EXPECT_TRUE(std::isfinite(configuration->heliodons[0].sun.elevation));
    EXPECT_TRUE(std::isfinite(configuration->heliodons[0].sun.azimuth));
    EXPECT_TRUE(std::isfinite(configuration->northAngle));

    for (const auto& material : imported.all<MaterialAsset>()) {
        const auto& channels = dynamic_cast<const RealisticMaterialAsset&>(*material->modelAsset()).channels;
        for (const double value : {channels.ior.value, channels.glossiness.value, channels.transmission.value,
                                   channels.reflectance.value}) {
            EXPECT_TRUE(std::isfinite(value)) << material->descriptor().name;
        }
    }
    for (const auto& mesh : imported.all<MeshAsset>()) {
        for (const auto& section : mesh->sections()) {
            const auto& triangles = dynamic_cast<const SubMesh&>(*section);
            for (std::size_t i = 0; i < triangles.vertices.size(); ++i) {
                EXPECT_TRUE(finite(triangles.vertices[i]) && finite(triangles.normals[i]));
                // The coordinate written as not-a-number must be finite here, although its
                // triangle stays in the mesh.
                EXPECT_TRUE(std::isfinite(triangles.uvs[i].x) && std::isfinite(triangles.uvs[i].y));
            }
        }
    }
    // Every element left out, and every value left at its default, is told in the journal.
    std::size_t told = 0;
    for (const std::string& warning : imported.entries(LogLevel::Warning)) {
        // The comparison adds one or nothing, so a warning is counted once even if it held both
        // wordings. Singular and plural are both looked for because the text depends on how many
        // numbers are bad.
        told += warning.find("not a finite number") != std::string::npos ||
                warning.find("not finite numbers") != std::string::npos;
    }
    // Three placements, four lights, two views, the heliodon, two values of the paint, a panorama
    // and a station of the other.
    EXPECT_EQ(told, 3U + 4U + 2U + 1U + 2U + 1U + 1U)
        << ::testing::PrintToString(imported.entries(LogLevel::Warning));
}

TEST(SlnImport, AViewWhosePictureCannotBeWrittenLosesOnlyItsPicture) {
    quorin::test::TempDir dir;
    auto manager = quorin::test::newManager();
    addTriangleObject(*manager, id(0x10), "Box");
    place(*manager, id(0x30), "Box", id(0x10));
    manager->getViews()->createItem(-1)->getInfo()->setName("Front");
    ISlnPanoramaView* panorama = manager->getPanoramaViews()->createItem(-1);
    panorama->getInfo()->setName("P");
    // The node keeps its default position. One station is enough to show that panorama pictures go
    // through the same check as those of ordinary views.
    panorama->getNodes()->createItem(-1);
    save(*manager, dir.path() / "porch.sln");

    // The guard has to be a named object so that it lasts until after the import; a temporary
    // would be gone before importAlone starts. It is set up after the scene has been saved.
    const quorin::test::UnwritableDesktop desktop;
    const SlnImported imported = importAlone(dir.path() / "porch.sln");
    ASSERT_TRUE(imported.succeeded) << ::testing::PrintToString(imported.entries(LogLevel::Critical));
    const auto configuration = imported.byName<FileConfigAsset>("porch.sln");
    ASSERT_NE(configuration, nullptr);
    ASSERT_EQ(configuration->views.size(), 2U);
    // The views are kept with an empty output path, so losing the picture does not cost the view
    // or the scene around it.
    EXPECT_TRUE(configuration->views[0].output.empty());
    EXPECT_TRUE(configuration->views[1].output.empty());
    EXPECT_EQ(imported.byName<SceneGraphAsset>("porch")->nodes.size(), 1U);
    const std::vector<std::string> warnings = imported.entries(LogLevel::Warning);
    for (const char* view : {"Front", "P-1"}) {
        // Each view gets its own warning. The panorama is named by its station, "P-1", and not by
        // the "P" written in the file.
        const std::string expected = std::string("4:The picture of the view ") + view +
                                     " cannot be written: Failed to find Desktop folder";
        EXPECT_NE(std::find(warnings.begin(), warnings.end(), expected), warnings.end()) << view;
    }
}

TEST(SlnImport, EveryTextureMapOfAMaterialBecomesItsChannelsTexture) {
    quorin::test::TempDir dir;
    const std::map<std::int32_t, std::string> files{{eSlnMapDiffuse, "diffuse.png"},
                                                    {eSlnMapGlossiness, "gloss.png"},
                                                    {eSlnMapReflection, "reflection.png"},
                                                    {eSlnMapTransparency, "transparency.png"},
                                                    {eSlnMapBump, "bump.png"}};
    for (const auto& [map, file] : files) {
        // The width is 2 plus the map's code, so the five pictures differ in size. That is how the
        // textures are told apart below without relying on their names.
        ASSERT_TRUE(quorin::test::saveBitmap(quorin::test::patternBitmap(2 + map, 2, 24), FIF_PNG,
                                             dir.path() / file));
    }
    auto manager = quorin::test::newManager();
    ISlnObject* object = addTriangleObject(*manager, id(0x10), "Panel");
    // A standard material naming every map, once opaque and once weighted by its transparency
    // colour; and an image material naming every map.
    const auto withMaps = [&](ISlnTCENode* node) {
        for (const auto& [map, file] : files) {
            node->setText(SlnParam::textureMapURL(map), urlOf(dir.path() / file).c_str());
        }
    };
    ISlnMaterial* opaque = addBricks(object->getMaterials(), id(0x20), urlOf(dir.path() / "diffuse.png"));
    withMaps(opaque->getTCE()->getRootNode());
    // A transparency colour of zero takes away the 51 that textureMapNode sets, so this material
    // leaves its map unweighted.
    opaque->getTCE()->getRootNode()->setColor(SlnParam::kTransparencyColor, {0, 0, 0, 0});
    ISlnObjectInstance* weighted = place(*manager, id(0x30), "Weighted", id(0x10));
    // It has the same identifier as the object's material and so replaces it for this instance.
    // The transparency colour from textureMapNode stays, which makes this the weighted case.
    ISlnMaterial* veiled =
        addBricks(weighted->getOwnMaterials(), id(0x20), urlOf(dir.path() / "diffuse.png"));
    veiled->getTCE()->setKindName("Veil");
    withMaps(veiled->getTCE()->getRootNode());
    ISlnObjectInstance* pictured = place(*manager, id(0x31), "Pictured", id(0x10));
    ISlnMaterial* picture = pictured->getOwnMaterials()->createItem(-1);
    picture->getInfo()->setId(id(0x20));
    picture->getTCE()->setKindName("Picture");
    ISlnTCENode* image = picture->getTCE()->createNode(eSlnNodeImage);
    withMaps(image);
    picture->getTCE()->setRootNode(image);
    image->release();
    // The two instances above replace the object's material with their own. This one has none, so
    // it is the one that puts the object's own material, "Texture", to use.
    place(*manager, id(0x32), "Opaque", id(0x10));
    manager->getViews()->createItem(-1)->getInfo()->setName("View");
    save(*manager, dir.path() / "gallery.sln");

    const SlnImported imported = importAlone(dir.path() / "gallery.sln");
    ASSERT_TRUE(imported.succeeded) << ::testing::PrintToString(imported.entries(LogLevel::Critical));
    // The texture asset of each file, by the width that tells the files apart.
    std::map<std::int32_t, std::shared_ptr<TextureAsset>> textures;
    for (const auto& texture : imported.all<TextureAsset>()) {
        // The weighted copy is as wide as the picture it was made from. Without this filter it
        // could take that picture's place in the map.
        if (!texture->descriptor().name.ends_with("_alpha")) {
            textures[static_cast<std::int32_t>(texture->size().x) - 2] = texture;
        }
    }
    // Five pictures and five textures: a file named by all three materials is still read into a
    // single shared asset.
    ASSERT_EQ(textures.size(), files.size());
    const auto channels = [&](const char* name) {
        const auto material = imported.byName<MaterialAsset>(name);
        EXPECT_NE(material, nullptr) << name;
        // The channels are returned by value, so they stay usable after the local pointer to the
        // material is gone.
        return dynamic_cast<const RealisticMaterialAsset&>(*material->modelAsset()).channels;
    };
    for (const char* name : {"Texture", "Veil", "Picture"}) {
        SCOPED_TRACE(name);
        const auto c = channels(name);
        EXPECT_EQ(c.diffuse.texture, textures.at(eSlnMapDiffuse)->descriptor().uri);
        EXPECT_EQ(c.glossiness.texture, textures.at(eSlnMapGlossiness)->descriptor().uri);
        EXPECT_EQ(c.reflectance.texture, textures.at(eSlnMapReflection)->descriptor().uri);
        EXPECT_EQ(c.bump, textures.at(eSlnMapBump)->descriptor().uri);
    }
    // Unweighted, the transparency map is the file's texture; weighted, a private copy of it is
    // weighted, and the file's texture, which the other materials share, stays as it was read.
    EXPECT_EQ(channels("Texture").transmission.texture, textures.at(eSlnMapTransparency)->descriptor().uri);
    EXPECT_EQ(channels("Picture").transmission.texture, textures.at(eSlnMapTransparency)->descriptor().uri);
    const auto copy = imported.byUri<TextureAsset>(channels("Veil").transmission.texture);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->descriptor().name, textures.at(eSlnMapTransparency)->descriptor().name + "_alpha");
    EXPECT_TRUE(copy->descriptor().isPrivate);
    EXPECT_EQ(copy->size(), textures.at(eSlnMapTransparency)->size());
    // The copy has the same size but different pixels, which shows that the weighting was really
    // applied and applied to the copy.
    EXPECT_NE(copy->data(), textures.at(eSlnMapTransparency)->data());
    // The file's texture as another import reads it: the same pixels.
    const SlnImported alone = importAlone(dir.path() / "gallery.sln");
    for (const auto& texture : alone.all<TextureAsset>()) {
        if (texture->descriptor().name == textures.at(eSlnMapTransparency)->descriptor().name) {
            EXPECT_EQ(texture->data(), textures.at(eSlnMapTransparency)->data());
        }
    }
}
