// The overlays drawn over the scene: each tick one placement system per kind of gizmo hangs its
// transform shapes under the overlay root (the real-time view) or the auxiliary root (the
// orthographic views), or takes them off, and places them from the selection, the cameras and
// the view the real-time target shows.

#include "render/RedComponent.h"
#include "render/RenderTarget.h"
#include "render/ScenePick.h"
#include "render/ZavoviManagerImpl.h"
#include "render/zavovi/REDhelpers.h"
#include "render/zavovi/World.h"

#include "api/Transform.h"
#include "asset/OverlayAssetFactory.h"
#include "asset/asset/MeshAsset.h"
#include "document/Auxiliary.h"
#include "document/Camera.h"
#include "document/CameraTransform.h"
#include "document/Document.h"
#include "document/Group.h"
#include "document/HelperEntities.h"
#include "document/LightDefinition.h"
#include "document/LightInstance.h"
#include "document/ObjectDefinition.h"
#include "document/ObjectInstance.h"
#include "document/OrthoCamera.h"
#include "document/ProjectSettings.h"
#include "document/Registry.h"
#include "document/SelectionContext.h"
#include "document/components/KindMarkers.h"
#include "document/components/StateMarkers.h"

#include "RED/IMeshShape.h"
#include "RED/LayerSet.h"
#include "RED/Types.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <vector>

