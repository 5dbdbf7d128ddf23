/*
 * Carries document changes into the kit's scene graph and into the ray-traced instance geometries.
 * Change markers drive it: a step lists the entities with a marker, updates their kit objects and
 * takes the marker off, so that the work is not repeated. A new instance first gets its transforms
 * in updateAwake, then its shape and geometry in updateLinks. A changed mesh is passed on by
 * marking the definitions that draw it, and a rebuilt definition in turn rebuilds its instances'
 * geometries. The steps share m_instanceGeometries, keyed by instance, and m_instancesLeft, which
 * reports that a capped step may have left work for another tick.
 */
#include "render/RedComponent.h"
#include "render/ZavoviManagerImpl.h"
#include "render/zavovi/REDhelpers.h"
#include "render/zavovi/World.h"

#include "api/HeliodonEdits.h"
#include "document/Document.h"
#include "document/Auxiliary.h"
#include "document/EntityEnums.h"
#include "document/Group.h"
#include "document/Material.h"
#include "document/ObjectDefinition.h"
#include "document/ObjectInstance.h"
#include "document/OrthoCamera.h"
#include "document/Registry.h"
#include "document/SceneGraph.h"
#include "document/SelectionContext.h"
#include "document/components/ChangeMarkers.h"
#include "document/components/KindMarkers.h"
#include "document/components/MaterialComponents.h"
#include "document/components/SceneComponents.h"
#include "document/components/SharedComponents.h"
#include "document/components/StateMarkers.h"

#include "RED/LayerSet.h"
#include "RED/Types.h"

#include "foundation/diagnostics/Log.h"
#include "foundation/task/TaskList.h"

#include <algorithm>
#include <unordered_map>

