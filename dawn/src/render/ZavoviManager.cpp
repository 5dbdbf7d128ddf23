/*
 * Owns the kit side of an open document: it creates the three roots, spends the frame budget that
 * decides when the real-time world is drawn, and tears the kit objects down in order. Changes add
 * frames and mark the picture stale; draw then renders while both hold, either at once or on the
 * kit's thread, where pictureFinished must close the picture before it counts. Selection changes
 * enter through the observer callback and become frames or change markers. The public methods at
 * the end mostly forward to Impl, which holds the shared state.
 */
#include "render/ZavoviManager.h"

#include "render/RedComponent.h"
#include "render/ZavoviManagerImpl.h"
#include "render/zavovi/REDhelpers.h"
#include "render/zavovi/RaySetup.h"
#include "render/zavovi/World.h"

#include "api/HeliodonEdits.h"
#include "document/Document.h"
#include "document/HelperEntities.h"
#include "document/components/KindMarkers.h"
#include "document/Registry.h"
#include "document/SelectionContext.h"
#include "document/SelectionManager.h"
#include "document/VisibilityConfig.h"

#include "RED/Factory.h"
#include "RED/ILightShape.h"
#include "RED/Types.h"

#include "foundation/diagnostics/Log.h"

#include <glm/mat4x4.hpp>

#include <utility>