namespace quorin::dawn {

namespace {

// Kit layers of the auxiliary views: the gizmos that can be picked there, and the grid and
// light cones that cannot.
constexpr unsigned int kPickableLayer = 8;
constexpr unsigned int kBackdropLayer = 16;
// Distance in front of the real-time camera at which the compass and the safe frame are drawn.
constexpr float kOverlayDistance = 100.0f;
// Share of the view's extent that the transform gizmo and the compass take on screen.
constexpr float kScreenShare = 0.15f;
// Length of the spot-light cone gizmo.
constexpr float kConeLength = 5.0f;
// The auxiliary view's width beyond which the grid's cells grow tenfold.
constexpr float kCoarseGridWidth = 100.0f;

// The null and valid tests come first because EnTT does not allow component queries on an entity
// the registry no longer holds. An entity marked with UndeadComponent is still valid there, yet it
// counts as gone for the overlays.
bool isLive(const Registry& registry, entt::entity entity) {
    return entity != entt::null && registry.valid(entity) && !registry.all_of<UndeadComponent>(entity);
}

// Counts parents of any kind, not a given root, so a shape hung anywhere counts as attached. Null
// answers false, which lets takeOff skip a null test of its own.
bool isAttached(RED::ITransformShape* shape) {
    return shape != nullptr && zavovi::parentsCount(shape) > 0;
}

// Hangs the shape under the root unless it hangs somewhere already.
void hangUnder(RED::ITransformShape* root, RED::ITransformShape* shape, const char* callText) {
    // Being a no-op for an attached shape is what lets the systems call this on each tick without
    // adding the same child twice. To move a shape to another root, it has to be taken off first.
    if (root == nullptr || shape == nullptr || isAttached(shape)) {
        return;
    }
    zavovi::detail::verifyHelper(root->AddChild(shape, RED_SHP_DAG_UPDATE, zavovi::ResourceManager::state()),
                                 callText);
}

// Takes the shape off the root when it hangs somewhere.
void takeOff(RED::ITransformShape* root, RED::ITransformShape* shape, const char* callText) {
    // Only the presence of some parent is tested, so the caller must pass the root the shape
    // really hangs under. The pairing used here is `transform` with the custom-shape root and
    // `transformAuxiliary` with the auxiliary root.
    if (root == nullptr || !isAttached(shape)) {
        return;
    }
    zavovi::detail::verifyHelper(
        root->RemoveChild(shape->As<RED::Object>(), RED_SHP_DAG_UPDATE, zavovi::ResourceManager::state()),
        callText);
}

void applyOverlayLayer(RED::ITransformShape* shape, unsigned int layer) {
    if (shape == nullptr) {
        return;
    }
    const RED::LayerSet layers = zavovi::layerSet(layer);
    zavovi::detail::verifyHelper(shape->ApplyLayerSet(&layers, zavovi::ResourceManager::state()),
                                 "shape->ApplyLayerSet(&layerSet, zavovi::ResourceManager::state())");
}

// A null shape is ignored, so systems can place a component's two transforms without first testing
// which of them exist.
void setMatrix(RED::ITransformShape* shape, const glm::mat4& matrix) {
    if (shape == nullptr) {
        return;
    }
    const RED::Matrix kit = zavovi::toMatrix(matrix);
    ZAVOVI_VERIFY(shape->SetMatrix(&kit, zavovi::ResourceManager::state()));
}

// The world matrix of a placement with no parent: position, Euler rotation in degrees, scale.
glm::mat4 placement(const glm::vec3& position, const glm::vec3& degrees, const glm::vec3& scale) {
    Transform transform;
    transform.setPosition(position);
    transform.setRotation(degrees);
    transform.setScale(scale);
    transform.updateMatrix(nullptr);
    return transform.matrix();
}

// Twice the tangent of half the field of view: the extent the view spans at unit distance.
float viewSpan(double fovDegrees) {
    // For 90 degrees this is 2 * tan(45) = 2, so a view 10 units away spans 20 units. Multiplying
    // by a distance and kScreenShare gives a size that takes the same part of the picture at any
    // distance.
    return float(2.0 * std::tan(glm::radians(fovDegrees) * 0.5));
}

// The auxiliary view shown: its camera's position, extent and clip range.
struct AuxiliaryView {
    AuxiliaryCamera side = AuxiliaryCamera::Top;
    glm::vec3 position{0.0f};
    // The x component is the view's width, which the gizmo, the camera lines and the grid use to
    // choose their scale.
    glm::vec2 size{5.0f};
    // x is the near distance and y the far one, both measured from the camera. updateGizmo stands
    // one unit beyond x and updateGrid one unit short of y, so that neither is cut away by the
    // clipping.
    glm::vec2 clip{0.0f, 10000.0f};
};

// Answers nothing when the current side has no camera entity, and each caller copes in its own
// way: updateGizmo leaves the auxiliary matrix as it was, updateCameraGizmo assumes a width of 5,
// and updateGrid hangs no grid.
std::optional<AuxiliaryView> shownAuxiliaryView(Document& document) {
    AuxiliaryView view;
    view.side = auxiliaryCurrentCamera(document);
    const entt::entity camera = auxiliaryCamera(document, view.side);
    if (camera == entt::null) {
        return std::nullopt;
    }
    view.position = targetedTransformPosition(document, camera);
    view.size = orthoCameraSize(document, camera);
    view.clip = orthoCameraClipRange(document, camera);
    return view;
}

// The point `offset` units from the auxiliary camera along its viewing axis (negative: behind
// it), with the other two coordinates of `point`.
glm::vec3 alongViewAxis(const AuxiliaryView& view, glm::vec3 point, float offset) {
    // The signs encode which way each camera looks: Front towards negative x, Left towards
    // positive z, Top towards negative y. With the Top camera at y = 100 and an offset of 1, the
    // point moves to y = 99 and keeps its x and z. In an orthographic view this changes what hides
    // what, but not where the point appears on screen.
    switch (view.side) {
    case AuxiliaryCamera::Front:
        point.x = view.position.x - offset;
        break;
    case AuxiliaryCamera::Back:
        point.x = view.position.x + offset;
        break;
    case AuxiliaryCamera::Left:
        point.z = view.position.z + offset;
        break;
    case AuxiliaryCamera::Right:
        point.z = view.position.z - offset;
        break;
    case AuxiliaryCamera::Top:
        point.y = view.position.y - offset;
        break;
    case AuxiliaryCamera::Bottom:
        point.y = view.position.y + offset;
        break;
    default:
        break;
    }
    return point;
}

// The grid lies in the plane the auxiliary view looks at: turned to face the side views.
glm::vec3 gridRotation(AuxiliaryCamera side) {
    // Top and Bottom look along y and take the grid unturned. Front and Back look along x, so it
    // is turned about z; Left and Right look along z, so it is turned about x. This must agree
    // with the axes in alongViewAxis, or the grid would be seen edge-on.
    switch (side) {
    case AuxiliaryCamera::Front:
    case AuxiliaryCamera::Back:
        return {0.0f, 0.0f, 90.0f};
    case AuxiliaryCamera::Left:
    case AuxiliaryCamera::Right:
        return {90.0f, 0.0f, 0.0f};
    default:
        return {0.0f, 0.0f, 0.0f};
    }
}

// The shape under an overlay entity's transform, or nothing while the entity is not mirrored.
std::shared_ptr<RED::Object> overlayShape(const RedComponent* overlay) {
    // Returns an owning copy, so the shape outlives any move of the RedComponent it was read from.
    return overlay != nullptr ? overlay->pointer : nullptr;
}

} // namespace

// Brings the overlay's component up to date, then looks it up. The pointer leads into the
// registry's own storage and may be null, so use it before refreshing another kind; a caller that
// needs two kinds keeps the shape through overlayShape instead.
template <class Tag> RedComponent* ZavoviManager::Impl::refreshOverlay() {
    updateOverlayComponent<typename HelperKind<Tag>::Component>();
    const entt::entity overlay = helperEntity<Tag>(*m_document);
    return registry().try_get<RedComponent>(overlay);
}

// Unhooks the auxiliary transform of each component of this kind but leaves the components in the
// registry. Systems call it before hanging the copies they want this tick, so a copy whose entity
// is no longer selected disappears without any record of the previous selection.
template <class RedMesh> void ZavoviManager::Impl::detachAuxiliaryCopies() {
    Registry& entities = registry();
    for (const entt::entity entity : entities.view<RedMesh>()) {
        takeOff(m_rootAuxiliary.get(), entities.get<RedMesh>(entity).transformAuxiliary.get(),
                "_rootAuxiliary->RemoveChild(redMesh.transformAuxiliary->template As<RED::Object>(), "
                "RED_SHP_DAG_UPDATE, zavovi::ResourceManager::state())");
    }
}

// The list is passed on as the selection holds it, so it may name entities that are dead or have
// no Transform. Callers filter it with isLive and a component test before reading from it.
std::vector<entt::entity> ZavoviManager::Impl::selectedInScene() const {
    return m_selection->selection(std::uint64_t(SelectionContext::SceneGraph));
}

// Only the first entry of the camera selection counts; if that one is unusable, later entries are
// not tried. A non-null answer guarantees both CameraComponent and TargetedTransform, which
// updateCameraGizmo relies on when it fetches the transform untested.
entt::entity ZavoviManager::Impl::currentCamera() const {
    const std::vector<entt::entity> cameras = m_selection->selection(std::uint64_t(SelectionContext::Camera));
    if (cameras.empty()) {
        return entt::null;
    }
    const entt::entity camera = cameras.front();
    const Registry& entities = registry();
    return isLive(entities, camera) && entities.all_of<CameraComponent, TargetedTransform>(camera)
               ? camera
               : entt::entity(entt::null);
}

// Runs once per tick: the systems hang and place their shapes and note what they show, the
// auxiliary list is rebuilt from the result, and the custom-shape root is then added to the world
// or removed from it.
void ZavoviManager::Impl::updateOverlays(const ArtRenderTarget* art) {
    m_overlaysShown.clear();
    bool shown = false;
    // Without a target there is no camera state to place anything by, so no system runs and the
    // root comes off below. With one, `shown` ends up true, since updateCompass, for instance,
    // answers true on each of its paths. The operands of `|` have no fixed order of evaluation, so
    // no system may count on another having run earlier in the tick.
    if (art != nullptr) {
        // Every system runs, whatever the ones before it answered.
        shown = updateGizmo(*art) | updateHighlight() | updateCompass(*art) | updateLightGizmos() |
                updateSafeFrame(*art) | updateBoundingBoxes() | updateCameraGizmo() | updateGrid();
    }
    // This has to follow the systems, because it reads back which copies hang and where. It comes
    // before the test of the custom-shape root because the auxiliary views hang their copies under
    // a root of their own.
    noteAuxiliaryOverlays();
    if (!m_rootCustomShape) {
        return;
    }
    if (shown) {
        zavovi::World::addCustomShape(m_rootCustomShape.get());
        return;
    }
    // With the root gone, no gizmo is left under the pointer, so the hover highlight is cleared as
    // well.
    setHoveredMaterial(entt::null);
    zavovi::World::removeCustomShape(m_rootCustomShape.get());
    m_overlaysShown.clear();
}

// Records one overlay of the real-time view with the matrix it was just given. An overlay whose
// definition yields no mesh is dropped, so each entry in the list has one.
void ZavoviManager::Impl::noteOverlayShown(entt::entity overlay, const glm::mat4& matrix, entt::entity shown,
                                           std::int32_t part) {
    OverlayShown noted = overlayShown(overlay, matrix, shown, part);
    if (noted.mesh) {
        m_overlaysShown.push_back(std::move(noted));
    }
}

// Rebuilds the list of pickable auxiliary overlays from what hangs at this moment, not from what
// the systems did this tick. The grid and the light cones are left out because they sit on the
// backdrop layer.
void ZavoviManager::Impl::noteAuxiliaryOverlays() {
    m_auxiliaryOverlaysShown.clear();
    Registry& entities = registry();
    // A copy that hangs in the auxiliary views with the overlay's shape under it, as it stands.
    const auto note = [&](const RedComponent& copy, entt::entity overlay) {
        // A transform can hang with no shape under it while the overlay is not mirrored yet; such
        // a copy draws nothing and is not noted.
        if (!copy.pointerAuxiliary || !isAttached(copy.transformAuxiliary.get())) {
            return;
        }
        // The matrix is read back from the kit transform, so a copy that was not moved this tick
        // is still noted where it stands.
        OverlayShown noted = overlayShown(overlay, zavovi::toGlm(copy.transformAuxiliary->GetMatrix()));
        if (noted.mesh) {
            m_auxiliaryOverlaysShown.push_back(std::move(noted));
        }
    };
    // The gizmos the auxiliary views pick: the transform gizmo, every camera's gizmo and the
    // targets.
    const entt::entity gizmo = helperEntity<GizmoEntity>(*m_document);
    // The transform gizmo has a single copy, held by the overlay entity itself. The kinds below
    // keep one copy per camera or light, which is why they are walked through views.
    if (const auto* copy = entities.try_get<RedComponent>(gizmo)) {
        note(*copy, gizmo);
    }
    const entt::entity camera = helperEntity<CameraGizmoEntity>(*m_document);
    // Cameras shown earlier keep their component after being detached, so this view can hold
    // several. The attachment test in `note` drops those that updateCameraGizmo did not hang
    // again.
    for (const entt::entity entity : entities.view<CameraGizmoRedMeshComponent>()) {
        note(entities.get<CameraGizmoRedMeshComponent>(entity), camera);
    }
    const entt::entity cameraTarget = helperEntity<CameraTargetGizmoEntity>(*m_document);
    for (const entt::entity entity : entities.view<CameraTargetGizmoRedMeshComponent>()) {
        note(entities.get<CameraTargetGizmoRedMeshComponent>(entity), cameraTarget);
    }
    const entt::entity target = helperEntity<TargetGizmoEntity>(*m_document);
    for (const entt::entity entity : entities.view<TargetGizmoRedMeshComponent>()) {
        note(entities.get<TargetGizmoRedMeshComponent>(entity), target);
    }
}

// Works in two ways. With `shown` null, the mesh and the handles come from the definition the
// overlay links to. With `shown` set, the mesh is that of the given definition, narrowed to
// `part`, and the handle list stays empty.
OverlayShown ZavoviManager::Impl::overlayShown(entt::entity overlay, const glm::mat4& matrix,
                                               entt::entity shown, std::int32_t part) const {
    const Registry& entities = registry();
    const auto* link = entities.try_get<LinkComponent<ObjectDefinitionComponent>>(overlay);
    const entt::entity definition = link != nullptr ? link->target : entt::entity(entt::null);
    OverlayShown noted;
    noted.matrix = matrix;
    if (shown != entt::null) {
        // The highlight: one part of another definition's mesh, in a material of no handle.
        noted.mesh = definitionMeshAsset(*m_document, shown);
        noted.part = part;
    } else {
        noted.mesh = definitionMeshAsset(*m_document, definition);
        if (noted.mesh) {
            for (const entt::entity material : objectDefinitionMaterials(*m_document, definition)) {
                // An empty entry is pushed for a dead material or one that is no handle, so that
                // the index in `handles` still matches the index in the definition's material
                // list.
                noted.handles.push_back(isLive(entities, material)
                                            ? overlayMaterialKind(*m_document, material, &gizmoHandle)
                                            : std::nullopt);
            }
        }
    }
    return noted;
}

void ZavoviManager::Impl::setHandleOrigin(PickResult& result) const {
    // The transform gizmo's handles turn and move about its centre.
    if (result.handle && *result.handle >= 1 && *result.handle <= 9 && m_gizmoOrigin) {
        result.origin = *m_gizmoOrigin;
    }
}

bool ZavoviManager::Impl::updateGizmo(const ArtRenderTarget& art) {
    RedComponent* gizmo = refreshOverlay<GizmoEntity>();
    const Registry& entities = registry();
    const std::vector<entt::entity> selection = selectedInScene();
    // A lone material in the selection has nothing to move, so it is treated like an empty
    // selection. `valid` is tested first because the entity may already have been destroyed.
    const bool onlyAMaterial = selection.size() == 1 && entities.valid(selection.front()) &&
                               entities.all_of<MaterialComponent>(selection.front());
    // Only live scene items have a place: a selection of nothing else shows no gizmo.
    std::vector<Transform> placed;
    for (const entt::entity entity : selection) {
        if (isLive(entities, entity) && entities.all_of<Transform>(entity)) {
            placed.push_back(entities.get<Transform>(entity));
        }
    }
    if (selection.empty() || onlyAMaterial || placed.empty()) {
        if (gizmo != nullptr) {
            takeOff(m_rootCustomShape.get(), gizmo->transform.get(),
                    "_rootCustomShape->RemoveChild(redMesh.transform->As<RED::Object>(), RED_SHP_DAG_UPDATE, "
                    "zavovi::ResourceManager::state())");
            takeOff(m_rootAuxiliary.get(), gizmo->transformAuxiliary.get(),
                    "_rootAuxiliary->RemoveChild(redMesh.transformAuxiliary->As<RED::Object>(), "
                    "RED_SHP_DAG_UPDATE, zavovi::ResourceManager::state())");
        }
        // Clearing the centre along with the shapes keeps setHandleOrigin from handing out the
        // position of a gizmo that is no longer shown.
        m_gizmoOrigin.reset();
        return false;
    }
    if (gizmo == nullptr) {
        return true;
    }
    hangUnder(m_rootCustomShape.get(), gizmo->transform.get(),
              "_rootCustomShape->AddChild(redMesh.transform, RED_SHP_DAG_UPDATE, "
              "zavovi::ResourceManager::state())");
    // The layer is applied only on the tick the copy is hung, since this copy stays attached from
    // tick to tick. The camera, light and grid copies are detached on each run and so get their
    // layer again each time.
    if (!isAttached(gizmo->transformAuxiliary.get())) {
        applyOverlayLayer(gizmo->transformAuxiliary.get(), kPickableLayer);
        hangUnder(m_rootAuxiliary.get(), gizmo->transformAuxiliary.get(),
                  "_rootAuxiliary->AddChild(redMesh.transformAuxiliary, RED_SHP_DAG_UPDATE, "
                  "zavovi::ResourceManager::state())");
    }

    glm::vec3 position{0.0f};
    glm::vec3 rotation{0.0f};
    // A single item lends the gizmo its own rotation, so the handles follow its axes. Several
    // items share the mean of their positions and the world axes: items at x = 0 and x = 4 put the
    // gizmo at x = 2, unrotated.
    if (placed.size() == 1) {
        position = placed.front().worldPosition();
        rotation = eulerDegrees(placed.front().worldRotation());
    } else {
        for (const Transform& transform : placed) {
            position += transform.worldPosition();
        }
        position /= float(placed.size());
    }

    // The copy is pulled to just inside the near end of the clip range, so scene geometry does not
    // hide it. Its scale follows the view's width: 1 at a width of 5, and 4 at a width of 20,
    // which keeps its size on screen constant while zooming.
    if (const std::optional<AuxiliaryView> view = shownAuxiliaryView(*m_document)) {
        const glm::vec3 nearPlane = alongViewAxis(*view, position, view->clip.x + 1.0f);
        setMatrix(gizmo->transformAuxiliary.get(),
                  placement(nearPlane, glm::vec3(0.0f), glm::vec3(view->size.x / 5.0f)));
    }

    // The gizmo keeps one share of what the view spans at its distance, so its size on screen
    // does not change as the camera moves.
    const CameraState& camera = art.cameraState();
    // At distance 10 with a 90 degree field of view the scale is 10 * 2 * 0.15 = 3; at distance 20
    // it doubles to 6.
    const float distance = glm::distance(camera.transform.position(), position);
    const float scale = distance * viewSpan(camera.fov) * kScreenShare;
    const glm::mat4 shown = placement(position, rotation, glm::vec3(scale));
    setMatrix(gizmo->transform.get(), shown);
    noteOverlayShown(helperEntity<GizmoEntity>(*m_document), shown);
    m_gizmoOrigin = position;
    return true;
}

bool ZavoviManager::Impl::updateHighlight() {
    RedComponent* highlight = refreshOverlay<HighlightGizmoEntity>();
    if (!m_highlightedPart) {
        if (highlight != nullptr) {
            takeOff(m_rootCustomShape.get(), highlight->transform.get(),
                    "_rootCustomShape->RemoveChild(redMesh.transform->As<RED::Object>(), RED_SHP_DAG_UPDATE, "
                    "zavovi::ResourceManager::state())");
        }
        return false;
    }
    const std::vector<entt::entity> selection = selectedInScene();
    if (selection.empty()) {
        return false;
    }
    if (highlight == nullptr) {
        return true;
    }
    hangUnder(m_rootCustomShape.get(), highlight->transform.get(),
              "_rootCustomShape->AddChild(redMesh.transform, RED_SHP_DAG_UPDATE, "
              "zavovi::ResourceManager::state())");
    const Registry& entities = registry();
    const entt::entity first = selection.front();
    if (isLive(entities, first) && entities.all_of<Transform>(first)) {
        // The matrix of the first selected item is used unchanged, so the highlighted part falls
        // exactly on the same part of that item's mesh.
        setMatrix(highlight->transform.get(), entities.get<Transform>(first).matrix());
        // The pair in m_highlightedPart holds a definition and a part index. Passing the
        // definition makes overlayShown take its mesh instead of the one linked to the highlight
        // overlay.
        noteOverlayShown(helperEntity<HighlightGizmoEntity>(*m_document),
                         entities.get<Transform>(first).matrix(), m_highlightedPart->first,
                         m_highlightedPart->second);
    }
    return true;
}

bool ZavoviManager::Impl::updateCompass(const ArtRenderTarget& art) {
    RedComponent* compass = refreshOverlay<CompassGizmoEntity>();
    if (compass == nullptr) {
        return true;
    }
    // Hiding the compass takes off only its own shape. The answer is still true, so the root and
    // the other overlays stay.
    if (!m_compassVisible) {
        takeOff(m_rootCustomShape.get(), compass->transform.get(),
                "_rootCustomShape->RemoveChild(redMesh.transform->As<RED::Object>(), RED_SHP_DAG_UPDATE, "
                "zavovi::ResourceManager::state())");
        return true;
    }
    hangUnder(m_rootCustomShape.get(), compass->transform.get(),
              "_rootCustomShape->AddChild(redMesh.transform, RED_SHP_DAG_UPDATE, "
              "zavovi::ResourceManager::state())");
    const CameraState& camera = art.cameraState();
    const glm::vec3 eye = camera.transform.position();
    const glm::vec3 ahead = camera.transform.target() - eye;
    // The length is kept apart from the vector so that the division below can be skipped when it
    // is zero; normalizing a zero vector would put NaN into the matrix.
    const float length = glm::length(ahead);
    // A camera aimed at its own position has no ahead; the compass then stays where it stands.
    const glm::vec3 position = length > 0.0f ? eye + kOverlayDistance * (ahead / length) : eye;
    // The angle is negated and offset by a quarter turn about the vertical axis: a north angle of
    // 30 gives a rotation of -120 degrees.
    const float north = float(projectNorthAngle(*m_document));
    // The distance is a constant here, so only the field of view changes the scale: at 90 degrees
    // it is 2 * 100 * 0.15 = 30.
    const float scale = viewSpan(camera.fov) * kOverlayDistance * kScreenShare;
    const glm::mat4 shown = placement(position, glm::vec3(0.0f, -north - 90.0f, 0.0f), glm::vec3(scale));
    setMatrix(compass->transform.get(), shown);
    noteOverlayShown(helperEntity<CompassGizmoEntity>(*m_document), shown);
    return true;
}

bool ZavoviManager::Impl::updateSafeFrame(const ArtRenderTarget& art) {
    RedComponent* frame = refreshOverlay<SafeFrameEntity>();
    if (frame == nullptr) {
        return true;
    }
    hangUnder(m_rootCustomShape.get(), frame->transform.get(),
              "_rootCustomShape->AddChild(redMesh.transform, RED_SHP_DAG_UPDATE, "
              "zavovi::ResourceManager::state())");
    const CameraState& camera = art.cameraState();
    // Half the width of the view at kOverlayDistance, the field of view being taken as horizontal.
    // For 90 degrees and a ratio of 2, the half width is 100 and the half height 50. A ratio of
    // zero falls back to a square frame rather than dividing by it.
    const float width = float(std::tan(glm::radians(camera.fov) * 0.5)) * kOverlayDistance;
    const float height = camera.ratio != 0.0 ? width / float(camera.ratio) : width;
    const glm::mat4 ahead = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, -kOverlayDistance));
    const glm::mat4 extent = glm::scale(glm::mat4(1.0f), glm::vec3(width, height, 1.0f));
    // Read from right to left: the frame is sized, pushed 100 units down the camera's negative z
    // axis, then carried into the world by the camera's matrix. In another order the scale would
    // distort the offset or the frame would not follow the camera.
    const glm::mat4 shown = camera.transform.matrix() * ahead * extent;
    setMatrix(frame->transform.get(), shown);
    noteOverlayShown(helperEntity<SafeFrameEntity>(*m_document), shown);
    return true;
}

