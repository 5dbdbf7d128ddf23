#pragma once

#include "render/BakeFailure.h"
#include "render/PickResult.h"
#include "render/ZavoviObserver.h"

#include "RED/Matrix.h"

#include "foundation/observer/Subject.h"

#include "entt/entt.hpp"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace ART {
struct GICaches;
}

namespace RED {
class IWindow;
class Object;
class ITransformShape;
class ShapePath;
} // namespace RED

namespace quorin::foundation {
class Task;
class TaskList;
} // namespace quorin::foundation

namespace quorin::dawn {

class Document;
class ArtRenderTarget;
struct OverlayView;

namespace zavovi {
struct WorldPick;
}

// The mirror of the open document in the rendering kit: the scene root, the auxiliary-view root
// and the overlay root with a RedComponent per mirrored entity under them, the render managers
// that turn entities into kit objects, the world's geometry of every instance, and the frame
// budget that keeps the real-time world drawing for a few frames after each change. Everything
// runs on the GUI thread except a global-illumination bake.
class ZavoviManager : public foundation::Subject<ZavoviObserver> {
public:
    // How a bake ended: Failed and NothingToBake baked nothing, and say why.
    enum class BakeOutcome { Finished, Cancelled, NothingToBake, Failed };

    ZavoviManager(Document& document, foundation::TaskList& tasks);
    virtual ~ZavoviManager();
    ZavoviManager(const ZavoviManager&) = delete;
    ZavoviManager& operator=(const ZavoviManager&) = delete;

    // Creates the three roots and the white ambient light of the auxiliary and overlay roots;
    // does nothing once they exist. Always true.
    bool initialize();
    // Takes every kit component off the document's entities and stops the world, so that nothing
    // of the document refers to kit objects once the roots and the kit window go.
    void release();

    [[nodiscard]] RED::ITransformShape* root() const;
    [[nodiscard]] RED::ITransformShape* rootAuxiliary() const;
    [[nodiscard]] RED::ITransformShape* rootCustomShape() const;
    [[nodiscard]] const RED::Matrix& origin() const;
    // Stores the placement of the document in the world and sets it on the overlay root.
    void setOrigin(const RED::Matrix& origin);

    // One step of the real-time world: drawn while frames are budgeted (a forced step adds two)
    // and something it shows changed since its last picture; a step with nothing new to show
    // only spends a frame of the budget.
    void update(bool force);
    // The per-tick mirror update: the document's change markers reach the kit. `art` may be
    // empty.
    void update(RED::IWindow* window, const std::shared_ptr<ArtRenderTarget>& art);
    // Places the overlays (gizmos, highlight, compass, safe frame, bounding boxes, grid) for the
    // view the real-time target shows; an empty target takes them all out of the world, as
    // before a final image.
    void updateOverlays(const std::shared_ptr<ArtRenderTarget>& art);
    [[nodiscard]] bool needsUpdate() const;
    [[nodiscard]] std::uint32_t frameBudget() const;
    // A tick mirrors at most this many new or relinked instances; the others keep their markers
    // for the ticks after, so that a model of thousands of parts holds no tick for all of them.
    static constexpr std::size_t kInstancesPerTick = 500;
    // Whether new or relinked instances wait for a later tick's share of the mirror: until they
    // are in, a picture of the scene would miss them.
    [[nodiscard]] bool hasInstancesToMirror() const;
    // The same step, but a picture is drawn on the kit's own thread: true when one was started.
    // Until `pictureFinished`, nothing may show it, and every call of the kit waits for it.
    bool startPicture(bool force);
    // A step of the ray-traced pictures traced on the kit's thread, as `startPicture` draws one:
    // true when one was started. It is a picture under way until `pictureFinished`, but no
    // picture of the world.
    bool startTracing(RED::IWindow* window);
    // Whether the picture under way is such a step.
    [[nodiscard]] bool tracingUnderWay() const;
    // Whether a picture started by `startPicture` has not been taken back by `pictureFinished`.
    [[nodiscard]] bool pictureUnderWay() const;
    // The picture drawn on the kit's thread has ended (the kit window said so): it counts as drawn.
    void pictureFinished();
    // How many pictures `update` and `startPicture` have drawn to the end: a view shows a new
    // picture when this moved on.
    [[nodiscard]] std::uint64_t picturesDrawn() const;
    // Whether the next `update` draws a picture even unforced: something changed and frames are
    // budgeted.
    [[nodiscard]] bool hasChanges() const;
    // Two more frames (a render target was resized).
    void addFrames();
    void addFrames(std::uint32_t frames);

