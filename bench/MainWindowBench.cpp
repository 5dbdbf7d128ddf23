// The program's windows as a user waits for them, over the program's own System and rendering
// engine on the software GL driver, with the real event loop and its 1 ms tick:
// - start to the welcome window shown: the AppController's construction until the welcome
//   window's first expose has been painted and flushed;
// - File > New (Ctrl+N) on the welcome window until the main view presents its first frame
//   rendered at the viewport's size (the engine starts within it, as in the program);
// - the render window over a document of 20 renders, from its action until its first expose
//   (each render's preview is drawn while the window is built);
// - the main view's frame time over 10,000 box instances: idle, and while one scene-tree row is
//   renamed and a running task reports progress every tick, with the scene graph page or the
//   task list shown; the busy runs report their median against the idle one ("vs_idle"), the
//   view redrawing every frame in both.
// Single events are timed by hand (one iteration a repetition; read the median). Run under an
// X server: xvfb-run -a -s "-screen 0 1920x1080x24" build/release/bench/MainWindowBench
#include "dusk/core/AppInfo.h"
#include "dusk/core/HomeFolder.h"
#include "dusk/core/ImporterController.h"
#include "dusk/core/MessageStatus.h"
#include "dusk/core/SelectionController.h"
#include "dusk/core/SystemController.h"
#include "dusk/shell/AppController.h"
#include "dusk/shell/FileMenuController.h"
#include "dusk/shell/MenuBarManager.h"
#include "dusk/shell/RenderMenuController.h"
#include "dusk/shell/WindowMenuController.h"
#include "dusk/viewport/ArtRenderTargetWidget.h"
#include "dusk/windows/MainWindowView.h"
#include "dusk/windows/RenderWindowWidget.h"
#include "dusk/windows/WelcomeWindowView.h"

#include "api/Archetype.h"
#include "api/Camera.h"
#include "asset/AssetLibrary.h"
#include "asset/AssetLibraryImpl.h"
#include "document/ArchetypeLevel.h"
#include "document/Document.h"
#include "document/DocumentImpl.h"
#include "document/ImporterDescriptor.h"
#include "engine/Engine.h"
#include "render/RenderEngineImpl.h"
#include "render/RenderTarget.h"
#include "render/RenderWindow.h"
#include "render/ZavoviManager.h"
#include "system/SystemImpl.h"

#include "foundation/command/CommandStack.h"
#include "noon/widgets/Action.h"
#include "support/ObjFixtures.h"

#include <QApplication>
#include <QScreen>
#include <QSettings>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace quorin;
using Clock = std::chrono::steady_clock;
using Type = dawn::Archetype::Type;

// The application object, which notes when each window's first expose has been handled: Qt
// paints and flushes a widget window while it delivers the expose, so the moment after the
// delivery is the moment the window shows its content.
class BenchApplication final : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        const bool handled = QApplication::notify(receiver, event);
        if (event->type() == QEvent::Expose && receiver->isWindowType() &&
            static_cast<QWindow*>(receiver)->isExposed()) {
            m_exposed.emplace(static_cast<QWindow*>(receiver), Clock::now());
        }
        return handled;
    }

    // When the window's first expose since the last `forgetExposes` was handled.
    [[nodiscard]] std::optional<Clock::time_point> exposedAt(const QWidget* widget) const {
        if (widget == nullptr || widget->windowHandle() == nullptr) {
            return std::nullopt;
        }
        const auto found = m_exposed.find(widget->windowHandle());
        return found == m_exposed.end() ? std::nullopt : std::optional(found->second);
    }
    void forgetExposes() { m_exposed.clear(); }

private:
    std::map<const QWindow*, Clock::time_point> m_exposed;
};

BenchApplication* benchApplication() {
    return static_cast<BenchApplication*>(QCoreApplication::instance());
}

