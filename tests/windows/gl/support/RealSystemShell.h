#pragma once

// The shell over the program's own System and rendering engine in temporary folders, as the
// windows that hold a render window are tested: the settings cleared first, and the welcome
// window that the start-up shows hidden again at once, so that the test's window stands alone on
// the screen.
#include "dusk/shell/AppController.h"
#include "dusk/shell/MenuBarManager.h"
#include "dusk/shell/WindowMenuController.h"

#include "system/SystemImpl.h"

#include "noon/widgets/Action.h"

#include <QSettings>

#include <filesystem>
#include <memory>

namespace quorin::dusk {

inline std::unique_ptr<AppController> makeRealSystemShell(const std::filesystem::path& data,
                                                          const std::filesystem::path& temporary) {
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "Tessary", "Solvane Nox").clear();
    auto app = std::make_unique<AppController>(
        nullptr, QStringList{"solvanenox"}, nullptr, [data, temporary](const std::filesystem::path&) {
            return std::make_unique<dawn::SystemImpl>(data / "Tessary", temporary);
        });
    QObject::connect(app.get(), &AppController::windowRequested, app.get(), [c = app.get()] {
        c->menuBarManager()->windowMenuController()->hideWelcomeWindowAction()->trigger();
    });
    return app;
}

} // namespace quorin::dusk
