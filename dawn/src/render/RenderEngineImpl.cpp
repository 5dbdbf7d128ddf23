#include "render/RenderEngineImpl.h"

#include "render/BakingTask.h"
#include "render/RenderEngineImplPrivate.h"
#include "render/RenderEngineObserver.h"
#include "render/RenderTask.h"
#include "render/manager/LiveEntity.h"
#include "render/zavovi/RaySetup.h"
#include "render/zavovi/World.h"

#include "document/Camera.h"
#include "document/CameraTransform.h"
#include "document/Document.h"
#include "document/DocumentImpl.h"
#include "document/Environment.h"
#include "document/MetadataImpl.h"
#include "document/Registry.h"
#include "document/Render.h"
#include "document/SelectionContext.h"
#include "document/SelectionManager.h"
#include "document/components/ChangeMarkers.h"
#include "document/components/KindMarkers.h"
#include "document/components/StateMarkers.h"

#include "RED/Factory.h"
#include "RED/IImage.h"
#include "RED/IResourceManager.h"
#include "RED/IWindow.h"

#include "foundation/diagnostics/Log.h"
#include "foundation/task/TaskList.h"

#include <SDL2/SDL.h>

#include <fmt/format.h>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <stdexcept>
#include <string>
#include <utility>

namespace quorin::dawn {

namespace {

// The world option value of real-time frames and of final Art images.
constexpr int realTimeQuality = 2096;
constexpr int finalQuality = 4096;
// Forced frames drawn before the Art picture of a final image is read.
constexpr int finalArtFrames = 10;

constexpr auto cameraContext = static_cast<std::uint64_t>(SelectionContext::Camera);
constexpr auto environmentContext = static_cast<std::uint64_t>(SelectionContext::Environment);

} // namespace

RenderEngineImpl::Impl::Impl(RenderEngineImpl& owner, Document& document, foundation::TaskList& tasks)
    : BaseRenderEngineImpl(document, tasks), DocumentObserver(document), ZavoviObserver(m_zavovi),
      SelectionObserver(document.selectionManager()), AssetObserver(document), m_owner(&owner),
      m_document(&document), m_tasks(tasks) {}

RenderEngineImpl::Impl::~Impl() {
    {
        const std::lock_guard lock(m_progressMutex);
        m_progress.clear();
    }
    m_running.reset();
    // Nobody is left to show the thumbnails ordered.
    m_orders.clear();
    m_order.reset();
    // The kit's thread may still use the hidden window's context: it ends its picture first, at
    // the end of its band under way.
    cancelPicture();
    finishPicture(true);
    m_heldForPicture.clear();
    // The document's kit components go first, then the targets (their render lists live on the
    // kit window), then the world's render list with the kit window.
    m_zavovi.release();
    m_ray.reset();
    m_aux.reset();
    m_art.reset();
    m_kitWindow.reset();
    m_window.destroy();
    if (m_videoStarted) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

bool RenderEngineImpl::Impl::startVideo() {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    if (m_videoStarted) {
        return true;
    }
    // The program reads no SDL events: handlers of SDL's own would turn SIGTERM and SIGINT into
    // a quit event that nobody sees, and the program would no longer end on them.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        foundation::log(QUORIN_HERE,
                        fmt::format("Failed to start the SDL video subsystem: {}", SDL_GetError()));
        return false;
    }
    m_videoStarted = true;
    return true;
}

