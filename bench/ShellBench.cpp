// The application shell's costs: building the services up to the post-start actions, one idle
// engine tick, and the share of a core the idle program's tick takes.
#include "dusk/core/AppInfo.h"
#include "dusk/core/EngineController.h"
#include "dusk/core/HomeFolder.h"
#include "dusk/core/SystemController.h"
#include "dusk/shell/AppController.h"

#include "engine/Engine.h"
#include "system/SystemImpl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QTimerEvent>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <filesystem>
#include <memory>

namespace {

namespace fs = std::filesystem;
using quorin::dusk::AppController;
using quorin::dusk::SystemController;

// The process's CPU time (user and system) in seconds.
double processSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// From the controller's construction to the end of the post-start actions, with the program's
// own System (rendering engine, not yet initialised) in the benchmark's home.
void BM_StartToPostStartActions(benchmark::State& state) {
    for (auto _ : state) {
        AppController controller(nullptr, {"solvanenox"});
        bool done = false;
        QObject::connect(&controller, &AppController::startupActionsDone, [&done] { done = true; });
        while (!done) {
            QCoreApplication::processEvents();
        }
    }
}
BENCHMARK(BM_StartToPostStartActions)->Unit(benchmark::kMillisecond)->Iterations(10);

// One tick of an idle program: the signals without listeners and the System's update of an
// empty document. Arg 0: the program's System before its engine starts; 1: a started engine
// that renders nothing.
void BM_IdleTick(benchmark::State& state) {
    const bool started = state.range(0) == 1;
    SystemController::SystemFactory factory = &SystemController::makeApplicationSystem;
    if (started) {
        factory = [](const fs::path& dataFolder) {
            return std::make_unique<quorin::dawn::SystemImpl>(dataFolder, fs::temp_directory_path(),
                                                              &quorin::dawn::SystemImpl::makeHeadlessEngine);
        };
    }
    SystemController controller(nullptr, factory);
    if (started) {
        static_cast<void>(controller.engineController().initialize());
    }
    QTimerEvent event(0);
    for (int i = 0; i < 1000; ++i) { // let the new document's tasks finish
        QCoreApplication::sendEvent(&controller, &event);
    }
    for (auto _ : state) {
        QCoreApplication::sendEvent(&controller, &event);
    }
}
BENCHMARK(BM_IdleTick)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The idle program's event loop with its 1 ms tick for one second: the share of one core it
// takes, as the counter "cpuShare" (1.0 is a whole core).
void BM_IdleProgramCpuShare(benchmark::State& state) {
    AppController controller(nullptr, {"solvanenox"});
    for (auto _ : state) {
        const double cpuBefore = processSeconds();
        QElapsedTimer wall;
        wall.start();
        QEventLoop loop;
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        loop.exec();
        state.counters["cpuShare"] =
            (processSeconds() - cpuBefore) / (static_cast<double>(wall.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_IdleProgramCpuShare)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    // Everything the services write goes to a folder of the benchmark's own.
    const fs::path home = fs::temp_directory_path() / "solvane-shell-bench";
    quorin::dusk::useHomeFolder(home);
    quorin::dusk::app::initAppInfo();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(home);
    return 0;
}
