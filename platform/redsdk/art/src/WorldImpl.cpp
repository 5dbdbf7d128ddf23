/*
 * Keeps one process-wide world that draws the earth's environment, the placed geometries and the
 * custom shapes into an extra render list of a kit window. Start builds the list, two viewpoints
 * and the root transforms; sync then brings the observer's camera and the planet's state into
 * them, and the updates and picks run it before they draw or test. Changes on the planet are
 * noticed by comparing its version numbers with those last drawn. Shutdown takes down what Start
 * and the rebuilds made, but custom roots and option values stay for the next Start.
 */
#include "WorldImpl.h"

#include "AtlasImpl.h"
#include "GeometryImpl.h"
#include "GeometryInstanceImpl.h"
#include "ObserverImpl.h"
#include "PlanetImpl.h"
#include "core/FrameGate.h"

#include "RED/Factory.h"
#include "RED/ILightShape.h"
#include "RED/IMaterial.h"
#include "RED/IMeshShape.h"
#include "RED/ITransformShape.h"
#include "RED/IViewpoint.h"
#include "image/Image2DImpl.h"
#include "scene/ViewpointImpl.h"
#include "window/Picking.h"
#include "window/ViewpointRenderListImpl.h"
#include "window/WindowImpl.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace ART::detail {

using RED::detail::ViewpointImpl;
using RED::detail::ViewpointRenderListImpl;
using RED::detail::WindowImpl;

namespace {
// Half the side of the ground drawn for an atlas, in metres.
constexpr float groundHalfSize = 1000.0f;
// The sky shown and the ambient light given when the earth has no environment image.
constexpr RED::Color defaultSky{0.55, 0.7, 0.9};
constexpr RED::Color defaultAmbient{0.3};
constexpr int finalSamples = 4;

// A null parent gives a free-standing transform, as Start needs for the root. Any other parent
// must itself be a transform shape, since the result of the cast is used directly.
RED::Object* makeTransform(RED::Object* parent) {
    RED::Object* transform = RED::Factory::CreateInstance(RED::CID_TransformShape);
    if (parent) {
        parent->As<RED::ITransformShape>()->AddChild(transform, RED_SHP_DAG_UPDATE, kitState());
    }
    return transform;
}

// Builds a square in the plane z = 0 with its normals along +Z. The mesh is returned and the
// material comes back through the reference, because the caller keeps a handle on the material to
// delete it separately.
RED::Object* makeGround(const RED::Color& color, RED::Object*& material) {
    const float h = groundHalfSize;
    const float positions[] = {-h, -h, 0, h, -h, 0, h, h, 0, -h, h, 0};
    const float normals[] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    // One texture repeat per metre.
    const float uvs[] = {-h, -h, h, -h, h, h, -h, h};
    // Both triangles run counterclockwise seen from +Z, in agreement with the normals.
    const int triangles[] = {0, 1, 2, 0, 2, 3};
    const RED::State state = kitState();
    RED::Object* mesh = RED::Factory::CreateInstance(RED::CID_MeshShape);
    auto* ground = mesh->As<RED::IMeshShape>();
    ground->SetArray(RED::MCL_VERTEX, positions, 4, 3, RED::MFT_FLOAT, state);
    ground->SetArray(RED::MCL_NORMAL, normals, 4, 3, RED::MFT_FLOAT, state);
    ground->SetArray(RED::MCL_TEX0, uvs, 4, 2, RED::MFT_FLOAT, state);
    ground->AddTriangles(triangles, 2, state);
    resources().CreateMaterial(material, state);
    material->As<RED::IMaterial>()->SetupGenericDiffuseMaterial(false, color, nullptr, RED::Matrix::IDENTITY,
                                                                RED::MCL_TEX0, &RED::LayerSet::ALL_LAYERS,
                                                                nullptr, &resources(), state);
    ground->SetMaterial(material, state);
    return mesh;
}

// Gives null both for a handle whose object is gone and for an object without the interface.
template <class I> I* as(const Handle<RED::Object>& handle) {
    RED::Object* object = handle.get();
    return object ? object->As<I>() : nullptr;
}
} // namespace

