#include "render/RenderEngineImpl.h"

#include "render/RenderEngineObserver.h"
#include "render/RenderWindow.h"
#include "render/ZavoviManager.h"
#include "render/zavovi/World.h"
#include "render/zavovi/REDsdk.h"

#include "document/Document.h"
#include "document/Registry.h"
#include "document/components/ChangeMarkers.h"
#include "document/components/KindMarkers.h"
#include "document/components/StateMarkers.h"
#include "document/observers/DocumentObserver.h"
#include "document/observers/EntityObservers.h"
#include "io/Thumbnail.h"

#include "RED/Factory.h"
#include "RED/IWindow.h"

#include "foundation/diagnostics/Log.h"
#include "foundation/task/TaskList.h"

#include <SDL2/SDL.h>

#include <fmt/format.h>

#include <mutex>
#include <stdexcept>
#include <string>

namespace quorin::dawn {

struct RenderEngineImpl::Impl final : public DocumentObserver, public AssetObserver {
    Impl(RenderEngineImpl& owner, Document& document, foundation::TaskList& tasks)
        : DocumentObserver(document), AssetObserver(document), m_owner(&owner), m_document(&document),
          m_tasks(tasks), m_zavovi(document, tasks), m_refresher(m_zavovi, owner) {}

    ~Impl() {
        m_progress.clear();
        m_running.reset();
        // The document's kit components go first, then the world's render list, which lives on
        // the kit window.
        m_zavovi.release();
        m_kitWindow.reset();
        m_window.destroy();
        if (m_videoStarted) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
    }

    [[nodiscard]] bool startVideo() {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
        if (m_videoStarted) {
            return true;
        }
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            foundation::log(QUORIN_HERE,
                            fmt::format("Failed to start the SDL video subsystem: {}", SDL_GetError()));
            return false;
        }
        m_videoStarted = true;
        return true;
    }

    [[nodiscard]] bool isCancelling(const std::shared_ptr<foundation::Task>& task) const {
        const foundation::Task::Code code = task->state();
        return code == foundation::Task::Code::CancelRequested || code == foundation::Task::Code::Cancelled;
    }

    // The document is about to be replaced: the world restarts without the old content.
    void clearing() override {
        if (m_kitWindow) {
            m_zavovi.restart(m_kitWindow.get());
        }
    }
    // The new or loaded document stands: the world shows it.
    void defaultsCreated() override { documentReady(); }
    void loaded(const std::filesystem::path& /*path*/) override { documentReady(); }

    // A definition that comes back into use gets its thumbnail made again by the thumbnail queue.
    void useCountChanged(entt::entity entity, std::uint32_t previous, std::uint32_t current) override {
        Registry& registry = m_document->registry();
        const bool objectDefinition = registry.valid(entity) &&
                                      registry.all_of<ObjectDefinitionComponent>(entity) &&
                                      !registry.all_of<UndeadComponent>(entity);
        if (previous == 0 && current > 0 && objectDefinition && registry.all_of<TimedThumbnailImpl>(entity)) {
            registry.emplace_or_replace<Changed<TimedThumbnailImpl>>(entity);
        }
    }

    // A world left without ground by the restart gets a plain ground (an empty atlas) again.
    void documentReady() {
        if (!m_kitWindow || zavovi::World::hasAtlas()) {
            return;
        }
        m_zavovi.stopWorld();
        m_zavovi.setOrigin(zavovi::World::loadEmptyAtlas());
        m_zavovi.startWorldAndRebuild(m_kitWindow.get());
    }

    void notifyProgress() const { m_owner->notify(&RenderEngineObserver::progress, m_state, m_progress); }

