/*
 * Starts, stops and rebuilds the rendered world, decides which instances it shows, runs the light
 * bake and maps picks back to document entities. A change of surroundings follows a fixed order:
 * stop the world where needed, load the new surroundings, take over the origin they return, then
 * start and rebuild the instances. Document matrices are multiplied by m_origin on their way to
 * the kit, so a new origin means placing the instances again. Visibility configurations and the
 * isolation of one instance share m_instanceGeometries and m_isolated. The bake leaves its result
 * in m_giCaches and is ended early through m_bakeCancelled.
 */
#include "render/RedComponent.h"
#include "render/ZavoviManagerImpl.h"
#include "render/zavovi/REDhelpers.h"
#include "render/zavovi/World.h"

#include "document/Baking.h"
#include "document/Document.h"
#include "document/Environment.h"
#include "document/ObjectDefinition.h"
#include "document/Registry.h"
#include "document/SceneGraph.h"
#include "document/VisibilityConfig.h"
#include "document/components/KindMarkers.h"
#include "document/components/SceneComponents.h"
#include "document/components/SharedComponents.h"
#include "document/components/StateMarkers.h"
#include "heliodon/SunPosition.h"

#include "ART/ART.h"
#include "RED/IMeshShape.h"
#include "RED/ITransformShape.h"
#include "RED/LayerSet.h"
#include "RED/Types.h"

#include <algorithm>