WorldImpl& WorldImpl::instance() {
    // Lives as long as the program: the kit's singletons are never deleted.
    static WorldImpl* world = new WorldImpl();
    return *world;
}

// The same product that rebuildEnvironment gives its ambient light when the earth has no
// environment. The two must change together.
RED::Color WorldImpl::ambientSky() const {
    return scaled(defaultAmbient, m_environmentIntensity);
}

// Only raises a flag that GetPlanet tests. Shutdown leaves it up, so the earth stays available
// between two starts.
RED_RC WorldImpl::SetupEarthSystem() {
    // Kit entries nest: Start calls this method, sync can call Shutdown and the option setters
    // call each other, each from inside an entry.
    RED_KIT_ENTRY();
    if (m_earth) {
        return RED_NOTHING_CHANGED;
    }
    m_earth = true;
    return RED_OK;
}

RED::Object* WorldImpl::GetPlanet(PLANET_ID planet) {
    RED_KIT_ENTRY();
    if (!m_earth || planet != PID_EARTH) {
        fail(RED_NOT_FOUND, "ART::IWorld::GetPlanet: no planet " + std::to_string(int(planet)));
        return nullptr;
    }
    return &PlanetImpl::instance();
}

RED_RC WorldImpl::SetRenderListNumber(int number) {
    RED_KIT_ENTRY();
    if (number != 1) {
        return fail(RED_BAD_PARAM, "ART::IWorld::SetRenderListNumber: the world draws into list number 1");
    }
    m_listNumber = number;
    return RED_OK;
}

RED_RC WorldImpl::Start(RED::ObjectRef window) {
    RED_KIT_ENTRY();
    if (m_started) {
        return fail(RED_WORKFLOW_ERROR, "ART::IWorld::Start: the world is already started");
    }
    auto* kitWindow = dynamic_cast<WindowImpl*>(window.get());
    if (!kitWindow || !isLive(window.get())) {
        return fail(RED_INVALID_OBJECT, "ART::IWorld::Start: not a live kit window");
    }
    // The result is dropped on purpose: RED_NOTHING_CHANGED just means that the caller set the
    // earth up beforehand.
    SetupEarthSystem();
    RED::Object* own = nullptr;
    // The world's list takes its first size from the window's list 0. Later sizes come through
    // ResizeWindow.
    kitWindow->GetVRL(own, 0);
    int width = 1, height = 1;
    own->As<RED::IViewpointRenderList>()->GetSize(width, height);
    auto* list =
        Registry::instance().make<ViewpointRenderListImpl>(kitWindow, width, height, RED::FMT_RGBA, true);
    kitWindow->setWorldList(list);
    m_window = Handle<WindowImpl>(kitWindow);
    m_list = Handle<ViewpointRenderListImpl>(list);

    const RED::State state = kitState();
    m_scene = Handle<RED::Object>(RED::Factory::CreateInstance(RED::CID_Viewpoint));
    m_overlay = Handle<RED::Object>(RED::Factory::CreateInstance(RED::CID_Viewpoint));
    // The order counts: the scene goes in first and the overlay second, so that custom shapes are
    // drawn over the scene.
    list->InsertViewpoint(m_scene.get(), state);
    list->InsertViewpoint(m_overlay.get(), state);
    m_root = Handle<RED::Object>(makeTransform(nullptr));
    // pickNearestGeometry relies on this nesting: it expects the geometry root as the second shape
    // of a hit path and an instance's transform as the third.
    m_geometryRoot = Handle<RED::Object>(makeTransform(m_root.get()));
    as<RED::IViewpoint>(m_scene)->AddShape(m_root.get(), state);
    auto* overlay = as<RED::IViewpoint>(m_overlay);
    // Custom roots can be added before Start and deleted by their owners since then. Dead handles
    // read null and are dropped, then the survivors go into the new overlay.
    std::erase_if(m_customRoots, [](const Handle<RED::Object>& root) { return !root.get(); });
    for (const Handle<RED::Object>& root : m_customRoots) {
        overlay->AddShape(root.get(), state);
    }
    // Must be set before sync, which calls Shutdown when the window is gone, and Shutdown does
    // nothing while this flag is false.
    m_started = true;
    // The new viewpoints and roots are empty even if the planet has not changed since the last
    // run. Forgetting the drawn versions makes sync fill them, provided that the planet's own
    // versions are not 0.
    m_environmentDrawn = 0;
    m_volumeDrawn = 0;
    m_geometryDrawn = 0;
    return sync();
}