// The CPU time of the calling thread (the GUI thread here), in seconds.
double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double seconds(Clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

const fs::path& benchHome() {
    static const fs::path home = fs::temp_directory_path() / "solvane-main-window-bench";
    return home;
}

// "Row 007" and the like: names whose order is the groups' order.
std::string rowName(std::size_t group) {
    const std::string number = std::to_string(group);
    return "Row " + std::string(3 - std::min<std::size_t>(3, number.size()), '0') + number;
}

// Processes events, waiting for the next one, until `done`; throws after a minute.
void runUntil(const std::function<bool()>& done) {
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (Clock::now() > deadline) {
            throw std::runtime_error("the program did not get there within a minute");
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

// The program's shell over a System of its own in a fresh folder, with the user's settings
// cleared beforehand, so that each run starts as a first start.
class Shell {
public:
    Shell() : m_folder(benchHome() / ("run-" + std::to_string(++s_runs))) {
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "Tessary", "Solvane Nox").clear();
        fs::create_directories(m_folder / "data");
        fs::create_directories(m_folder / "temporary");
        benchApplication()->forgetExposes();
        started = Clock::now();
        app = std::make_unique<dusk::AppController>(
            nullptr, QStringList{"solvanenox"}, nullptr, [this](const fs::path&) {
                return std::make_unique<dawn::SystemImpl>(m_folder / "data", m_folder / "temporary");
            });
    }
    ~Shell() {
        app->shutdown();
        app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    dusk::WindowMenuController& windows() const { return *app->menuBarManager()->windowMenuController(); }
    dusk::FileMenuController& file() const { return *app->menuBarManager()->fileMenuController(); }
    dawn::SystemImpl& system() const {
        return static_cast<dawn::SystemImpl&>(app->systemController().system());
    }
    dawn::DocumentImpl& document() const { return system().documentImpl(); }

    // The welcome window's first expose, once it has happened.
    [[nodiscard]] std::optional<Clock::time_point> welcomeShown() const {
        return benchApplication()->exposedAt(windows().welcomeWindow());
    }

    // Counts, from the main window's creation on, the frames the main view presents at its
    // full size: the engine target has the view's size and the window is on screen. Connected
    // after the main window's own tick handlers, so a frame counted has been presented. The
    // window gets the whole screen, as the window manager that Xvfb lacks would maximise it.
    void countMainViewFrames() {
        QObject::connect(&app->systemController(), &dusk::SystemController::beforeUpdate, app.get(),
                         [this](double) { tickStarted = Clock::now(); });
        QObject::connect(&windows(), &dusk::WindowMenuController::mainWindowCreated, app.get(), [this] {
            windows().mainWindow()->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
            QObject::connect(&app->systemController(), &dusk::SystemController::afterUpdate, app.get(),
                             [this](double) {
                                 if (mainViewAtFullSize()) {
                                     ++frames;
                                     lastFrame = Clock::now();
                                     lastTick = lastFrame - tickStarted;
                                 }
                             });
        });
    }
    [[nodiscard]] bool mainViewAtFullSize() const {
        const dusk::MainWindowView* window = windows().mainWindow();
        if (window == nullptr || window->windowHandle() == nullptr || !window->windowHandle()->isExposed() ||
            window->isLoading()) {
            return false;
        }
        const dusk::ArtRenderTargetWidget* view = window->editingPage()->viewport();
        const dawn::RenderTarget* target = view->renderTarget();
        if (view->isSuspended() || target == nullptr) {
            return false;
        }
        const dawn::RenderWindow::Size size = view->renderWindow().size();
        return size.width > 0 && size.height > 0 &&
               target->size() == dawn::RenderTarget::Size(size.width, size.height);
    }

    // Ctrl+N from the welcome window, until the main view's first full-size frame.
    void newProject() {
        countMainViewFrames();
        const std::int64_t before = frames;
        file().newAction()->trigger();
        runUntil([&] { return frames > before; });
    }

    // Processes events until the document's and the library's tasks are done.
    void settle() {
        runUntil(
            [this] { return document().tasks().empty() && document().assetLibraryImpl().tasks().empty(); });
    }

    Clock::time_point started;
    std::unique_ptr<dusk::AppController> app;
    std::int64_t frames = 0;
    Clock::time_point lastFrame;
    // The last counted frame's tick, from before the view's tick to after the present.
    Clock::duration lastTick{};

private:
    Clock::time_point tickStarted;
    static inline int s_runs = 0;
    fs::path m_folder;
};

// From the AppController's construction to the welcome window's first expose.
void BM_StartToWelcomeWindowShown(benchmark::State& state) {
    for (auto _ : state) {
        Shell shell;
        runUntil([&] { return shell.welcomeShown().has_value(); });
        state.SetIterationTime(seconds(*shell.welcomeShown() - shell.started));
    }
}
BENCHMARK(BM_StartToWelcomeWindowShown)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5);

// From File > New on the shown welcome window to the main view's first frame at its size.
void BM_NewToMainViewFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        Shell shell;
        runUntil([&] { return shell.welcomeShown().has_value(); });
        const Clock::time_point triggered = Clock::now();
        shell.newProject();
        state.SetIterationTime(seconds(shell.lastFrame - triggered));
        const QSize viewport = shell.windows().mainWindow()->editingPage()->viewport()->size();
        state.counters["view_w"] = viewport.width();
        state.counters["view_h"] = viewport.height();
    }
}
BENCHMARK(BM_NewToMainViewFirstFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5);

// The shell with the main window shown over a new project, built on first use for the
// benchmarks below and ended before the application object.
std::unique_ptr<Shell> g_editingShell;

