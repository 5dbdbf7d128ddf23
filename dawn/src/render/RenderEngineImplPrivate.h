#pragma once

// The state of the render engine, shared by its sources (the engine and its thumbnails).

#include "render/RenderEngineImpl.h"
#include "render/RenderTargets.h"
#include "render/RenderWindow.h"
#include "render/ZavoviManager.h"
#include "render/ZavoviObserver.h"
#include "render/zavovi/REDsdk.h"

#include "api/Transform.h"
#include "document/SelectionObserver.h"
#include "document/observers/DocumentObserver.h"
#include "document/observers/EntityObservers.h"
#include "heliodon/SunPosition.h"
#include "io/Thumbnail.h"

#include "RED/IWindow.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace quorin::dawn {

// Owns the zavovi manager, so that it is made before and destroyed after every observer of the
// engine that registers with it.
struct BaseRenderEngineImpl {
    BaseRenderEngineImpl(Document& document, foundation::TaskList& tasks) : m_zavovi(document, tasks) {}
    virtual ~BaseRenderEngineImpl() = default;

    ZavoviManager m_zavovi;
};

struct RenderEngineImpl::Impl final : public BaseRenderEngineImpl,
                                      public DocumentObserver,
                                      public ZavoviObserver,
                                      public SelectionObserver,
                                      public AssetObserver {
    Impl(RenderEngineImpl& owner, Document& document, foundation::TaskList& tasks);
    ~Impl();

    [[nodiscard]] bool startVideo();

    // DocumentObserver: the world restarts without the old content; the new content stands;
    // the project preview is taken before a save.
    void clearing() override;
    void defaultsCreated() override { documentReady(); }
    void loaded(const std::filesystem::path& /*path*/) override { documentReady(); }
    void aboutToSave() override;
    // ZavoviObserver: the targets follow the world on the kit window.
    void worldStarted() override;
    void worldStopping() override;
    // A change the world must show (another visibility configuration) is drawn by the next
    // picture of the tick, on the kit's thread, not here.
    void refresh(bool /*force*/) override { m_zavovi.addFrames(); }
    // SelectionObserver: another camera or environment eases the real-time view over.
    void selectionChanged(const std::vector<entt::entity>& selection, std::uint64_t context) override;
    // AssetObserver: a definition that comes back into use gets its thumbnail made again.
    void useCountChanged(entt::entity entity, std::uint32_t previous, std::uint32_t current) override;

    void documentReady();
    // See RenderEngineImpl::finishPicture.
    bool finishPicture(bool wait);
    // Stops the picture under way on the kit's thread after its band under way: what it had not
    // finished keeps the picture it had. For a picture nobody will read (a cancelled render, the
    // program's end).
    void cancelPicture();

    // A thumbnail asked for with `orderThumbnail`, or the picture of an object definition that the
    // thumbnail queue asked for (`definition` set, no ticket: only a replaced document drops it).
    struct ThumbnailOrder {
        std::weak_ptr<void> ticket;
        entt::entity visibilityConfig = entt::null;
        entt::entity camera = entt::null;
        entt::entity environment = entt::null;
        ThumbnailReady ready;
        entt::entity definition = entt::null;

        [[nodiscard]] bool isHeld() const { return definition != entt::null || !ticket.expired(); }
    };
    // With no picture under way: hands the order whose picture has ended to its asker, then sets
    // the world up for the next order still held and starts its picture on the kit's thread. True
    // while an order's picture is under way; once none is left, the view is given back and false.
    bool advanceOrders();
    // A render or a bake takes the kit: the order set up goes back to the front of the queue, and
    // its picture is drawn again once the task has ended.
    void suspendOrders();
    // Drops every order; a view taken by one is given back, once its picture has ended.
    void dropOrders();
    // Keeps the project's preview from the view's last picture, when that picture is whole (or
    // `evenAShare`: drawn at a share of the view's size while the camera moved), is the view's own
    // and has not been kept yet. Never waits: nothing is read while a picture is under way.
    void keepViewPicture(bool evenAShare = false);

    // The running task, or null once the task list released it.
    [[nodiscard]] std::shared_ptr<foundation::Task> runningTask() const { return m_running.lock(); }
    [[nodiscard]] bool isRunningTaskCancelling() const;
    [[nodiscard]] std::vector<double> progress() const;
    // Why the last bake could not run, once; nothing when it ran or was told already.
    [[nodiscard]] std::optional<BakeFailure> takeBakeFailure();
    void notifyProgress(const std::vector<double>& fractions) const;
    // Takes the world back from a ray-traced image: shadow maps, the real-time world with its
    // instances, and no Ray target.
    void finishRayImage();
    // Puts the real-time view back after a render that may have stopped anywhere.
    void restoreAfterRender();
    // With no picture under way: releases what a stopped shot held and gives a view back that a
    // render left while its last picture was drawn.
    void settleAfterPicture();

    // The first entity selected in a context; null when the selection is empty.
    [[nodiscard]] entt::entity firstSelected(std::uint64_t context) const;
    // The sun of the selected environment; the default sun without one.
    [[nodiscard]] SunPosition selectedSun() const;
    [[nodiscard]] SunPosition sunOf(entt::entity environment) const;

    RenderEngineImpl* m_owner;
    Document* m_document;
    foundation::TaskList& m_tasks;
    RenderWindow m_window;
    zavovi::KitPtr<RED::IWindow> m_kitWindow;
    std::uint32_t m_state = RenderEngine::Idle;
    std::shared_ptr<ArtRenderTargetImpl> m_art;
    std::shared_ptr<AuxRenderTargetImpl> m_aux;
    std::shared_ptr<RayRenderTargetImpl> m_ray;
    std::weak_ptr<foundation::Task> m_running;
    // Written by the tasks (the bake from its own thread), read by the update.
    mutable std::mutex m_progressMutex;
    std::vector<double> m_progress;
    // Why the last bake could not run, kept (under the progress mutex) until the tick that ends
    // its task tells the observers.
    std::optional<BakeFailure> m_bakeFailure;
    TaskFactory m_taskFactory;
    bool m_videoStarted = false;
    // The world's picture count when the last idle tick began to draw.
    std::uint64_t m_picturesBefore = 0;
    // The time of the ticks that passed while a picture was drawn on the kit's thread: the
    // next tick that reaches the kit moves the views by it.
    double m_secondsWhileDrawing = 0.0;
    // The thumbnails ordered, oldest first, and the one the world is set up for.
    std::deque<ThumbnailOrder> m_orders;
    std::optional<ThumbnailOrder> m_order;
    // The Art target shows an order's camera until `restoreAfterThumbnail`.
    bool m_viewTaken = false;
    // The frames of the final Art picture set up last that were started on the kit's thread, and
    // whether the picture under way is one of them (its cost is not the view's).
    int m_finalFrames = 0;
    bool m_finalPicture = false;
    // The last step of the ray-traced pictures traced on the kit's thread completed them.
    bool m_traceComplete = false;
    // A render that ended while a final picture was under way gives the view back once that
    // picture has ended; what its shot held of the kit is released then too.
    bool m_restorePending = false;
    std::vector<std::shared_ptr<void>> m_heldForPicture;
    // The frame callback asked for while a picture was under way, installed once it has ended:
    // installing it then would wait for that picture.
    struct FrameCallbackChange {
        RenderSteps::FrameCallback callback = nullptr;
        void* data = nullptr;
    };
    std::optional<FrameCallbackChange> m_callbackChange;
    // The project's preview: the view's last whole picture, fitted to the preview's size, and the
    // world's picture count when it was read.
    ThumbnailImpl m_keptPreview;
    std::optional<std::uint64_t> m_keptPicture;
};

// The placement, field of view (degrees), ratio and exposure of a camera entity; those of a
// default camera for an entity that is not a live camera.
struct CameraView {
    TargetedTransform transform;
    double fov = 60.0;
    double ratio = 1.0;
    double exposure = 1.0;
};
[[nodiscard]] CameraView cameraView(const Document& document, entt::entity camera);

// The RGBA pixels of a kit image in thumbnail order (bottom row first, as the kit keeps them);
// empty unless the image holds four-byte pixels.
[[nodiscard]] std::vector<Rgba> thumbnailPixels(RED::IImage2D* image);

} // namespace quorin::dawn
