/*
 * Shows the document's auxiliary camera as a parallel view in its own render list and answers
 * gizmo picks on it. attach builds the list and ties the viewpoint to the auxiliary root; detach
 * and the destructor undo that. updateView eases the shown state towards the document's camera and
 * stores what it gave the viewpoint in m_kitView. pickGizmo, behind both pickAt and handleAt,
 * relies on that stored view while a picture is under way and asks the kit otherwise.
 */
#include "render/RenderTargets.h"

#include "render/TargetViewpoint.h"
#include "render/ZavoviManager.h"
#include "render/zavovi/REDhelpers.h"
#include "render/zavovi/World.h"

#include "api/Focus.h"
#include "document/Auxiliary.h"
#include "document/CameraTransform.h"
#include "document/Document.h"
#include "document/OrthoCamera.h"
#include "document/Registry.h"

#include "RED/ITransformShape.h"
#include "RED/IViewpoint.h"
#include "RED/IViewpointRenderList.h"
#include "RED/IWindow.h"
#include "RED/LayerSet.h"
#include "RED/Types.h"

#include <algorithm>

namespace quorin::dawn {

namespace {

// The layers the auxiliary views show: the scene (4), their gizmos (8) and the grid (16).
constexpr unsigned int kSceneLayer = 4;
constexpr unsigned int kGizmoLayer = 8;
constexpr unsigned int kGridLayer = 16;

} // namespace

AuxRenderTargetImpl::AuxRenderTargetImpl(ZavoviManager& zavovi, Document& document)
    : RenderTargetImpl(zavovi, document), m_viewpoint(createTargetViewpoint()) {}

AuxRenderTargetImpl::~AuxRenderTargetImpl() {
    // A target replaced while still attached gives its render list back to the window.
    if (m_window != nullptr) {
        // Must happen here: the viewpoint member is still alive in this body, and the base
        // destructor could no longer reach this class's detach.
        detach(m_window);
    }
}

bool AuxRenderTargetImpl::attach(RED::IWindow* window) {
    m_viewpointRenderList =
        zavovi::createVRL(window, static_cast<int>(m_size.x), static_cast<int>(m_size.y), RED::FMT_RGBA);
    // A missing list or viewpoint skips the set-up, but the base attach still runs and decides the
    // result.
    if (m_viewpointRenderList != nullptr && m_viewpoint) {
        const RED::State state = zavovi::ResourceManager::state();
        ZAVOVI_VERIFY(m_viewpointRenderList->SetMustClear(true, state));
        ZAVOVI_VERIFY(m_viewpointRenderList->SetClearColor(RED::Color(0.95, 0.95, 0.95, 1.0), state));
        ZAVOVI_VERIFY(m_viewpointRenderList->InsertViewpoint(m_viewpoint, state));
        ZAVOVI_VERIFY(m_viewpoint->AddShape(m_zavovi.rootAuxiliary(), state));
        RED::LayerSet layerSet;
        // The viewpoint gets layers 4, 8 and 16 together; pickGizmo later passes the gizmo layer
        // alone.
        for (const unsigned int layer : {kSceneLayer, kGizmoLayer, kGridLayer}) {
            ZAVOVI_VERIFY(layerSet.AddLayer(layer));
        }
        ZAVOVI_VERIFY(m_viewpoint->ApplyLayerSet(layerSet, state));
    }
    return RenderTargetImpl::attach(window);
}

void AuxRenderTargetImpl::detach(RED::IWindow* window) {
    detachViewpoint(window, m_viewpoint.get(), m_zavovi.rootAuxiliary());
}

std::optional<PickResult> AuxRenderTargetImpl::pickGizmo(std::uint32_t x, std::uint32_t y) const {
    if (!contains(x, y) || m_viewpointRenderList == nullptr) {
        return std::nullopt;
    }
    // With a picture under way the pick is computed from the overlays and the last view given,
    // without going through framePicking.
    if (pictureUnderWay()) {
        if (!m_kitView) {
            return std::nullopt;
        }
        // Works on a copy because updateView leaves width and height unset; they come from the
        // target's present size.
        OverlayView view = *m_kitView;
        view.width = int(m_size.x);
        view.height = int(m_size.y);
        return m_zavovi.pickShownAuxiliaryOverlays(view, static_cast<int>(x), kitRow(y));
    }
    const std::optional<zavovi::WorldPick> pick = zavovi::World::framePicking(
        m_window, m_viewpointRenderList, static_cast<int>(x), kitRow(y), kGizmoLayer);
    if (!pick) {
        return std::nullopt;
    }
    return m_zavovi.resolveOverlayPick(*pick);
}

std::optional<PickResult> AuxRenderTargetImpl::pickAt(std::uint32_t x, std::uint32_t y,
                                                      entt::entity /*ignored*/) {
    const std::optional<PickResult> pick = pickGizmo(x, y);
    if (!pick) {
        return std::nullopt;
    }
    // Position and normal are passed on and the handle is dropped; handleAt is the call that keeps
    // it.
    PickResult result;
    result.position = pick->position;
    result.normal = pick->normal;
    return result;
}

std::optional<PickResult> AuxRenderTargetImpl::handleAt(std::uint32_t x, std::uint32_t y) {
    return pickGizmo(x, y);
}

std::optional<ViewRay> AuxRenderTargetImpl::rayAt(std::uint32_t /*x*/, std::uint32_t /*y*/) {
    return std::nullopt;
}

bool AuxRenderTargetImpl::updateView(double delta) {
    const entt::entity camera = auxiliaryCamera(*m_document, auxiliaryCurrentCamera(*m_document));
    // The null test comes first, as the registry may not be asked about a null entity.
    if (camera == entt::null || !m_document->registry().all_of<TargetedTransform>(camera)) {
        return false;
    }
    const TargetedTransform& transform = targetedTransformOf(*m_document, camera);
    const glm::vec2 extent = orthoCameraSize(*m_document, camera);
    const glm::vec2 clipRange = orthoCameraClipRange(*m_document, camera);

    float sizeX = extent.x;
    float sizeY = extent.y;
    const auto width = static_cast<float>(m_size.x);
    const auto height = static_cast<float>(m_size.y);
    // The longer side of the frame keeps its extent and the other shrinks: a 10 x 10 extent in an
    // 800 x 400 frame becomes 10 x 5.
    if (width > height) {
        sizeY = sizeY * height / width;
    } else {
        sizeX = sizeX * width / height;
    }
    const OrthoCameraState goal(transform, sizeX, sizeY, clipRange.x, clipRange.y);
    // Compared before m_current is overwritten, so the result tells whether the state shown until
    // now differed from the goal.
    const bool changed = !(goal == m_current);

    m_elapsed = std::min(m_elapsed + delta, m_duration);
    // Blends from m_start rather than from the last state, so the result depends on the elapsed
    // time and not on how many calls it took.
    m_current = interpolate(m_start, goal, sigmoid(m_elapsed / m_duration));

    if (!m_viewpoint) {
        return changed;
    }
    const RED::State state = zavovi::ResourceManager::state();
    const RED::Matrix matrix = zavovi::toMatrix(kitViewingMatrix(m_current.transform.matrix()));
    ZAVOVI_VERIFY(m_viewpoint->SetViewingMatrix(matrix, state));
    ZAVOVI_VERIFY(m_viewpoint->SetFrustumParallel(m_current.sizeX, m_current.sizeY, state));
    // The clip range is the document's own, applied at once, while placement and size ease.
    ZAVOVI_VERIFY(m_viewpoint->SetNearFar(clipRange.x, clipRange.y, state));
    OverlayView given;
    given.viewing = matrix;
    given.perspective = false;
    given.sizeX = m_current.sizeX;
    given.sizeY = m_current.sizeY;
    given.clip = std::make_pair(double(clipRange.x), double(clipRange.y));
    m_kitView = given;
    return changed;
}

} // namespace quorin::dawn