// Serves both Shutdown and the start of a rebuild. The ground's transform goes before the
// environment root it hangs under. The resets matter because a rebuild without an atlas does not
// assign the two ground handles again.
void WorldImpl::deleteEnvironment() {
    deleteKitObject(m_groundTransform.get());
    deleteKitObject(m_environmentRoot.get());
    deleteKitObject(m_groundMaterial.get());
    m_groundTransform.reset();
    m_environmentRoot.reset();
    m_groundMaterial.reset();
}

RED_RC WorldImpl::Shutdown() {
    RED_KIT_ENTRY();
    if (!m_started) {
        return RED_NOTHING_CHANGED;
    }
    // While the window lives, the list is given up through it. The list is destroyed directly only
    // if it has outlived its window, so just one of the two paths runs.
    if (WindowImpl* window = m_window.get()) {
        window->setWorldList(nullptr);
    } else if (ViewpointRenderListImpl* list = m_list.get()) {
        Registry::instance().destroy(list);
    }
    deleteEnvironment();
    // A bake lights the scene it was made for while the world shows it.
    PlanetImpl::instance().setIrradianceVolume(nullptr);
    // The viewpoints go before the shapes they show, and the geometry root before its parent.
    deleteKitObject(m_scene.get());
    deleteKitObject(m_overlay.get());
    deleteKitObject(m_geometryRoot.get());
    deleteKitObject(m_root.get());
    for (Handle<RED::Object>* handle : {&m_scene, &m_overlay, &m_geometryRoot, &m_root}) {
        handle->reset();
    }
    m_list.reset();
    m_window.reset();
    m_started = false;
    return RED_OK;
}

// Runs on the thread of the caller, before any drawing starts. A failure means that the world has
// already been shut down, so callers must return at once and not touch the handles.
RED_RC WorldImpl::sync() {
    if (!m_window.get() || !m_list.get()) {
        Shutdown();
        return fail(RED_INVALID_OBJECT, "ART::IWorld: the world's window is gone; the world is shut down");
    }
    const ObserverImpl& observer = ObserverImpl::instance();
    ViewpointRenderListImpl& list = *m_list.get();
    // Height over width: a 1920 by 1080 list gives 0.5625. The lower bound of 1 keeps a zero width
    // from dividing by zero.
    const double ratio = double(list.height()) / double(std::max(list.width(), 1));
    const RED::State state = kitState();
    // Both viewpoints get the same camera, otherwise custom shapes would drift against the scene
    // below them.
    for (const Handle<RED::Object>* handle : {&m_scene, &m_overlay}) {
        auto* viewpoint = as<RED::IViewpoint>(*handle);
        viewpoint->SetViewingMatrix(observer.GetViewMatrix(), state);
        viewpoint->SetFrustumPerspective(observer.GetFOV(), ratio, state);
    }
    list.SetHardAntiAlias(m_quality >= QUALITY_FINAL ? finalSamples : 0, state);
    PlanetImpl& earth = PlanetImpl::instance();
    // Tested for inequality, not for a larger number, so that resetting the drawn version to 0
    // also leads to a rebuild. The setters for shadows and intensity depend on this.
    if (earth.environmentVersion() != m_environmentDrawn) {
        rebuildEnvironment();
        m_environmentDrawn = earth.environmentVersion();
    }
    // The call fills in the version along with the volume. A null volume is passed on as well, so
    // taking the volume away from the planet reaches the viewpoint too.
    std::uint64_t volumeVersion = 0;
    std::shared_ptr<const RED::detail::IrradianceVolume> volume = earth.irradianceVolume(volumeVersion);
    if (volumeVersion != m_volumeDrawn) {
        if (auto* scene = dynamic_cast<ViewpointImpl*>(m_scene.get())) {
            scene->setIrradianceVolume(std::move(volume));
        }
        m_volumeDrawn = volumeVersion;
    }
        // Asking for the instances forgets deleted ones, which changes the geometry version.
    const std::vector<GeometryInstanceImpl*> instances = earth.instances();
    // Read after the instances were fetched. Read earlier, the number could miss a deletion
    // noticed by that call, and the old transforms would stay attached until a later sync.
    if (earth.geometryVersion() != m_geometryDrawn) {
        syncGeometries(instances);
        m_geometryDrawn = earth.geometryVersion();
    }
    return RED_OK;
}

