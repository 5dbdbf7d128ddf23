// The render panel's selector and the auxiliary view: building a selector over 1,000 cameras and
// opening its list, and one tick of the auxiliary view while a handle drag is under way (CPU
// time). The tick needs a render window: run under an X server with QT_QPA_PLATFORM=xcb; on
// another platform that benchmark reports an error and the others run.
#include "dusk/core/AppInfo.h"
#include "dusk/core/AssetManagerModel.h"
#include "dusk/core/EngineController.h"
#include "dusk/core/HomeFolder.h"
#include "dusk/core/SelectionController.h"
#include "dusk/core/SystemController.h"
#include "dusk/shell/AppController.h"
#include "dusk/viewport/AuxRenderTargetWidget.h"
#include "dusk/viewport/RenderSelectorWidgets.h"
#include "dusk/viewport/RenderWidget.h"

#include "api/Camera.h"
#include "api/Render.h"
#include "asset/AssetLibrary.h"
#include "document/ImporterDescriptor.h"
#include "engine/Engine.h"

#include "api/Auxiliary.h"
#include "api/OrthoCamera.h"
#include "api/SceneGraphItem.h"
#include "asset/AssetLibraryImpl.h"
#include "document/DocumentImpl.h"
#include "document/SelectionManager.h"
#include "render/RenderTarget.h"
#include "system/SystemImpl.h"

#include "windows/support/TestRenderEngine.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTimerEvent>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

namespace fs = std::filesystem;
using namespace quorin;
using Type = dawn::Archetype::Type;

// Adds the user and kernel CPU time of the whole process, so work done on other threads counts and
// time spent waiting does not. Only the difference of two calls means anything. A timeval of 1 s
// and 250,000 µs becomes 1.25.
double processSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The shell over a System in a folder of its own, with the tests' recording render engine.
std::unique_ptr<dusk::AppController> makeShell() {
    // The factory receives the data folder from the controller and builds a SystemImpl around the
    // test engine. settle() and the drag benchmark cast back to these concrete types, so another
    // System or engine here would break their static_casts.
    auto app = std::make_unique<dusk::AppController>(nullptr, QStringList{"solvanenox"}, nullptr,
                                                     [](const fs::path& folder) {
                                                         return std::make_unique<dawn::SystemImpl>(
                                                             folder, fs::temp_directory_path(),
                                                             &test::EngineWithTestRenderEngine::make);
                                                     });
    // From here on the benchmarks drive the system themselves; settle() does it with hand-made
    // timer events.
    app->systemController().stop();
    static_cast<void>(app->engine().initialize());
    return app;
}

// Ticks the system until neither the document nor its asset library has a task left, so that
// set-up work does not run on into the timed loop. There is no limit on the rounds: the ticks must
// be able to drain both queues.
void settle(dusk::AppController& app) {
    auto& system = static_cast<dawn::SystemImpl&>(app.systemController().system());
    // sendEvent() delivers at once and takes no ownership, so one event on the stack serves all
    // rounds.
    QTimerEvent event(0);
    while (!system.documentImpl().tasks().empty() || !system.documentImpl().assetLibraryImpl().tasks().empty()) {
        QCoreApplication::sendEvent(&app.systemController(), &event);
    }
    // Handles what the ticks have posted, which would otherwise be handled inside the first timed
    // iteration.
    QCoreApplication::processEvents();
}

void BM_SelectorOverCamerasAndItsList(benchmark::State& state) {
    const auto app = makeShell();
    // range(0) is the 1000 given by Arg() at the registration.
    for (int i = 0; i < state.range(0); ++i) {
        app->document().createArchetype(Type::Camera);
    }
    settle(*app);
    for (auto _ : state) {
        // The selector is built and destroyed inside the loop, so both are part of the figure. The
        // mask is 0x20 | 0x40000000 = 0x40000020 and admits entities of either kind.
        dusk::RenderArchetypeSelectorWidget selector(&app->document(), &app->assetManagerModel(),
                                                     static_cast<Type>(std::uint64_t(Type::Camera) |
                                                                       std::uint64_t(Type::FreeCamera)));
        selector.showPopup();
        // Showing the list posts events; handling them here puts their cost into the same
        // iteration.
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(selector.count());
        // The list is closed while the selector still exists; the selector goes at the end of the
        // iteration.
        selector.hidePopup();
    }
}
BENCHMARK(BM_SelectorOverCamerasAndItsList)->Arg(1000)->Unit(benchmark::kMillisecond);

