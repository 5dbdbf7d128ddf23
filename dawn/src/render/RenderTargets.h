#pragma once

// The render targets the render engine makes with the zavovi manager: the real-time view of the
// scene (Art), the orthographic auxiliary views and the ray-traced final images (Ray). Each
// draws through a render list of the kit window into a framebuffer image that the viewport
// shows through its OpenGL texture.

#include "render/CameraState.h"
#include "render/OverlayPick.h"
#include "render/RenderTarget.h"
#include "render/zavovi/REDsdk.h"

#include "api/Transform.h"
#include "heliodon/SunPosition.h"

#include "entt/entt.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace RED {
class IImage;
class ITransformShape;
class IViewpoint;
class IViewpointRenderList;
class IWindow;
class Object;
} // namespace RED

namespace quorin::dawn {

class Document;
class ZavoviManager;

namespace zavovi {
struct WorldPick;
}

// The kit object seen as an image, or null.
[[nodiscard]] RED::IImage* asImage(RED::Object* object);

// Shows a shape, or a viewpoint, on one layer only; anything else is left alone.
void applyLayer(RED::Object* object, unsigned int layer);

// The entity and its scene-graph descendants, breadth first; a hierarchy that loops back is
// walked once.
[[nodiscard]] std::vector<entt::entity> subtreeOf(const Document& document, entt::entity entity);

// The transform an instance of a subtree is placed with.
using TransformSource = std::function<Transform(entt::entity)>;

// Places the world geometry of every live instance in the scene-graph subtree of `entity` (the
// entity included) at the world matrix of the transform `source` gives for it. The document is
// not changed.
void applySubtreeTransforms(Document& document, ZavoviManager& zavovi, entt::entity entity,
                            const TransformSource& source);

// The state every target shares: the kit window it is attached to, the render list it draws
// with and the framebuffer image it draws into, at its size in pixels.
class RenderTargetImpl {
public:
    using Size = RenderTarget::Size;

    RenderTargetImpl(ZavoviManager& zavovi, Document& document);
    virtual ~RenderTargetImpl();
    RenderTargetImpl(const RenderTargetImpl&) = delete;
    RenderTargetImpl& operator=(const RenderTargetImpl&) = delete;

    // Resizes the render list and the framebuffer and budgets two frames; false, doing nothing,
    // when the size is unchanged or has no pixels.
    virtual bool resize(const Size& size);
    [[nodiscard]] virtual Size size() const;
    [[nodiscard]] virtual std::uint32_t textureHandle() const;
    // The pictures the world has drawn: every target of the kit window is drawn in each.
    [[nodiscard]] std::uint64_t picturesDrawn() const;
    [[nodiscard]] virtual bool pictureUnderWay() const;
    // Binds the framebuffer to the target's render list on the window; the result of that call.
    virtual bool attach(RED::IWindow* window);
    // Gives the render list back to the window. The auxiliary and Ray targets also do so when
    // they go while attached, so a target must be detached before its kit window is deleted.
    virtual void detach(RED::IWindow* window) = 0;

    // A copy of the picture (rows bottom first), three bytes a pixel, or four with `alpha`;
    // null when the kit makes no image.
    [[nodiscard]] zavovi::ImagePtr readImage(bool alpha) const;

    [[nodiscard]] RED::IViewpointRenderList* renderList() const { return m_viewpointRenderList; }
    [[nodiscard]] bool isAttached() const { return m_window != nullptr; }

protected:
    // The pixel lies inside the target.
    [[nodiscard]] bool contains(std::uint32_t x, std::uint32_t y) const;
    // The kit counts rows from the top; the pixel queries count them from the bottom, as OpenGL
    // stores the picture. The row of a pixel inside the target, from the top.
    [[nodiscard]] int kitRow(std::uint32_t y) const { return static_cast<int>(m_size.y - 1 - y); }
    // Sets the render list and the framebuffer to draw at that size.
    void bindAt(const Size& size);
    // Takes the target's own viewpoint, showing `root`, off its render list and gives the list
    // back to the window.
    void detachViewpoint(RED::IWindow* window, RED::IViewpoint* viewpoint, RED::ITransformShape* root);

    RED::IWindow* m_window = nullptr;
    ZavoviManager& m_zavovi;
    Document* m_document;
    RED::IViewpointRenderList* m_viewpointRenderList = nullptr;
    zavovi::ImagePtr m_framebuffer;
    Size m_size{100, 100};
};

// The real-time view: list 1 of the kit window, which the world draws, following the camera
// selected in the document with an eased transition of one second; it also takes the final
// pictures of the Art path, at their own size, until `restoreView` returns it to the viewport.
class ArtRenderTargetImpl final : public RenderTargetImpl, public ArtRenderTarget, public FinalRenderTarget {
public:
    using Size = RenderTarget::Size;

    ArtRenderTargetImpl(ZavoviManager& zavovi, Document& document);