Shell& editingShell() {
    if (!g_editingShell) {
        g_editingShell = std::make_unique<Shell>();
        runUntil([] { return g_editingShell->welcomeShown().has_value(); });
        g_editingShell->newProject();
        g_editingShell->settle();
    }
    return *g_editingShell;
}

// The render window's action with 20 renders in the document, to the window's first expose.
void BM_RenderWindowWith20RendersShown(benchmark::State& state) {
    Shell& shell = editingShell();
    dawn::Document& document = shell.document();
    while (document.entitiesOfType(Type::Render).size() < 20) {
        document.createArchetype(Type::Render);
    }
    shell.settle();
    for (auto _ : state) {
        benchApplication()->forgetExposes();
        const Clock::time_point triggered = Clock::now();
        shell.app->menuBarManager()->renderMenuController()->renderWindowAction()->trigger();
        dusk::RenderWindowWidget* window = nullptr;
        runUntil([&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* found = qobject_cast<dusk::RenderWindowWidget*>(widget);
                    found && found->isVisible()) {
                    window = found;
                }
            }
            return benchApplication()->exposedAt(window).has_value();
        });
        state.SetIterationTime(seconds(*benchApplication()->exposedAt(window) - triggered));
        state.counters["panels"] = window->panelCount();
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_RenderWindowWith20RendersShown)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5);

// The editing shell with 10,000 boxes in 100 groups of 100 on a grid 4 units apart, seen from
// above one corner so that every box is in view.
struct LargeScene {
    LargeScene() : shell(editingShell()) {
        dawn::DocumentImpl& document = shell.document();
        const fs::path obj = benchHome() / "box.obj";
        std::ofstream(obj) << test::kBoxObj;
        dawn::AssetLibrary& library = document.assetLibrary();
        library.importList(obj, dawn::importerOptionsFor(dawn::ImporterType::WavefrontObj));
        shell.settle();
        entt::entity definition = entt::null;
        for (const entt::entity entity : library.importEntities(library.importerOfFile(obj))) {
            if (document.isOfType(Type::ObjectDefinition, entity)) {
                definition = entity;
            }
        }
        if (definition == entt::null) {
            throw std::runtime_error("the box was not imported");
        }
        // The import may have placed one box itself.
        for (const entt::entity instance : document.entitiesOfType(Type::ObjectInstance)) {
            static_cast<void>(document.destroy(Type::ObjectInstance, instance));
        }
        for (int group = 0; group < 100; ++group) {
            const entt::entity parent = document.createArchetype(Type::GroupInstance);
            groups.push_back(parent);
            static_cast<void>(dawn::Archetype(parent, &document).setName(rowName(std::size_t(group))));
            for (int item = 0; item < 100; ++item) {
                const glm::vec3 position(float(item) * 4.0f - 200.0f, 0.0f, float(group) * 4.0f - 200.0f);
                static_cast<void>(
                    document.instantiate(definition, dawn::ArchetypeLevel::Public, position, parent));
            }
            document.commandStack().clear();
        }
        std::optional<dawn::Camera> camera = document.currentCamera();
        dawn::TargetedTransform placed = camera->transform();
        placed.setPosition({0, 260, 330});
        placed.updateMatrix();
        placed.setTarget({0, 0, 0});
        placed.updateMatrix();
        camera->setTransform(placed);
        document.commandStack().clear();
        shell.settle();
        instances = document.entitiesOfType(Type::ObjectInstance).size();
    }

    Shell& shell;
    std::vector<entt::entity> groups;
    std::size_t instances = 0;
};

std::unique_ptr<LargeScene> g_largeScene;

LargeScene& largeScene() {
    if (!g_largeScene) {
        g_largeScene = std::make_unique<LargeScene>();
    }
    return *g_largeScene;
}

double median(std::vector<double> values) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The idle run's median frame time and GUI thread CPU per frame, which the busy runs are
// compared with.
double g_idleMedianMs = 0.0;
double g_idleCpuMs = 0.0;

enum FrameMode : int { OrbitIdle = 0, OrbitBusySceneGraph = 1, OrbitBusyTasks = 2, OrbitBusyReordering = 3 };

