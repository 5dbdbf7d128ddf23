#pragma once

// Facets that several entity kinds share. An observer interface takes a mixin as a base, so
// that one class can observe the same facet of several kinds with one override. Mixins hold no
// data and attach to nothing; the interface that carries them does.

#include "api/Transform.h"
#include "document/EntityEnums.h"
#include "heliodon/Date.h"
#include "heliodon/SunPosition.h"
#include "heliodon/Time.h"

#include "entt/entt.hpp"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <string>
#include <vector>

namespace quorin::dawn {

// The placement and place in the hierarchy of a scene item.
class BaseSceneGraphObserver {
public:
    // The whole transform, with its world values brought up to date.
    virtual void transformChanged(entt::entity /*entity*/, const Transform& /*transform*/) {}
    virtual void positionChanged(entt::entity /*entity*/, const glm::vec3& /*position*/) {}
    // Euler angles in degrees.
    virtual void rotationChanged(entt::entity /*entity*/, const glm::vec3& /*rotation*/) {}
    virtual void scaleChanged(entt::entity /*entity*/, const glm::vec3& /*scale*/) {}
    virtual void parentChanged(entt::entity /*entity*/, entt::entity /*parent*/) {}
    // Told with the item that moved and the children list of the parent it left or joined.
    virtual void childrenChanged(entt::entity /*entity*/, const std::vector<entt::entity>& /*children*/) {}

protected:
    ~BaseSceneGraphObserver() = default;
};

class BaseScriptObserver {
public:
    virtual void scriptChanged(entt::entity /*entity*/, const std::string& /*script*/) {}

protected:
    ~BaseScriptObserver() = default;
};

class BaseTextureSettingsObserver {
public:
    virtual void textureOffsetChanged(entt::entity /*entity*/, const glm::vec2& /*offset*/) {}
    virtual void textureRotationChanged(entt::entity /*entity*/, const glm::vec3& /*rotation*/) {}
    virtual void textureScaleChanged(entt::entity /*entity*/, const glm::vec2& /*scale*/) {}
    virtual void textureWrapChanged(entt::entity /*entity*/, const glm::bvec2& /*wrap*/) {}

protected:
    ~BaseTextureSettingsObserver() = default;
};

class BaseHeliodonObserver {
public:
    virtual void modeChanged(entt::entity /*entity*/, const HeliodonMode& /*mode*/) {}
    virtual void dateChanged(entt::entity /*entity*/, const Date& /*date*/) {}
    virtual void timeChanged(entt::entity /*entity*/, const Time& /*time*/) {}
    virtual void sunPositionChanged(entt::entity /*entity*/, const SunPosition& /*position*/) {}

protected:
    ~BaseHeliodonObserver() = default;
};

class BaseFocalObserver {
public:
    virtual void fovChanged(entt::entity /*entity*/, double /*degrees*/) {}

protected:
    ~BaseFocalObserver() = default;
};

class BasePostProcessObserver {
public:
    virtual void exposureCorrectionChanged(entt::entity /*entity*/, double /*correction*/) {}

protected:
    ~BasePostProcessObserver() = default;
};

// The placement of a camera: the whole targeted transform, its position alone (keeping the
// target distance) or the point it aims at.
class BaseTargetedTransformObserver {
public:
    virtual void targetedTransformChanged(entt::entity /*entity*/, const TargetedTransform& /*transform*/) {}
    virtual void targetedPositionChanged(entt::entity /*entity*/, const glm::vec3& /*position*/) {}
    virtual void targetChanged(entt::entity /*entity*/, const glm::vec3& /*target*/) {}

protected:
    ~BaseTargetedTransformObserver() = default;
};

} // namespace quorin::dawn