// Takes off the cones and targets of earlier ticks, then hangs them again for the selected live
// spot lights, so a deselected light loses its gizmos without being tracked.
bool ZavoviManager::Impl::updateLightGizmos() {
    // A copy of the shape: refreshing another kind may move the overlay components in memory.
    const std::shared_ptr<RED::Object> cone = overlayShape(refreshOverlay<SpotLightGizmoEntity>());
    refreshOverlay<TargetGizmoEntity>();
    detachGizmoMeshes<LightGizmoRedMeshComponent>();
    detachAuxiliaryCopies<TargetGizmoRedMeshComponent>();

    Registry& entities = registry();
    const entt::entity targetOverlay = helperEntity<TargetGizmoEntity>(*m_document);
    for (const entt::entity light : selectedInScene()) {
        if (!isLive(entities, light) || !entities.all_of<LightInstanceComponent, Transform>(light)) {
            continue;
        }
        const entt::entity definition = lightInstanceDefinition(*m_document, light);
        // The type and the angle belong to the definition, not to the instance, so a light whose
        // definition is dead has no cone to show.
        if (!isLive(entities, definition) || !entities.all_of<LightDefinitionComponent>(definition) ||
            lightDefinitionType(*m_document, definition) != LightType::Spot) {
            continue;
        }
        auto& gizmo = kitComponentOf<LightGizmoRedMeshComponent>(entities, light);
        gizmo.set(cone);
        gizmo.setAuxiliary(cone);
        hangUnder(m_rootCustomShape.get(), gizmo.transform.get(),
                  "_rootCustomShape->AddChild(redMesh.transform, RED_SHP_DAG_UPDATE, "
                  "zavovi::ResourceManager::state())");
        applyOverlayLayer(gizmo.transformAuxiliary.get(), kBackdropLayer);
        hangUnder(m_rootAuxiliary.get(), gizmo.transformAuxiliary.get(),
                  "_rootAuxiliary->AddChild(redMesh.transformAuxiliary, RED_SHP_DAG_UPDATE, "
                  "zavovi::ResourceManager::state())");

        const Transform& transform = entities.get<Transform>(light);
        // The definition's angle is the full opening, hence the half. An angle of 90 degrees gives
        // a radius of 5 * tan(45) = 5, and 60 degrees gives about 2.89.
        const float radius =
            kConeLength * std::tan(glm::radians(lightDefinitionAngle(*m_document, definition)) * 0.5f);
        const glm::mat4 matrix = placement(transform.worldPosition(), eulerDegrees(transform.worldRotation()),
                                           glm::vec3(radius, radius, kConeLength));
        setMatrix(gizmo.transform.get(), matrix);
        // Both views take the same matrix, because the cone has a fixed size in the world and is
        // not rescaled to the view as the transform gizmo is.
        setMatrix(gizmo.transformAuxiliary.get(), matrix);
        if (cone) {
            noteOverlayShown(helperEntity<SpotLightGizmoEntity>(*m_document), matrix);
        }

        // The light looks along its negative z axis at the point its target distance away.
        const glm::vec3 axis = transform.worldRotation() * glm::vec3(0.0f, 0.0f, 1.0f);
        // An unrotated light at (0, 10, 0) with a target distance of 4 has its target at (0, 10,
        // -4).
        const glm::vec3 target =
            transform.worldPosition() - axis * lightInstanceTargetDistance(*m_document, light);
        // The targets of every selected spot stay: all were taken off above.
        placeTargetGizmo<TargetGizmoComponent, TargetGizmoRedMeshComponent>(light, targetOverlay, target,
                                                                            false);
    }
    return true;
}

