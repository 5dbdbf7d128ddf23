// The menus' costs: rebuilding the recent projects after an open or a save, handing a large
// import over to the asset library, and how often a long run of edits refreshes Undo and Redo.
#include "dusk/core/AppInfo.h"
#include "dusk/core/EngineController.h"
#include "dusk/core/HomeFolder.h"
#include "dusk/core/RecentFileModel.h"
#include "dusk/core/SystemController.h"
#include "dusk/shell/AppController.h"
#include "dusk/shell/EditMenuController.h"
#include "dusk/shell/FileMenuController.h"
#include "dusk/shell/MenuBarManager.h"
#include "dusk/windows/ImporterOptionDialog.h"

#include "asset/AssetLibraryImpl.h"
#include "document/Archetypes.h"
#include "document/DocumentImpl.h"
#include "document/MetadataImpl.h"
#include "document/observers/DocumentObserver.h"
#include "engine/Engine.h"
#include "io/Thumbnail.h"
#include "system/SystemImpl.h"

#include "noon/widgets/Action.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QImage>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QTimerEvent>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace {

namespace fs = std::filesystem;
using namespace quorin;
using dusk::AppController;

fs::path benchHome() {
    return fs::temp_directory_path() / "solvane-menus-bench";
}

std::unique_ptr<dawn::SystemImpl> makeSystem() {
    return std::make_unique<dawn::SystemImpl>(benchHome() / "data", benchHome() / "tmp",
                                              &dawn::SystemImpl::makeHeadlessEngine);
}

void tickUntilIdle(AppController& controller) {
    auto& system = static_cast<dawn::SystemImpl&>(controller.systemController().system());
    QTimerEvent event(0);
    for (int i = 0; i < 1000000; ++i) {
        QCoreApplication::sendEvent(&controller.systemController(), &event);
        if (system.documentImpl().tasks().empty() &&
            system.documentImpl().assetLibraryImpl().tasks().empty()) {
            return;
        }
    }
}

// The program's controller over a headless System with a ready new document; the tick is driven here.
std::unique_ptr<AppController> startController() {
    fs::create_directories(benchHome() / "data");
    fs::create_directories(benchHome() / "tmp");
    auto controller = std::make_unique<AppController>(nullptr, QStringList{"solvanenox"}, nullptr,
                                                      [](const fs::path&) { return makeSystem(); });
    controller->systemController().stop();
    static_cast<void>(controller->engineController().initialize());
    tickUntilIdle(*controller);
    return controller;
}

// Ten saved projects with 400-pixel previews in the stored list; each iteration is what follows
// every open: the File menu's recent actions and the welcome window's model rebuilt.
void BM_RecentFilesRebuild(benchmark::State& state) {
    QStringList paths;
    {
        auto maker = startController();
        auto& document = static_cast<dawn::SystemImpl&>(maker->systemController().system()).documentImpl();
        std::vector<dawn::Rgba> pixels(400u * 225u, dawn::Rgba{180, 90, 30, 255});
        document.metadata().setThumbnail(dawn::ThumbnailImpl(400, 225, pixels));
        for (int i = 0; i < 10; ++i) {
            const fs::path file = benchHome() / ("Project " + std::to_string(i) + ".slnx");
            if (!document.saveAs(file)) {
                state.SkipWithError("a fixture project could not be saved");
                return;
            }
            paths.prepend(QString::fromStdString(file.string()));
        }
    }
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "Tessary", "Solvane Nox")
        .setValue("file/recentFiles", paths);
    auto controller = startController();
    dusk::RecentFileModel model(controller.get());
    const fs::path first = paths.first().toStdString();
    for (auto _ : state) {
        controller->document().notify<dawn::DocumentObserver>(&dawn::DocumentObserver::loaded, first);
    }
    state.counters["rows"] = model.rowCount();
}
BENCHMARK(BM_RecentFilesRebuild)->Unit(benchmark::kMillisecond);

// 500 chosen images answered with Yes to All on the first file's options: from the file
// dialog's answer to the last file handed to the asset library (the options dialog included).
void BM_Import500ImagesYesToAll(benchmark::State& state) {
    const fs::path folder = benchHome() / "images";
    fs::create_directories(folder);
    QStringList paths;
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    for (int i = 0; i < 500; ++i) {
        const QString path =
            QString::fromStdString((folder / ("image " + std::to_string(i) + ".png")).string());
        image.save(path);
        paths.append(path);
    }
    auto controller = startController();
    dusk::FileMenuController& file = *controller->menuBarManager()->fileMenuController();
    QTimer answerer;
    answerer.setInterval(0);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        if (auto* options = qobject_cast<dusk::ImporterOptionDialog*>(QApplication::activeModalWidget())) {
            options->buttonBox()->button(QDialogButtonBox::YesToAll)->click();
        }
    });
    answerer.start();
    for (auto _ : state) {
        file.importFiles(paths);
        state.PauseTiming();
        state.counters["imports"] =
            static_cast<double>(controller->document().assetLibrary().importerCount());
        tickUntilIdle(*controller);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Import500ImagesYesToAll)->Unit(benchmark::kMillisecond)->Iterations(3);

// 10,000 edits in a row: the counter "refreshes" is how often the Edit menu refreshed its actions.
void BM_TenThousandEditsRefreshUndoRedo(benchmark::State& state) {
    auto controller = startController();
    dusk::EditMenuController& edit = *controller->menuBarManager()->editMenuController();
    int refreshes = 0;
    QWidget probe;
    edit.addWidget(&probe, [&refreshes] { return ++refreshes > 0; }, {});
    dawn::Document& document = controller->document();
    entt::entity material = entt::null;
    int most = 0;
    for (auto _ : state) {
        refreshes = 0;
        // The first run starts from an empty history: its first edit makes Undo available.
        if (material == entt::null) {
            material = document.createArchetype(dawn::Archetype::Type::Material);
        }
        for (int i = 0; i < 10000; ++i) {
            static_cast<void>(dawn::setArchetypeName(document, material, "Material " + std::to_string(i)));
        }
        most = std::max(most, refreshes);
    }
    state.counters["refreshes"] = most;
}
BENCHMARK(BM_TenThousandEditsRefreshUndoRedo)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    fs::remove_all(benchHome());
    quorin::dusk::useHomeFolder(benchHome() / "home");
    quorin::dusk::app::initAppInfo();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(benchHome());
    return 0;
}