namespace quorin::dawn {

namespace {

// Contexts reach selectionChanged as plain 64-bit integers, so the enumerators are converted once
// here and compared directly.
constexpr std::uint64_t kEnvironment = std::uint64_t(SelectionContext::Environment);
constexpr std::uint64_t kVisibilityConfig = std::uint64_t(SelectionContext::VisibilityConfig);
constexpr std::uint64_t kSceneGraph = std::uint64_t(SelectionContext::SceneGraph);
constexpr std::uint64_t kAssetManager = std::uint64_t(SelectionContext::AssetManager);
constexpr std::uint32_t kFramesForSelection = 10;
constexpr std::uint32_t kFramesForResize = 2;
constexpr std::uint32_t kFramesForForcedUpdate = 2;

// Document coordinates to kit coordinates: a point (x, y, z) becomes (x, -z, y), the document's
// y axis (up) the kit's z axis.
RED::Matrix leftHand() {
    // glm takes the matrix column by column, so the second column is where the document's y axis
    // goes, the kit's z. The point (1, 2, 3) becomes (1, -3, 2).
    const glm::mat4 matrix(glm::vec4(1.0f, 0.0f, 0.0f, 0.0f), glm::vec4(0.0f, 0.0f, 1.0f, 0.0f),
                           glm::vec4(0.0f, -1.0f, 0.0f, 0.0f), glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    return zavovi::toMatrix(matrix);
}

} // namespace

// The document, its selection manager and the task list are kept as plain pointers. The document
// must outlive this object, since the destructor still reaches its registry through release().
ZavoviManager::Impl::Impl(ZavoviManager& owner, Document& document, foundation::TaskList& tasks)
    : SelectionObserver(document.selectionManager()), m_owner(&owner), m_selection(&document.selectionManager()),
      m_document(&document), m_tasks(&tasks) {
    createManagers();
}

// release() runs first because the document's components refer to kit objects held here. The roots
// go next, and the render managers last, after the geometries and roots.
ZavoviManager::Impl::~Impl() {
    release();
    m_giCaches.reset();
    m_rootCustomShape.reset();
    m_rootAuxiliary.reset();
    m_root.reset();
    m_instanceGeometries.clear();
    destroyManagers();
}

// The roots survive release(), so a call after it returns at the first test; only destruction
// drops them. Failures are logged or passed to the verify helper, while the result stays true.
bool ZavoviManager::Impl::initialize() {
    if (m_root) {
        return true;
    }
    const RED::State state = zavovi::ResourceManager::state();
    m_root = zavovi::REDFactory::create<RED::ITransformShape>(RED::CID_TransformShape);
    m_rootAuxiliary = zavovi::REDFactory::create<RED::ITransformShape>(RED::CID_TransformShape);
    m_rootCustomShape = zavovi::REDFactory::create<RED::ITransformShape>(RED::CID_TransformShape);
    if (!m_root || !m_rootAuxiliary || !m_rootCustomShape) {
        QUORIN_LOG("The kit made no root shape for the scene");
        return true;
    }
    // The scene root and the auxiliary root get the axis change here. The overlay root is left
    // out, as its matrix is the document's origin, set by setOrigin.
    const RED::Matrix matrix = leftHand();
    zavovi::detail::verifyHelper(m_root->SetMatrix(&matrix, state), "_root->SetMatrix(&leftHand, state)");
    zavovi::detail::verifyHelper(m_rootAuxiliary->SetMatrix(&matrix, state),
                                 "_rootAuxiliary->SetMatrix(&leftHand, state)");

    zavovi::KitPtr<RED::ILightShape> light = zavovi::REDFactory::create<RED::ILightShape>(RED::CID_LightShape);
    if (!light) {
        zavovi::detail::verifyHelper(RED_ALLOC_FAILURE, "RED_ALLOC_FAILURE");
        return true;
    }
    // The scene root gets no ambient light: the light is added to the auxiliary and overlay roots
    // below.
    light->SetAmbientLight(RED::Color::WHITE, state);
    // The light is a leaf handed to the graph: it lives as long as one of the two roots holds it.
    RED::ILightShape* ambient = light.release();
    m_rootAuxiliary->AddChild(ambient, RED_SHP_DAG_UPDATE, state);
    m_rootCustomShape->AddChild(ambient, RED_SHP_DAG_UPDATE, state);
    return true;
}

void ZavoviManager::Impl::release() {
    // The document's kit components refer to kit objects: they go before the roots and the
    // window, whatever order the owners are destroyed in.
    Registry& entities = registry();
    entities.clear<RedComponent, BoundingBoxRedMeshComponent, LightGizmoRedMeshComponent,
                   CameraGizmoRedMeshComponent, CameraTargetGizmoRedMeshComponent, TargetGizmoRedMeshComponent,
                   GridGizmoRedMeshComponent>();
    // The highlights disappear with the geometries cleared below. Forgetting the hovered material
    // lets the next hover on it be applied instead of being taken for a repeat.
    m_hoveredMaterial.reset();
    stopWorld();
    m_instanceGeometries.clear();
    clearManagers();
}

// pickShownOverlays reads the stored matrix while the kit draws the overlays with the root's own,
// so the two have to change together.
void ZavoviManager::Impl::setOrigin(const RED::Matrix& origin) {
    m_origin = origin;
    if (m_rootCustomShape) {
        zavovi::detail::verifyHelper(m_rootCustomShape->SetMatrix(&m_origin, zavovi::ResourceManager::state()),
                                     "_rootCustomShape->SetMatrix(&_origin, zavovi::ResourceManager::state())");
    }
}

// Spends one frame of the budget per call, whether or not a picture is drawn. With an empty
// budget, a forced call raises it to 2, draws and leaves 1; the next unforced call finds nothing
// stale, draws nothing and leaves 0.
void ZavoviManager::Impl::draw(bool force, bool inBackground) {
    if (force) {
        addFrames(kFramesForForcedUpdate);
    }
    if (zavovi::World::isStarted()) {
        const bool render = m_frameBudget > 0 && m_pictureStale;
        // If the kit does not start a background picture, the step falls through to the
        // synchronous branch, so the change is still drawn in this call.
        if (render && inBackground && zavovi::World::startUpdate()) {
            m_pictureStale = false;
            m_pictureUnderWay = true;
        } else {
            // The world is updated even when no picture is due, with the flag telling it so. A
            // picture drawn here is complete on return and counted at once; a background one is
            // counted in pictureFinished.
            zavovi::World::update(!render);
            if (render) {
                m_pictureStale = false;
                ++m_picturesDrawn;
            }
        }
    }
    // The frame is spent even while the world is stopped, so a budget does not pile up until it
    // starts. The test keeps the unsigned counter from wrapping below zero.
    if (m_frameBudget > 0) {
        --m_frameBudget;
    }
}

Registry& ZavoviManager::Impl::registry() const {
    return m_document->registry();
}

entt::entity ZavoviManager::Impl::firstSelected(std::uint64_t context) const {
    const std::vector<entt::entity> selected = m_selection->selection(context);
    return selected.empty() ? entt::entity(entt::null) : selected.front();
}

// Without a selected, valid visibility configuration the set is empty, which hides nothing.
ZavoviManager::Impl::EntitySet ZavoviManager::Impl::hiddenEntities() const {
    const entt::entity configuration = firstSelected(kVisibilityConfig);
    if (configuration == entt::null || !registry().valid(configuration)) {
        return {};
    }
    const std::vector<entt::entity> hidden = visibilityConfigHiddenEntities(*m_document, configuration);
    return {hidden.begin(), hidden.end()};
}

void ZavoviManager::Impl::touchEnvironment() {
    const entt::entity environment = firstSelected(kEnvironment);
    if (environment != entt::null) {
        touchHeliodon(*m_document, environment);
    }
}

void ZavoviManager::Impl::touchVisibilityConfig() {
    const entt::entity configuration = firstSelected(kVisibilityConfig);
    if (configuration != entt::null) {
        markVisibilityConfigChanged(*m_document, configuration);
    }
}

// Scene graph and asset manager selections add frames even when emptied, since a deselection also
// changes what is shown. The markers need an entity, so an empty selection stops before them.
void ZavoviManager::Impl::selectionChanged(const std::vector<entt::entity>& selection, std::uint64_t context) {
    if (context == kSceneGraph || context == kAssetManager) {
        addFrames(kFramesForSelection);
    }
    if (selection.empty()) {
        return;
    }
    if (context == kVisibilityConfig) {
        markVisibilityConfigChanged(*m_document, selection.front());
    } else if (context == kEnvironment) {
        touchHeliodon(*m_document, selection.front());
    }
}

ZavoviManager::ZavoviManager(Document& document, foundation::TaskList& tasks)
    : m_impl(std::make_unique<Impl>(*this, document, tasks)) {}

ZavoviManager::~ZavoviManager() = default;

bool ZavoviManager::initialize() {
    return m_impl->initialize();
}

void ZavoviManager::release() {
    m_impl->release();
}

RED::ITransformShape* ZavoviManager::root() const {
    return m_impl->m_root.get();
}

RED::ITransformShape* ZavoviManager::rootAuxiliary() const {
    return m_impl->m_rootAuxiliary.get();
}

RED::ITransformShape* ZavoviManager::rootCustomShape() const {
    return m_impl->m_rootCustomShape.get();
}

const RED::Matrix& ZavoviManager::origin() const {
    return m_impl->m_origin;
}

void ZavoviManager::setOrigin(const RED::Matrix& origin) {
    m_impl->setOrigin(origin);
}

void ZavoviManager::update(bool force) {
    m_impl->draw(force);
}

void ZavoviManager::update(RED::IWindow* window, const std::shared_ptr<ArtRenderTarget>& art) {
    // The copy keeps the target alive for the whole update, even if the caller's pointer is reset
    // on the way. The overlay update below does the same.
    const std::shared_ptr<ArtRenderTarget> keep = art;
    m_impl->update(window, keep);
}

void ZavoviManager::updateOverlays(const std::shared_ptr<ArtRenderTarget>& art) {
    const std::shared_ptr<ArtRenderTarget> keep = art;
    m_impl->updateOverlays(keep.get());
}

// Looks at the budget alone, so it can be true while hasChanges is false: the remaining frames
// then pass without a new picture.
bool ZavoviManager::needsUpdate() const {
    return m_impl->m_frameBudget != 0;
}

std::uint32_t ZavoviManager::frameBudget() const {
    return m_impl->m_frameBudget;
}

bool ZavoviManager::hasInstancesToMirror() const {
    return m_impl->hasInstancesToMirror();
}

bool ZavoviManager::startPicture(bool force) {
    // The result is the under-way flag, which stays false when draw had nothing to render or drew
    // the picture synchronously.
    m_impl->draw(force, true);
    return m_impl->m_pictureUnderWay;
}

bool ZavoviManager::startTracing(RED::IWindow* window) {
    // The flag is tested first, so the kit is not asked for a trace step while another picture is
    // under way.
    if (m_impl->m_pictureUnderWay || !zavovi::startTraceStep(window)) {
        return false;
    }
    m_impl->m_pictureUnderWay = true;
    m_impl->m_tracingUnderWay = true;
    return true;
}

bool ZavoviManager::tracingUnderWay() const {
    return m_impl->m_tracingUnderWay;
}

bool ZavoviManager::pictureUnderWay() const {
    return m_impl->m_pictureUnderWay;
}

void ZavoviManager::pictureFinished() {
    // Both flags are cleared together, whatever kind of picture ended. A trace step does not raise
    // the count, and a call with nothing under way leaves it unchanged.
    const bool traced = std::exchange(m_impl->m_tracingUnderWay, false);
    if (std::exchange(m_impl->m_pictureUnderWay, false) && !traced) {
        ++m_impl->m_picturesDrawn;
    }
}

std::uint64_t ZavoviManager::picturesDrawn() const {
    return m_impl->m_picturesDrawn;
}

// Combines the same two conditions draw uses to decide on a picture, but does not check that the
// world is started.
bool ZavoviManager::hasChanges() const {
    return m_impl->m_pictureStale && m_impl->m_frameBudget > 0;
}

void ZavoviManager::addFrames() {
    m_impl->addFrames(kFramesForResize);
}

void ZavoviManager::addFrames(std::uint32_t frames) {
    m_impl->addFrames(frames);
}

void ZavoviManager::touchEnvironment() {
    m_impl->touchEnvironment();
}

void ZavoviManager::touchVisibilityConfig() {
    m_impl->touchVisibilityConfig();
}

void ZavoviManager::setShadowMaps(bool enable) {
    m_impl->setShadowMaps(enable);
}


void ZavoviManager::setInstanceMatrix(entt::entity entity, const RED::Matrix& matrix) {
    m_impl->setInstanceMatrix(entity, matrix);
}

void ZavoviManager::startWorld(RED::IWindow* window) {
    m_impl->startWorld(window);
}

void ZavoviManager::restart(RED::IWindow* window) {
    m_impl->restart(window);
}

void ZavoviManager::stopWorld() {
    m_impl->stopWorld();
}

bool ZavoviManager::startWorldAndRebuild(RED::IWindow* window) {
    return m_impl->startWorldAndRebuild(window);
}

void ZavoviManager::updateEnvironment(RED::IWindow* window, entt::entity environment) {
    m_impl->updateEnvironment(window, environment);
}

void ZavoviManager::applyVisibilityConfig(entt::entity configuration) {
    m_impl->applyVisibilityConfig(configuration);
}

void ZavoviManager::isolate(entt::entity entity) {
    m_impl->isolate(entity);
}

ZavoviManager::BakeOutcome ZavoviManager::bakeGlobalIllumination(void (*callback)(float, void*),
                                                                 const glm::vec3& cameraPosition,
                                                                 const glm::vec3& sunDirection,
                                                                 void* userData, BakeFailure* failure) {
    return m_impl->bakeGlobalIllumination(callback, cameraPosition, sunDirection, userData, failure);
}

const ART::GICaches* ZavoviManager::bakedCaches() const {
    // The pointer refers to the caches stored in the manager and holds until they are reset or
    // replaced, so callers should not keep it across a bake.
    return m_impl->m_giCaches ? &*m_impl->m_giCaches : nullptr;
}

void ZavoviManager::cancelBake() {
    m_impl->cancelBake();
}

PickResult ZavoviManager::resolvePick(const zavovi::WorldPick& pick) const {
    return m_impl->resolvePick(pick);
}

PickResult ZavoviManager::resolveOverlayPick(const zavovi::WorldPick& pick) const {
    return m_impl->resolveOverlayPick(pick);
}

bool ZavoviManager::placeTargetGizmo(bool light, entt::entity entity, const glm::vec3& target) {
    Document& document = *m_impl->m_document;
    // The light flag picks the component pair and the helper entity together; they must match, as
    // the placement is instantiated for that kind of gizmo.
    const bool placed =
        light ? m_impl->placeTargetGizmo<TargetGizmoComponent, TargetGizmoRedMeshComponent>(
                    entity, helperEntity<TargetGizmoEntity>(document), target)
              : m_impl->placeTargetGizmo<CameraTargetGizmoComponent, CameraTargetGizmoRedMeshComponent>(
                    entity, helperEntity<CameraTargetGizmoEntity>(document), target);
    // The record used for auxiliary picks is refreshed even when nothing was placed, because
    // targets placed before may have left the views.
    m_impl->noteAuxiliaryOverlays();
    return placed;
}

void ZavoviManager::setHoveredMaterial(entt::entity material) {
    m_impl->setHoveredMaterial(material);
}

void ZavoviManager::setHighlightedSubmesh(entt::entity definition, std::int32_t part) {
    m_impl->setHighlightedSubmesh(definition, part);
}

void ZavoviManager::setCompassVisible(bool visible) {
    // Only a real change makes the picture stale. No frames are added, so a caller that needs it
    // drawn soon must also budget some. The selection boxes work the same way.
    if (m_impl->m_compassVisible != visible) {
        m_impl->m_pictureStale = true;
    }
    m_impl->m_compassVisible = visible;
}

void ZavoviManager::setSelectionBoxesVisible(bool visible) {
    if (m_impl->m_selectionBoxesVisible != visible) {
        m_impl->m_pictureStale = true;
    }
    m_impl->m_selectionBoxesVisible = visible;
}

void ZavoviManager::setGizmoHandleColor(std::uint32_t handle, std::uint64_t slot, const glm::vec4& color) {
    m_impl->setGizmoHandleColor(handle, slot, color);
}

std::optional<entt::entity> ZavoviManager::hoveredMaterial() const {
    return m_impl->m_hoveredMaterial;
}

std::optional<std::pair<entt::entity, std::int32_t>> ZavoviManager::highlightedPart() const {
    return m_impl->m_highlightedPart;
}

bool ZavoviManager::compassVisible() const {
    return m_impl->m_compassVisible;
}

bool ZavoviManager::selectionBoxesVisible() const {
    return m_impl->m_selectionBoxesVisible;
}

RED::Object* ZavoviManager::instanceGeometry(entt::entity instance) const {
    // The entity's integral value is the key of the geometry table. The returned pointer does not
    // own the geometry.
    return m_impl->m_instanceGeometries.get(Impl::key(instance)).get();
}

bool ZavoviManager::isInstanceShown(entt::entity instance) const {
    return m_impl->m_instanceGeometries.isVisible(Impl::key(instance));
}

std::optional<PickResult> ZavoviManager::pickShownOverlays(const OverlayView& view, int column,
                                                           int row) const {
    // Overlay picks start from the document's origin matrix, the one set on the overlay root. A
    // hit then gets the gizmo's centre, which a drag of its handle is measured from.
    std::optional<PickResult> result = pickOverlays(m_impl->m_overlaysShown, origin(), view, column, row);
    if (result) {
        m_impl->setHandleOrigin(*result);
    }
    return result;
}

std::optional<PickResult> ZavoviManager::pickShownAuxiliaryOverlays(const OverlayView& view, int column,
                                                                    int row) const {
    // The auxiliary root turns the document's axes into the kit's.
    std::optional<PickResult> result =
        pickOverlays(m_impl->m_auxiliaryOverlaysShown, leftHand(), view, column, row);
    if (result) {
        m_impl->setHandleOrigin(*result);
    }
    return result;
}

bool ZavoviManager::gizmoShown() const {
    return m_impl->m_gizmoOrigin.has_value();
}

std::size_t ZavoviManager::instanceGeometryCount() const {
    return m_impl->m_instanceGeometries.size();
}

} // namespace quorin::dawn