bool ZavoviManager::Impl::updateBoundingBoxes() {
    const std::shared_ptr<RED::Object> box = overlayShape(refreshOverlay<BoundingBoxEntity>());
    Registry& entities = registry();
    // The boxes come off before the visibility test below, so switching them off also clears those
    // hung on an earlier tick.
    for (const entt::entity entity : entities.view<BoundingBoxRedMeshComponent>()) {
        takeOff(m_rootCustomShape.get(), entities.get<BoundingBoxRedMeshComponent>(entity).transform.get(),
                "_rootCustomShape->RemoveChild(redMesh.transform->template As<RED::Object>(), "
                "RED_SHP_DAG_UPDATE, "
                "zavovi::ResourceManager::state())");
    }
    if (!m_selectionBoxesVisible) {
        return false;
    }
    for (const entt::entity entity : selectedInScene()) {
        if (!isLive(entities, entity) || !entities.all_of<Transform>(entity)) {
            continue;
        }
        BoundingBox3 bounds;
        if (entities.all_of<ObjectInstanceComponent>(entity)) {
            bounds = objectDefinitionBoundingBox(*m_document, objectInstanceDefinition(*m_document, entity));
        } else if (entities.all_of<GroupInstanceComponent>(entity)) {
            bounds = groupBoundingBox(*m_document, entity);
        } else {
            continue;
        }
        // Invalid bounds have no usable extent to frame, as may happen with an item that has no
        // geometry, so the entity gets no box.
        if (!bounds.isValid()) {
            continue;
        }
        auto& frame = kitComponentOf<BoundingBoxRedMeshComponent>(entities, entity);
        // The component survives between ticks, so the shape is replaced only when the mirrored
        // box has changed.
        if (frame.pointer != box) {
            frame.set(box);
        }
        hangUnder(m_rootCustomShape.get(), frame.transform.get(),
                  "_rootCustomShape->AddChild(redMesh.transform, RED_SHP_DAG_UPDATE, "
                  "zavovi::ResourceManager::state())");
        // The box is scaled by half extents about its centre: bounds from (0, 0, 0) to (4, 2, 2)
        // give the centre (2, 1, 1) and the scale (2, 1, 1). The bounds are in the item's own
        // space, so the item's matrix is applied afterwards and turns the box with it.
        const glm::mat4 extent =
            placement((bounds.min + bounds.max) * 0.5f, glm::vec3(0.0f), (bounds.max - bounds.min) * 0.5f);
        const glm::mat4 shown = entities.get<Transform>(entity).matrix() * extent;
        setMatrix(frame.transform.get(), shown);
        if (box) {
            noteOverlayShown(helperEntity<BoundingBoxEntity>(*m_document), shown);
        }
    }
    return true;
}

