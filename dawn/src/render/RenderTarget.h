#pragma once

// The pictures the rendering kit keeps up to date for the program: the real-time perspective
// view (Art), the orthographic auxiliary views and the ray-traced final images (Ray). The
// viewport shows a target through its OpenGL texture and asks it what lies under a pixel; the
// render operators set a final target's view up for one shot.

#include "render/CameraState.h"
#include "render/PickResult.h"

#include "api/Transform.h"
#include "heliodon/SunPosition.h"

#include "entt/entt.hpp"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <optional>
#include <utility>

namespace quorin::dawn {

// A view ray in document coordinates: its origin and unit direction.
struct ViewRay {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, -1.0f};
};

class RenderTarget {
public:
    using Size = glm::uvec2;

    virtual ~RenderTarget() = default;

    // New width and height in pixels; false when the size is unchanged.
    virtual bool resize(const Size& size) = 0;
    [[nodiscard]] virtual Size size() const = 0;
    // The OpenGL texture name of the target's picture; 0 when the kit gives none.
    [[nodiscard]] virtual std::uint32_t textureHandle() const = 0;
    // Moves on whenever a new picture may have been drawn into the texture; a target that does
    // not count its pictures answers 0.
    [[nodiscard]] virtual std::uint64_t pictureSerial() const { return 0; }
    // Whether a picture is being drawn into the texture away from the caller's thread: until it
    // has ended, the texture is neither shown nor asked for (asking waits for the picture).
    [[nodiscard]] virtual bool pictureUnderWay() const { return false; }
    // The pixel queries take device pixels with the origin at the bottom left of the picture.
    // What lies under pixel (x, y), not counting the scene-graph subtree of `ignored` (the null
    // entity for none); empty outside the target or when nothing is hit.
    [[nodiscard]] virtual std::optional<PickResult> pickAt(std::uint32_t x, std::uint32_t y,
                                                           entt::entity ignored) = 0;
    // The overlay under pixel (x, y); its handle tells which part of a gizmo is there.
    [[nodiscard]] virtual std::optional<PickResult> handleAt(std::uint32_t x, std::uint32_t y) = 0;
    // The view ray through pixel (x, y).
    [[nodiscard]] virtual std::optional<ViewRay> rayAt(std::uint32_t x, std::uint32_t y) = 0;

protected:
    RenderTarget() = default;
};

// The real-time perspective view of the scene.
class ArtRenderTarget : public RenderTarget {
public:
    // The camera placement shown now (mid-transition, the eased one).
    [[nodiscard]] virtual TargetedTransform camera() const = 0;
    // The field of view shown now, in degrees.
    [[nodiscard]] virtual double fieldOfView() const = 0;
    // Kept for the viewport's interface; nothing produces a point, so it is always empty.
    [[nodiscard]] virtual std::optional<glm::vec3> optionalPoint() const = 0;
    // The whole view state shown now: placement, field of view, sun, frame ratio and exposure.
    [[nodiscard]] virtual const CameraState& cameraState() const = 0;
};

// The orthographic auxiliary views (front, back, left, right, top, bottom).
class AuxRenderTarget : public RenderTarget {};

// The ray-traced final image.
class RayRenderTarget : public RenderTarget {};

// A target that can show one shot of a render: its camera placement, field of view in
// degrees, sun, exposure correction and output size in pixels.
class FinalRenderTarget {
public:
    virtual ~FinalRenderTarget() = default;
    virtual void setupView(const TargetedTransform& transform, double fov, const SunPosition& sun,
                           double exposure, const RenderTarget::Size& size) = 0;

protected:
    FinalRenderTarget() = default;
};

} // namespace quorin::dawn