    bool resize(const Size& size) override;
    [[nodiscard]] Size size() const override { return RenderTargetImpl::size(); }
    [[nodiscard]] std::uint32_t textureHandle() const override { return RenderTargetImpl::textureHandle(); }
    [[nodiscard]] std::uint64_t pictureSerial() const override { return picturesDrawn(); }
    // Also while the texture holds another picture than the view's (a thumbnail ordered), until
    // the view's next picture has ended: the views show the last picture they have meanwhile.
    [[nodiscard]] bool pictureUnderWay() const override {
        return RenderTargetImpl::pictureUnderWay() || m_holdsOtherPicture;
    }
    bool attach(RED::IWindow* window) override;
    void detach(RED::IWindow* window) override;
    // The texture holds another picture than the view's, or the view's again.
    void setHoldsOtherPicture(bool holds) { m_holdsOtherPicture = holds; }

    [[nodiscard]] std::optional<PickResult> pickAt(std::uint32_t x, std::uint32_t y,
                                                   entt::entity ignored) override;
    [[nodiscard]] std::optional<PickResult> handleAt(std::uint32_t x, std::uint32_t y) override;
    [[nodiscard]] std::optional<ViewRay> rayAt(std::uint32_t x, std::uint32_t y) override;

    [[nodiscard]] TargetedTransform camera() const override { return m_current.transform; }
    [[nodiscard]] double fieldOfView() const override { return m_current.fov; }
    [[nodiscard]] std::optional<glm::vec3> optionalPoint() const override { return std::nullopt; }
    [[nodiscard]] const CameraState& cameraState() const override { return m_current; }

    void setupView(const TargetedTransform& transform, double fov, const SunPosition& sun, double exposure,
                   const Size& size) override;
    // Back to the real-time view at the size saved by the first `setupView`; nothing outside a
    // final picture.
    void restoreView();

    // One tick of the view: eases towards the selected camera with `sun` and hands the result to
    // the world. True when the selected camera differs from the view shown before the step; false
    // with no camera selected, which leaves the view as it is.
    bool updateView(const SunPosition& sun, double delta);
    // The next ticks glide from the view shown now to the selected camera.
    void startTransition();

    // The size the viewport had before a final picture; empty in real-time mode.
    [[nodiscard]] std::optional<Size> savedSize() const { return m_savedSize; }
    // The size the world draws at: the target's own, or its share while the camera moves.
    [[nodiscard]] Size drawnSize() const { return m_movingSize.value_or(m_size); }
    // The next pictures are drawn at the target's whole size (for one that is read: the
    // project's picture), until the camera moves again.
    void drawWhole();

    // What the last picture of the world cost, in seconds, drawn at `drawnSize`.
    void noteFrameCost(double seconds);
    // Whether the last picture cost more than a view that follows the hand can wait for.
    [[nodiscard]] bool framesAreDear() const;
    // The scene is being changed from tick to tick (a drag, an edit per tick): while the last
    // pictures were dear, the view is then drawn at a share of its size as while the camera
    // moves, and whole again on the first tick nothing changes.
    void setSceneChanging(bool changing) { m_sceneChanging = changing; }

private:
    // While the camera moves the world draws a picture of half the width and height, which the
    // view stretches over the viewport: a quarter of the pixels to shade, so the moving view
    // follows the pointer sooner. When the last pictures were dear, a smaller share, so that a
    // moving picture costs about what the hand can wait for. The first tick the camera stands
    // still draws it whole again.
    void drawMoving();
    // The world's pixel for the target's pixel (x, y), rows from the top, at the whole size.
    [[nodiscard]] std::pair<int, int> kitPixel(std::uint32_t x, std::uint32_t y) const;
    // The kit casts picks and rays through its list's size. While the view draws a share of
    // itself, a question about a pixel is asked at the whole size for as long as this lives, so
    // that it answers for the pixel under the cursor rather than for the share's coarser pixel
    // around it (a material dropped by an edge of two slots would go into the other one).
    class WholeSizeForQuestions {
    public:
        explicit WholeSizeForQuestions(const ArtRenderTargetImpl& target);
        ~WholeSizeForQuestions();
        WholeSizeForQuestions(const WholeSizeForQuestions&) = delete;
        WholeSizeForQuestions& operator=(const WholeSizeForQuestions&) = delete;

    private:
        RED::IViewpointRenderList* m_list;
        Size m_drawn;
    };
    // Gives the world the view: placement, field of view as given, sun and exposure.
    void applyView(const TargetedTransform& transform, double fov, const SunPosition& sun,
                   double exposure) const;
    // Resizes the render list, the framebuffer and the world's window.
    bool resizeList(const Size& size);
    // The angle given to the world so that the camera's angle spans the camera frame's width and
    // a wider viewport shows more at the sides.
    [[nodiscard]] double viewportFieldOfView(double fov, double ratio) const;
    [[nodiscard]] glm::vec3 viewDirection() const;
    // A picture is under way on the kit's thread: the kit would answer a question only at its
    // end, so picks and rays are answered from the program's own copy of the scene and view.
    [[nodiscard]] bool answersOffKit() const;
    // The view ray through the target's pixel (x, y) as the world casts it, from the view the
    // world was last given.
    [[nodiscard]] ViewRay viewRay(std::uint32_t x, std::uint32_t y) const;