// Draws the selected camera and its target in the auxiliary views only; nothing is hung under the
// custom-shape root. All copies are detached first, so changing or clearing the camera selection
// removes the old ones.
bool ZavoviManager::Impl::updateCameraGizmo() {
    const std::shared_ptr<RED::Object> gizmo = overlayShape(refreshOverlay<CameraGizmoEntity>());
    refreshOverlay<CameraTargetGizmoEntity>();
    detachAuxiliaryCopies<CameraGizmoRedMeshComponent>();
    detachAuxiliaryCopies<CameraTargetGizmoRedMeshComponent>();

    const entt::entity camera = currentCamera();
    if (camera == entt::null) {
        return true;
    }
    Registry& entities = registry();
    auto& copy = kitComponentOf<CameraGizmoRedMeshComponent>(entities, camera);
    copy.setAuxiliary(gizmo);
    applyOverlayLayer(copy.transformAuxiliary.get(), kPickableLayer);
    hangUnder(m_rootAuxiliary.get(), copy.transformAuxiliary.get(),
              "_rootAuxiliary->AddChild(redMesh.transformAuxiliary, RED_SHP_DAG_UPDATE, "
              "zavovi::ResourceManager::state())");

    const std::optional<AuxiliaryView> view = shownAuxiliaryView(*m_document);
    const float width = view ? view->size.x : 5.0f;
    // The wider the camera's angle, the wider and shorter its view lines.
    const float k = float(fov(*m_document, camera) / 180.0);
    // Following the view's width keeps the gizmo's share of the screen while zooming. At a width
    // of 5 and a field of view of 60 degrees, s is 25 and k is 1/3, so the lines are scaled by
    // about 8.3 across and 16.7 along the axis.
    const float s = width * 5.0f;
    const TargetedTransform& transform = entities.get<TargetedTransform>(camera);
    setMatrix(copy.transformAuxiliary.get(),
              placement(transform.position(), transform.rotation(), glm::vec3(s * k, s * k, s * (1.0f - k))));

    placeTargetGizmo<CameraTargetGizmoComponent, CameraTargetGizmoRedMeshComponent>(
        camera, helperEntity<CameraTargetGizmoEntity>(*m_document), transform.target());
    return true;
}