// Every pixel shows the free-move handle.
class HandleTarget final : public dawn::AuxRenderTarget {
public:
    // Accepts any size and stores it, so size() gives back what was last asked for.
    bool resize(const Size& size) override {
        m_size = size;
        return true;
    }
    [[nodiscard]] Size size() const override { return m_size; }
    [[nodiscard]] std::uint32_t textureHandle() const override { return 0; }
    // No pixel holds an item, so a press can only meet the handle that handleAt() reports.
    [[nodiscard]] std::optional<dawn::PickResult> pickAt(std::uint32_t, std::uint32_t, entt::entity) override {
        return std::nullopt;
    }
    // The answer ignores the coordinates: wherever the cursor moves, it is over the same handle.
    [[nodiscard]] std::optional<dawn::PickResult> handleAt(std::uint32_t, std::uint32_t) override {
        dawn::PickResult pick;
        pick.handle = 7;
        return pick;
    }
    [[nodiscard]] std::optional<dawn::ViewRay> rayAt(std::uint32_t, std::uint32_t) override { return std::nullopt; }

private:
    Size m_size{0, 0};
};

// CPU time of one tick of the auxiliary view that moves the dragged item, as the counter
// "cpuMsPerTick".
void BM_AuxTickDuringDrag(benchmark::State& state) {
    // SkipWithError() only marks the run as failed and does not leave the function, so the return
    // is needed.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        state.SkipWithError("needs QT_QPA_PLATFORM=xcb under an X server");
        return;
    }
    const auto app = makeShell();
    // The target is in place before the view is built and ticked, so the view works with it from
    // its first tick.
    static_cast<test::TestRenderEngine&>(app->renderEngine()).setAuxRenderTarget(std::make_shared<HandleTarget>());
    dawn::Document& doc = app->document();
    const entt::entity item = doc.createArchetype(Type::LightInstance);
    // The item is selected in the document's selection manager and then in the selection
    // controller, both under the scene graph context, before the view exists.
    static_cast<void>(doc.selectionManager().select(
        {item}, std::uint64_t(dusk::SelectionController::SceneGraphContext), dawn::SelectionManager::Replace));
    app->selectionController().select(dusk::SelectionController::SceneGraphContext, std::vector<dawn::Id>{item});
    settle(*app);
    // Declared after the shell it points to, so it is destroyed before it.
    dusk::AuxRenderTargetWidget view(app.get());
    view.resize(800, 600);
    view.show();
    QCoreApplication::processEvents();
    dusk::InputState& input = view.inputState();
    // The button is down and the cursor at the middle of the 800 x 600 view before the first tick.
    // That tick runs outside the loop, so the press is not measured with the moves.
    input.buttonPressed(Qt::LeftButton);
    input.setAxis(dusk::InputAxis::CursorX, 400.0f);
    input.setAxis(dusk::InputAxis::CursorY, 300.0f);
    view.tick(0.016f);
    float x = 400.0f;
    double cpu = 0.0;
    std::int64_t ticks = 0;
    for (auto _ : state) {
        // The cursor goes one pixel further in each iteration, so no timed tick sees it at rest.
        x += 1.0f;
        input.moveAxis(dusk::InputAxis::CursorX, x);
        // The clock is read after the cursor input is set, which leaves moveAxis() out of the
        // counter.
        const double before = processSeconds();
        view.tick(0.016f);
        cpu += processSeconds() - before;
        ++ticks;
    }
    // The mean over all ticks, in milliseconds whatever unit the benchmark is registered with: 0.5
    // s over 1,000 ticks gives 0.5. The test avoids a division by zero when no tick ran.
    state.counters["cpuMsPerTick"] = ticks > 0 ? cpu * 1000.0 / double(ticks) : 0.0;
}
BENCHMARK(BM_AuxTickDuringDrag)->Unit(benchmark::kMicrosecond);

