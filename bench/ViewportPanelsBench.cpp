// The render panel's selector and the auxiliary view: building a selector over 1,000 cameras and
// opening its list, and one tick of the auxiliary view while a handle drag is under way (CPU
// time). The tick needs a render window: run under an X server with QT_QPA_PLATFORM=xcb; on
// another platform that benchmark reports an error and the others run.
#include "dusk/app/AppController.h"
#include "dusk/app/AppInfo.h"
#include "dusk/app/HomeFolder.h"
#include "dusk/app/SelectionController.h"
#include "dusk/app/SystemController.h"
#include "dusk/browsers/AssetManagerModel.h"
#include "dusk/viewport/AuxRenderTargetWidget.h"
#include "dusk/viewport/RenderSelectorWidgets.h"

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

#include <filesystem>
#include <memory>

namespace {

namespace fs = std::filesystem;
using namespace quorin;
using Type = dawn::Archetype::Type;

double processSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The shell over a System in a folder of its own, with the tests' recording render engine.
std::unique_ptr<dusk::AppController> makeShell() {
    auto app = std::make_unique<dusk::AppController>(nullptr, QStringList{"solvanenox"}, nullptr,
                                                     [](const fs::path& folder) {
                                                         return std::make_unique<dawn::SystemImpl>(
                                                             folder, fs::temp_directory_path(),
                                                             &test::EngineWithTestRenderEngine::make);
                                                     });
    app->systemController().stop();
    static_cast<void>(app->engine().initialize());
    return app;
}

void settle(dusk::AppController& app) {
    auto& system = static_cast<dawn::SystemImpl&>(app.systemController().system());
    QTimerEvent event(0);
    while (!system.documentImpl().tasks().empty() || !system.documentImpl().assetLibraryImpl().tasks().empty()) {
        QCoreApplication::sendEvent(&app.systemController(), &event);
    }
    QCoreApplication::processEvents();
}

void BM_SelectorOverCamerasAndItsList(benchmark::State& state) {
    const auto app = makeShell();
    for (int i = 0; i < state.range(0); ++i) {
        app->document().createArchetype(Type::Camera);
    }
    settle(*app);
    for (auto _ : state) {
        dusk::RenderArchetypeSelectorWidget selector(&app->document(), &app->assetManagerModel(),
                                                     static_cast<Type>(std::uint64_t(Type::Camera) |
                                                                       std::uint64_t(Type::FreeCamera)));
        selector.showPopup();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(selector.count());
        selector.hidePopup();
    }
}
BENCHMARK(BM_SelectorOverCamerasAndItsList)->Arg(1000)->Unit(benchmark::kMillisecond);

// Every pixel shows the free-move handle.
class HandleTarget final : public dawn::AuxRenderTarget {
public:
    bool resize(const Size& size) override {
        m_size = size;
        return true;
    }
    [[nodiscard]] Size size() const override { return m_size; }
    [[nodiscard]] std::uint32_t textureHandle() const override { return 0; }
    [[nodiscard]] std::optional<dawn::PickResult> pickAt(std::uint32_t, std::uint32_t, entt::entity) override {
        return std::nullopt;
    }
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
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        state.SkipWithError("needs QT_QPA_PLATFORM=xcb under an X server");
        return;
    }
    const auto app = makeShell();
    static_cast<test::TestRenderEngine&>(app->renderEngine()).setAuxRenderTarget(std::make_shared<HandleTarget>());
    dawn::Document& doc = app->document();
    const entt::entity item = doc.createArchetype(Type::LightInstance);
    static_cast<void>(doc.selectionManager().select(
        {item}, std::uint64_t(dusk::SelectionController::SceneGraphContext), dawn::SelectionManager::Replace));
    app->selectionController().select(dusk::SelectionController::SceneGraphContext, std::vector<dawn::Id>{item});
    settle(*app);
    dusk::AuxRenderTargetWidget view(app.get());
    view.resize(800, 600);
    view.show();
    QCoreApplication::processEvents();
    dusk::InputState& input = view.inputState();
    input.buttonPressed(Qt::LeftButton);
    input.setAxis(dusk::InputAxis::CursorX, 400.0f);
    input.setAxis(dusk::InputAxis::CursorY, 300.0f);
    view.tick(0.016f);
    float x = 400.0f;
    double cpu = 0.0;
    std::int64_t ticks = 0;
    for (auto _ : state) {
        x += 1.0f;
        input.moveAxis(dusk::InputAxis::CursorX, x);
        const double before = processSeconds();
        view.tick(0.016f);
        cpu += processSeconds() - before;
        ++ticks;
    }
    state.counters["cpuMsPerTick"] = ticks > 0 ? cpu * 1000.0 / double(ticks) : 0.0;
}
BENCHMARK(BM_AuxTickDuringDrag)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    const fs::path home = fs::temp_directory_path() / "solvane-viewport-panels-bench";
    quorin::dusk::useHomeFolder(home);
    quorin::dusk::app::initAppInfo();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(home);
    return 0;
}