// Hangs the grid only when a usable camera is selected and the auxiliary side has a camera of its
// own. The first merely carries the component; the second decides where the grid lies.
bool ZavoviManager::Impl::updateGrid() {
    const std::shared_ptr<RED::Object> grid = overlayShape(refreshOverlay<GridGizmoEntity>());
    detachAuxiliaryCopies<GridGizmoRedMeshComponent>();
    const entt::entity camera = currentCamera();
    if (camera == entt::null) {
        return true;
    }
    const std::optional<AuxiliaryView> view = shownAuxiliaryView(*m_document);
    if (!view) {
        return true;
    }
    auto& copy = kitComponentOf<GridGizmoRedMeshComponent>(registry(), camera);
    copy.setAuxiliary(grid);
    applyOverlayLayer(copy.transformAuxiliary.get(), kBackdropLayer);
    hangUnder(m_rootAuxiliary.get(), copy.transformAuxiliary.get(),
              "_rootAuxiliary->AddChild(redMesh.transformAuxiliary, RED_SHP_DAG_UPDATE, "
              "zavovi::ResourceManager::state())");

    const float step = view->size.x > kCoarseGridWidth ? 10.0f : 1.0f;
    // One cell is 10 units up to a width of 100 and 100 units beyond it. With 10-unit cells a view
    // at x = 37 snaps to 30, and one at x = -37 to -30, since truncation goes towards zero.
    const float cell = 10.0f * step;
    // Snapped to whole cells so that the lines stay put while the view pans.
    const glm::vec3 snapped = glm::trunc(view->position / cell) * cell;
    // The coordinate along the viewing axis is replaced, so snapping affects only the two in the
    // plane. The grid stands one unit inside the far end of the clip range, which keeps it behind
    // the scene.
    const glm::vec3 position = alongViewAxis(*view, snapped, view->clip.y - 1.0f);
    setMatrix(copy.transformAuxiliary.get(), placement(position, gridRotation(view->side), glm::vec3(step)));
    return true;
}