// Throws the old sun, ambient light and ground away and builds them from the planet's present
// state. Needs a live root, scene viewpoint and list, which sync and Start provide.
void WorldImpl::rebuildEnvironment() {
    deleteEnvironment();
    const PlanetImpl& earth = PlanetImpl::instance();
    const RED::State state = kitState();
    RED::Object* environment = makeTransform(m_root.get());
    m_environmentRoot = Handle<RED::Object>(environment);
    auto* node = environment->As<RED::ITransformShape>();

    RED::Object* sun = RED::Factory::CreateInstance(RED::CID_LightShape);
    auto* sunLight = sun->As<RED::ILightShape>();
    // The direction is negated: a sun direction of (0, 0, 1) reaches the light as (0, 0, -1), down
    // onto a ground whose normals point up.
    sunLight->SetDirectionalLight(-earth.GetSunDirection(), earth.sunColor(), earth.sunColor(), state);
    sunLight->SetRenderMode(RED::RM_SHADOW_CASTER, m_shadows, state);
    sunLight->SetRenderMode(RED::RM_SHADOW_MAP, m_shadows, state);
    node->AddChild(sun, RED_SHP_DAG_UPDATE, state);

    // Kept apart from the image test below, which gives three cases. A kit image lights the scene
    // itself; an environment of another class gives no image, so its sky radiance becomes the
    // ambient light; with no environment the default ambient is used.
    const bool hasEnvironment = earth.GetEnvironment() != nullptr;
    // The environment image lights the scene itself (diffuse light from its irradiance, reflections
    // of it); without one, an even ambient light stands for the sky.
    auto* image = dynamic_cast<RED::detail::Image2DImpl*>(earth.GetEnvironment());
    // The viewpoint outlives a rebuild, so it is told about a null image too, in place of whatever
    // the previous build set.
    if (auto* scene = dynamic_cast<ViewpointImpl*>(m_scene.get())) {
        scene->setEnvironment(image, earth.environmentScale() * m_environmentIntensity);
    }
    if (!image) {
        RED::Object* ambient = RED::Factory::CreateInstance(RED::CID_LightShape);
        ambient->As<RED::ILightShape>()->SetAmbientLight(
            scaled(hasEnvironment ? earth.skyRadiance() : defaultAmbient, m_environmentIntensity), state);
        node->AddChild(ambient, RED_SHP_DAG_UPDATE, state);
    }

    // The intensity scales the horizon colour but not the default sky, so with no environment a
    // change of intensity alters the light and leaves the background as it was.
    RED::Color sky = hasEnvironment ? scaled(earth.horizonRadiance(), m_environmentIntensity) : defaultSky;
    // Keeps the background opaque whatever the scaling did to alpha.
    sky.A = 1.0f;
    m_list.get()->SetClearColor(sky, state);

    // Without an atlas there is no drawn ground and the clear colour shows instead. Pick still
    // finds the plane z = 0 in that case.
    if (const auto* atlas = dynamic_cast<const AtlasImpl*>(earth.GetAtlas())) {
        RED::Object* material = nullptr;
        RED::Object* ground = makeGround(atlas->GetGroundColor(), material);
        RED::Object* placement = makeTransform(environment);
        placement->As<RED::ITransformShape>()->AddChild(ground, RED_SHP_DAG_UPDATE, state);
        // The scene's own ground lies in the ground's plane (a site at height 0): the world's
        // ground is the backdrop that fills what the scene leaves empty, never a surface that
        // fights it.
        static_cast<void>(placement->As<RED::ITransformShape>()->SetBackdrop(true));
        m_groundTransform = Handle<RED::Object>(placement);
        m_groundMaterial = Handle<RED::Object>(material);
    }
}

