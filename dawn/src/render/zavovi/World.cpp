/*
 * Drives the planet renderer: it starts, updates and stops the world, puts an atlas or an
 * environment on the earth, places sun and camera, builds geometry, bakes light caches and picks.
 * The functions here keep no state of their own; they fetch the renderer's singletons on each call
 * and mostly do nothing when one is missing. The functions that set an environment return an
 * origin matrix, document space to planet space, and the caller hands it back to the sun, picking
 * and ray functions, which undo it to answer in document space. The atlas loaders expect a world
 * that is not started yet, and updates expect one that is.
 */
#include "render/zavovi/World.h"

#include "render/ToneMapping.h"
#include "render/zavovi/REDsdk.h"

#include "heliodon/SunPosition.h"

#include "ART/ART.h"
#include "RED/RED.h"

#include "foundation/diagnostics/Log.h"

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <cmath>
#include <string>
#include <unordered_map>

namespace quorin::dawn::zavovi {

namespace {

using detail::here;

// One of the world's singletons seen through its interface; a singleton that does not answer
// to it is logged and null.
template <class I> I* artSingleton(unsigned int classID) {
    // The factory answers a singleton's class id with the one shared object, so the pointer is
    // borrowed: nothing here owns or deletes it.
    RED::Object* singleton = ART::Factory::CreateInstance(classID);
    I* typed = singleton != nullptr ? singleton->As<I>() : nullptr;
    // Function name and line are written out as literals, so the log shows 58 wherever this line
    // stands in the file.
    foundation::verify(typed != nullptr, here("zavovi::detail::artSingleton", 58), "singleton.get()");
    return typed;
}

ART::IWorld* worldOf() {
    return artSingleton<ART::IWorld>(ART::CID_World);
}
ART::IObserver* observerOf() {
    return artSingleton<ART::IObserver>(ART::CID_Observer);
}
ART::IAssetManager* assetsOf() {
    return artSingleton<ART::IAssetManager>(ART::CID_AssetManager);
}

// A missing planet gives null without a log line, unlike a missing singleton. Callers that already
// hold the world pass it in; the overload below looks it up.
ART::IPlanet* earthOf(ART::IWorld* world) {
    RED::Object* planet = world != nullptr ? world->GetPlanet(ART::PID_EARTH) : nullptr;
    return planet != nullptr ? planet->As<ART::IPlanet>() : nullptr;
}
ART::IPlanet* earthOf() {
    return earthOf(worldOf());
}

ART::IOptions* worldOptions() {
    ART::IWorld* world = worldOf();
    return world != nullptr ? world->As<ART::IOptions>() : nullptr;
}

// Maps points and normals the world reports back into document space.
RED::Matrix inverseOfObserverTimes(const RED::Matrix& origin) {
    // The origin is applied first and the observer's matrix second, so the inverse of their
    // product undoes both in one step. With an origin that shifts x by 10 and an observer that
    // shifts it by 5, a reported x of 17 comes back as 2. The origin must be the one the scene was
    // placed with.
    RED::Matrix observerMatrix;
    if (ART::IObserver* observer = observerOf()) {
        ZAVOVI_VERIFY(observer->GetMatrix(observerMatrix));
    }
    RED::Matrix matrix = observerMatrix * origin;
    foundation::verify(matrix.Invert(), QUORIN_HERE, "matrix.Invert()");
    return matrix;
}

// Drops the fourth component without dividing by it, which suits the rigid and scaling matrices
// used here but not a projection.
glm::vec3 toVec3(const RED::Vector4& v) {
    return {float(v._x), float(v._y), float(v._z)};
}

// Narrow to float only after a point has been brought back to document space. At planet-sized
// values such as 6,400,000 neighbouring floats lie 0.5 apart, and the detail of a hit would be
// lost.
glm::vec3 toVec3(const RED::Vector3& v) {
    return {float(v._x), float(v._y), float(v._z)};
}

// The document's y-up normal of a normal in the kit's z-up axes.
glm::vec3 reorderedNormal(const RED::Vector3& n) {
    // Up (0, 0, 1) becomes (0, 1, 0), and (0, 1, 0) becomes (0, 0, -1). tangentAxisSystem makes
    // the same exchange of axes for whole matrices.
    return {float(n._x), float(n._z), float(-n._y)};
}

// Uses the first path alone and rejects a hit on a point primitive. The hit is taken to be in the
// leaf's own space, so the path's accumulated matrix lifts it to world space before toScene brings
// it to the document; framePicking starts from world space instead and must not share this code.
std::optional<WorldPick> firstPathPick(const std::vector<RED::ShapePath>& shapes,
                                       const RED::Matrix& toScene) {
    if (shapes.empty() || shapes.front().GetHitKind() == RED::PK_POINT) {
        return std::nullopt;
    }
    const RED::ShapePath& path = shapes.front();
    const RED::Matrix pathToWorld = pathMatrix(path);
    const RED::Matrix toDocument = toScene * pathToWorld;
    WorldPick pick;
    pick.point = toVec3(toDocument * path.GetHitPoint());
    pick.normal = toVec3(toDocument * path.GetHitNormal());
    // A zero normal stays zero; normalizing it would divide by zero and give NaN components.
    if (glm::length(pick.normal) > 0.0f) {
        pick.normal = glm::normalize(pick.normal);
    }
    pick.path = path;
    return pick;
}

} // namespace

// Raises each channel to the power 2.2, turning a display colour into a linear one: 0.5 becomes
// about 0.218, while 0 and 1 stay as they are. The fourth input is ignored and the result is
// opaque. Channels must not be negative, since such a power of a negative number is NaN.
RED::Color gamma(const float (&rgba)[4]) {
    constexpr float kExponent = 2.2f;
    return {std::pow(rgba[0], kExponent), std::pow(rgba[1], kExponent), std::pow(rgba[2], kExponent), 1.0};
}

void World::setupEarthSystem() {
    ART::IWorld* world = worldOf();
    ART::IObserver* observer = observerOf();
    if (world == nullptr || observer == nullptr) {
        return;
    }
    ZAVOVI_VERIFY(world->SetupEarthSystem());
    // Comes after the system's set-up because the earth is looked up in the world that the call
    // above has just furnished.
    ZAVOVI_VERIFY(observer->SetParentCelestialBody(world->GetPlanet(ART::PID_EARTH)));
}

bool World::isStarted() {
    const ART::IWorld* world = worldOf();
    return world != nullptr && world->IsStarted();
}

// True says that this call ran the start-up, not that the kit accepted it, since a refused Start
// is only logged; isStarted tells the real state. False means there is no world or it was running
// already, and then none of the options below are touched.
bool World::start(RED::IWindow* window) {
    ART::IWorld* world = worldOf();
    if (world == nullptr || world->IsStarted()) {
        return false;
    }
    ZAVOVI_VERIFY(world->SetRenderListNumber(1));
    foundation::verify(window != nullptr, here("zavovi::World::start", 774), "window");
    ZAVOVI_VERIFY(world->Start(window));
    if (ART::IOptions* options = world->As<ART::IOptions>()) {
        ZAVOVI_VERIFY(options->SetOptionValue(ART::OPTIONS_ENVIRONMENT_INTENSITY, 1.0));
        ZAVOVI_VERIFY(options->SetOptionValue(ART::OPTIONS_SHADOWS, 1));
        // Replaces a quality chosen earlier, so setOption has an effect that lasts only when it is
        // called after start.
        ZAVOVI_VERIFY(options->SetOptionValue(ART::OPTIONS_QUALITY, ART::QUALITY_INTERACTIVE));
    }
    return true;
}

bool World::update(bool skipRender) {
    ART::IWorld* world = worldOf();
    if (world == nullptr) {
        return false;
    }
    if (!foundation::verify(world->IsStarted(), here("zavovi::World::update", 790), "world->IsStarted()")) {
        return false;
    }
    // A wish to skip rendering is honoured only once the landscape has finished updating. While it
    // has not, the argument is false even for skipRender true, and the frame is rendered.
    return ZAVOVI_VERIFY(world->Update(world->IsLandscapeUpdateDone() && skipRender));
}

// Returns as soon as the update is under way, so true means started, not finished. There is no way
// to skip rendering here as there is in update.
bool World::startUpdate() {
    ART::IWorld* world = worldOf();
    if (world == nullptr) {
        return false;
    }
    if (!foundation::verify(world->IsStarted(), here("zavovi::World::startUpdate", 791), "world->IsStarted()")) {
        return false;
    }
    return ZAVOVI_VERIFY(world->UpdateInBackground());
}

// Does nothing for a world that is not running, so callers need not ask first.
void World::shutdown() {
    ART::IWorld* world = worldOf();
    if (world != nullptr && world->IsStarted()) {
        ZAVOVI_VERIFY(world->Shutdown());
    }
}

void World::resize(int width, int height) {
    ART::IWorld* world = worldOf();
    if (world == nullptr) {
        return;
    }
    struct {
        int x = 0;
        int y = 0;
    } size;
    ZAVOVI_VERIFY(world->GetWindowSize(size.x, size.y));
    // The window is resized only on a real change: 800 x 600 again makes no call, 800 x 601 does.
    // The sizes start at 0, so if the query leaves them untouched a resize is still asked for.
    if (size.x != width || size.y != height) {
        ZAVOVI_VERIFY(world->ResizeWindow(width, height));
    }
}

// Sets the quality and no other option; the value is one of the renderer's own quality constants,
// as in start.
void World::setOption(int value) {
    if (ART::IOptions* options = worldOptions()) {
        ZAVOVI_VERIFY(options->SetOptionValue(ART::OPTIONS_QUALITY, value));
    }
}

void World::setViewMatrix(const RED::Matrix& cameraTransformMatrix) {
    if (ART::IObserver* observer = observerOf()) {
        ZAVOVI_VERIFY(observer->SetViewMatrix(cameraTransformMatrix));
    }
}

void World::setFieldOfView(double focal) {
    if (ART::IObserver* observer = observerOf()) {
        // The parameter is the full opening angle in degrees, and the observer takes half of it in
        // radians: 60 becomes about 0.5236. setupRayViewpoint halves its angle in the same way, so
        // the same value suits both views.
        ZAVOVI_VERIFY(observer->SetFOV(glm::radians(focal * 0.5)));
    }
}

// The result depends on the origin, so the sun has to be set again whenever an environment call
// returns a new one.
void World::setSun(const SunPosition& sun, const RED::Matrix& origin) {
    ART::IPlanet* earth = earthOf();
    if (earth == nullptr) {
        return;
    }
    // The sun's direction is in document axes; the origin takes it to the planet's.
    const glm::vec3 direction = sun.direction();
    RED::Matrix pas;
    // Puts the sun at the planet's sun distance along the direction, which therefore has to be of
    // length 1; a longer vector would move the sun away in proportion.
    pas.SetTranslation(RED::Vector3(direction.x, direction.y, direction.z) * earth->GetSunDistance());
    pas = origin * pas;
    // The planet is given the inverse of the sun's placement. With an identity origin and a sun
    // straight up at distance d, the placement shifts y by d and the matrix handed over shifts it
    // by -d.
    foundation::verify(pas.Invert(), QUORIN_HERE, "pas.Invert()");
    ZAVOVI_VERIFY(earth->SetSunMatrix(pas));
}

// Shapes added here are the ones pickCustomShapes looks through. Pass the same root to
// removeCustomShape to take it out again.
void World::addCustomShape(RED::ObjectRef root) {
    if (ART::IWorld* world = worldOf()) {
        ZAVOVI_VERIFY(world->AddCustomShape(root));
    }
}

void World::removeCustomShape(RED::ObjectRef root) {
    if (ART::IWorld* world = worldOf()) {
        ZAVOVI_VERIFY(world->RemoveCustomShape(root));
    }
}

// Works on the viewpoint the observer owns, and returns silently when any link of that chain is
// missing. Unlike applyToneMapping it leaves the dynamic-luminance switch and the tone curve as
// they are.
void World::setToneMapping(const ToneMapping& tm) {
    ART::IObserver* observer = observerOf();
    RED::Object* object = observer != nullptr ? observer->GetViewpoint() : nullptr;
    RED::IViewpoint* viewpoint = object != nullptr ? object->As<RED::IViewpoint>() : nullptr;
    if (viewpoint == nullptr) {
        return;
    }
    RED::PostProcess& pp = viewpoint->GetPostProcessSettings();
    pp.OverrideLuminance(tm.average, tm.logAverage, tm.sampleCount, tm.min, tm.max);
    pp.SetToneMapping(tm.tmo);
    pp.SetExposure(tm.exposure);
    pp.SetGamma(tm.gamma);
}

// Turns the planet's local frame of east, north and up into the document's y-up frame at the same
// position. Without an earth the default matrix is returned.
RED::Matrix World::tangentAxisSystem(const RED::Vector3& position) {
    const ART::IPlanet* earth = earthOf();
    RED::Matrix target;
    if (earth == nullptr) {
        return target;
    }
    ZAVOVI_VERIFY(earth->GetTangentAxisSystem(target, &(position._x)));
    RED::Matrix result;
    // East stays x, up moves from third to second column, and the third becomes minus north, which
    // keeps the frame right-handed. A document point (0, 0, -5) therefore lies 5 units north of
    // the position.
    result.SetColumn(0, target.GetColumn(0));
    result.SetColumn(1, target.GetColumn(2));
    const RED::Vector4 north = target.GetColumn(1);
    result.SetColumn(2, RED::Vector4(-north._x, -north._y, -north._z, 0.0));
    result.SetColumn(3, target.GetColumn(3));
    return result;
}

RED::Matrix World::worldOrigin() {
    const ART::IPlanet* earth = earthOf();
    const double radius = earth != nullptr ? earth->GetRadius() : 0.0;
    // The frame is taken on the planet's z axis, 10 above the surface, and then lowered. For a
    // radius of 6,360,000 the height goes from 6,360,010 to about 6,360,000.001. The lowering
    // changes the position only; the axes stay those found at the higher point.
    RED::Matrix origin = tangentAxisSystem(RED::Vector3(0.0, 0.0, 1.0) * (radius + 10.0));
    // 0.001 above the surface, along the planet's axis.
    origin.SetTranslation(origin.GetTranslation() + RED::Vector3(0.0, 0.0, -9.998999999952503));
    return origin;
}

bool World::hasAtlas() {
    const ART::IPlanet* earth = earthOf();
    return earth != nullptr && earth->HasAtlas();
}

// Does nothing when there is no atlas, so the functions that set an environment call it without
// asking.
void World::clearAtlas() {
    ART::IPlanet* earth = earthOf();
    ART::IAssetManager* assets = assetsOf();
    if (earth == nullptr || assets == nullptr || !earth->HasAtlas()) {
        return;
    }
    // Read first, because the planet no longer knows the atlas after the next line. It is detached
    // before it is deleted so that the planet never refers to a deleted atlas.
    RED::Object* previous = earth->GetAtlas();
    ZAVOVI_VERIFY(earth->SetAtlas(nullptr));
    ZAVOVI_VERIFY(assets->DeleteAtlas(previous));
}

// The old atlas goes before the new one is read, so a failed load leaves the earth without any.
// Identity is returned on failure, but also for an atlas that loaded well and has no cameras, so
// it cannot serve as an error sign.
RED::Matrix World::loadAtlas(const std::filesystem::path& filePath) {
    clearAtlas();
    ART::IAssetManager* assets = assetsOf();
    ART::IWorld* world = worldOf();
    ART::IPlanet* earth = earthOf(world);
    if (assets == nullptr || earth == nullptr) {
        return RED::Matrix::IDENTITY;
    }
    RED::Object* atlas = nullptr;
    std::vector<ART::AtlasCamera> cameras;
    void* context = nullptr;
    // The wide string is a temporary that lives until this call ends; the kit gets a pointer into
    // it that is valid only that long.
    ZAVOVI_VERIFY(assets->LoadAtlas(atlas, cameras, context, filePath.wstring().c_str(),
                                    detail::progressCallback, nullptr));
    if (atlas == nullptr) {
        return RED::Matrix::IDENTITY;
    }
    // Only logs. With a running world the atlas is set all the same.
    foundation::verify(!world->IsStarted(), here("zavovi::World::loadAtlas", 1135), "!world->IsStarted()");
    ZAVOVI_VERIFY(earth->SetAtlas(atlas));
    if (cameras.empty()) {
        return RED::Matrix::IDENTITY;
    }
    // The first camera's position becomes the document's origin, so the document stands where the
    // atlas was viewed from.
    return tangentAxisSystem(cameras.front().position);
}

// Follows loadAtlas with a plain atlas in the ground colour. It has no cameras to stand at, so the
// origin is the fixed spot from worldOrigin.
RED::Matrix World::loadEmptyAtlas() {
    clearAtlas();
    ART::IAssetManager* assets = assetsOf();
    ART::IWorld* world = worldOf();
    ART::IPlanet* earth = earthOf(world);
    if (assets == nullptr || earth == nullptr) {
        return RED::Matrix::IDENTITY;
    }
    RED::Object* atlas = nullptr;
    const float(&groundColor)[4] = kGroundColor;
    // generateGICache passes the same converted colour, so the ground that is shown and the ground
    // that light is baked with agree; change both together.
    ZAVOVI_VERIFY(assets->CreateAtlas(atlas, zavovi::gamma(groundColor)));
    if (atlas == nullptr) {
        return RED::Matrix::IDENTITY;
    }
    foundation::verify(!world->IsStarted(), here("zavovi::World::loadEmptyAtlas", 1135),
                       "!world->IsStarted()");
    ZAVOVI_VERIFY(earth->SetAtlas(atlas));
    return worldOrigin();
}

// The direction goes to createSkyLight unchanged, so it must already be in kit space and point
// towards the sun. The sky light itself is only a means to the texture and is deleted on return.
RED::Matrix World::setPhysicalSky(const glm::vec3& sunDirection, int width) {
    const KitPtr<RED::ILightShape> sky =
        createSkyLight(RED::Vector3(sunDirection.x, sunDirection.y, sunDirection.z));
    ImagePtr texture = createPhysicalSkyTexture(sky.get(), width);
    ART::IPlanet* earth = earthOf();
    if (!texture || earth == nullptr) {
        return RED::Matrix::IDENTITY;
    }
    // The atlas is cleared only once the texture and the earth are known to exist, so an early
    // failure leaves the present surroundings in place. loadAtlas works the other way round.
    clearAtlas();
    const double intensityScale = 1.0;
    RED::IImage2D* image = texture.release(); // the earth takes the image
    ZAVOVI_VERIFY(earth->SetEnvironment(image, intensityScale, RED::Matrix::IDENTITY, 10000));
    return worldOrigin();
}

// Without an image object or an earth it returns before anything has changed. The atlas is removed
// only after the load call, and releasing the pointer then hands the image to the earth.
RED::Matrix World::setImageEnvironment(const std::filesystem::path& path, double intensityScale) {
    ImagePtr image = createImage2D();
    ART::IPlanet* earth = earthOf();
    if (!image || earth == nullptr) {
        return RED::Matrix::IDENTITY;
    }
    ZAVOVI_VERIFY(RED::ImageTools::Load(image, path.string().c_str(), RED::FMT_FLOAT_RGB, true, false,
                                        RED::TGT_TEX_RECT, zavovi::ResourceManager::state()));
    clearAtlas();
    ZAVOVI_VERIFY(earth->SetEnvironment(image.release(), intensityScale, RED::Matrix::IDENTITY, 10000));
    return worldOrigin();
}

// Converts a kit shape tree into renderer geometry; the result is what createInstanceGeometry,
// refreshMaterial and materialsOf work on.
RED::Object* World::createGeometry(RED::ObjectRef root) {
    ART::IAssetManager* assets = assetsOf();
    if (assets == nullptr) {
        return nullptr;
    }
    RED::Object* geometry = nullptr;
    // Both stay empty: no names are excluded and no ids are mapped, so together with all layers
    // the whole tree goes in.
    const std::vector<std::string> excludednames;
    const std::unordered_map<std::string, std::string> idToNames;
    ZAVOVI_VERIFY(
        assets->CreateGeometry(geometry, root, RED::LayerSet::ALL_LAYERS, excludednames, idToNames, false));
    if (!foundation::verify(geometry != nullptr, here("zavovi::World::createGeometry", 813), "geometry")) {
        return nullptr;
    }
    // Geometry without this interface is still returned, only without the detail level and picking
    // tolerance set here.
    if (auto* iGeometry = geometry->As<ART::IGeometry>()) {
        ZAVOVI_VERIFY(iGeometry->SetLevelOfDetail(0));
        ZAVOVI_VERIFY(iGeometry->SetPickingTolerance(0.01));
    }
    return geometry;
}

// A null geometry gives null quietly, while an instance the kit fails to make is logged and also
// comes back as null, so callers test the result in both cases.
RED::Object* World::createInstanceGeometry(RED::ObjectRef geometry) {
    ART::IAssetManager* assets = assetsOf();
    if (!geometry || assets == nullptr) {
        return nullptr;
    }
    RED::Object* instance = nullptr;
    ZAVOVI_VERIFY(assets->CreateGeometryInstance(instance, geometry));
    foundation::verify(instance != nullptr, here("zavovi::World::createInstanceGeometry", 825), "instance");
    return instance;
}

// Expects an instance from createInstanceGeometry; an object that does not answer to the instance
// interface is ignored without a log line. Nothing here turns the backdrop off again.
void World::setBackdrop(RED::ObjectRef instance) {
    RED::Object* object = instance.get();
    auto* placement = object != nullptr ? object->As<ART::IGeometryInstance>() : nullptr;
    if (placement != nullptr) {
        ZAVOVI_VERIFY(placement->SetBackdrop(true));
    }
}

void World::removeGeometry(RED::ObjectRef geometry) {
    ART::IPlanet* earth = earthOf();
    if (!geometry || earth == nullptr) {
        return;
    }
    ZAVOVI_VERIFY(earth->RemoveGeometry(geometry));
}

// The index is a material slot of the geometry, such as the first half of a pair from materialsOf.
void World::refreshMaterial(RED::ObjectRef geometry, int index) {
    auto* iGeometry = geometry ? geometry.get()->As<ART::IGeometry>() : nullptr;
    if (iGeometry == nullptr) {
        return;
    }
    // The geometry decides during its refresh whether the planet must follow. Starting from false
    // means a refused call leads to no planet refresh.
    bool needPlanetRefresh = false;
    ZAVOVI_VERIFY(iGeometry->RefreshMaterial(needPlanetRefresh, index));
    ART::IPlanet* earth = earthOf();
    if (needPlanetRefresh && earth != nullptr) {
        ZAVOVI_VERIFY(earth->RefreshGeometry(geometry));
    }
}

// One source material can fill several slots, so the answer is a list. If slots 0, 1 and 2 come
// from materials A, B and A, asking for A gives slots 0 and 2, each with the renderer's own
// material. Sources are compared by address, so an equal copy does not match.
std::vector<std::pair<int, RED::Object*>> World::materialsOf(RED::ObjectRef geometry,
                                                             RED::ObjectRef material) {
    std::vector<std::pair<int, RED::Object*>> slots;
    const auto* iGeometry = geometry ? geometry.get()->As<ART::IGeometry>() : nullptr;
    if (iGeometry == nullptr) {
        return slots;
    }
    int count = 0;
    ZAVOVI_VERIFY(iGeometry->GetMaterialsCount(count));
    for (int index = 0; index < count; ++index) {
        RED::Object* artMaterial = nullptr;
        RED::Object* source = nullptr;
        // A slot that cannot be read is logged and skipped, and the remaining slots are still
        // looked at.
        if (ZAVOVI_VERIFY(iGeometry->GetMaterial(artMaterial, source, index)) && source == material.get()) {
            slots.emplace_back(index, artMaterial);
        }
    }
    return slots;
}

bool World::generateGICache(ART::GICaches& caches, RED::ObjectRef root,
                            const ART::GIFilteringPositions& filterposIndoor,
                            const ART::GIFilteringPositions& filterposOutdoor, const GIBakeSettings& settings,
                            void (*callback)(float, void*), void* userData) {
    ART::IAssetManager* assets = assetsOf();
    if (assets == nullptr) {
        return false;
    }
    const float(&groundColor)[4] = World::kGroundColor;
    // These names bind to the fields of GIBakeSettings by position, not by name. Reordering its
    // fields, or swapping two of the same type, would feed wrong values to the bake without a
    // compile error; adding or removing one stops the build until this list follows. The names are
    // references, so the settings are not copied.
    const auto& [portals, splitters, bakedLightsFull, bakedLightsIndirect, bakedLightsShared, hasGround,
                 groundAltitude, giCacheSamplesCount, lightsSamplingRate, giCacheHemiSamplingRate,
                 giCacheInterpSamplesCount, giEstimatorSamplingRate, giEstimatorInterpSamplesCount,
                 giCacheMergeBorderShrink] = settings;
    return ZAVOVI_VERIFY(assets->GenerateGeometryGICache(
        caches.giCaches, caches.giCachesBakedLights, caches.aoCaches, caches.groundAo, caches.groundBc, root,
        RED::LayerSet::ALL_LAYERS, filterposIndoor, filterposOutdoor, portals, splitters, bakedLightsFull,
        bakedLightsIndirect, bakedLightsShared, hasGround, zavovi::gamma(groundColor), groundAltitude,
        giCacheSamplesCount, lightsSamplingRate, giCacheHemiSamplingRate, giCacheInterpSamplesCount,
        giEstimatorSamplingRate, giEstimatorInterpSamplesCount, giCacheMergeBorderShrink, false,
        caches.sunDirection, callback, userData));
}

// Fills one set for one kind of space. A bake needs two calls, with indoor true and then false,
// for the two position arguments of generateGICache.
bool World::generateFilteringPositions(ART::GIFilteringPositions& filterpos, const RED::Vector3& ref,
                                       bool indoor, RED::ObjectRef root, double spacing,
                                       double groundAltitude) {
    ART::IAssetManager* assets = assetsOf();
    if (assets == nullptr) {
        return false;
    }
    return ZAVOVI_VERIFY(
        assets->GenerateGIFilteringPositions(filterpos, ref, indoor, root, spacing, groundAltitude));
}

// Reaches the bake through the asset manager, so it needs neither the caches nor the root that
// generateGICache was given.
void World::stopGICache() {
    if (ART::IAssetManager* assets = assetsOf()) {
        ZAVOVI_VERIFY(assets->StopGenerateGeometryGICache());
    }
}

// Tries the geometry first and the rest of the world second. A result whose geometry is null
// therefore comes from the second try.
std::optional<WorldPick> World::pick(const RED::Matrix& origin, int x, int y) {
    ART::IWorld* world = worldOf();
    if (world == nullptr) {
        return std::nullopt;
    }
    bool hasPicked = false;
    RED::Vector3 p;
    RED::Vector3 n;
    RED::Object* geometry = nullptr;
    RED::ShapePath path;
    ZAVOVI_VERIFY(world->PickGeometry(hasPicked, p, n, geometry, path, x, y));
    if (!hasPicked) {
        // Clears whatever the failed first try may have written, so the result carries no stale
        // object or path. The second pick reports no normal, so straight up is assumed, which
        // reorderedNormal turns into (0, 1, 0) in the document.
        geometry = nullptr;
        path = RED::ShapePath();
        n = RED::Vector3(0.0, 0.0, 1.0);
        ZAVOVI_VERIFY(world->Pick(hasPicked, p, x, y, true, false, false));
    }
    if (!hasPicked) {
        return std::nullopt;
    }
    const RED::Matrix toDocument = inverseOfObserverTimes(origin);
    WorldPick pick;
    pick.point = toVec3(toDocument.TransformPoint(p));
    // The normal only has its axes exchanged; the inverse matrix is applied to the point alone.
    pick.normal = reorderedNormal(n);
    pick.geometry = geometry;
    pick.path = path;
    return pick;
}

// Picks through a kit window and render list and does not touch the planet world, so it needs no
// origin. The layer set narrows the hit test to one layer, and only the first path found is used.
std::optional<WorldPick> World::framePicking(RED::IWindow* window, RED::IViewpointRenderList* vrl, int x,
                                             int y, unsigned int layer) {
    if (window == nullptr || vrl == nullptr) {
        return std::nullopt;
    }
    std::vector<RED::ShapePath> shapes;
    const RED::LayerSet layerSet = zavovi::layerSet(layer);
    ZAVOVI_VERIFY(window->FramePicking(shapes, vrl, x, y, &layerSet));
    if (shapes.empty() || shapes.front().GetHitKind() == RED::PK_POINT) {
        return std::nullopt;
    }
    // The kit reports the hit in its world space; the scene is what hangs under the list's root
    // (the path's first shape), so the root's own matrix is undone, and only that: undoing the
    // whole path would give the picked leaf's local space instead.
    const RED::ShapePath& path = shapes.front();
    RED::Matrix toScene;
    RED::Object* root = path.GetShapes().empty() ? nullptr : path.GetShapes().front();
    if (const auto* rootTransform = root != nullptr ? root->As<RED::ITransformShape>() : nullptr) {
        // With a root shifted by 100 in x and a leaf under it by 5, a hit at 107 becomes 7 in the
        // scene; undoing the whole path would give 2. A root that is no transform leaves the
        // matrix at its default.
        toScene = rootTransform->GetMatrix();
        foundation::verify(toScene.Invert(), QUORIN_HERE, "matrix.Invert()");
    }
    WorldPick pick;
    pick.point = toVec3(toScene * path.GetHitPoint());
    pick.normal = toVec3(toScene * path.GetHitNormal());
    if (glm::length(pick.normal) > 0.0f) {
        pick.normal = glm::normalize(pick.normal);
    }
    pick.path = path;
    return pick;
}

std::optional<WorldPick> World::pickCustomShapes(const RED::Matrix& origin, int x, int y) {
    ART::IWorld* world = worldOf();
    if (world == nullptr) {
        return std::nullopt;
    }
    bool hasPicked = false;
    std::vector<RED::ShapePath> shapes;
    ZAVOVI_VERIFY(world->PickCustomShapes(hasPicked, shapes, x, y));
    if (!hasPicked) {
        return std::nullopt;
    }
    // Only the origin is undone here, whereas pick undoes the observer's matrix as well.
    // firstPathPick supplies the step from the leaf to world space, and still answers nothing if
    // the list is empty despite a reported hit.
    RED::Matrix matrix = origin;
    foundation::verify(matrix.Invert(), QUORIN_HERE, "matrix.Invert()");
    return firstPathPick(shapes, matrix);
}

// Returns the eye and a direction of length 1, both in document space, for a pixel of the world's
// window.
std::pair<glm::vec3, glm::vec3> World::primaryRay(const RED::Matrix& origin, int x, int y) {
    const ART::IObserver* observer = observerOf();
    RED::Vector3 e;
    RED::Vector3 p(0.0, 0.0, -1.0);
    if (observer != nullptr) {
        ZAVOVI_VERIFY(observer->GetPrimaryRay(e, p, x, y));
    }
    const RED::Matrix toDocument = inverseOfObserverTimes(origin);
    // The kit gives two points, not a direction. Both are transformed as points and subtracted
    // afterwards, so the translation cancels out and any scale is removed by the division below.
    const glm::vec3 eye = toVec3(toDocument.TransformPoint(e));
    const glm::vec3 point = toVec3(toDocument.TransformPoint(p));
    const glm::vec3 along = point - eye;
    const float length = glm::length(along);
    // Two equal points give a zero direction instead of a division by zero; callers can meet that
    // when the matrix or the ray is degenerate.
    return {eye, length > 0.0f ? along / length : along};
}

void setSpotCone(RED::Object* object, double coneDegrees, double falloff) {
    auto* light = object != nullptr ? object->As<ART::ILight>() : nullptr;
    if (light == nullptr) {
        return;
    }
    constexpr double kRadiansPerDegree = 0.017453292;
    constexpr double kTolerance = 1e-6;
    // Splits half the cone into a full-strength part and a fading rim, with falloff as the rim's
    // share from 0 to 1. A 60 degree cone with falloff 0.25 gives 22.5 degrees (about 0.3927) and
    // 7.5 degrees (about 0.1309), which add up to the half cone of 30.
    const double spotAngle = (1.0 - falloff) * coneDegrees * 0.5 * kRadiansPerDegree;
    const double spotFallOff = falloff * coneDegrees * 0.5 * kRadiansPerDegree;
    // Sent only when the angle differs by more than the tolerance, so repeating the same cone does
    // not alter the light through rounding alone.
    if (std::abs(light->GetSpotAngle() - spotAngle) > kTolerance) {
        ZAVOVI_VERIFY(light->SetSpotAngle(spotAngle));
    }
    if (std::abs(light->GetSpotFalloff() - spotFallOff) > kTolerance) {
        ZAVOVI_VERIFY(light->SetSpotFalloff(spotFallOff));
    }
    ZAVOVI_VERIFY(light->SetShadowMapSize(256));
}

// The light gets no separate intensity here, so the colour must already be multiplied by it.
void setLightColor(RED::Object* object, const RED::Color& colorIntesity) {
    if (auto* light = object != nullptr ? object->As<ART::ILight>() : nullptr) {
        ZAVOVI_VERIFY(light->SetDiffuse(colorIntesity));
    }
}

void setLightActive(RED::Object* object, bool enabled) {
    auto* light = object != nullptr ? object->As<ART::ILight>() : nullptr;
    // Compared first, so setting the state a light already has makes no kit call.
    if (light != nullptr && light->IsActive() != enabled) {
        ZAVOVI_VERIFY(light->SetActive(enabled));
    }
}

void setLightBaked(RED::Object* object, bool baked) {
    if (auto* light = object != nullptr ? object->As<ART::ILight>() : nullptr) {
        // False actively puts the light back to dynamic; it does not mean that the mode is left
        // alone.
        ZAVOVI_VERIFY(light->SetBakeMode(baked ? ART::LBM_BAKED : ART::LBM_DYNAMIC));
    }
}

} // namespace quorin::dawn::zavovi