// A camera change in the render panel until the new preview is painted, with the program's own
// rendering engine, on the default scene plus a grid of 100,000 triangles. Needs an X server.
void BM_CameraChangeToThumbnailShown(benchmark::State& state) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        state.SkipWithError("needs QT_QPA_PLATFORM=xcb under an X server");
        return;
    }
    const fs::path folder = fs::temp_directory_path() / "solvane-thumbnail-bench";
    fs::create_directories(folder);
    const fs::path obj = folder / "grid.obj";
    {
        // 224 x 224 quads: 100,352 triangles.
        constexpr int n = 224;
        // The stream lives only in this block, so the file is flushed and closed before
        // importList() reads it.
        std::ofstream out(obj);
        for (int z = 0; z <= n; ++z) {
            for (int x = 0; x <= n; ++x) {
                // 225 x 225 vertices, 0.05 apart, cover 11.2 x 11.2 units. The height cycles
                // through 0, 0.1 and 0.2, so the grid is not flat.
                out << "v " << x * 0.05 << ' ' << 0.1 * ((x + z) % 3) << ' ' << z * 0.05 << '\n';
            }
        }
        for (int z = 0; z < n; ++z) {
            for (int x = 0; x < n; ++x) {
                // OBJ indices start at 1 and a row holds n + 1 vertices: x = 0, z = 1 gives 225 +
                // 0 + 1 = 226.
                const int a = z * (n + 1) + x + 1;
                // The two triangles of a quad share the diagonal from a + 1 to a + n + 1. The
                // first quad gives 1 226 2 and 2 226 227.
                out << "f " << a << ' ' << a + n + 1 << ' ' << a + 1 << '\n';
                out << "f " << a + 1 << ' ' << a + n + 1 << ' ' << a + n + 2 << '\n';
            }
        }
    }
    // The folder with the grid file also serves as the system's second folder. The lambda holds it
    // by reference, so it must outlive the factory's use.
    auto app = std::make_unique<dusk::AppController>(nullptr, QStringList{"solvanenox"}, nullptr,
                                                     [&folder](const fs::path& data) {
                                                         return std::make_unique<dawn::SystemImpl>(data, folder);
                                                     });
    app->systemController().stop();
    if (!app->engineController().initialize()) {
        state.SkipWithError("the rendering engine did not start");
        return;
    }
    dawn::Document& doc = app->document();
    doc.assetLibrary().importList(obj, dawn::importerOptionsFor(dawn::ImporterType::WavefrontObj));
    auto& system = static_cast<dawn::SystemImpl&>(app->systemController().system());
    // Stops as soon as both queues are empty. The limit of 5,000 updates keeps an import that does
    // not end from hanging the run.
    for (int i = 0; i < 5000 && !(system.documentImpl().tasks().empty() &&
                                  system.documentImpl().assetLibraryImpl().tasks().empty());
         ++i) {
        system.update(0.01);
    }
    const entt::entity render = doc.createArchetype(Type::Render);
    std::array<entt::entity, 2> cameras{doc.createArchetype(Type::Camera), doc.createArchetype(Type::Camera)};
    // The cameras stand at (-3, 4, -3) and (-1, 4, -3) and look at the middle of the grid: 224 *
    // 0.05 / 2 = 5.6. The different positions give different pictures.
    for (std::size_t i = 0; i < cameras.size(); ++i) {
        dawn::Camera camera(cameras[i], &doc);
        camera.setPosition(glm::vec3(-3.0f + 2.0f * float(i), 4.0f, -3.0f));
        camera.setTarget(glm::vec3(5.6f, 0.0f, 5.6f));
    }
    // The render starts on camera 0 and the loop on camera 1, so the first switch is already a
    // real change.
    dawn::Render(render, &doc).setCamera(cameras[0]);
    system.update(0.01);
    QCoreApplication::processEvents();
    {
        // The panel has a block of its own so that it is destroyed before the shell shuts down.
        dusk::RenderWidget panel(app.get(), render);
        panel.show();
        QCoreApplication::processEvents();
        std::size_t next = 1;
        for (auto _ : state) {
            // next alternates 1, 0, 1, ..., so the chosen camera differs from the current one in
            // each iteration.
            panel.cameraSelector()->setCurrentId(cameras[next]);
            // repaint() paints before it returns, whereas update() would only post a request and
            // leave the painting out of the measured time.
            panel.thumbnail()->repaint();
            next = 1 - next;
        }
    }
    // The order matters: the shell is shut down and destroyed before the folder its system was
    // given is removed.
    app->shutdown();
    app.reset();
    fs::remove_all(folder);
}
// With 20 iterations each camera is chosen ten times.
BENCHMARK(BM_CameraChangeToThumbnailShown)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    const fs::path home = fs::temp_directory_path() / "solvane-viewport-panels-bench";
    // The home folder is set before the application information and the application object; it is
    // removed again at the end.
    quorin::dusk::useHomeFolder(home);
    quorin::dusk::app::initAppInfo();
    // Qt reads this variable when the QApplication is built, so it must be set before that. A
    // value from outside is kept, which is how the xcb benchmarks can be run.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // QApplication takes its own options out of argv first; the benchmark library then parses the
    // rest.
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(home);
    return 0;
}