// Detaches all children and attaches the current instances again instead of working out the
// difference. sync calls it only when the geometry version has changed, so a still scene does not
// pay for it each frame.
void WorldImpl::syncGeometries(const std::vector<GeometryInstanceImpl*>& instances) {
    auto* root = as<RED::ITransformShape>(m_geometryRoot);
    const RED::State state = kitState();
    int count = 0;
    root->GetChildrenCount(count);
    // Counts down because removal shifts the later children: of three, indices 2, 1 and 0 go in
    // turn. Counting up would skip some and run past the end.
    for (int i = count - 1; i >= 0; --i) {
        root->RemoveChild(i, RED_SHP_DAG_UPDATE, state);
    }
    for (GeometryInstanceImpl* instance : instances) {
        // An instance that has no transform yet is left out.
        if (RED::ITransformShape* transform = instance->transform()) {
            root->AddChild(transform, RED_SHP_DAG_UPDATE, state);
        }
    }
}

RED_RC WorldImpl::Update(bool skipRender) {
    RED_KIT_ENTRY();
    if (!m_started) {
        return fail(RED_WORKFLOW_ERROR, "ART::IWorld::Update: the world is not started");
    }
    if (const RED_RC rc = sync(); rc != RED_OK) {
        return rc;
    }
    // With skipRender the camera, environment and geometries are still brought up to date; only
    // the drawing is left out.
    return skipRender ? RED_OK : m_window.get()->FrameDrawing(kitState());
}

RED_RC WorldImpl::UpdateInBackground() {
    RED_KIT_ENTRY();
    if (!m_started) {
        return fail(RED_WORKFLOW_ERROR, "ART::IWorld::UpdateInBackground: the world is not started");
    }
    if (const RED_RC rc = sync(); rc != RED_OK) {
        return rc;
    }
    // The same preparation as Update, done in full before the frame is started, but the window
    // starts the frame instead of drawing it within the call.
    return m_window.get()->StartFrameDrawing(kitState());
}

RED_RC WorldImpl::GetWindowSize(int& width, int& height) const {
    RED_KIT_ENTRY();
    // Cleared first, so a failed call leaves 0 by 0 and not the caller's old numbers.
    width = height = 0;
    const ViewpointRenderListImpl* list = m_started ? m_list.get() : nullptr;
    if (!list) {
        return fail(RED_WORKFLOW_ERROR, "ART::IWorld::GetWindowSize: the world is not started");
    }
    width = list->width();
    height = list->height();
    return RED_OK;
}

RED_RC WorldImpl::ResizeWindow(int width, int height) {
    RED_KIT_ENTRY();
    ViewpointRenderListImpl* list = m_started ? m_list.get() : nullptr;
    if (!list) {
        return fail(RED_WORKFLOW_ERROR, "ART::IWorld::ResizeWindow: the world is not started");
    }
    // Changes the world's list, not the window. Pixel checks use the new size at once, and the
    // frustum takes the new ratio at the next sync.
    return list->SetSize(width, height, kitState());
}

// Works before Start too: the root is then only remembered, and Start puts it into the overlay.
// The list holds a handle, so a shape deleted elsewhere drops out by reading null.
RED_RC WorldImpl::AddCustomShape(RED::ObjectRef root) {
    RED_KIT_ENTRY();
    RED::Object* shape = root.get();
    if (!shape || !isLive(shape) || !shape->As<RED::IShape>()) {
        return fail(RED_INVALID_OBJECT, "ART::IWorld::AddCustomShape: not a live shape");
    }
    const auto known = std::find_if(m_customRoots.begin(), m_customRoots.end(),
                                    [&](const Handle<RED::Object>& h) { return h.get() == shape; });
    if (known != m_customRoots.end()) {
        return RED_NOTHING_CHANGED;
    }
    m_customRoots.emplace_back(shape);
    if (auto* overlay = m_started ? as<RED::IViewpoint>(m_overlay) : nullptr) {
        return overlay->AddShape(shape, kitState());
    }
    return RED_OK;
}

