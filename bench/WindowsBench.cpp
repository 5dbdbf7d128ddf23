// The windows' costs at their largest: the task manager with hundreds of running imports, the
// deletion of a long list of finished rows, the painting of a ring display and the building of
// the update wizard.
#include "dusk/core/ImporterController.h"
#include "dusk/core/MessageStatus.h"
#include "dusk/core/SystemController.h"
#include "dusk/windows/ListWidget.h"
#include "dusk/windows/ProgressBarWidget.h"
#include "dusk/windows/TaskManagerWidget.h"
#include "dusk/windows/UpdateDialog.h"

#include "engine/Engine.h"
#include "system/SystemImpl.h"

#include "updater/QtUpdateController.h"
#include "updater/QtUpdater.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStackedWidget>
#include <QVariantAnimation>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace quorin;

// Built on first use and the same for the whole run, so the folder that main() removes is the one
// the systems worked in.
const fs::path& benchHome() {
    static const fs::path home = fs::temp_directory_path() / "solvane-windows-bench";
    return home;
}

// A system controller over a headless System in the benchmark's folder.
std::unique_ptr<dusk::SystemController> makeSystemController() {
    // The factory ignores the folder it is handed and uses two fixed subfolders. They are created
    // before the System is built; create_directories() accepts folders left by an earlier
    // benchmark.
    dusk::SystemController::SystemFactory factory = [](const fs::path&) {
        fs::create_directories(benchHome() / "data");
        fs::create_directories(benchHome() / "temp");
        return std::make_unique<dawn::SystemImpl>(benchHome() / "data", benchHome() / "temp",
                                                  &dawn::SystemImpl::makeHeadlessEngine);
    };
    return std::make_unique<dusk::SystemController>(nullptr, factory);
}

// 200 running imports, each reporting its progress and its step once per tick: one tick's cost.
void BM_TaskManagerTickWith200RunningImports(benchmark::State& state) {
    auto system = makeSystemController();
    // No real import runs: the benchmark plays the importer by emitting its signals.
    system->stop();
    // The widget must exist before the first importStarted, or it would miss the rows.
    dusk::TaskManagerWidget tasks(system.get());
    dusk::ImporterController& importer = system->importerController();
    std::vector<foundation::Uid> imports;
    for (int i = 0; i < 200; ++i) {
        // The ids are kept because the later progress signals name their import by the same id.
        imports.push_back(foundation::Uid::generate());
        emit importer.importStarted(imports.back(), QStringLiteral("model-%1.obj").arg(i), [] {});
    }
    double progress = 0.0;
    for (auto _ : state) {
        // The value differs from one tick to the next, so no tick repeats the progress already
        // reported; once it reaches 1.0 it starts again from 0.
        progress = progress >= 1.0 ? 0.0 : progress + 0.001;
        for (const foundation::Uid& uid : imports) {
            // Two signals for each of 200 imports make 400 per tick. Control does not return to
            // the event loop between ticks, so posted repaints are not part of the figure.
            emit importer.taskProgressed(uid, progress, 2, QStringLiteral("Reading meshes"));
            emit importer.importProgressed(uid, progress);
        }
    }
}
BENCHMARK(BM_TaskManagerTickWith200RunningImports)->Unit(benchmark::kMillisecond);

// "Delete all" on 1,000 finished rows.
void BM_DeleteAllOf1000FinishedRows(benchmark::State& state) {
    auto system = makeSystemController();
    system->stop();
    for (auto _ : state) {
        // Building and filling the widget is untimed. Each iteration needs a new one, because the
        // click is meant to empty the list.
        state.PauseTiming();
        auto tasks = std::make_unique<dusk::TaskManagerWidget>(system.get());
        dusk::ImporterController& importer = system->importerController();
        for (int i = 0; i < 1000; ++i) {
            // Start and finish under one id turn the import into a finished row.
            const foundation::Uid uid = foundation::Uid::generate();
            emit importer.importStarted(uid, QStringLiteral("model-%1.obj").arg(i), [] {});
            emit importer.importFinished(uid,
                                         {dusk::MessageStatus::Success, "Import finished", "model.obj", {}});
        }
        // No event loop runs here, so objects given to deleteLater() would pile up. Asking for
        // this event type by name deletes them now, before the clock starts.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
        // Emitting the signal runs the directly connected slots at once, without a mouse event.
        emit tasks->deleteAllButton()->clicked(false);
        benchmark::DoNotOptimize(tasks->list()->count());
        // The clock stops before the widget and the objects left for deferred deletion are
        // destroyed, so the figure covers the click and the count alone.
        state.PauseTiming();
        tasks.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DeleteAllOf1000FinishedRows)->Unit(benchmark::kMillisecond)->Iterations(5);

// One paint of a ring display with five values.
void BM_PaintRingsWithFiveValues(benchmark::State& state) {
    dusk::ProgressBarWidget rings(dusk::ProgressBarWidget::Circular);
    rings.setValues({0.62, 0.4, 0.8, 0.25, 0.9});
    // Moves each animation to its end, so the rings are painted with their final values and not at
    // the start of the transition.
    for (QVariantAnimation* animation : rings.animations()) {
        animation->setCurrentTime(animation->duration());
    }
    rings.resize(rings.sizeHint());
    // Premultiplied ARGB is a format Qt's raster painter draws to without converting each pixel.
    QImage target(rings.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // render() paints straight into the image, so the widget need not be shown.
        rings.render(&target);
    }
}
BENCHMARK(BM_PaintRingsWithFiveValues)->Unit(benchmark::kMicrosecond);

// The update wizard built with its eleven pages.
void BM_BuildUpdateWizard(benchmark::State& state) {
    // INI format and names of its own keep these settings apart from those of the program.
    vintra::QtUpdater::SettingsParameters settings;
    settings.format = QSettings::IniFormat;
    settings.organization = QStringLiteral("TessaryBench");
    settings.application = QStringLiteral("WindowsBench");
    // The feed address is on the local machine, and nothing in this benchmark asks for it. The
    // updater is declared before the controller that refers to it and so outlives it.
    vintra::QtUpdater updater(QStringLiteral("https://127.0.0.1:9/feed.json"), settings);
    vintra::QtUpdateController controller(updater);
    for (auto _ : state) {
        // Construction and destruction of the dialog both fall inside the timed iteration.
        dusk::UpdateDialog dialog(&controller);
        benchmark::DoNotOptimize(dialog.pages()->count());
    }
}
BENCHMARK(BM_BuildUpdateWizard)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Set before QApplication, which reads it. It replaces any value from outside, so these
    // benchmarks need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // Comes before any benchmark emits importFinished, whose argument carries a MessageStatus.
    dusk::registerMessageStatus();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // With a filter that leaves out the system benchmarks the folder may not exist; remove_all()
    // then simply removes nothing.
    fs::remove_all(benchHome());
    return 0;
}
