/*
 * Builds a kit light under a transform for each light definition and keeps it in step with the
 * document. `create` makes the pair and leaves the values to `modify`, which finds the light again
 * as child 0 and hands it to `setupLight`. The real-time world has a light object of its own, so
 * `updateArtLight` writes the same definition there separately. The shadow map switch is kept in
 * the manager because `setupLight` writes that mode anew on each rebuild.
 */
#include "render/manager/RenderLightManager.h"

#include "document/Archetypes.h"
#include "document/LightDefinition.h"
#include "document/components/KindMarkers.h"
#include "render/manager/LiveEntity.h"
#include "render/zavovi/REDhelpers.h"
#include "render/zavovi/World.h"

#include "foundation/diagnostics/Log.h"

#include "ART/IGeometry.h"
#include "RED/String.h"
#include "RED/Vector.h"

namespace quorin::dawn {

namespace {

// The widest cone the kit's spot can take, in degrees: a cone of 160 or more is narrowed to 99 %.
constexpr float kSpotLimitDegrees = 160.0f;

} // namespace

void RenderLightManager::remove(entt::entity entity) {
    QUORIN_LOG("Prune unused light");
    BaseRenderManager::remove(entity);
}

// The shared `createTransformShape` would not do here: it runs `modify` on a bare transform, and
// this `modify` fails without a light child.
RenderLightManager::Pointer RenderLightManager::create(entt::entity entity) {
    zavovi::KitPtr<RED::ITransformShape> made =
        zavovi::REDFactory::create<RED::ITransformShape>(RED::CID_TransformShape);
    if (!made) {
        return {};
    }
    Pointer ptr(made.release(), zavovi::REDFactory::DefaultDeleter{});
    zavovi::KitPtr<RED::ILightShape> light =
        zavovi::REDFactory::create<RED::ILightShape>(RED::CID_LightShape);
    // Once added, the light belongs to the transform, so the pointer lets go of it to avoid a
    // second delete. If adding fails, the pointer still deletes the light, `modify` finds no child
    // and the result is empty.
    if (light &&
        ZAVOVI_VERIFY(ptr->AddChild(light.get(), RED_SHP_DAG_UPDATE, zavovi::ResourceManager::state()))) {
        static_cast<void>(light.release());
    }
    if (!modify(ptr, entity)) {
        return {};
    }
    return ptr;
}

bool RenderLightManager::modify(Pointer& ptr, entt::entity entity) {
    if (isLiveEntity<LightDefinitionComponent>(document(), entity) && zavovi::childrenCount(ptr.get()) > 0) {
        RED::Object* light = zavovi::child(ptr.get(), 0);
        auto* shape = light != nullptr ? light->As<RED::ILightShape>() : nullptr;
        if (shape != nullptr) {
            ZAVOVI_VERIFY(light->SetID(RED::String(archetypeName(document(), entity))));
            setupLight(*shape, entity);
            return true;
        }
    }
    QUORIN_LOG("Light asset not found");
    return false;
}

// Writes the whole light state at the origin, since each instance's transform places it. The light
// is first set up as a point light, and a spot then adds its cone on top.
void RenderLightManager::setupLight(RED::ILightShape& ilight, entt::entity entity) {
    const RED::State state = zavovi::ResourceManager::state();
    const RED::Vector3 position(0.0, 0.0, 0.0);
    const RED::Color diffuse = zavovi::toColor(lightDefinitionColor(document(), entity));
    const RED::Color specular = RED::Color::WHITE;
    const float intensity = lightDefinitionIntensity(document(), entity);
    constexpr int attenuation = 5;
    ZAVOVI_VERIFY(ilight.SetPointLight(attenuation, &intensity, position, diffuse, specular, state));
    // A light that is switched off lights nothing in any picture drawn or traced from this shape
    // (the real-time world's copy is switched by updateArtLight).
    ZAVOVI_VERIFY(ilight.SetRenderMode(RED::RENDER_MODE::RM_ACTIVATED,
                                       lightDefinitionEnabled(document(), entity) ? 1 : 0, state));
    ZAVOVI_VERIFY(ilight.SetRenderMode(RED::RENDER_MODE::RM_SHADOW_CASTER, 1, state));
    ZAVOVI_VERIFY(ilight.SetRenderMode(RED::RENDER_MODE::RM_SHADOW_MAP, m_shadowMaps ? 1 : 0, state));
    if (lightDefinitionType(document(), entity) != LightType::Spot) {
        return;
    }
    float angle = lightDefinitionAngle(document(), entity);
    // Only cones at or over the limit change: 170 degrees becomes 158.4, while 120 stays 120.
    if (angle >= kSpotLimitDegrees) {
        angle = kSpotLimitDegrees * 0.99f;
    }
    // From the full cone in degrees to half of it in radians: 90 degrees gives about 0.785.
    angle = angle * 0.017453292f * 0.5f;
    const float fallOff = lightDefinitionFalloff(document(), entity);
    // The falloff splits the half angle in two parts that add up to it: 0.785 with a falloff of
    // 0.25 gives about 0.589 and 0.196. A falloff of 0 leaves the second part at 0.
    ZAVOVI_VERIFY(ilight.SetSpotLight(position, -RED::Vector3::ZAXIS, RED::Vector3::YAXIS,
                                      angle * (1.f - fallOff), angle * fallOff, 0, state));
}

void RenderLightManager::setShadowMaps(bool enable) {
    m_shadowMaps = enable;
    const RED::State state = zavovi::ResourceManager::state();
    forEachCached([&](entt::entity, const Pointer& ptr) {
        RED::Object* child = zavovi::child(ptr.get(), 0);
        auto* light = child != nullptr ? child->As<RED::ILightShape>() : nullptr;
        if (light != nullptr) {
            ZAVOVI_VERIFY(light->SetRenderMode(RED::RENDER_MODE::RM_SHADOW_MAP, enable ? 1 : 0, state));
        }
    });
}

void RenderLightManager::updateArtLight(entt::entity entity, RED::Object* geometry) {
    // Only definitions that already have a cached shape are followed; nothing is created here.
    if (geometry == nullptr || !contains(entity) ||
        !isLiveEntity<LightDefinitionComponent>(document(), entity)) {
        return;
    }
    Pointer* ptr = cached(entity);
    if (ptr == nullptr || zavovi::childrenCount(ptr->get()) == 0) {
        return;
    }
    const auto* iGeometry = geometry->As<ART::IGeometry>();
    int lights = 0;
    if (iGeometry == nullptr || !ZAVOVI_VERIFY(iGeometry->GetLightsCount(lights)) || lights == 0) {
        return;
    }
    RED::Object* light = nullptr;
    if (!ZAVOVI_VERIFY(iGeometry->GetLight(light, 0)) || light == nullptr) {
        return;
    }
    zavovi::setLightActive(light, lightDefinitionEnabled(document(), entity));
    const float intensity = lightDefinitionIntensity(document(), entity);
    // Intensity is multiplied into the colour here, whereas `setupLight` passes the two apart.
    zavovi::setLightColor(light, zavovi::toColor(lightDefinitionColor(document(), entity)) * intensity);
    if (lightDefinitionType(document(), entity) == LightType::Spot) {
        // The full angle and the falloff go in as the definition holds them, without the
        // conversion to half angles done in `setupLight`.
        zavovi::setSpotCone(light, lightDefinitionAngle(document(), entity),
                            lightDefinitionFalloff(document(), entity));
    }
    zavovi::setLightBaked(light, false);
}

} // namespace quorin::dawn