bool RenderEngineImpl::Impl::finishPicture(bool wait) {
    if (!m_zavovi.pictureUnderWay()) {
        return true;
    }
    RED::IWindow* window = m_kitWindow.get();
    if (window != nullptr && !wait && window->IsFrameDrawing()) {
        return false;
    }
    double milliseconds = 0.0;
    if (window != nullptr && m_zavovi.tracingUnderWay()) {
        bool complete = false;
        ZAVOVI_VERIFY(window->EndFrameTracing(complete, milliseconds));
        m_traceComplete = complete;
    } else if (window != nullptr) {
        ZAVOVI_VERIFY(window->EndFrameDrawing(milliseconds));
    }
    m_zavovi.pictureFinished();
    if (const std::optional<FrameCallbackChange> change = std::exchange(m_callbackChange, std::nullopt);
        change && window != nullptr) {
        ZAVOVI_VERIFY(window->SetFrameStatisticsCallback(change->callback, change->data));
    }
    // A thumbnail's or a final image's picture tells nothing of what the view's cost; the view's
    // own picture is in the texture again once one has ended.
    const bool final = std::exchange(m_finalPicture, false);
    if (m_art && !m_order && !final) {
        m_art->noteFrameCost(milliseconds / 1000.0);
        m_art->setHoldsOtherPicture(false);
    }
    // As after a frame drawn here: the kit's context is current for what reads the pictures.
    m_window.makeCurrent();
    return true;
}

void RenderEngineImpl::Impl::cancelPicture() {
    if (m_zavovi.pictureUnderWay() && m_kitWindow) {
        m_kitWindow->CancelFrameDrawing();
    }
}

void RenderEngineImpl::Impl::clearing() {
    // The thumbnails ordered and the preview kept were of the document that goes.
    dropOrders();
    m_keptPreview = ThumbnailImpl();
    m_keptPicture.reset();
    if (m_kitWindow) {
        m_zavovi.restart(m_kitWindow.get());
    }
}

// A world left without ground by the restart gets a plain ground (an empty atlas) again.
void RenderEngineImpl::Impl::documentReady() {
    if (!m_kitWindow || zavovi::World::hasAtlas()) {
        return;
    }
    m_zavovi.stopWorld();
    m_zavovi.setOrigin(zavovi::World::loadEmptyAtlas());
    m_zavovi.startWorldAndRebuild(m_kitWindow.get());
}

void RenderEngineImpl::Impl::aboutToSave() {
    auto* document = dynamic_cast<DocumentImpl*>(m_document);
    if (document == nullptr || !m_art) {
        return;
    }
    // The project's picture is the view's last whole picture, as the view shows it: read now when
    // it stands in the texture, else the one kept when the view last stood. A view that has never
    // stood gives the picture it shows. The save waits for no picture and draws none; without
    // any, the preview the project had stays.
    keepViewPicture();
    if (!m_keptPreview.isValid()) {
        keepViewPicture(true);
    }
    if (m_keptPreview.isValid()) {
        document->metadata().setThumbnail(m_keptPreview);
    }
}

void RenderEngineImpl::Impl::worldStarted() {
    RED::IWindow* window = m_kitWindow.get();
    if (window == nullptr) {
        return;
    }
    // The real-time list is the world's and comes anew with every start; the auxiliary target
    // makes a list of its own, once per attachment.
    if (m_art) {
        m_art->attach(window);
    }
    if (m_aux && !m_aux->isAttached()) {
        m_aux->attach(window);
    }
}

void RenderEngineImpl::Impl::worldStopping() {
    RED::IWindow* window = m_kitWindow.get();
    if (window == nullptr) {
        return;
    }
    if (m_art) {
        m_art->detach(window);
    }
    if (m_aux && m_aux->isAttached()) {
        m_aux->detach(window);
    }
}

void RenderEngineImpl::Impl::selectionChanged(const std::vector<entt::entity>& /*selection*/,
                                              std::uint64_t context) {
    if ((context == environmentContext || context == cameraContext) && m_art) {
        m_art->startTransition();
    }
}

void RenderEngineImpl::Impl::useCountChanged(entt::entity entity, std::uint32_t previous,
                                             std::uint32_t current) {
    Registry& registry = m_document->registry();
    if (previous == 0 && current > 0 && isLiveEntity<ObjectDefinitionComponent>(*m_document, entity) &&
        registry.all_of<TimedThumbnailImpl>(entity)) {
        registry.emplace_or_replace<Changed<TimedThumbnailImpl>>(entity);
    }
}

bool RenderEngineImpl::Impl::isRunningTaskCancelling() const {
    const std::shared_ptr<foundation::Task> task = runningTask();
    if (!task) {
        return false;
    }
    const foundation::Task::Code code = task->state();
    return code == foundation::Task::Code::CancelRequested || code == foundation::Task::Code::Cancelled;
}