RED_RC WorldImpl::RemoveCustomShape(RED::ObjectRef root) {
    RED_KIT_ENTRY();
    RED::Object* shape = root.get();
    const auto before = m_customRoots.size();
    // Clears out dead handles along with the wanted one. A null root therefore still tidies the
    // list, but reports RED_NOTHING_CHANGED.
    std::erase_if(m_customRoots, [&](const Handle<RED::Object>& h) { return !h.get() || h.get() == shape; });
    if (m_customRoots.size() == before || !shape) {
        return RED_NOTHING_CHANGED;
    }
    if (auto* overlay = m_started ? as<RED::IViewpoint>(m_overlay) : nullptr) {
        overlay->RemoveShape(shape, kitState());
    }
    return RED_OK;
}

RED_RC WorldImpl::GetCustomShapes(std::vector<RED::Object*>& roots) const {
    RED_KIT_ENTRY();
    roots.clear();
    // Dead roots are skipped and not erased, since the method is const. The others keep the order
    // in which they were added.
    for (const Handle<RED::Object>& root : m_customRoots) {
        if (RED::Object* shape = root.get()) {
            roots.push_back(shape);
        }
    }
    return RED_OK;
}

// The picks call this first, then sync, because their helpers use the list and the viewpoints
// without testing for null.
RED_RC WorldImpl::checkPixel(const char* call, int x, int y) const {
    const ViewpointRenderListImpl* list = m_started ? m_list.get() : nullptr;
    if (!list) {
        return fail(RED_WORKFLOW_ERROR, std::string(call) + ": the world is not started");
    }
    // Pixels count from 0, so in a list 800 wide x = 799 passes and x = 800 is refused.
    if (x < 0 || y < 0 || x >= list->width() || y >= list->height()) {
        return fail(RED_BAD_PARAM, std::string(call) + ": pixel outside the world's picture");
    }
    return RED_OK;
}

// Returns the first hit that belongs to a placed geometry, so being the nearest depends on
// pickViewpoint listing its hits from near to far.
std::optional<WorldImpl::GeometryHit> WorldImpl::pickNearestGeometry(int x, int y) {
    const auto* scene = dynamic_cast<const ViewpointImpl*>(m_scene.get());
    const ViewpointRenderListImpl& list = *m_list.get();
    const std::vector<GeometryInstanceImpl*> instances = PlanetImpl::instance().instances();
    for (const RED::ShapePath& found :
         RED::detail::pickViewpoint(*scene, list.width(), list.height(), x, y, nullptr)) {
        // Paths through a geometry: scene root, geometry root, instance transform, snapshot...
        const std::vector<RED::Object*>& shapes = found.GetShapes();
        // The world's own ground drops out here, as the second shape of its path is the
        // environment root. Four shapes are the least that reach into an instance's snapshot.
        if (found.GetHitKind() != RED::PK_TRIANGLE || shapes.size() < 4 ||
            shapes[1] != m_geometryRoot.get()) {
            continue;
        }
        const auto owner =
            std::find_if(instances.begin(), instances.end(), [&](GeometryInstanceImpl* instance) {
                const RED::ITransformShape* transform = instance->transform();
                // Converted to Object because the path stores Object pointers, and both sides must
                // name the same base for the comparison to hold.
                return transform && static_cast<const RED::Object*>(transform) == shapes[2];
            });
        GeometryImpl* geometry = owner == instances.end() ? nullptr : (*owner)->geometry();
        if (!geometry) {
            continue;
        }
        std::vector<RED::Object*> sources;
        std::vector<RED::Matrix> matrices;
        // Translates the snapshot's shapes back to the shapes they were taken from. Shapes without
        // a source are passed over and a repeated source counts once: sources A, A, none, B give
        // the path A, B.
        for (std::size_t i = 3; i < shapes.size(); ++i) {
            RED::Object* source = geometry->sourceOf(shapes[i]);
            if (!source || (!sources.empty() && source == sources.back())) {
                continue;
            }
            sources.push_back(source);
            const auto* transform = source->As<RED::ITransformShape>();
            // A source that is no transform gets the identity, which keeps both vectors the same
            // length. The instance's own transform is not in the path, so the path's matrices stop
            // at the geometry's space.
            matrices.push_back(transform ? transform->GetMatrix() : RED::Matrix::IDENTITY);
        }
        GeometryHit hit;
        hit.distance = found.GetDistance();
        hit.instance = static_cast<IGeometry*>(*owner);
        hit.path = RED::ShapePath(std::move(sources), std::move(matrices));
        // The hit itself is carried over unchanged, so unlike the path's matrices it still
        // includes the instance's placement.
        hit.path.SetHit(found.GetHitPoint(), found.GetHitNormal(), found.GetHitKind(),
                        found.GetPrimitiveIndex(), found.GetDistance());
        return hit;
    }
    return std::nullopt;
}

