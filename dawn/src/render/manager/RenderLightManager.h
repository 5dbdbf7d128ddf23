#pragma once

#include "render/manager/BaseRenderManager.h"

#include "RED/ILightShape.h"

namespace quorin::dawn {

// Turns a light definition into one kit transform shape holding one kit light (its child 0),
// named after the definition: a point light, turned into a spot along the kit's -Z when the
// cone is narrower than a full sphere. Every light instance hangs the shape under its own
// transform. It also switches shadow maps for all its lights and brings the real-time world's
// light of a definition up to date.
class RenderLightManager
    : public BaseRenderManager<RED::ITransformShape, zavovi::REDFactory::DefaultDeleter> {
public:
    explicit RenderLightManager(Document& document) : BaseRenderManager(document) {}

    void remove(entt::entity entity) override;
    // A transform holding a new light, set up by `modify`; empty when that fails.
    Pointer create(entt::entity entity) override;
    // Sets the light child up from the definition; false (logged) when the entity is not a live
    // light definition or the transform has no light child.
    bool modify(Pointer& object, entt::entity entity) override;

    // Gives every cached light a shadow map, or takes it away; the lights made afterwards follow
    // (every light has its map from its creation until maps are switched off).
    void setShadowMaps(bool enable);
    // Brings the first world light of `geometry` in step with the definition: on or off, colour
    // times intensity, and a spot's cone. Nothing when any of them is missing.
    void updateArtLight(entt::entity entity, RED::Object* geometry);

private:
    void setupLight(RED::ILightShape& light, entt::entity entity);

    bool m_shadowMaps = true;
};

} // namespace quorin::dawn