std::vector<double> RenderEngineImpl::Impl::progress() const {
    const std::lock_guard lock(m_progressMutex);
    return m_progress;
}

std::optional<BakeFailure> RenderEngineImpl::Impl::takeBakeFailure() {
    const std::lock_guard lock(m_progressMutex);
    return std::exchange(m_bakeFailure, std::nullopt);
}

void RenderEngineImpl::Impl::notifyProgress(const std::vector<double>& fractions) const {
    m_owner->notify(&RenderEngineObserver::progress, m_state, fractions);
}

void RenderEngineImpl::Impl::finishRayImage() {
    m_traceComplete = false;
    m_zavovi.setShadowMaps(true);
    if (m_ray && m_kitWindow) {
        m_ray->detach(m_kitWindow.get());
    }
    m_ray.reset();
    if (m_kitWindow) {
        m_zavovi.startWorldAndRebuild(m_kitWindow.get());
    }
}

void RenderEngineImpl::Impl::restoreAfterRender() {
    if (m_ray) {
        if (m_kitWindow) {
            ZAVOVI_VERIFY(m_kitWindow->StopFrameTracing(1));
            ZAVOVI_VERIFY(zavovi::ResourceManager::instance()->ResetTracing());
        }
        finishRayImage();
    }
    m_finalFrames = 0;
    if (!m_art) {
        return;
    }
    m_art->restoreView();
    zavovi::World::setOption(realTimeQuality);
    // The render's own visibility configuration and environment give way to the selected ones,
    // and the view's own picture is drawn again (until then the view shows its last one).
    m_zavovi.touchVisibilityConfig();
    m_zavovi.touchEnvironment();
    m_zavovi.addFrames();
}

void RenderEngineImpl::Impl::settleAfterPicture() {
    if (m_zavovi.pictureUnderWay()) {
        return;
    }
    m_heldForPicture.clear();
    if (std::exchange(m_restorePending, false)) {
        restoreAfterRender();
    }
}

entt::entity RenderEngineImpl::Impl::firstSelected(std::uint64_t context) const {
    const std::vector<entt::entity> selection = m_document->selectionManager().selection(context);
    return selection.empty() ? entt::entity{entt::null} : selection.front();
}

SunPosition RenderEngineImpl::Impl::sunOf(entt::entity environment) const {
    if (!isLiveEntity<EnvironmentComponent>(*m_document, environment)) {
        return {};
    }
    return environmentSunPosition(*m_document, environment);
}

SunPosition RenderEngineImpl::Impl::selectedSun() const {
    return sunOf(firstSelected(environmentContext));
}

CameraView cameraView(const Document& document, entt::entity camera) {
    CameraView view;
    const Registry& registry = document.registry();
    if (camera == entt::null || !registry.valid(camera) || registry.all_of<UndeadComponent>(camera)) {
        return view;
    }
    if (const auto* transform = registry.try_get<TargetedTransform>(camera)) {
        view.transform = *transform;
    }
    if (registry.all_of<FocalComponent>(camera)) {
        view.fov = fov(document, camera);
    }
    if (registry.all_of<CameraDataComponent>(camera)) {
        view.ratio = cameraRatio(document, camera);
    }
    if (registry.all_of<PostProcessComponent>(camera)) {
        view.exposure = exposureCorrection(document, camera);
    }
    return view;
}

glm::uvec2 thumbnailRenderSize(double ratio) {
    constexpr double side = 720.0;
    if (ratio > 1.0) {
        return {static_cast<std::uint32_t>(ratio * side), static_cast<std::uint32_t>(side)};
    }
    if (ratio < 1.0 && ratio > 0.0) {
        return {static_cast<std::uint32_t>(side), static_cast<std::uint32_t>(side / ratio)};
    }
    return {static_cast<std::uint32_t>(side), static_cast<std::uint32_t>(side)};
}