RED_RC WorldImpl::PickGeometry(bool& hasPicked, RED::Vector3& point, RED::Vector3& normal,
                               RED::Object*& geometry, RED::ShapePath& path, int x, int y) {
    RED_KIT_ENTRY();
    hasPicked = false;
    geometry = nullptr;
    if (const RED_RC rc = checkPixel("ART::IWorld::PickGeometry", x, y); rc != RED_OK) {
        return rc;
    }
    if (const RED_RC rc = sync(); rc != RED_OK) {
        return rc;
    }
    std::optional<GeometryHit> hit = pickNearestGeometry(x, y);
    // A miss is not an error: the call succeeds with hasPicked false and geometry null, and point,
    // normal and path keep what the caller had in them.
    if (!hit) {
        return RED_OK;
    }
    hasPicked = true;
    point = hit->path.GetHitPoint().XYZ();
    normal = hit->path.GetHitNormal().XYZ();
    geometry = hit->instance;
    // Moved last, because point and normal are read from this path just before.
    path = std::move(hit->path);
    return RED_OK;
}

std::vector<RED::ShapePath> WorldImpl::pickOverlay(int x, int y) const {
    const auto* overlay = dynamic_cast<const ViewpointImpl*>(m_overlay.get());
    const ViewpointRenderListImpl& list = *m_list.get();
    return RED::detail::pickViewpoint(*overlay, list.width(), list.height(), x, y, nullptr);
}

RED_RC WorldImpl::Pick(bool& hasPicked, RED::Vector3& point, int x, int y, bool ground, bool geometries,
                       bool customShapes) {
    RED_KIT_ENTRY();
    hasPicked = false;
    if (const RED_RC rc = checkPixel("ART::IWorld::Pick", x, y); rc != RED_OK) {
        return rc;
    }
    if (const RED_RC rc = sync(); rc != RED_OK) {
        return rc;
    }
    // Starting at infinity lets the first finite hit win. The comparison is strict, so at equal
    // distance the earlier source stays: ground, then geometries, then custom shapes.
    double nearest = std::numeric_limits<double>::infinity();
    const auto consider = [&](double distance, const RED::Vector3& at) {
        if (distance < nearest) {
            nearest = distance;
            point = at;
            hasPicked = true;
        }
    };
    if (ground) {
        const ViewpointRenderListImpl& list = *m_list.get();
        RED::Vector3 origin, direction;
        ObserverImpl::instance().rayThrough(x, y, list.width(), list.height(), origin, direction);
        // Meets the view ray with the endless plane z = 0. From a height of 100 with a z direction
        // of -0.5 the distance is 200. A level ray never meets the plane, and a distance of zero
        // or less lies at or behind the origin. Comparing it with the other hits assumes a
        // direction of unit length.
        if (direction._z != 0.0) {
            const double distance = -origin._z / direction._z;
            if (distance > 0.0) {
                consider(distance, origin + direction * distance);
            }
        }
    }
    if (geometries) {
        if (const std::optional<GeometryHit> hit = pickNearestGeometry(x, y)) {
            consider(hit->distance, hit->path.GetHitPoint().XYZ());
        }
    }
    if (customShapes) {
        for (const RED::ShapePath& found : pickOverlay(x, y)) {
            consider(found.GetDistance(), found.GetHitPoint().XYZ());
        }
    }
    return RED_OK;
}

