#pragma once

#include "document/observers/EntityObservers.h"

namespace quorin::dawn {

class Document;

// Re-dispatches the facet notifications of the document to the lists of the entity's kind, so
// that an observer of one kind hears positions, scripts, focal and post-process settings,
// heliodons, texture settings and camera placements without watching the shared lists:
// - positions, rotations, scales, parents and children (not whole transforms): InstanceObserver
//   for a live instance, then the list of the scene item's kind;
// - scripts: environments, instances and groups to their kind's list, materials to their model's;
// - field of view and exposure: cameras and the free camera;
// - heliodon settings: environments;
// - texture settings: the list of the material's model;
// - camera placements: orthographic cameras, cameras and the free camera.
// The document owns one, made with it; its four entity notifications stay empty.
class BroadcastObserver final : public SceneGraphItemObserver,
                                public ScriptObserver,
                                public FocalObserver,
                                public PostProcessObserver,
                                public HeliodonObserver,
                                public TextureSettingsObserver,
                                public TargetedTransformObserver {
public:
    explicit BroadcastObserver(Document& document);
    ~BroadcastObserver();
    BroadcastObserver(const BroadcastObserver&) = delete;
    BroadcastObserver& operator=(const BroadcastObserver&) = delete;

    void positionChanged(entt::entity entity, const glm::vec3& position) override;
    void rotationChanged(entt::entity entity, const glm::vec3& rotation) override;
    void scaleChanged(entt::entity entity, const glm::vec3& scale) override;
    void parentChanged(entt::entity entity, entt::entity parent) override;
    void childrenChanged(entt::entity entity, const std::vector<entt::entity>& children) override;

    void scriptChanged(entt::entity entity, const std::string& script) override;

    void fovChanged(entt::entity entity, double degrees) override;
    void exposureCorrectionChanged(entt::entity entity, double correction) override;

    void modeChanged(entt::entity entity, const HeliodonMode& mode) override;
    void dateChanged(entt::entity entity, const Date& date) override;
    void timeChanged(entt::entity entity, const Time& time) override;
    void sunPositionChanged(entt::entity entity, const SunPosition& position) override;

    void textureOffsetChanged(entt::entity entity, const glm::vec2& offset) override;
    void textureRotationChanged(entt::entity entity, const glm::vec3& rotation) override;
    void textureScaleChanged(entt::entity entity, const glm::vec2& scale) override;
    void textureWrapChanged(entt::entity entity, const glm::bvec2& wrap) override;

    void targetedTransformChanged(entt::entity entity, const TargetedTransform& transform) override;
    void targetedPositionChanged(entt::entity entity, const glm::vec3& position) override;
    void targetChanged(entt::entity entity, const glm::vec3& target) override;

private:
    template <typename Operation, typename... Arguments>
    void toSceneItemLists(entt::entity entity, Operation operation, const Arguments&... arguments) const;
    template <typename Operation, typename... Arguments>
    void toMaterialModelList(entt::entity entity, Operation operation, const Arguments&... arguments) const;
    template <typename Operation, typename... Arguments>
    void toCameraLists(entt::entity entity, Operation operation, const Arguments&... arguments) const;

    Document& m_document;
};

} // namespace quorin::dawn