    CameraState m_start;
    CameraState m_current;
    double m_duration = 1.0;
    double m_elapsed = 1.0;
    std::optional<Size> m_savedSize;
    // The size the world draws at while the camera moves; empty while it draws whole.
    std::optional<Size> m_movingSize;
    // The last picture's cost: in all, and per pixel drawn.
    double m_frameSeconds = 0.0;
    double m_pixelSeconds = 0.0;
    bool m_sceneChanging = false;
    // No view was given to the world since the target was attached: a world that has just
    // started shows its first view whole, however far it is from the one before.
    bool m_firstView = true;
    bool m_holdsOtherPicture = false;
};

// The orthographic auxiliary views: its own viewpoint on the zavovi manager's auxiliary root,
// drawn into a list of its own on a light grey background.
class AuxRenderTargetImpl final : public RenderTargetImpl, public AuxRenderTarget {
public:
    using Size = RenderTarget::Size;

    AuxRenderTargetImpl(ZavoviManager& zavovi, Document& document);
    ~AuxRenderTargetImpl() override;

    // Not while a picture is drawn on the kit's thread: the view's tick asks again after it.
    bool resize(const Size& size) override {
        return !RenderTargetImpl::pictureUnderWay() && RenderTargetImpl::resize(size);
    }
    [[nodiscard]] Size size() const override { return RenderTargetImpl::size(); }
    [[nodiscard]] std::uint32_t textureHandle() const override { return RenderTargetImpl::textureHandle(); }
    [[nodiscard]] std::uint64_t pictureSerial() const override { return picturesDrawn(); }
    [[nodiscard]] bool pictureUnderWay() const override { return RenderTargetImpl::pictureUnderWay(); }
    bool attach(RED::IWindow* window) override;
    void detach(RED::IWindow* window) override;

    // Only the gizmos of the auxiliary views (layer 8) can be hit.
    [[nodiscard]] std::optional<PickResult> pickAt(std::uint32_t x, std::uint32_t y,
                                                   entt::entity ignored) override;
    [[nodiscard]] std::optional<PickResult> handleAt(std::uint32_t x, std::uint32_t y) override;
    [[nodiscard]] std::optional<ViewRay> rayAt(std::uint32_t x, std::uint32_t y) override;

    // One tick of the view: the auxiliary camera shown, its extent fitted to the target. True
    // when that view differs from the one shown before.
    bool updateView(double delta);

    [[nodiscard]] const OrthoCameraState& cameraState() const { return m_current; }
    [[nodiscard]] RED::IViewpoint* viewpoint() const { return m_viewpoint.get(); }

private:
    // Frame picking on the auxiliary list at pixel (x, y), gizmos only, with the handle hit;
    // nothing outside the target. While a picture is under way, answered at once from the gizmos
    // as they were placed for it.
    [[nodiscard]] std::optional<PickResult> pickGizmo(std::uint32_t x, std::uint32_t y) const;

    zavovi::KitPtr<RED::IViewpoint> m_viewpoint;
    OrthoCameraState m_start;
    OrthoCameraState m_current;
    // The view the viewpoint was last given: placement, extent and clip range.
    std::optional<OverlayView> m_kitView;
    double m_duration = 1.0;
    double m_elapsed = 1.0;
};

// One ray-traced picture: its own viewpoint on the scene root, showing the scene's layer only,
// traced into a list that clears to magenta.
class RayRenderTargetImpl final : public RenderTargetImpl, public RayRenderTarget, public FinalRenderTarget {
public:
    using Size = RenderTarget::Size;

    RayRenderTargetImpl(ZavoviManager& zavovi, Document& document);
    ~RayRenderTargetImpl() override;

    // Not while a picture is drawn on the kit's thread: the view's tick asks again after it.
    bool resize(const Size& size) override {
        return !RenderTargetImpl::pictureUnderWay() && RenderTargetImpl::resize(size);
    }
    [[nodiscard]] Size size() const override { return RenderTargetImpl::size(); }
    [[nodiscard]] std::uint32_t textureHandle() const override { return RenderTargetImpl::textureHandle(); }
    bool attach(RED::IWindow* window) override;
    void detach(RED::IWindow* window) override;

    // A traced picture answers no pixel query.
    [[nodiscard]] std::optional<PickResult> pickAt(std::uint32_t x, std::uint32_t y,
                                                   entt::entity ignored) override;
    [[nodiscard]] std::optional<PickResult> handleAt(std::uint32_t x, std::uint32_t y) override;
    [[nodiscard]] std::optional<ViewRay> rayAt(std::uint32_t x, std::uint32_t y) override;

    void setupView(const TargetedTransform& transform, double fov, const SunPosition& sun, double exposure,
                   const Size& size) override;

    [[nodiscard]] RED::IViewpoint* viewpoint() const { return m_viewpoint.get(); }

private:
    zavovi::KitPtr<RED::IViewpoint> m_viewpoint;
};

} // namespace quorin::dawn