// The main view's frame time: the time between two presented frames of the running program,
// which holds the tick (view, System, present) and whatever the event loop did in between.
// The engine draws only while its frame budget lasts, so the view is kept redrawing: the camera
// orbits by a right-button drag moving one pixel a tick. Arg 0: idle interface; 1: one group of
// the scene tree renamed (its row keeps its place) and a running task reporting its progress
// every tick, scene graph page shown; 2: the same with the task list shown; 3: as 1, but each
// new name moves the row within the sorted tree (a worst case: the sorted view remaps every
// expanded row). Counters: median_ms (frame), tick_median_ms (the
// tick alone), gui_cpu_ms (GUI thread CPU per frame), vs_idle and cpu_vs_idle (the median and
// the GUI thread's CPU against the last idle run; the CPU share is the steadier one on a shared
// machine, the frame being mostly the software rasteriser's threads) and, for
// the idle run, budget_left: the frames the engine still draws once the orbit has stopped.
void BM_MainViewFrameWith10000Instances(benchmark::State& state) {
    LargeScene& scene = largeScene();
    Shell& shell = scene.shell;
    const auto mode = FrameMode(state.range(0));
    const bool busy = mode != OrbitIdle;
    const bool reorder = mode == OrbitBusyReordering;
    shell.app->selectionController().setCurrentContext(mode == OrbitBusyTasks
                                                           ? dusk::SelectionController::ActivityContext
                                                           : dusk::SelectionController::SceneGraphContext);
    dusk::InputState& input = shell.windows().mainWindow()->editingPage()->viewport()->inputState();
    QObject context;
    // Connected after the view's own tick handler: the cursor moved here is read at the next tick.
    auto ticks = std::make_shared<std::int64_t>(0);
    input.setAxis(dusk::InputAxis::CursorX, 400.0f);
    input.setAxis(dusk::InputAxis::CursorY, 400.0f);
    input.buttonPressed(Qt::RightButton);
    dusk::ImporterController& importer = shell.app->systemController().importerController();
    const foundation::Uid task = foundation::Uid::generate();
    if (busy) {
        emit importer.importStarted(task, QStringLiteral("survey.obj"), [] {});
    }
    QObject::connect(
        &shell.app->systemController(), &dusk::SystemController::beforeUpdate, &context, [&, ticks](double) {
            const std::int64_t tick = ++*ticks;
            input.moveAxis(dusk::InputAxis::CursorX, 400.0f + float(tick % 600));
            if (!busy) {
                return;
            }
            const auto index = std::size_t(tick % 20);
            const std::string name =
                reorder ? "Row " + std::to_string(tick) : rowName(index) + " (" + std::to_string(tick) + ")";
            static_cast<void>(dawn::Archetype(scene.groups[index], &shell.document()).setName(name));
            const double progress = double(tick % 1000) / 1000.0;
            emit importer.taskProgressed(task, progress, 2, QStringLiteral("Reading meshes"));
            emit importer.importProgressed(task, progress);
        });
    // Frames to let the page, the camera and the engine settle.
    const std::int64_t warm = shell.frames + 30;
    runUntil([&] { return shell.frames >= warm; });
    std::vector<double> times;
    std::vector<double> tickTimes;
    const double cpuBefore = threadSeconds();
    for (auto _ : state) {
        const std::int64_t before = shell.frames;
        const Clock::time_point previous = shell.lastFrame;
        runUntil([&] { return shell.frames > before; });
        const double frame = seconds(shell.lastFrame - previous);
        times.push_back(frame * 1e3);
        tickTimes.push_back(seconds(shell.lastTick) * 1e3);
        state.SetIterationTime(frame);
    }
    const double cpu = threadSeconds() - cpuBefore;
    if (mode == OrbitIdle) {
        auto& engine = dynamic_cast<dawn::RenderEngineImpl&>(shell.app->renderEngine());
        state.counters["budget_left"] = double(engine.zavovi().frameBudget());
    }
    static_cast<void>(input.buttonReleased(Qt::RightButton));
    if (busy) {
        emit importer.importFinished(task,
                                     {dusk::MessageStatus::Success, "Import finished", "survey.obj", {}});
    }
    shell.document().commandStack().clear();

    const double middle = median(times);
    state.counters["median_ms"] = middle;
    state.counters["tick_median_ms"] = median(tickTimes);
    const double cpuPerFrame = cpu * 1e3 / double(times.size());
    state.counters["gui_cpu_ms"] = cpuPerFrame;
    state.counters["instances"] = double(scene.instances);
    if (mode == OrbitIdle) {
        g_idleMedianMs = middle;
        g_idleCpuMs = cpuPerFrame;
    } else if (g_idleMedianMs > 0.0) {
        state.counters["vs_idle"] = middle / g_idleMedianMs;
        state.counters["cpu_vs_idle"] = cpuPerFrame / g_idleCpuMs;
    }
}
BENCHMARK(BM_MainViewFrameWith10000Instances)
    ->Arg(OrbitIdle)
    ->Arg(OrbitBusySceneGraph)
    ->Arg(OrbitBusyTasks)
    ->Arg(OrbitBusyReordering)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(100);

} // namespace

int main(int argc, char** argv) {
    dusk::useHomeFolder(benchHome() / "home");
    dusk::app::initAppInfo();
    qputenv("QT_QPA_PLATFORM", "xcb");
    BenchApplication application(argc, argv);
    dusk::registerMessageStatus();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    g_largeScene.reset();
    g_editingShell.reset();
    benchmark::Shutdown();
    fs::remove_all(benchHome());
    return 0;
}