namespace quorin::dawn {

namespace {

constexpr std::uint32_t kFramesAfterStart = 10;
// Requested after every bake call, including one that failed, was cancelled or found nothing to
// bake.
constexpr std::uint32_t kFramesAfterBake = 120;
constexpr int kSkyTextureWidth = 128;
// A RedComponent's two transform shapes move between these layers, and its layer field remembers
// the last one applied so that an unchanged one is not applied again.
constexpr unsigned int kShownLayer = 4;
constexpr unsigned int kHiddenLayer = 2;

// Whether the earth has ground or an environment to show.
bool earthHasScenery() {
    // A loaded atlas settles the question without asking the kit. Otherwise the lookup goes from
    // world to planet to environment, and a null at any step counts as no scenery.
    if (zavovi::World::hasAtlas()) {
        return true;
    }
    RED::Object* world = ART::Factory::CreateInstance(ART::CID_World);
    auto* iWorld = world != nullptr ? world->As<ART::IWorld>() : nullptr;
    RED::Object* planet = iWorld != nullptr ? iWorld->GetPlanet(ART::PID_EARTH) : nullptr;
    const auto* earth = planet != nullptr ? planet->As<ART::IPlanet>() : nullptr;
    return earth != nullptr && earth->GetEnvironment() != nullptr;
}

// The document's axes exchanged for the kit's: (x, y, z) becomes (x, -z, y).
glm::vec3 toKitAxes(const glm::vec3& direction) {
    // For example (1, 2, 3) becomes (1, -3, 2), and the document's y axis (0, 1, 0) becomes the
    // kit's z axis (0, 0, 1). This is a quarter turn about x that keeps lengths, so the bake can
    // use it for the camera's position as well as for directions.
    return {direction.x, -direction.z, direction.y};
}

// Null is accepted because applyVisibilityConfig passes both transforms of a RedComponent without
// checking them.
void applyWorldLayer(RED::ITransformShape* shape, unsigned int layer) {
    if (shape == nullptr) {
        return;
    }
    const RED::LayerSet layers = zavovi::layerSet(layer);
    ZAVOVI_VERIFY(shape->ApplyLayerSet(&layers, zavovi::ResourceManager::state()));
}

} // namespace

// The origin is read only after the earth system is set up, and is replaced when the empty atlas
// brings its own. Unlike startWorldAndRebuild, this neither rebuilds instances nor notifies
// observers of the start.
void ZavoviManager::Impl::startWorld(RED::IWindow* window) {
    zavovi::World::setupEarthSystem();
    setOrigin(zavovi::World::worldOrigin());
    // A world with nothing under it shows a plain ground.
    if (!earthHasScenery()) {
        setOrigin(zavovi::World::loadEmptyAtlas());
    }
    // The first picture of a fresh world is drawn without waiting for a change.
    if (zavovi::World::start(window)) {
        addFrames(kFramesAfterStart);
    }
}

// Without a root or a started world this does nothing, so callers need not check first. Observers
// hear of the stop while the world still runs, and the geometry caches are emptied before the
// shutdown so that they hold no kit objects past it.
void ZavoviManager::Impl::stopWorld() {
    if (!m_root || !zavovi::World::isStarted()) {
        return;
    }
    m_owner->notify(&ZavoviObserver::worldStopping);
    zavovi::World::removeCustomShape(m_rootCustomShape);
    clearWorldCaches();
    zavovi::World::shutdown();
}

// The origin falls back to the world's own here, so a caller that loads new surroundings must call
// setOrigin after this, not before, or its origin is lost.
void ZavoviManager::Impl::clearWorldCaches() {
    m_instanceGeometries.clear();
    clearDefinitionGeometries();
    setOrigin(zavovi::World::worldOrigin());
}

// Managers and caches are emptied whether or not an atlas is loaded. Only with an atlas does the
// world also stop, drop the atlas and start again with rebuilt instances.
void ZavoviManager::Impl::restart(RED::IWindow* window) {
    zavovi::World::removeCustomShape(m_rootCustomShape);
    clearManagers();
    clearWorldCaches();
    if (!zavovi::World::hasAtlas()) {
        return;
    }
    stopWorld();
    zavovi::World::clearAtlas();
    if (!zavovi::World::start(window)) {
        return;
    }
    rebuildInstances();
    addFrames(kFramesAfterStart);
    m_owner->notify(&ZavoviObserver::worldStarted);
}

// On false nothing was rebuilt and no observer was told; updateEnvironment then checks whether a
// world is running all the same. On success the notification goes out last, when the instances are
// in place again.
bool ZavoviManager::Impl::startWorldAndRebuild(RED::IWindow* window) {
    if (!zavovi::World::start(window)) {
        return false;
    }
    rebuildInstances();
    addFrames(kFramesAfterStart);
    m_owner->notify(&ZavoviObserver::worldStarted);
    return true;
}

// Ground and object instances both link to an object definition, light instances to a light
// definition. The link is tested together with the kind because get requires the component to be
// present. An entity that matches neither pair gets an empty pointer, which rebuildInstances
// stores as a null geometry.
std::shared_ptr<RED::Object> ZavoviManager::Impl::definitionGeometry(entt::entity instance) {
    const Registry& entities = registry();
    if (entities.all_of<GroundComponent, LinkComponent<ObjectDefinitionComponent>>(instance) ||
        entities.all_of<ObjectInstanceComponent, LinkComponent<ObjectDefinitionComponent>>(instance)) {
        const entt::entity definition = entities.get<LinkComponent<ObjectDefinitionComponent>>(instance).target;
        return cachedDefinitionGeometry(definition, DefinitionKind::Object);
    }
    if (entities.all_of<LightInstanceComponent, LinkComponent<LightDefinitionComponent>>(instance)) {
        const entt::entity definition = entities.get<LinkComponent<LightDefinitionComponent>>(instance).target;
        return cachedDefinitionGeometry(definition, DefinitionKind::Light);
    }
    return {};
}

// The hidden set is taken once, before the loop, and decides the visibility of every instance, so
// an earlier isolation no longer holds and m_isolated is reset with it.
void ZavoviManager::Impl::rebuildInstances() {
    const EntitySet hidden = hiddenEntities();
    m_isolated = entt::null;
    Registry& entities = registry();
    for (const entt::entity instance : entities.view<InstanceComponent>(entt::exclude<UndeadComponent>)) {
        const std::shared_ptr<RED::Object> geometry = definitionGeometry(instance);
        m_instanceGeometries.set(key(instance), geometry ? newInstanceGeometry(instance, geometry) : nullptr);
        updateInstanceGeometry(instance, !hidden.contains(instance));
    }
}

// An entity without a Transform keeps its present state, visibility included, because there is no
// matrix to place it with.
void ZavoviManager::Impl::updateInstanceGeometry(entt::entity entity, bool visible) {
    if (!registry().all_of<Transform>(entity)) {
        return;
    }
    const RED::Matrix matrix = zavovi::toMatrix(transformOf(*m_document, entity).matrix());
    const RED::Matrix placed = m_origin * matrix;
    m_instanceGeometries.setVisible(key(entity), visible, placed);
    m_instanceGeometries.setMatrix(key(entity), placed);
}

// Moves an instance without touching its visibility. The matrix is expected in the document's
// space: the origin is applied here, and a caller that had already multiplied it in would apply it
// twice.
void ZavoviManager::Impl::setInstanceMatrix(entt::entity entity, const RED::Matrix& matrix) {
    m_instanceGeometries.setMatrix(key(entity), m_origin * matrix);
}

void ZavoviManager::Impl::updateEnvironment(RED::IWindow* window, entt::entity environment) {
    if (zavovi::World::hasAtlas()) {
        stopWorld();
    }
    const SunPosition sun = environmentSunPosition(*m_document, environment);
    const glm::vec3 direction = toKitAxes(sun.direction());
    // The origin is set after the stop above, since stopWorld resets it through clearWorldCaches.
    setOrigin(zavovi::World::setPhysicalSky(direction, kSkyTextureWidth));
    if (startWorldAndRebuild(window)) {
        return;
    }
    // A world that already showed a sky keeps running with the new one: its instances move to
    // the new origin and it draws the change.
    if (zavovi::World::isStarted()) {
        std::vector<entt::entity> placed;
        // The keys are collected first and the instances moved afterwards, so the table is not
        // written to while forEach walks it. A key can belong to an entity that has since been
        // destroyed, hence the validity check before the move.
        m_instanceGeometries.forEach([&](std::uint32_t instance, const zavovi::ARTGeometry::Pointer& /*geometry*/) {
            placed.push_back(entt::entity(instance));
        });
        for (const entt::entity instance : placed) {
            if (registry().valid(instance) && registry().all_of<Transform>(instance)) {
                setInstanceMatrix(instance, zavovi::toMatrix(transformOf(*m_document, instance).matrix()));
            }
        }
        addFrames(kFramesAfterStart);
    }
}

// A null or destroyed configuration leaves the hidden set empty, which shows every instance
// visited. The pass also ends an isolation. Layer and world geometry are compared separately
// because isolate changes only the geometry: after a thumbnail an instance can have the right
// layer and still need its geometry shown again.
void ZavoviManager::Impl::applyVisibilityConfig(entt::entity configuration) {
    EntitySet hidden;
    if (configuration != entt::null && registry().valid(configuration)) {
        const std::vector<entt::entity> listed = visibilityConfigHiddenEntities(*m_document, configuration);
        hidden.insert(listed.begin(), listed.end());
    }
    m_isolated = entt::null;
    // Only the instances whose visibility changes reach the kit: applied again after each
    // definition's thumbnail, a pass would otherwise make a kit call per instance.
    Registry& entities = registry();
    for (const entt::entity instance :
         entities.view<InstanceComponent, RedComponent>(entt::exclude<UndeadComponent>)) {
        const bool visible = !hidden.contains(instance);
        RedComponent& red = entities.get<RedComponent>(instance);
        const unsigned int layer = visible ? kShownLayer : kHiddenLayer;
        if (red.layer != layer) {
            applyWorldLayer(red.transform.get(), layer);
            applyWorldLayer(red.transformAuxiliary.get(), layer);
            red.layer = layer;
        }
        if (m_instanceGeometries.isVisible(key(instance)) != visible) {
            updateInstanceGeometry(instance, visible);
        }
    }
    m_owner->notify(&ZavoviObserver::refresh, false);
    m_owner->notify(&ZavoviObserver::refresh, false);
}

// Isolating A and then B hides whatever was visible and shows A, then hides A and shows B.
// Isolating A twice in a row only places it again. The hidden instances come back through
// applyVisibilityConfig or rebuildInstances, which both reset m_isolated.
void ZavoviManager::Impl::isolate(entt::entity entity) {
    // The first definition's thumbnail takes every other object out of the world; the next ones,
    // until the world shows the visibility configuration again, only swap the instance shown.
    if (m_isolated == entt::null) {
        std::vector<entt::entity> taking;
        // Instances that are already hidden are left out, and hiding waits until the walk is over
        // so that the table does not change under forEach.
        m_instanceGeometries.forEach([&](std::uint32_t instance, const zavovi::ARTGeometry::Pointer& geometry) {
            const auto* query = geometry->As<ART::IGeometry>();
            if (query != nullptr && query->GetGeometryType() == 0 && m_instanceGeometries.isVisible(instance)) {
                taking.push_back(entt::entity(instance));
            }
        });
        for (const entt::entity instance : taking) {
            // The bare origin is enough for an instance being hidden; updateInstanceGeometry works
            // out its full placement when it is shown again.
            m_instanceGeometries.setVisible(key(instance), false, m_origin);
        }
    } else if (m_isolated != entity) {
        m_instanceGeometries.setVisible(key(m_isolated), false, m_origin);
    }
    updateInstanceGeometry(entity, true);
    m_isolated = entity;
}

namespace {

// Why the grid of filtering positions was refused: the scene's widest side and the least
// spacing at which its grid fits the kit's bound.
BakeFailure tooWide(const ART::GIFilteringPositions& refused) {
    // An extent from (0, 0) to (300, 120) reports a scene width of 300, while both sides go into
    // the least spacing.
    const double width = refused.high._x - refused.low._x;
    const double depth = refused.high._y - refused.low._y;
    BakeFailure failure;
    failure.reason = BakeFailure::Reason::SceneTooWide;
    failure.sceneWidth = std::max(width, depth);
    failure.leastSpacing = leastGridSpacing(width, depth, ART::GIFilteringPositions::maximumCount);
    return failure;
}

} // namespace

// Needs a root and a baking entity that is not undead; of several such entities the first one in
// the view supplies the settings. The previous caches are replaced at the start, whatever follows,
// and the new ones survive only a finished bake. The failure pointer may be null and is written
// only for Failed and NothingToBake.
ZavoviManager::BakeOutcome ZavoviManager::Impl::bakeGlobalIllumination(void (*callback)(float, void*),
                                                                       const glm::vec3& cameraPosition,
                                                                       const glm::vec3& sunDirection,
                                                                       void* userData, BakeFailure* failure) {
    m_giCaches.emplace();
    BakeOutcome outcome = BakeOutcome::NothingToBake;
    BakeFailure why{BakeFailure::Reason::NoSettings};
    Registry& entities = registry();
    const auto bakings = entities.view<BakingComponent, BakingDataComponent>(entt::exclude<UndeadComponent>);
    const auto baking = bakings.begin();
    if (baking != bakings.end() && m_root) {
        const entt::entity settingsEntity = *baking;
        // Only the outdoor positions are generated below; the indoor ones go to the kit as
        // constructed.
        ART::GIFilteringPositions indoor;
        ART::GIFilteringPositions outdoor;
        // The camera stands in the document's space; the positions are made in the kit's.
        const glm::vec3 camera = toKitAxes(cameraPosition);
        const RED::Vector3 reference(camera.x, camera.y, camera.z);
        const bool positioned = zavovi::World::generateFilteringPositions(
            outdoor, reference, false, m_root, bakingFilteringPositionsSpacing(*m_document, settingsEntity),
            0.0);
        const glm::vec3 sun = toKitAxes(sunDirection);
        m_giCaches->sunDirection = RED::Vector3(sun.x, sun.y, sun.z);
        zavovi::GIBakeSettings settings;
        settings.giCacheSamplesCount = int(bakingCacheSamplesCount(*m_document, settingsEntity));
        settings.lightsSamplingRate = int(bakingCacheLightsSamplingRate(*m_document, settingsEntity));
        settings.giCacheHemiSamplingRate = int(bakingCacheHemiSamplingRate(*m_document, settingsEntity));
        settings.giCacheInterpSamplesCount = int(bakingCacheInterpSamplesCount(*m_document, settingsEntity));
        settings.giEstimatorSamplingRate = int(bakingEstimatorSamplingRate(*m_document, settingsEntity));
        settings.giEstimatorInterpSamplesCount =
            int(bakingEstimatorInterpSamplesCount(*m_document, settingsEntity));
        settings.giCacheMergeBorderShrink = bakingCacheMergeBorderShrink(*m_document, settingsEntity);
        if (!positioned) {
            // The kit tells the extent of a grid it refuses; without one it refused for another
            // reason, which its log line gives.
            why = outdoor.high._x > outdoor.low._x || outdoor.high._y > outdoor.low._y
                      ? tooWide(outdoor)
                      : BakeFailure{BakeFailure::Reason::KitRefused};
            outcome = BakeOutcome::Failed;
        } else if (!m_bakeCancelled.load()) {
            // A cancel that came while the positions were made is not lost: the kit ignores a
            // stop request while no cache generation runs, so one that came before the kit's
            // bake began is handed on again from the bake's first progress report.
            BakeRelay relay{this, callback, userData};
            const bool baked = zavovi::World::generateGICache(*m_giCaches, m_root, indoor, outdoor, settings,
                                                              &BakeRelay::report, &relay);
            why = BakeFailure{BakeFailure::Reason::KitRefused};
            outcome = baked ? BakeOutcome::Finished : BakeOutcome::Failed;
        } else {
            // The flag is already raised here, so the exchange below turns this outcome into
            // Cancelled.
            outcome = BakeOutcome::Finished;
        }
    }
    // Reading and lowering the flag in one step leaves it clear for the next bake. A cancel
    // outranks every other outcome: even a bake that ran to its end loses its caches, and a failed
    // one reports no failure reason.
    if (m_bakeCancelled.exchange(false)) {
        outcome = BakeOutcome::Cancelled;
    }
    if (outcome != BakeOutcome::Finished) {
        m_giCaches.reset();
    }
    if (failure != nullptr && (outcome == BakeOutcome::Failed || outcome == BakeOutcome::NothingToBake)) {
        *failure = why;
    }
    addFrames(kFramesAfterBake);
    return outcome;
}

void ZavoviManager::Impl::cancelBake() {
    // The flag comes first: the bake reads it as soon as the kit stops, and a cancel raised after
    // the kit stopped would be missed by this bake and wrongly end the next one.
    m_bakeCancelled.store(true);
    zavovi::World::stopGICache();
}

// The data pointer is the relay on bakeGlobalIllumination's stack, so it must not be used after
// generateGICache returns. Progress can be reported many times, and stopSent keeps the stop
// request to one. The caller's callback still receives reports after that request.
void ZavoviManager::Impl::BakeRelay::report(float fraction, void* data) {
    auto* relay = static_cast<BakeRelay*>(data);
    if (relay->impl->m_bakeCancelled.load() && !relay->stopSent) {
        relay->stopSent = true;
        zavovi::World::stopGICache();
    }
    if (relay->callback != nullptr) {
        relay->callback(fraction, relay->userData);
    }
}

// The first shape on the path yields the definition, and the second, if it is a mesh, yields the
// material. Each step that finds nothing leaves its field unset, so a pick may carry a position
// and normal alone.
PickResult ZavoviManager::Impl::resolvePick(const zavovi::WorldPick& pick) const {
    PickResult result;
    result.position = pick.point;
    result.normal = pick.normal;
    if (const std::optional<std::uint32_t> instance = m_instanceGeometries.keyOf(pick.geometry)) {
        result.instance = entt::entity(*instance);
    }
    const std::vector<RED::Object*>& shapes = pick.path.GetShapes();
    if (!shapes.empty()) {
        result.definition = definitionOfShape(shapes[0]);
    }
    if (shapes.size() >= 2) {
        if (const auto* mesh = shapes[1]->As<RED::IMeshShape>()) {
            RED::Object* material = nullptr;
            ZAVOVI_VERIFY(mesh->GetMaterial(material));
            result.material = material != nullptr ? materialOfKit(material) : std::nullopt;
        }
    }
    if (result.definition && result.material) {
        const Registry& entities = registry();
        const entt::entity definition = *result.definition;
        if (entities.valid(definition) && entities.all_of<ObjectDefinitionComponent>(definition) &&
            !entities.all_of<UndeadComponent>(definition)) {
            const std::vector<entt::entity> materials = objectDefinitionMaterials(*m_document, definition);
            // The slot is the index of the first match: with materials A, B, B a pick on B gives
            // slot 1, even if the part hit uses the third entry.
            const auto found = std::find(materials.begin(), materials.end(), *result.material);
            if (found != materials.end()) {
                result.materialSlot = std::uint64_t(found - materials.begin());
            }
        }
    }
    return result;
}

} // namespace quorin::dawn