    // Marks the selected environment's heliodon, or the selected visibility configuration, as
    // changed, so that the next update applies it again.
    void touchEnvironment();
    void touchVisibilityConfig();
    void setShadowMaps(bool enable);
    // Moves the world geometry of an instance to `_origin` x matrix.
    void setInstanceMatrix(entt::entity entity, const RED::Matrix& matrix);

    // The world: its first start on the kit window, restart for a replaced document, stop, and
    // start with the instances rebuilt.
    void startWorld(RED::IWindow* window);
    void restart(RED::IWindow* window);
    void stopWorld();
    bool startWorldAndRebuild(RED::IWindow* window);
    // The sky of the environment's sun; the world restarts with the instances rebuilt.
    void updateEnvironment(RED::IWindow* window, entt::entity environment);
    // Shows the instances the configuration does not hide and hides the others.
    void applyVisibilityConfig(entt::entity configuration);
    // Shows only that instance in the world.
    void isolate(entt::entity entity);
    // Bakes the global illumination of the scene (on the baking task's thread); `cancelBake`
    // from the GUI thread ends it early. A bake that cannot run says why in `failure`, when
    // given.
    BakeOutcome bakeGlobalIllumination(void (*callback)(float, void*), const glm::vec3& cameraPosition,
                                       const glm::vec3& sunDirection, void* userData,
                                       BakeFailure* failure = nullptr);
    // The caches of the last bake that completed; null before one and after a bake that did not.
    [[nodiscard]] const ART::GICaches* bakedCaches() const;
    void cancelBake();
    // A world pick in document terms.
    [[nodiscard]] PickResult resolvePick(const zavovi::WorldPick& pick) const;
    // A pick of the overlays: its point and normal, and the gizmo handle whose part was hit
    // (the part nearest the picked leaf that names one).
    [[nodiscard]] PickResult resolveOverlayPick(const zavovi::WorldPick& pick) const;
    // What the kit's pick of the overlays over the real-time view answers at pixel (column, row)
    // of `view`, resolved as `resolveOverlayPick` resolves it, but answered without the kit from
    // the overlays as they were last placed (what the world shows until they are placed again).
    [[nodiscard]] std::optional<PickResult> pickShownOverlays(const OverlayView& view, int column,
                                                              int row) const;
    // The same of the gizmos the auxiliary views pick (the frame picking of their list), through
    // the auxiliary view `view`.
    [[nodiscard]] std::optional<PickResult> pickShownAuxiliaryOverlays(const OverlayView& view, int column,
                                                                       int row) const;

    // Shows the target gizmo of a camera, or of a spot light (`light`), at the target point in
    // the auxiliary view shown; the targets placed before are taken out of the views.
    bool placeTargetGizmo(bool light, entt::entity entity, const glm::vec3& target);

    // Feedback in the real-time view.
    void setHoveredMaterial(entt::entity material);
    void setHighlightedSubmesh(entt::entity definition, std::int32_t part);
    void setCompassVisible(bool visible);
    void setSelectionBoxesVisible(bool visible);
    void setGizmoHandleColor(std::uint32_t handle, std::uint64_t slot, const glm::vec4& color);
    [[nodiscard]] std::optional<entt::entity> hoveredMaterial() const;
    [[nodiscard]] std::optional<std::pair<entt::entity, std::int32_t>> highlightedPart() const;
    [[nodiscard]] bool compassVisible() const;
    [[nodiscard]] bool selectionBoxesVisible() const;

    // The world geometry placing an instance, or null; whether it is shown.
    [[nodiscard]] RED::Object* instanceGeometry(entt::entity instance) const;
    [[nodiscard]] bool isInstanceShown(entt::entity instance) const;
    // Whether the transform gizmo, the one overlay of the real-time view with handles, is shown.
    [[nodiscard]] bool gizmoShown() const;
    [[nodiscard]] std::size_t instanceGeometryCount() const;

    class Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace quorin::dawn