glm::vec3 panoramaFaceRotation(const glm::vec3& cameraDegrees, std::uint32_t face) {
    const float quarter = glm::half_pi<float>();
    const glm::vec3 yAxis{0.0f, 1.0f, 0.0f};
    const glm::vec3 xAxis{1.0f, 0.0f, 0.0f};
    glm::quat turn{1.0f, 0.0f, 0.0f, 0.0f};
    switch (face) {
    case 0:
        break;
    case 1:
        turn = glm::angleAxis(-quarter, yAxis);
        break;
    case 2:
        turn = glm::angleAxis(2.0f * quarter, yAxis);
        break;
    case 3:
        turn = glm::angleAxis(quarter, yAxis);
        break;
    case 4:
        turn = glm::angleAxis(quarter, xAxis);
        break;
    case 5:
        turn = glm::angleAxis(-quarter, xAxis);
        break;
    default:
        return cameraDegrees;
    }
    return eulerDegrees(eulerOrientation(cameraDegrees) * turn);
}

RenderEngineImpl::RenderEngineImpl(Document& document, foundation::TaskList& tasks)
    : m_impl(std::make_unique<Impl>(*this, document, tasks)) {}

RenderEngineImpl::~RenderEngineImpl() = default;

bool RenderEngineImpl::initialize() {
    Impl& impl = *m_impl;
    if (!impl.startVideo() || !impl.m_window.create()) {
        return false;
    }
    impl.m_zavovi.initialize();
    RED::WindowRenderInfo info;
    info.hdc = impl.m_window.nativeHandle(1);
    info.hglrc = impl.m_window.nativeHandle(2);
    info.externalContext = true;
    info.multisampledWindow = false;
    // The context must be current while the kit checks it.
    impl.m_window.makeCurrent();
    impl.m_kitWindow.reset();
    impl.m_kitWindow = zavovi::createWindow(impl.m_window.nativeHandle(0), 1, 1, info);
    if (!impl.m_kitWindow) {
        throw std::runtime_error("Failed to create RED window");
    }
    impl.m_zavovi.startWorld(impl.m_kitWindow.get());
    RED::IWindow* window = impl.m_kitWindow.get();
    impl.m_art = std::make_shared<ArtRenderTargetImpl>(impl.m_zavovi, *impl.m_document);
    impl.m_art->attach(window);
    impl.m_aux = std::make_shared<AuxRenderTargetImpl>(impl.m_zavovi, *impl.m_document);
    impl.m_aux->attach(window);
    return true;
}

void RenderEngineImpl::release() {
    m_impl->m_orders.clear();
    m_impl->m_order.reset();
    // Nothing is shown any more: the picture under way ends at the end of its band.
    m_impl->cancelPicture();
    m_impl->finishPicture(true);
    m_impl->m_heldForPicture.clear();
    m_impl->m_zavovi.release();
    m_impl->m_window.destroy();
}

bool RenderEngineImpl::makeContextCurrent() {
    m_impl->finishPicture(true);
    return m_impl->m_window.makeCurrent();
}

bool RenderEngineImpl::startTask(std::int32_t kind, const std::vector<std::uint32_t>& entities) {
    Impl& impl = *m_impl;
    if (impl.m_state != Idle) {
        if (kind == 0) {
            if (const std::shared_ptr<foundation::Task> running = impl.runningTask()) {
                running->cancel();
            }
            // No cancelled render reads its final picture: the one under way stops at the end of
            // its band, and the view comes back then.
            if (impl.m_finalPicture) {
                impl.cancelPicture();
            }
        }
        return false;
    }
    if (kind < std::int32_t(Rendering) || kind > std::int32_t(RenderingSecondKind)) {
        return false;
    }
    impl.suspendOrders();
    std::shared_ptr<foundation::Task> task;
    if (impl.m_taskFactory) {
        task = impl.m_taskFactory(std::uint32_t(kind), entities);
    } else if (kind == Baking) {
        task = std::make_shared<BakingTask>(*this);
    } else {
        std::vector<entt::entity> shots;
        shots.reserve(entities.size());
        for (const std::uint32_t entity : entities) {
            shots.push_back(static_cast<entt::entity>(entity));
        }
        task = std::make_shared<RenderTask>(*this, *impl.m_document, shots);
    }
    if (!task) {
        foundation::log(QUORIN_HERE, fmt::format("The task of kind {} could not be made", kind));
        return false;
    }
    impl.m_state = std::uint32_t(kind);
    setProgress({0.0});
    impl.m_running = task;
    // Appending takes the task list's lock.
    impl.m_tasks.append(std::move(task));
    return true;
}

