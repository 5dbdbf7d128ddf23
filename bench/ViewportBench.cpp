// The main viewport's costs on the software GL driver, over a 100,000-triangle OBJ scene in a
// window of 1280 x 720 or 1920 x 1080: one frame (the view's tick with its input and update,
// the System's update, the present) idle and while orbiting, with the present's and the view
// tick's shares, and one pick at a press. Run under an X server: xvfb-run -a -s "-screen 0
// 1920x1080x24" build/release/bench/ViewportBench
#include "dusk/core/AppInfo.h"
#include "dusk/core/EngineController.h"
#include "dusk/core/HomeFolder.h"
#include "dusk/core/SystemController.h"
#include "dusk/shell/AppController.h"
#include "dusk/viewport/ArtRenderTargetWidget.h"

#include "api/Camera.h"
#include "asset/AssetLibrary.h"
#include "asset/AssetLibraryImpl.h"
#include "document/Document.h"
#include "document/DocumentImpl.h"
#include "document/ImporterDescriptor.h"
#include "engine/Engine.h"
#include "render/RenderTarget.h"
#include "system/SystemImpl.h"

#include "support/ObjFixtures.h"

#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace quorin;
using Clock = std::chrono::steady_clock;

struct Scene {
    fs::path folder = fs::temp_directory_path() / "solvane-viewport-bench";
    std::unique_ptr<dusk::AppController> controller;
    std::unique_ptr<QWidget> window;
    dusk::ArtRenderTargetWidget* view = nullptr;

    Scene() {
        fs::create_directories(folder / "data");
        fs::create_directories(folder / "temporary");
        dusk::SystemController::SystemFactory factory = [this](const fs::path&) {
            return std::make_unique<dawn::SystemImpl>(folder / "data", folder / "temporary");
        };
        controller =
            std::make_unique<dusk::AppController>(nullptr, QStringList{"solvanenox"}, nullptr, factory);
        controller->systemController().stop();
        static_cast<void>(controller->engineController().initialize());
        const fs::path obj = folder / "grid.obj";
        test::writeWavedGridObj(obj);
        controller->document().assetLibrary().importList(
            obj, dawn::importerOptionsFor(dawn::ImporterType::WavefrontObj));
        settle();
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        view = new dusk::ArtRenderTargetWidget(controller.get(), window.get());
        layout->addWidget(view);
        window->show();
        std::optional<dawn::Camera> camera = controller->document().currentCamera();
        dawn::TargetedTransform placed = camera->transform();
        placed.setPosition({0, 4, 9});
        placed.updateMatrix();
        placed.setTarget({0, 0, 0});
        placed.updateMatrix();
        camera->setTransform(placed);
    }
    ~Scene() {
        window.reset();
        controller->shutdown();
        controller.reset();
        fs::remove_all(folder);
    }

    void settle() {
        auto& system = static_cast<dawn::SystemImpl&>(controller->systemController().system());
        for (int i = 0; i < 100000 && !system.documentImpl().assetLibraryImpl().tasks().empty(); ++i) {
            system.update(0.01);
        }
        system.update(0.01);
    }

    void resize(int width, int height) {
        window->resize(width, height);
        for (int i = 0; i < 200 && view->renderTarget()->size() != dawn::RenderTarget::Size(width, height);
             ++i) {
            frame();
        }
        for (int i = 0; i < 30; ++i) {
            frame(); // the camera's easing and the world's first frames
        }
    }

    struct Timing {
        double tick = 0;
        double present = 0;
    };
    Timing frame(float delta = 1.0f / 60.0f) {
        QApplication::processEvents();
        const auto start = Clock::now();
        view->tick(delta);
        const auto ticked = Clock::now();
        controller->systemController().system().update(delta);
        const auto updated = Clock::now();
        view->present();
        const auto presented = Clock::now();
        return {std::chrono::duration<double>(ticked - start).count(),
                std::chrono::duration<double>(presented - updated).count()};
    }
};

Scene* g_scene = nullptr;

// One frame. Args: width, height, orbiting (a right-button drag moving one pixel a frame), and
// paced (1: a millisecond between frames, as the program's tick timer leaves; the picture of the
// real-time view is drawn away from the ticks, and a loop without pause would take a core from
// the driver). The counter "pictures_per_s" is the rate of new pictures of the view.
void BM_Frame(benchmark::State& state) {
    Scene& scene = *g_scene;
    scene.resize(int(state.range(0)), int(state.range(1)));
    const bool orbit = state.range(2) == 1;
    const bool paced = state.range(3) == 1;
    dusk::InputState& input = scene.view->inputState();
    float x = 640.0f;
    if (orbit) {
        input.setAxis(dusk::InputAxis::CursorX, x);
        input.setAxis(dusk::InputAxis::CursorY, 360.0f);
        input.buttonPressed(Qt::RightButton);
        scene.frame();
    }
    double tick = 0;
    double present = 0;
    const std::uint64_t picturesBefore = scene.view->renderTarget()->pictureSerial();
    const auto started = Clock::now();
    for (auto _ : state) {
        if (orbit) {
            x += 1.0f;
            input.moveAxis(dusk::InputAxis::CursorX, x);
        }
        const Scene::Timing timing = scene.frame();
        tick += timing.tick;
        present += timing.present;
        if (paced) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // The pictures the view could show: what the machine draws, whichever thread draws it.
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    const auto pictures = double(scene.view->renderTarget()->pictureSerial() - picturesBefore);
    if (orbit) {
        static_cast<void>(input.buttonReleased(Qt::RightButton));
        scene.frame();
        scene.frame();
    }
    const auto frames = double(state.iterations());
    state.counters["view_tick_ms"] = tick / frames * 1e3;
    state.counters["present_ms"] = present / frames * 1e3;
    state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["pictures_per_s"] = seconds > 0.0 ? pictures / seconds : 0.0;
}
BENCHMARK(BM_Frame)
    ->Args({1280, 720, 0, 0})
    ->Args({1280, 720, 1, 0})
    ->Args({1280, 720, 1, 1})
    ->Args({1920, 1080, 0, 0})
    ->Args({1920, 1080, 1, 0})
    ->Args({1920, 1080, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();

// One pick at the middle of the view, as a press takes it.
void BM_PickAtPress(benchmark::State& state) {
    Scene& scene = *g_scene;
    scene.resize(int(state.range(0)), int(state.range(1)));
    const QPoint pixel = scene.view->targetPixel(QPoint(int(state.range(0)) / 2, int(state.range(1)) / 2));
    double hits = 0;
    for (auto _ : state) {
        const std::optional<dawn::PickResult> pick = scene.view->renderTarget()->pickAt(
            std::uint32_t(pixel.x()), std::uint32_t(pixel.y()), entt::null);
        hits += pick && pick->instance ? 1.0 : 0.0;
    }
    // The share of picks that hit the grid: 1 when the pick measured is a real one.
    state.counters["hit"] = hits / double(state.iterations());
}
BENCHMARK(BM_PickAtPress)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    const fs::path home = fs::temp_directory_path() / "solvane-viewport-bench-home";
    quorin::dusk::useHomeFolder(home);
    quorin::dusk::app::initAppInfo();
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    {
        Scene scene;
        g_scene = &scene;
        benchmark::RunSpecifiedBenchmarks();
        g_scene = nullptr;
    }
    benchmark::Shutdown();
    fs::remove_all(home);
    return 0;
}