namespace quorin::dawn {

namespace {

// Handed to addFrames once for a batch of relinked instances or changed definitions, not once per
// entity.
constexpr std::uint32_t kFramesForDefinitions = 5;
constexpr unsigned int kTargetGizmoLayer = 8;

// The entities of a view, taken before a step changes the storages it walks.
template <class View> std::vector<entt::entity> entitiesOf(const View& view) {
    return {view.begin(), view.end()};
}

// At most `limit` entities of a view that pass `take`, taken before a step changes the storages
// it walks.
template <class View, class Take>
std::vector<entt::entity> firstEntitiesOf(const View& view, std::size_t limit, Take&& take) {
    std::vector<entt::entity> first;
    for (const entt::entity entity : view) {
        // Checked before `take` runs, so a limit of 0 gives an empty list. Entities that `take`
        // turns down do not count towards the limit: with a limit of 2 and the first of four
        // turned down, the second and third are returned.
        if (first.size() == limit) {
            break;
        }
        if (take(entity)) {
            first.push_back(entity);
        }
    }
    return first;
}

// An id that is null or already destroyed gives false, so false does not prove that the entity is
// alive. Validity is tested first because entt requires a valid entity for all_of.
bool isSoftDeleted(const Registry& registry, entt::entity entity) {
    return registry.valid(entity) && registry.all_of<UndeadComponent>(entity);
}

// The component types of one kind of definition link.
template <class DefinitionKind, class Data> struct LinkTraits {
    using Link = LinkComponent<DefinitionKind>;
    using Marker = Changed<Link>;
    using DataMarker = Changed<Data>;
};
using LightLinks = LinkTraits<LightDefinitionComponent, LightDefinitionDataComponent>;
using ObjectLinks = LinkTraits<ObjectDefinitionComponent, ObjectDefinitionDataComponent>;

} // namespace

bool ZavoviManager::Impl::hasInstancesToMirror() const {
    return m_instancesLeft;
}

// Hangs the transforms of new instances under the roots and gives them their first matrix. No
// shape is set here; that is left to updateLinks, which passes over a live instance until its
// AwakeComponent is gone. Returns whether any instance was taken.
bool ZavoviManager::Impl::updateAwake() {
    Registry& entities = registry();
    // A model of thousands of parts enters the mirror over several ticks: the rest keep their
    // marker for the next.
    const std::vector<entt::entity> awake = firstEntitiesOf(
        entities.view<AwakeComponent, InstanceComponent, Transform>(entt::exclude<UndeadComponent>),
        ZavoviManager::kInstancesPerTick, [](entt::entity) { return true; });
    // A full batch is read as a sign of more to come, so the flag is also set when exactly
    // kInstancesPerTick instances were waiting. The `||` keeps a true set earlier by another step.
    m_instancesLeft = m_instancesLeft || awake.size() == ZavoviManager::kInstancesPerTick;
    const RED::State state = zavovi::ResourceManager::state();
    for (const entt::entity instance : awake) {
        foundation::axiom(!entities.all_of<RedComponent>(instance), QUORIN_HERE,
                          "!registry.all_of<RedComponent>(instanceId)");
        // An entity mirrored already keeps its component: one component of a type per entity.
        RedComponent& red = kitComponentOf<RedComponent>(entities, instance);
        // The document's ground is the scene's backdrop in the ray-traced pictures too: a site
        // the user laid in its plane is what the rays meet there.
        if (red.transform && entities.all_of<GroundComponent>(instance)) {
            static_cast<void>(red.transform->SetBackdrop(true));
        }
        // The two roots are tested separately, so an instance can enter one scene graph while the
        // other has no root.
        if (m_root && red.transform) {
            zavovi::detail::verifyHelper(m_root->AddChild(red.transform, RED_SHP_DAG_UPDATE, state),
                                         "_root->AddChild(red.transform, RED_SHP_DAG_UPDATE, state)");
        }
        if (m_rootAuxiliary && red.transformAuxiliary) {
            zavovi::detail::verifyHelper(
                m_rootAuxiliary->AddChild(red.transformAuxiliary, RED_SHP_DAG_UPDATE, state),
                "_rootAuxiliary->AddChild(red.transformAuxiliary, RED_SHP_DAG_UPDATE, state)");
        }
        // The first matrix is written here directly, so a new instance stands in its place without
        // needing a Changed<Transform> marker.
        setRedComponentMatrix(instance, zavovi::toMatrix(entities.get<Transform>(instance).matrix()));
        // Comes last: with this marker gone the instance leaves the view above, and
        // linkedInstances begins to let it through.
        entities.remove<AwakeComponent>(instance);
    }
    return !awake.empty();
}

// An entity without a RedComponent is passed over, so callers need not check whether it has been
// mirrored. Both transforms receive the same matrix, which keeps the instance at one place in the
// main and the auxiliary scene graph.
void ZavoviManager::Impl::setRedComponentMatrix(entt::entity entity, const RED::Matrix& matrix) {
    auto* red = registry().try_get<RedComponent>(entity);
    if (red == nullptr) {
        return;
    }
    const RED::State state = zavovi::ResourceManager::state();
    if (red->transform) {
        ZAVOVI_VERIFY(red->transform->SetMatrix(&matrix, state));
    }
    if (red->transformAuxiliary) {
        ZAVOVI_VERIFY(red->transformAuxiliary->SetMatrix(&matrix, state));
    }
}

// Handles the overlays of one kind whose link to a definition changed. The main and the auxiliary
// side get the same shape, unlike object instances, which show a wireframe shape on the auxiliary
// side. A null definition yields an empty shape for both.
template <class Overlay> void ZavoviManager::Impl::updateOverlayComponent() {
    Registry& entities = registry();
    const std::vector<entt::entity> overlays =
        entitiesOf(entities.view<Changed<LinkComponent<ObjectDefinitionComponent>>,
                                 LinkComponent<ObjectDefinitionComponent>, Overlay>());
    for (const entt::entity overlay : overlays) {
        foundation::axiom(!entities.all_of<RedComponent>(overlay), QUORIN_HERE,
                          "!registry.all_of<RedComponent>(entity)");
        RedComponent& red = kitComponentOf<RedComponent>(entities, overlay);
        const entt::entity definition = entities.get<LinkComponent<ObjectDefinitionComponent>>(overlay).target;
        const std::shared_ptr<RED::Object> shape = definitionShape(definition, DefinitionKind::Object);
        red.set(shape);
        red.setAuxiliary(shape);
        // The target may be null, and entt must not be asked to remove a component from an invalid
        // entity. Taking the definition's own marker off keeps updateObjectDefinitions from
        // visiting it for this change.
        if (entities.valid(definition)) {
            entities.remove<Changed<ObjectDefinitionDataComponent>>(definition);
        }
        entities.remove<Changed<LinkComponent<ObjectDefinitionComponent>>>(overlay);
    }
}

// The overlay placement systems refresh their kinds' overlay entities.
template void ZavoviManager::Impl::updateOverlayComponent<BoundingBoxComponent>();
template void ZavoviManager::Impl::updateOverlayComponent<CameraGizmoComponent>();
template void ZavoviManager::Impl::updateOverlayComponent<CameraTargetGizmoComponent>();
template void ZavoviManager::Impl::updateOverlayComponent<CompassGizmoComponent>();
template void ZavoviManager::Impl::updateOverlayComponent<GizmoComponent>();
template void ZavoviManager::Impl::updateOverlayComponent<GridGizmoComponent>();
template void ZavoviManager::Impl::updateOverlayComponent<HighlightGizmoComponent>();
template void ZavoviManager::Impl::updateOverlayComponent<SafeFrameComponent>();
template void ZavoviManager::Impl::updateOverlayComponent<SpotLightGizmoComponent>();
template void ZavoviManager::Impl::updateOverlayComponent<TargetGizmoComponent>();

// Sends a moved instance's matrix both to its scene graph transforms and to its ray-traced
// geometry, so that the two pictures agree. Returns true when any marker was found, even if the
// entities carrying it were no live instances.
bool ZavoviManager::Impl::updateTransforms() {
    Registry& entities = registry();
    const std::vector<entt::entity> moved =
        entitiesOf(entities.view<Changed<Transform>, SceneGraphComponent, Transform>());
    for (const entt::entity entity : moved) {
        if (!isSoftDeleted(entities, entity) && entities.all_of<InstanceComponent>(entity)) {
            const RED::Matrix matrix = zavovi::toMatrix(transformOf(*m_document, entity).matrix());
            setRedComponentMatrix(entity, matrix);
            setInstanceMatrix(entity, matrix);
        }
        // Stands outside the condition, so that soft-deleted entities and those that are no
        // instances do not come back on every tick.
        entities.remove<Changed<Transform>>(entity);
    }
    return !moved.empty();
}

// The instances whose link changed, at most a tick's share of them, leaving out those that have
// not entered the mirror yet: they are linked in a later tick, once they have.
template <class Links>
static std::vector<entt::entity> linkedInstances(Registry& entities, std::size_t limit) {
    return firstEntitiesOf(
        entities.view<typename Links::Marker, typename Links::Link>(), limit, [&](entt::entity instance) {
            // Only a live instance still waiting for updateAwake is held back. A soft-deleted one
            // is let through even with its AwakeComponent, because updateAwake excludes it and its
            // link marker would otherwise never be removed. An entity lacking InstanceComponent or
            // Transform also passes, since updateAwake would not pick it up either.
            return !entities.all_of<AwakeComponent, InstanceComponent, Transform>(instance) ||
                   entities.all_of<UndeadComponent>(instance);
        });
}

// When the definition yields no geometry, the instance's old one is erased too, so nothing
// outdated stays in the ray-traced scene. False then tells the callers to skip
// updateInstanceGeometry, which would have nothing to work on.
bool ZavoviManager::Impl::makeInstanceGeometry(entt::entity instance) {
    const std::shared_ptr<RED::Object> definitionGeometryObject = definitionGeometry(instance);
    if (!definitionGeometryObject) {
        m_instanceGeometries.erase(key(instance));
        return false;
    }
    m_instanceGeometries.set(key(instance), newInstanceGeometry(instance, definitionGeometryObject));
    return true;
}

// An instance's geometry is replaced at each rebuild, so the ground's backdrop setting has to be
// applied again to every new one; the setting made in updateAwake covers only the scene graph
// transform. A null result is passed on untouched.
RED::Object* ZavoviManager::Impl::newInstanceGeometry(entt::entity instance, RED::ObjectRef geometry) const {
    RED::Object* made = zavovi::World::createInstanceGeometry(geometry);
    if (made != nullptr && registry().all_of<GroundComponent>(instance)) {
        zavovi::World::setBackdrop(made);
    }
    return made;
}

void ZavoviManager::Impl::updateLightLinks() {
    updateLinks<LightLinks>(DefinitionKind::Light);
}

void ZavoviManager::Impl::updateObjectLinks() {
    updateLinks<ObjectLinks>(DefinitionKind::Object);
}

// Gives a capped batch of instances the shapes and geometry of the definition they now link to.
// The marker comes off in every case, including for soft-deleted instances and links to null,
// which only lose what they showed before.
template <class Links> void ZavoviManager::Impl::updateLinks(DefinitionKind kind) {
    Registry& entities = registry();
    const std::vector<entt::entity> instances =
        linkedInstances<Links>(entities, ZavoviManager::kInstancesPerTick);
    m_instancesLeft = m_instancesLeft || instances.size() == ZavoviManager::kInstancesPerTick;
    for (const entt::entity instance : instances) {
        const entt::entity definition = entities.get<typename Links::Link>(instance).target;
        // Erased before any test, so that a soft-deleted instance or one linked to null does not
        // keep the geometry of its former definition.
        m_instanceGeometries.erase(key(instance));
        if (!isSoftDeleted(entities, instance)) {
            // An instance without a RedComponent only misses the scene graph part; its ray-traced
            // geometry is still made below.
            if (auto* red = entities.try_get<RedComponent>(instance)) {
                if (definition == entt::null) {
                    // A null link empties both shapes but leaves the transforms attached, ready
                    // for a later link.
                    red->set({});
                    red->setAuxiliary({});
                } else {
                    red->set(definitionShape(definition, kind));
                    // Only objects have a wireframe shape; for a light the auxiliary side is
                    // emptied, which also clears a shape left from before.
                    red->setAuxiliary(kind == DefinitionKind::Object ? wireframeShape(definition)
                                                                     : std::shared_ptr<RED::Object>());
                }
            }
            if (definition != entt::null && makeInstanceGeometry(instance)) {
                // Passes true without looking at the hidden entities, whereas rebuildInstancesOf
                // works the flag out from the hidden set.
                updateInstanceGeometry(instance, true);
            }
        }
        entities.remove<typename Links::Marker>(instance);
        // Several instances may share a definition. The first of them takes its marker off, and
        // for the others this does nothing, since entt ignores the removal of an absent component.
        if (definition != entt::null && entities.valid(definition)) {
            entities.remove<typename Links::DataMarker>(definition);
        }
    }
    if (!instances.empty()) {
        touchVisibilityConfig();
        addFrames(kFramesForDefinitions);
    }
}

void ZavoviManager::Impl::updateLightDefinitions() {
    updateDefinitions<LightLinks>(DefinitionKind::Light);
}

void ZavoviManager::Impl::updateObjectDefinitions() {
    updateDefinitions<ObjectLinks>(DefinitionKind::Object);
}

// Rebuilds every marked definition in one call, without the per-tick cap that updateLinks has.
// Nothing is gathered and no frames are added when no definition is marked.
template <class Links> void ZavoviManager::Impl::updateDefinitions(DefinitionKind kind) {
    Registry& entities = registry();
    const std::vector<entt::entity> definitions = entitiesOf(entities.view<typename Links::DataMarker>());
    if (definitions.empty()) {
        return;
    }
    // Read once ahead of the loop, so all definitions of this pass are judged against the same
    // set.
    const EntitySet hidden = hiddenEntities();
    // The instances of each definition, gathered in one pass: a model whose thousands of
    // definitions change together would otherwise walk every instance once per definition.
    std::unordered_map<entt::entity, std::vector<entt::entity>> instancesOf;
    const auto instances = entities.view<InstanceComponent, typename Links::Link>(entt::exclude<UndeadComponent>);
    for (const entt::entity instance : instances) {
        // With three instances linked to definitions 7, 7 and 9, the map holds two instances under
        // 7 and one under 9.
        instancesOf[entities.get<typename Links::Link>(instance).target].push_back(instance);
    }
    // Stands in for a definition that no live instance links to and that therefore has no entry in
    // the map. Being a named object, it lets the conditional below yield a reference in both
    // cases, so no instance list is copied.
    static const std::vector<entt::entity> none;
    for (const entt::entity definition : definitions) {
        if (!isSoftDeleted(entities, definition)) {
            // The wireframe is updated first and in any case; only the instance rebuild depends on
            // what updateDefinitionShape returns.
            updateWireframeDefinition(definition);
            if (updateDefinitionShape(definition, kind)) {
                const auto found = instancesOf.find(definition);
                rebuildInstancesOf<Links>(definition, kind, found != instancesOf.end() ? found->second : none,
                                          hidden);
            }
        }
        entities.remove<typename Links::DataMarker>(definition);
    }
    addFrames(kFramesForDefinitions);
}

// The drop has to come before the loop, because cachedDefinitionGeometry hands back a stored entry
// without comparing it to the current shape.
template <class Links>
void ZavoviManager::Impl::rebuildInstancesOf(entt::entity definition, DefinitionKind kind,
                                             const std::vector<entt::entity>& instances, const EntitySet& hidden) {
    // The definition's world geometry is made again from its rebuilt shape.
    dropDefinitionGeometry(definition, kind);
    for (const entt::entity instance : instances) {
        if (makeInstanceGeometry(instance)) {
            // A new geometry knows nothing of the instance's former state, so a hidden instance
            // has to be told again that it is hidden.
            updateInstanceGeometry(instance, !hidden.contains(instance));
        }
    }
}

// Does not touch instances itself. When a mesh shape was rebuilt, the live definitions drawing it
// are marked as changed, and the step for changed definitions does the rest. Returns true when any
// mesh was marked, even if no shape had to be rebuilt.
bool ZavoviManager::Impl::updateMeshes() {
    Registry& entities = registry();
    const std::vector<entt::entity> meshes = entitiesOf(entities.view<Changed<MeshComponent>>());
    if (meshes.empty()) {
        return false;
    }
    // The definitions drawing each mesh, gathered in one pass over the definitions.
    std::unordered_map<entt::entity, std::vector<entt::entity>> definitionsOf;
    const auto definitions = entities.view<ObjectDefinitionDataComponent>(entt::exclude<UndeadComponent>);
    for (const entt::entity definition : definitions) {
        definitionsOf[entities.get<ObjectDefinitionDataComponent>(definition).mesh].push_back(definition);
    }
    for (const entt::entity mesh : meshes) {
        if (!isSoftDeleted(entities, mesh) && updateMeshShape(mesh)) {
            // A mesh that no live definition draws has no entry, and updating its own shape is all
            // that is done for it.
            if (const auto found = definitionsOf.find(mesh); found != definitionsOf.end()) {
                for (const entt::entity definition : found->second) {
                    markObjectDefinitionChanged(*m_document, definition);
                }
            }
        }
        entities.remove<Changed<MeshComponent>>(mesh);
    }
    return true;
}

// Updates the materials carrying one kind of marker: first the wireframe material, then the kit
// material, then the copies in the ray-traced geometries. Returns true when any marked material
// was found, soft-deleted ones included.
template <class Marker> bool ZavoviManager::Impl::updateMaterialsOf() {
    Registry& entities = registry();
    const std::vector<entt::entity> materials = entitiesOf(entities.view<Marker>());
    for (const entt::entity material : materials) {
        if (isSoftDeleted(entities, material)) {
            // A soft-deleted material is cleared without an update, so that it does not turn up
            // again on the next tick.
            clearMaterialChanged(*m_document, material);
            continue;
        }
        updateWireframeMaterial(material);
        if (updateKitMaterial(material)) {
            // Nothing here records which instances use a material, so all instance geometries are
            // asked. Each answers with the indices it changed: for 0 and 2 refreshMaterial runs
            // twice, and for an empty list not at all. This walk is the costly part, hence the
            // test of updateKitMaterial before it.
            m_instanceGeometries.forEach([&](std::uint32_t /*instance*/, const zavovi::ARTGeometry::Pointer& geometry) {
                for (const int index : updateArtMaterials(material, geometry.get())) {
                    zavovi::World::refreshMaterial(geometry, index);
                }
            });
        }
        clearMaterialChanged(*m_document, material);
    }
    return !materials.empty();
}

bool ZavoviManager::Impl::updateMaterials() {
    bool changed = updateMaterialsOf<Changed<RealisticMaterialComponent<Reference>>>();
    // The call stands to the left of `|| changed` on purpose. With the operands swapped,
    // short-circuiting would skip the remaining material kinds as soon as one had changed, and
    // their markers would be left for a later tick.
    changed = updateMaterialsOf<Changed<PbrMetallicMaterialComponent<Reference>>>() || changed;
    changed = updateMaterialsOf<Changed<EmissiveMaterialComponent<Reference>>>() || changed;
    changed = updateMaterialsOf<Changed<WaterMaterialComponent<Reference>>>() || changed;
    changed = updateMaterialsOf<Changed<OverlayMaterialComponent>>() || changed;
    changed = updateMaterialsOf<Changed<TextureSettingsComponent>>() || changed;
    return changed;
}

// Only the first selected environment is applied to the window. Changes on any other entity are
// cleared without effect, so selecting that entity later does not replay them from here.
template <class Marker> void ZavoviManager::Impl::updateHeliodonOf(RED::IWindow* window) {
    Registry& entities = registry();
    const entt::entity environment = firstSelected(std::uint64_t(SelectionContext::Environment));
    for (const entt::entity entity : entitiesOf(entities.view<Marker>())) {
        if (!isSoftDeleted(entities, entity) && entity == environment) {
            updateEnvironment(window, entity);
        }
        clearHeliodonChanges(*m_document, entity);
    }
}

void ZavoviManager::Impl::updateHeliodon(RED::IWindow* window) {
    updateHeliodonOf<Changed<HeliodonMode>>(window);
    updateHeliodonOf<Changed<DateTimeComponent>>(window);
    updateHeliodonOf<Changed<SunPosition>>(window);
}

// Takes the kit component and the ray-traced geometry from soft-deleted instances, while the
// entities themselves stay in the registry. Losing the RedComponent also takes an instance out of
// this view, so it is handled once.
bool ZavoviManager::Impl::removeDeadInstances() {
    Registry& entities = registry();
    const std::vector<entt::entity> dead =
        entitiesOf(entities.view<InstanceComponent, UndeadComponent, RedComponent>());
    for (const entt::entity instance : dead) {
        entities.remove<RedComponent>(instance);
        m_instanceGeometries.erase(key(instance));
    }
    return !dead.empty();
}

namespace {

// The rotation, in Euler degrees, that turns a target gizmo to face the auxiliary view shown.
glm::vec3 facing(AuxiliaryCamera camera) {
    switch (camera) {
    case AuxiliaryCamera::Front:
        return {0.0f, 90.0f, 0.0f};
    case AuxiliaryCamera::Back:
        return {0.0f, -90.0f, 0.0f};
    case AuxiliaryCamera::Left:
        return {0.0f, 180.0f, 0.0f};
    case AuxiliaryCamera::Top:
        return {-90.0f, 0.0f, 0.0f};
    case AuxiliaryCamera::Bottom:
        return {90.0f, 0.0f, 0.0f};
    // A view without a case of its own leaves the gizmo unrotated.
    default:
        return {0.0f, 0.0f, 0.0f};
    }
}

} // namespace

// Shows the overlay's shape at the target point in the auxiliary views, through a transform owned
// by `entity`. The overlays are refreshed first, because the shape is read from the overlay's
// RedComponent further down. Returns false when there is no auxiliary root, the entity is invalid
// or it has no auxiliary transform. With detachPlaced set, gizmos of this kind placed earlier are
// taken out, so passing it on a second call in a tick would remove the first gizmo.
template <class Overlay, class RedMesh>
bool ZavoviManager::Impl::placeTargetGizmo(entt::entity entity, entt::entity overlay, const glm::vec3& target,
                                           bool detachPlaced) {
    updateOverlayComponent<Overlay>();
    Registry& entities = registry();
    const RED::State state = zavovi::ResourceManager::state();
    if (!m_rootAuxiliary || !entities.valid(entity)) {
        return false;
    }
    // Only the targets placed in this tick stay in the views.
    if (detachPlaced) {
        for (const entt::entity placed : entitiesOf(entities.view<RedMesh>())) {
            RedMesh& redMesh = entities.get<RedMesh>(placed);
            // Only transforms that have a parent are removed, as RemoveChild is a checked call and
            // the component outlives its stay under the root.
            if (zavovi::parentsCount(redMesh.transformAuxiliary.get()) > 0) {
                zavovi::detail::verifyHelper(
                    m_rootAuxiliary->RemoveChild(redMesh.transformAuxiliary->template As<RED::Object>(),
                                                 RED_SHP_DAG_UPDATE, state),
                    "_rootAuxiliary->RemoveChild(redMesh.transformAuxiliary->template As<RED::Object>(), "
                    "RED_SHP_DAG_UPDATE, zavovi::ResourceManager::state())");
            }
        }
    }
    RedMesh& redMeshTarget = kitComponentOf<RedMesh>(entities, entity);
    // An invalid overlay, or one not mirrored yet, leaves the gizmo with an empty shape instead of
    // one from an earlier placement.
    const auto* overlayRed = entities.valid(overlay) ? entities.try_get<RedComponent>(overlay) : nullptr;
    redMeshTarget.setAuxiliary(overlayRed != nullptr ? overlayRed->pointer : nullptr);
    if (!redMeshTarget.transformAuxiliary) {
        return false;
    }
    const RED::LayerSet layers = zavovi::layerSet(kTargetGizmoLayer);
    ZAVOVI_VERIFY(redMeshTarget.transformAuxiliary->ApplyLayerSet(&layers, state));
    zavovi::detail::verifyHelper(
        m_rootAuxiliary->AddChild(redMeshTarget.transformAuxiliary, RED_SHP_DAG_UPDATE, state),
        "_rootAuxiliary->AddChild(redMeshTarget.transformAuxiliary, RED_SHP_DAG_UPDATE, "
        "zavovi::ResourceManager::state())");

    const AuxiliaryCamera shown = auxiliaryCurrentCamera(*m_document);
    const entt::entity camera = auxiliaryCamera(*m_document, shown);
    // The scale follows the camera's horizontal size, so the gizmo keeps its share of the view
    // when the user zooms: a size of 16 gives 2, a size of 4 gives 0.5. Without a camera the gizmo
    // keeps its own size.
    const float scale = camera != entt::null ? orthoCameraSize(*m_document, camera).x / 8.0f : 1.0f;
    Transform placement;
    placement.setPosition(target);
    placement.setRotation(facing(shown));
    placement.setScale(glm::vec3(scale));
    // Has to follow the three setters and precede the reading of the matrix below.
    placement.updateMatrix(nullptr);
    const RED::Matrix matrix = zavovi::toMatrix(placement.matrix());
    redMeshTarget.transformAuxiliary->SetMatrix(&matrix, state);
    return true;
}

template bool ZavoviManager::Impl::placeTargetGizmo<CameraTargetGizmoComponent, CameraTargetGizmoRedMeshComponent>(
    entt::entity, entt::entity, const glm::vec3&, bool);
template bool ZavoviManager::Impl::placeTargetGizmo<TargetGizmoComponent, TargetGizmoRedMeshComponent>(
    entt::entity, entt::entity, const glm::vec3&, bool);

// Takes all gizmos of one kind out of the views but keeps their components, so they can be
// attached again. Only the parent count of the main transform is tested, and both transforms are
// then removed; this relies on the two being attached together.
template <class RedMesh> void ZavoviManager::Impl::detachGizmoMeshes() {
    Registry& entities = registry();
    const RED::State state = zavovi::ResourceManager::state();
    for (const entt::entity entity : entities.view<RedMesh>()) {
        RedMesh& redMesh = entities.get<RedMesh>(entity);
        if (zavovi::parentsCount(redMesh.transform.get()) == 0) {
            continue;
        }
        if (m_rootCustomShape) {
            zavovi::detail::verifyHelper(
                m_rootCustomShape->RemoveChild(redMesh.transform->template As<RED::Object>(), RED_SHP_DAG_UPDATE,
                                               state),
                "_rootCustomShape->RemoveChild(redMesh.transform->template As<RED::Object>(), "
                "RED_SHP_DAG_UPDATE, zavovi::ResourceManager::state())");
        }
        if (m_rootAuxiliary) {
            zavovi::detail::verifyHelper(
                m_rootAuxiliary->RemoveChild(redMesh.transformAuxiliary->template As<RED::Object>(),
                                             RED_SHP_DAG_UPDATE, state),
                "_rootAuxiliary->RemoveChild(redMesh.transformAuxiliary->template As<RED::Object>(), "
                "RED_SHP_DAG_UPDATE, zavovi::ResourceManager::state())");
        }
    }
}

template void ZavoviManager::Impl::detachGizmoMeshes<LightGizmoRedMeshComponent>();
template void ZavoviManager::Impl::detachGizmoMeshes<BoundingBoxRedMeshComponent>();
template void ZavoviManager::Impl::detachGizmoMeshes<CameraGizmoRedMeshComponent>();
template void ZavoviManager::Impl::detachGizmoMeshes<GridGizmoRedMeshComponent>();

// Builds the box from the top-level entities alone. A group brings in its content through
// accumulateBoundingBox, an object its own box, and a light just its position. Other kinds of
// entity add nothing, and an empty scene returns the box as constructed.
BoundingBox3 ZavoviManager::Impl::sceneBounds() const {
    BoundingBox3 box;
    const Registry& entities = registry();
    const glm::mat4 identity(1.0f);
    for (const entt::entity entity : entities.view<const SceneGraphComponent>(entt::exclude<UndeadComponent>)) {
        // Anything with a parent is left to that parent, which saves measuring the content of
        // groups a second time.
        if (parentOf(*m_document, entity) != entt::null) {
            continue;
        }
        if (entities.all_of<GroupInstanceComponent>(entity)) {
            box.extend(accumulateBoundingBox(*m_document, entity), identity);
        } else if (entities.all_of<ObjectInstanceComponent>(entity)) {
            box.extend(objectInstanceBoundingBox(*m_document, entity), identity);
        } else if (entities.all_of<LightInstanceComponent>(entity) && entities.all_of<Transform>(entity)) {
            // A light counts as a point. With a box from (0, 0, 0) to (4, 4, 4) and a light at (6,
            // 1, 1), the minimum stays and the maximum becomes (6, 4, 4).
            const glm::vec3 position = entities.get<Transform>(entity).worldPosition();
            box.min = glm::min(box.min, position);
            box.max = glm::max(box.max, position);
        }
    }
    return box;
}

} // namespace quorin::dawn