    RenderEngineImpl* m_owner;
    Document* m_document;
    foundation::TaskList& m_tasks;
    RenderWindow m_window;
    zavovi::KitPtr<RED::IWindow> m_kitWindow;
    ZavoviManager m_zavovi;
    // Draws a frame when the zavovi manager asks for one.
    struct Refresher final : ZavoviObserver {
        Refresher(ZavoviManager& manager, RenderEngineImpl& owner) : ZavoviObserver(manager), m_owner(&owner) {}
        ~Refresher() = default;
        void refresh(bool force) override { m_owner->drawFrame(force); }
        RenderEngineImpl* m_owner;
    } m_refresher;
    std::uint32_t m_state = Idle;
    std::weak_ptr<foundation::Task> m_running;
    std::vector<double> m_progress;
    TaskFactory m_taskFactory;
    bool m_videoStarted = false;
};

RenderEngineImpl::RenderEngineImpl(Document& document, foundation::TaskList& tasks)
    : m_impl(std::make_unique<Impl>(*this, document, tasks)) {}

RenderEngineImpl::~RenderEngineImpl() = default;

bool RenderEngineImpl::initialize() {
    Impl& impl = *m_impl;
    impl.m_zavovi.initialize();
    if (!impl.startVideo() || !impl.m_window.create()) {
        return false;
    }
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
    return true;
}

void RenderEngineImpl::release() {
    m_impl->m_zavovi.release();
    m_impl->m_window.destroy();
}

bool RenderEngineImpl::startTask(std::int32_t kind, const std::vector<std::uint32_t>& entities) {
    Impl& impl = *m_impl;
    if (impl.m_state != Idle) {
        if (kind == 0) {
            if (const std::shared_ptr<foundation::Task> running = impl.m_running.lock()) {
                running->cancel();
            }
        }
        return false;
    }
    if (kind < std::int32_t(Rendering) || kind > std::int32_t(RenderingSecondKind)) {
        return false;
    }
    if (!impl.m_taskFactory) {
        foundation::log(QUORIN_HERE,
                        fmt::format("No task of kind {} can be made: no task factory is installed", kind));
        return false;
    }
    std::shared_ptr<foundation::Task> task = impl.m_taskFactory(std::uint32_t(kind), entities);
    if (!task) {
        foundation::log(QUORIN_HERE, fmt::format("The task of kind {} could not be made", kind));
        return false;
    }
    impl.m_state = std::uint32_t(kind);
    impl.m_tasks.append(task);
    impl.m_running = task;
    impl.m_progress = {0.0};
    return true;
}

std::uint32_t RenderEngineImpl::state() const {
    return m_impl->m_state;
}

void RenderEngineImpl::update(double /*seconds*/) {
    Impl& impl = *m_impl;
    switch (impl.m_state) {
    case Idle:
        impl.m_zavovi.update(impl.m_kitWindow.get(), nullptr);
        drawFrame(false);
        return;
    case Rendering:
    case Baking:
    case RenderingSecondKind: {
        if (impl.m_running.lock()) {
            impl.notifyProgress();
            return;
        }
        // The task has ended and the list released it: a last report, then idle again.
        if (!impl.m_progress.empty() && impl.m_progress.front() < 1.0) {
            impl.m_progress.clear();
        }
        impl.notifyProgress();
        impl.m_state = Idle;
        return;
    }
    default:
        return;
    }
}

void RenderEngineImpl::setProgress(const std::vector<double>& fractions) {
    m_impl->m_progress = fractions;
}

void RenderEngineImpl::setTaskFactory(TaskFactory factory) {
    m_impl->m_taskFactory = std::move(factory);
}

void RenderEngineImpl::drawFrame(bool force) {
    Impl& impl = *m_impl;
    if (!impl.m_kitWindow || !impl.m_window.makeCurrent()) {
        return;
    }
    try {
        impl.m_zavovi.update(force);
    } catch (...) {
        impl.m_window.swapBuffers();
        throw;
    }
    impl.m_window.swapBuffers();
}

void RenderEngineImpl::drawFrames(int n) {
    for (int i = 0; i < n; ++i) {
        drawFrame(true);
    }
}

bool RenderEngineImpl::setFrameCallback(void (*callback)(const RED::FrameStatistics&, void*), void* data) {
    RED::IWindow* window = m_impl->m_kitWindow.get();
    if (window == nullptr) {
        return false;
    }
    return ZAVOVI_VERIFY(window->SetFrameStatisticsCallback(callback, data));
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
