#pragma once

#include "foundation/observer/Subject.h"

#include "entt/entt.hpp"

#include <glm/vec4.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace quorin::dawn {

class ArtRenderTarget;
class AuxRenderTarget;
class RayRenderTarget;
class RenderEngineObserver;
class ThumbnailImpl;

// The owner of everything that is drawn: the hidden window whose OpenGL context the rendering
// kit draws into, the kit window made from it and the real-time world on it. It starts render
// and baking tasks and reports their progress to its observers.
class RenderEngine : public foundation::Subject<RenderEngineObserver> {
public:
    // What the engine is doing, as `state` reports it.
    enum State : std::uint32_t {
        Idle = 0,
        Rendering = 1,
        Baking = 2,
        RenderingSecondKind = 3,
    };

    virtual ~RenderEngine() = default;

    // Starts the window system, makes the hidden window and the kit window, and starts the
    // real-time world. Raises std::runtime_error("Failed to create RED window") when the kit
    // window cannot be made.
    [[nodiscard]] virtual bool initialize() = 0;
    // Stops the real-time world and destroys the hidden window; safe to call again.
    virtual void release() = 0;
    // Makes the OpenGL context of the hidden window current on the calling thread, once the
    // picture drawn on the kit's own thread has ended: a window whose context is made now shares
    // the engine's objects, the textures of the targets among them. False without one.
    virtual bool makeContextCurrent() = 0;
    // Queues a render (kind 1 or 3) or a bake (kind 2) of the entities while idle; kind 0
    // cancels the running task. False when nothing was queued.
    virtual bool startTask(std::int32_t kind, const std::vector<std::uint32_t>& entities) = 0;
    [[nodiscard]] virtual std::uint32_t state() const = 0;

    // Feedback in the real-time view: the material under the pointer (null for none), the
    // highlighted part of a definition (-1 for none), the compass and the selection boxes.
    virtual void setHoveredMaterial(entt::entity material) = 0;
    virtual void setHighlightedSubmesh(entt::entity definition, std::int32_t part) = 0;
    // Renders the thumbnail of an object definition in use that has none in the asset library.
    virtual void renderDefinitionThumbnail(entt::entity definition) = 0;
    virtual void setCompassVisible(bool visible) = 0;
    virtual void setSelectionBoxesVisible(bool visible) = 0;
    // Renders the scene as the camera sees it, with the visibility configuration and the
    // environment applied, into `thumbnail` (400 pixels along its longer side, at the camera's
    // ratio); returns `thumbnail`.
    virtual ThumbnailImpl& renderThumbnail(ThumbnailImpl& thumbnail, entt::entity visibilityConfig,
                                           entt::entity camera, entt::entity environment) = 0;
    // What an order for a picture hands back: the picture reaches the asker only while the asker
    // holds it, and letting it go drops the order, drawn or not.
    using PictureTicket = std::shared_ptr<void>;
    using ThumbnailReady = std::function<void(const ThumbnailImpl&)>;
    // The thumbnail `renderThumbnail` makes, drawn on the kit's own thread over the next ticks
    // while the program answers; `ready` gets it on the GUI thread, from a tick, unless the ticket
    // was let go first. Orders are drawn one after another, in the order given.
    [[nodiscard]] virtual PictureTicket orderThumbnail(entt::entity visibilityConfig, entt::entity camera,
                                                       entt::entity environment, ThumbnailReady ready) = 0;
    // The colour of one material slot of a gizmo handle.
    virtual void setGizmoHandleColor(std::uint32_t handle, std::uint64_t slot, glm::vec4 color) = 0;

    // The pictures the viewport shows; empty before `initialize`. The ray-traced one exists only
    // while a ray-traced image is being made.
    [[nodiscard]] virtual std::shared_ptr<ArtRenderTarget> artRenderTarget() const = 0;
    [[nodiscard]] virtual std::shared_ptr<AuxRenderTarget> auxRenderTarget() const = 0;
    [[nodiscard]] virtual std::shared_ptr<RayRenderTarget> rayRenderTarget() const = 0;

protected:
    RenderEngine() = default;
};

} // namespace quorin::dawn