// Turns a hit on an overlay into a handle by going from mesh to kit material to material entity to
// handle number. The point and the normal are filled in even when no handle is found, so callers
// must test `handle`.
PickResult ZavoviManager::Impl::resolveOverlayPick(const zavovi::WorldPick& pick) const {
    PickResult result;
    result.position = pick.point;
    result.normal = pick.normal;
    const std::vector<RED::Object*>& shapes = pick.path.GetShapes();
    // The leaf first: the part of the gizmo under the pixel names its handle.
    for (auto shape = shapes.rbegin(); shape != shapes.rend(); ++shape) {
        // Transforms and other shapes on the path that are not meshes carry no material to ask
        // for, so they are skipped, as are null entries.
        const auto* mesh = *shape != nullptr ? (*shape)->As<RED::IMeshShape>() : nullptr;
        if (mesh == nullptr) {
            continue;
        }
        RED::Object* material = nullptr;
        ZAVOVI_VERIFY(mesh->GetMaterial(material));
        const std::optional<entt::entity> entity =
            material != nullptr ? materialOfKit(material) : std::nullopt;
        // A kit material that belongs to no entity does not end the search; the next mesh towards
        // the root may still name a handle.
        if (!entity) {
            continue;
        }
        // The first handle found wins, being the one nearest the leaf. Its origin is filled in
        // before returning, so a drag can start from the gizmo's centre instead of the point that
        // was hit.
        if (const std::optional<std::uint32_t> handle =
                overlayMaterialKind(*m_document, *entity, &gizmoHandle)) {
            result.handle = handle;
            setHandleOrigin(result);
            return result;
        }
    }
    return result;
}

} // namespace quorin::dawn