RED_RC WorldImpl::PickCustomShapes(bool& hasPicked, std::vector<RED::ShapePath>& shapes, int x, int y) {
    RED_KIT_ENTRY();
    hasPicked = false;
    shapes.clear();
    if (const RED_RC rc = checkPixel("ART::IWorld::PickCustomShapes", x, y); rc != RED_OK) {
        return rc;
    }
    if (const RED_RC rc = sync(); rc != RED_OK) {
        return rc;
    }
    shapes = pickOverlay(x, y);
    for (RED::ShapePath& found : shapes) {
        // Into the leaf's own space: the caller's path matrix takes the hit back to planet space.
        RED::Matrix toWorld;
        found.GetPathMatrix(toWorld);
        // For a leaf moved by (10, 0, 0), a hit at (12, 0, 0) becomes (2, 0, 0).
        const RED::Vector3 local = toWorld.Inverse().TransformPoint(found.GetHitPoint().XYZ());
        // Normals go out to planet space by the inverse transpose, so the plain transpose brings
        // them back. With x scaled by 2, a normal along (1, 1, 0) becomes (2, 1, 0), which is then
        // brought to unit length.
        RED::Vector3 normal = toWorld.Transposed().TransformDirection(found.GetHitNormal().XYZ());
        normal.Normalize();
        // The distance is not converted: it stays the one measured along the view ray, so hits on
        // differently scaled leaves can still be compared.
        found.SetHit(RED::Vector4(local, 1.0), RED::Vector4(normal, 0.0), found.GetHitKind(),
                     found.GetPrimitiveIndex(), found.GetDistance());
    }
    hasPicked = !shapes.empty();
    return RED_OK;
}

// The two overloads pass on what they do not handle: this one sends other options to the double
// version, which sends whole-number options back here. A new whole-number option needs a case in
// both, while an unknown one ends in the double version's error.
RED_RC WorldImpl::SetOptionValue(OPTIONS option, int value) {
    RED_KIT_ENTRY();
    switch (option) {
    case OPTIONS_SHADOWS:
        if (value != 0 && value != 1) {
            return fail(RED_BAD_PARAM, "ART::IOptions: OPTIONS_SHADOWS is 0 or 1");
        }
        m_shadows = value;
        // The shadow modes are set on the sun when it is built, so the next sync has to rebuild
        // the environment. Quality needs no such reset, as each sync reads it anew.
        m_environmentDrawn = 0;
        return RED_OK;
    case OPTIONS_QUALITY:
        if (value <= 0) {
            return fail(RED_BAD_PARAM, "ART::IOptions: OPTIONS_QUALITY must be positive");
        }
        m_quality = value;
        return RED_OK;
    default:
        return SetOptionValue(option, double(value));
    }
}

RED_RC WorldImpl::SetOptionValue(OPTIONS option, double value) {
    RED_KIT_ENTRY();
    switch (option) {
    case OPTIONS_ENVIRONMENT_INTENSITY:
        // Written as a negated comparison so that NaN fails as well; the second test stops
        // infinity.
        if (!(value >= 0.0) || !std::isfinite(value)) {
            return fail(RED_BAD_PARAM, "ART::IOptions: OPTIONS_ENVIRONMENT_INTENSITY cannot be negative");
        }
        m_environmentIntensity = value;
        m_environmentDrawn = 0;
        return RED_OK;
    case OPTIONS_SHADOWS:
    case OPTIONS_QUALITY:
        // 1.0 passes and 1.5 does not. NaN differs from itself and fails the first test, infinity
        // fails the second, and the limit keeps the conversion within a 32-bit int.
        if (value != std::floor(value) || std::abs(value) > 1e9) {
            return fail(RED_BAD_PARAM, "ART::IOptions: the option takes a whole number");
        }
        return SetOptionValue(option, int(value));
    default:
        return fail(RED_BAD_PARAM, "ART::IOptions: unknown option " + std::to_string(int(option)));
    }
}

RED_RC WorldImpl::GetOptionValue(OPTIONS option, double& value) const {
    RED_KIT_ENTRY();
    switch (option) {
    case OPTIONS_ENVIRONMENT_INTENSITY:
        value = m_environmentIntensity;
        return RED_OK;
    case OPTIONS_SHADOWS:
        value = m_shadows;
        return RED_OK;
    case OPTIONS_QUALITY:
        value = m_quality;
        return RED_OK;
    default:
        // An unknown option still gives value a defined content, next to the error code.
        value = 0.0;
        return fail(RED_BAD_PARAM, "ART::IOptions: unknown option " + std::to_string(int(option)));
    }
}

RED::Object* WorldImpl::sceneViewpoint() const {
    return m_started ? m_scene.get() : nullptr;
}

} // namespace ART::detail
