/*
 * Builds the application shell over a System rooted in the fixture's temporary folders, then
 * brings up the engine and updates until the document is idle. After that, time passes for the
 * System only as tests update it.
 */
#include "windows/gl/support/RealEngineShell.h"

#include "dusk/core/EngineController.h"
#include "dusk/core/SystemController.h"
#include "dusk/shell/MenuBarManager.h"
#include "dusk/shell/WindowMenuController.h"

#include "asset/AssetLibraryImpl.h"
#include "document/DocumentImpl.h"
#include "engine/Engine.h"
#include "system/SystemImpl.h"

#include "noon/widgets/Action.h"

#include <QSettings>

namespace quorin::test {

namespace fs = std::filesystem;

void RealEngineShell::SetUp() {
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "Tessary", "Solvane Nox").clear();
    app = std::make_unique<dusk::AppController>(
        nullptr, QStringList{"solvanenox"}, nullptr, [this](const fs::path&) {
            // The path handed to the factory is ignored, so project data stays in the fixture's
            // folders.
            return std::make_unique<dawn::SystemImpl>(data.path() / "Tessary", temporary.path());
        });
    // The start-up shows the welcome window; the test's own window stands alone on the screen.
    QObject::connect(app.get(), &dusk::AppController::windowRequested, app.get(), [c = app.get()] {
        c->menuBarManager()->windowMenuController()->hideWelcomeWindowAction()->trigger();
    });
    app->systemController().stop();
    // A failure here returns from this SetUp alone, so derived fixtures check HasFatalFailure()
    // before going on.
    ASSERT_TRUE(app->engineController().initialize());
    settle();
}

void RealEngineShell::TearDown() {
    app->shutdown();
    // Destroyed here, while the temporary folders its System uses still exist.
    app.reset();
}

dawn::Document& RealEngineShell::doc() {
    return app->document();
}

void RealEngineShell::settle() {
    auto& system = static_cast<dawn::SystemImpl&>(app->systemController().system());
    // At most 2000 updates of 0.01, 20 simulated seconds; running out reports nothing to the
    // caller.
    for (int i = 0; i < 2000 && !(system.documentImpl().tasks().empty() &&
                                  system.documentImpl().assetLibraryImpl().tasks().empty());
         ++i) {
        system.update(0.01);
    }
    // Runs even when no task was pending, so each call updates at least once.
    system.update(0.01);
}

} // namespace quorin::test