std::uint32_t RenderEngineImpl::state() const {
    return m_impl->m_state;
}

void RenderEngineImpl::update(double seconds) {
    Impl& impl = *m_impl;
    // A picture drawn on the kit's thread is taken back once it has ended, whatever the state.
    const bool drawing = impl.m_zavovi.pictureUnderWay();
    if (drawing) {
        impl.finishPicture(false);
    }
    switch (impl.m_state) {
    case Idle: {
        impl.settleAfterPicture();
        // While a picture is drawn on the kit's thread nothing of the tick reaches the kit, so the
        // program answers the hand whatever the picture costs. Thumbnails ordered come before
        // the view's next picture, one picture after another, each handed over as it ends.
        if (!impl.m_zavovi.pictureUnderWay() && (impl.m_order || !drawing) && impl.advanceOrders()) {
            impl.m_secondsWhileDrawing += seconds;
            return;
        }
        // The tick that takes a finished picture of the view back starts no other: the views show
        // it after this update, before the kit's thread writes the next one.
        if (drawing) {
            impl.m_secondsWhileDrawing += seconds;
            return;
        }
        seconds += std::exchange(impl.m_secondsWhileDrawing, 0.0);
        // The camera's thumbnail reads the last picture first, as it was drawn: later in the tick
        // the view may take another share of the size, and once the next picture is begun,
        // reading would wait for it.
        updateCameraThumbnail(seconds);
        updateThumbnails();
        impl.m_zavovi.update(impl.m_kitWindow.get(), impl.m_art);
        const SunPosition sun = impl.selectedSun();
        // A change that follows the picture of the tick before is one of a series (a drag, an
        // edit per tick).
        const std::uint64_t drawn = impl.m_zavovi.picturesDrawn();
        if (impl.m_art) {
            impl.m_art->setSceneChanging(drawn != impl.m_picturesBefore && impl.m_zavovi.hasChanges());
        }
        const bool artMoved = impl.m_art && impl.m_art->updateView(sun, seconds);
        const bool auxMoved = impl.m_aux && impl.m_aux->updateView(seconds);
        // The overlays that stand before the camera (the safe frame, the compass, the gizmo's
        // size on screen) were placed for the view of the tick before: placed again for the view
        // this frame shows, the first picture after a move is the settled one, not one frame
        // late.
        if (artMoved) {
            impl.m_zavovi.updateOverlays(impl.m_art);
        }
        impl.m_picturesBefore = drawn;
        startFrame(artMoved || auxMoved);
        // A tick that has nothing new to draw finds the view standing: its picture is kept for the
        // project's preview.
        impl.keepViewPicture();
        return;
    }
    case Rendering:
    case Baking:
    case RenderingSecondKind: {
        if (const std::shared_ptr<foundation::Task> running = impl.runningTask()) {
            impl.notifyProgress(impl.progress());
            if (impl.m_state == Baking && impl.isRunningTaskCancelling()) {
                impl.m_zavovi.cancelBake();
            }
            return;
        }
        // The task has ended and the list released it: why a bake could not run, a last
        // report, then idle again.
        if (const std::optional<BakeFailure> failure = impl.takeBakeFailure()) {
            foundation::log(QUORIN_HERE, describe(*failure));
            notify(&RenderEngineObserver::bakeFailed, *failure);
        }
        std::vector<double> last = impl.progress();
        if (!last.empty() && last.front() < 1.0) {
            last.clear();
            setProgress(last);
        }
        impl.notifyProgress(last);
        // A render stopped while a final picture was drawn on the kit's thread: the panels are
        // idle at once, and the view comes back once that picture has ended.
        if (impl.m_state != Baking) {
            impl.m_restorePending = true;
        }
        impl.m_state = Idle;
        impl.settleAfterPicture();
        return;
    }
    default:
        return;
    }
}

void RenderEngineImpl::setProgress(const std::vector<double>& fractions) {
    const std::lock_guard lock(m_impl->m_progressMutex);
    m_impl->m_progress = fractions;
}

void RenderEngineImpl::sendMessage(std::uint32_t code, const std::string& text) {
    notify(&RenderEngineObserver::message, code, text);
}

void RenderEngineImpl::setTaskFactory(TaskFactory factory) {
    m_impl->m_taskFactory = std::move(factory);
}

void RenderEngineImpl::drawFrame(bool force) {
    Impl& impl = *m_impl;
    if (!impl.m_kitWindow || !makeContextCurrent()) {
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    const std::uint64_t before = impl.m_zavovi.picturesDrawn();
    try {
        impl.m_zavovi.update(force);
    } catch (...) {
        impl.m_window.swapBuffers();
        throw;
    }
    // A step with nothing new to show drew nothing: there is nothing to swap either.
    if (impl.m_zavovi.picturesDrawn() == before) {
        return;
    }
    // The swap waits until the driver has drawn the picture: its cost is the frame's.
    impl.m_window.swapBuffers();
    if (impl.m_art) {
        impl.m_art->noteFrameCost(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

void RenderEngineImpl::startFrame(bool force) {
    Impl& impl = *m_impl;
    if (!impl.m_kitWindow || !impl.finishPicture(false)) {
        return;
    }
    impl.m_zavovi.startPicture(force);
}

bool RenderEngineImpl::finishPicture(bool wait) {
    return m_impl->finishPicture(wait);
}

void RenderEngineImpl::drawFrames(int n) {
    for (int i = 0; i < n; ++i) {
        drawFrame(true);
    }
}

bool RenderEngineImpl::setFrameCallback(FrameCallback callback, void* data) {
    Impl& impl = *m_impl;
    RED::IWindow* window = impl.m_kitWindow.get();
    if (window == nullptr) {
        return false;
    }
    if (impl.m_zavovi.pictureUnderWay()) {
        impl.m_callbackChange = Impl::FrameCallbackChange{callback, data};
        return true;
    }
    impl.m_callbackChange.reset();
    return ZAVOVI_VERIFY(window->SetFrameStatisticsCallback(callback, data));
}

RenderSteps::BakeEnd RenderEngineImpl::bakeGlobalIllumination(BakeProgress progress, void* data) {
    Impl& impl = *m_impl;
    const entt::entity camera = impl.firstSelected(cameraContext);
    const glm::vec3 position = cameraView(*impl.m_document, camera).transform.position();
    const glm::vec3 sunDirection = impl.selectedSun().direction();
    BakeFailure failure;
    switch (impl.m_zavovi.bakeGlobalIllumination(progress, position, sunDirection, data, &failure)) {
    case ZavoviManager::BakeOutcome::Finished:
        return BakeEnd::Completed;
    case ZavoviManager::BakeOutcome::Cancelled:
        return BakeEnd::Cancelled;
    case ZavoviManager::BakeOutcome::NothingToBake:
    case ZavoviManager::BakeOutcome::Failed:
        break;
    }
    const std::lock_guard lock(impl.m_progressMutex);
    impl.m_bakeFailure = failure;
    return BakeEnd::Failed;
}

void RenderEngineImpl::prepareFinalScene(entt::entity render) {
    Impl& impl = *m_impl;
    impl.m_zavovi.update(impl.m_kitWindow.get(), nullptr);
    impl.m_zavovi.applyVisibilityConfig(renderVisibilityConfig(*impl.m_document, render));
    impl.m_zavovi.updateEnvironment(impl.m_kitWindow.get(), renderEnvironment(*impl.m_document, render));
    zavovi::World::setOption(finalQuality);
}

void RenderEngineImpl::setupImageView(entt::entity render, FinalRenderTarget& target) {
    const Document& document = *m_impl->m_document;
    const CameraView camera = cameraView(document, renderCamera(document, render));
    const SunPosition sun = m_impl->sunOf(renderEnvironment(document, render));
    // The size the render panel shows: the width typed with the height, else the height's width.
    const std::uint32_t height = renderHeight(document, render);
    target.setupView(camera.transform, camera.fov, sun, camera.exposure,
                     {renderWidth(document, render), height});
}

void RenderEngineImpl::setupPanoramaView(entt::entity render, std::uint32_t face, FinalRenderTarget& target) {
    constexpr double faceFov = 90.0;
    const Document& document = *m_impl->m_document;
    const CameraView camera = cameraView(document, renderCamera(document, render));
    const SunPosition sun = m_impl->sunOf(renderEnvironment(document, render));
    const std::uint32_t height = renderHeight(document, render);
    TargetedTransform turned = camera.transform;
    turned.setRotation(panoramaFaceRotation(camera.transform.rotation(), face));
    turned.updateMatrix();
    target.setupView(turned, faceFov, sun, camera.exposure, {height, height});
}

void RenderEngineImpl::setupArtImage(entt::entity shot) {
    m_impl->m_finalFrames = 0;
    prepareFinalScene(shot);
    if (m_impl->m_art) {
        setupImageView(shot, *m_impl->m_art);
    }
}

void RenderEngineImpl::setupArtPanoramaFace(entt::entity shot, std::uint32_t face) {
    m_impl->m_finalFrames = 0;
    prepareFinalScene(shot);
    if (m_impl->m_art) {
        setupPanoramaView(shot, face, *m_impl->m_art);
    }
}

zavovi::ImagePtr RenderEngineImpl::captureArtImage() {
    Impl& impl = *m_impl;
    if (!impl.m_art) {
        return {};
    }
    // The frames are drawn on the kit's thread, one per call: the GUI thread waits for none of
    // them, the task reports the progress after each and sees a cancel between them. Meanwhile
    // the views show their last picture.
    if (impl.m_zavovi.pictureUnderWay() && !impl.finishPicture(false)) {
        return {};
    }
    if (impl.m_finalFrames < finalArtFrames) {
        ++impl.m_finalFrames;
        impl.m_art->setHoldsOtherPicture(true);
        // A world that cannot draw on the kit's thread has drawn the frame here.
        impl.m_finalPicture = impl.m_zavovi.startPicture(true);
        return {};
    }
    impl.m_finalFrames = 0;
    impl.m_window.makeCurrent();
    zavovi::ImagePtr image = impl.m_art->readImage(false);
    impl.m_art->restoreView();
    zavovi::World::setOption(realTimeQuality);
    impl.m_zavovi.touchVisibilityConfig();
    impl.m_zavovi.touchEnvironment();
    return image;
}

double RenderEngineImpl::artCaptureShare() const {
    const Impl& impl = *m_impl;
    const int drawn = impl.m_finalFrames - (impl.m_finalPicture ? 1 : 0);
    // The frame under way is drawn in bands: its share grows within it.
    double share = 0.0;
    if (impl.m_finalPicture && impl.m_kitWindow) {
        share = impl.m_kitWindow->GetFrameDrawingShare();
    }
    return (static_cast<double>(std::max(drawn, 0)) + share) / static_cast<double>(finalArtFrames);
}

void RenderEngineImpl::releaseAfterPicture(std::shared_ptr<void> held) {
    if (!held) {
        return;
    }
    if (m_impl->m_zavovi.pictureUnderWay()) {
        m_impl->m_heldForPicture.push_back(std::move(held));
    }
}

void RenderEngineImpl::createRayTarget() {
    Impl& impl = *m_impl;
    impl.m_zavovi.setShadowMaps(false);
    impl.m_zavovi.stopWorld();
    if (impl.m_ray && impl.m_kitWindow) {
        impl.m_ray->detach(impl.m_kitWindow.get());
    }
    impl.m_ray = std::make_shared<RayRenderTargetImpl>(impl.m_zavovi, *impl.m_document);
    if (impl.m_kitWindow) {
        impl.m_ray->attach(impl.m_kitWindow.get());
    }
}

void RenderEngineImpl::prepareRayScene(entt::entity render) {
    // The ray tracer draws the scene root as it stands: the edits made since the last idle tick
    // and the render's own visibility configuration must reach it first, as on the Art path.
    Impl& impl = *m_impl;
    impl.m_zavovi.update(impl.m_kitWindow.get(), nullptr);
    impl.m_zavovi.applyVisibilityConfig(renderVisibilityConfig(*impl.m_document, render));
}

void RenderEngineImpl::setupRayImage(entt::entity shot) {
    prepareRayScene(shot);
    createRayTarget();
    setupImageView(shot, *m_impl->m_ray);
}

void RenderEngineImpl::setupRayPanoramaFace(entt::entity shot, std::uint32_t face) {
    prepareRayScene(shot);
    createRayTarget();
    setupPanoramaView(shot, face, *m_impl->m_ray);
}

zavovi::ImagePtr RenderEngineImpl::pollRayImage() {
    Impl& impl = *m_impl;
    if (!impl.m_ray || !impl.m_kitWindow) {
        return {};
    }
    // The steps are traced on the kit's thread, one a poll: the GUI thread waits for none of
    // them, the task reports the progress after each and sees a cancel between them.
    if (impl.m_zavovi.pictureUnderWay() && !impl.finishPicture(false)) {
        return {};
    }
    bool complete = std::exchange(impl.m_traceComplete, false);
    if (!complete && !impl.isRunningTaskCancelling()) {
        impl.m_finalPicture = impl.m_zavovi.startTracing(impl.m_kitWindow.get());
        if (impl.m_finalPicture) {
            return {};
        }
        // A kit that cannot trace on its own thread traces the step here.
        impl.m_window.makeCurrent();
        complete = zavovi::traceFrame(impl.m_kitWindow.get());
    } else if (complete) {
        zavovi::releaseTraceResources();
    }
    zavovi::ImagePtr result;
    if (complete) {
        impl.m_window.makeCurrent();
        result = impl.m_ray->readImage(false);
    }
    const bool cancelling = impl.isRunningTaskCancelling();
    if (cancelling) {
        ZAVOVI_VERIFY(impl.m_kitWindow->StopFrameTracing(1));
        ZAVOVI_VERIFY(zavovi::ResourceManager::instance()->ResetTracing());
        result.reset();
    }
    if (result || cancelling) {
        impl.finishRayImage();
    }
    return result;
}

void RenderEngineImpl::setHoveredMaterial(entt::entity material) {
    m_impl->m_zavovi.setHoveredMaterial(material);
}

void RenderEngineImpl::setHighlightedSubmesh(entt::entity definition, std::int32_t part) {
    m_impl->m_zavovi.setHighlightedSubmesh(definition, part);
}

void RenderEngineImpl::setCompassVisible(bool visible) {
    m_impl->m_zavovi.setCompassVisible(visible);
}

void RenderEngineImpl::setSelectionBoxesVisible(bool visible) {
    m_impl->m_zavovi.setSelectionBoxesVisible(visible);
}

void RenderEngineImpl::setGizmoHandleColor(std::uint32_t handle, std::uint64_t slot, glm::vec4 color) {
    m_impl->m_zavovi.setGizmoHandleColor(handle, slot, color);
}

std::shared_ptr<ArtRenderTarget> RenderEngineImpl::artRenderTarget() const {
    return m_impl->m_art;
}

std::shared_ptr<AuxRenderTarget> RenderEngineImpl::auxRenderTarget() const {
    return m_impl->m_aux;
}

std::shared_ptr<RayRenderTarget> RenderEngineImpl::rayRenderTarget() const {
    return m_impl->m_ray;
}

RED::IWindow* RenderEngineImpl::kitWindow() const {
    return m_impl->m_kitWindow.get();
}

const RenderWindow& RenderEngineImpl::hiddenWindow() const {
    return m_impl->m_window;
}

ZavoviManager& RenderEngineImpl::zavovi() {
    return m_impl->m_zavovi;
}

} // namespace quorin::dawn
