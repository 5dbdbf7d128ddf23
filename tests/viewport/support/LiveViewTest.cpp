/*
 * Runs the application inside a test that supplies each tick itself. startApp builds the
 * controllers and stops the system's own ticking, after which frame advances everything by one
 * step; frames, runUntil and screenshot are built on frame, while settle updates the system alone.
 * app must exist and drivenView must be set before frame runs.
 */
#include "viewport/support/LiveViewTest.h"

#include "dusk/app/EngineController.h"
#include "dusk/app/SystemController.h"
#include "dusk/viewport/RenderTargetWidget.h"

#include "api/ObjectDefinition.h"
#include "api/ObjectInstance.h"
#include "asset/AssetLibraryImpl.h"
#include "document/DocumentImpl.h"
#include "engine/Engine.h"
#include "system/SystemImpl.h"

#include "noon/theme/ThemeManager.h"

#include "support/TestHome.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QSettings>

#include <chrono>
#include <filesystem>

namespace quorin::dusk {

namespace fs = std::filesystem;

bool xdotool(const QStringList& arguments) {
    QProcess process;
    process.start("xdotool", arguments);
    // Also false when the program could not be started, not only after 15 seconds. The wait after
    // kill keeps the QProcess from being destroyed while its child still runs.
    if (!process.waitForFinished(15000)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool LiveViewTest::startApp() {
    // Settings saved by an earlier run would otherwise carry over into this one.
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "Tessary", "Solvane Nox").clear();
    // The factory ignores the path it is handed and uses the fixture's own folders.
    SystemController::SystemFactory factory = [this](const fs::path&) {
        return std::make_unique<dawn::SystemImpl>(data.path() / "Tessary", temporary.path());
    };
    app = std::make_unique<AppController>(nullptr, QStringList{"solvanenox"}, nullptr, factory);
    // The test drives every tick itself, with fixed deltas.
    app->systemController().stop();
    return app->engineController().initialize();
}

void LiveViewTest::TearDown() {
    if (app != nullptr) {
        app->shutdown();
        app.reset();
    }
}

void LiveViewTest::frame(float delta) {
    // Pending input is delivered first, so this same frame's tick and update can react to it.
    QApplication::processEvents();
    drivenView->tick(delta);
    app->systemController().system().update(delta);
    drivenView->present();
}

void LiveViewTest::frames(int count) {
    for (int i = 0; i < count; ++i) {
        frame();
    }
}

bool LiveViewTest::runUntil(const std::function<bool()>& done, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // The condition is tested before the deadline, so one that already holds runs no frame, and
    // one met by a late last frame still counts.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        frame();
    }
    return true;
}

void LiveViewTest::settle() {
    auto& system = static_cast<dawn::SystemImpl&>(app->systemController().system());
    // Gives up silently after 2000 updates of 0.01, a simulated total of 20, so tasks may remain.
    for (int i = 0; i < 2000 && !(system.documentImpl().tasks().empty() &&
                                  system.documentImpl().assetLibraryImpl().tasks().empty());
         ++i) {
        system.update(0.01);
    }
    // Runs even when both task lists were empty from the start.
    system.update(0.01);
}

entt::entity LiveViewTest::instanceShowing(entt::entity definition) {
    dawn::Document& document = app->document();
    for (const entt::entity instance : document.entitiesOfType(dawn::Archetype::Type::ObjectInstance)) {
        const std::optional<dawn::ObjectDefinition> shown =
            dawn::ObjectInstance(instance, &document).definition();
        if (shown && shown->entity() == definition) {
            return instance;
        }
    }
    // Reached when no instance shows the definition; with several, the first found wins.
    return entt::null;
}

QStringList LiveViewTest::at(const QPoint& point) const {
    const QPoint global = drivenView->mapToGlobal(point);
    return {QString::number(global.x()), QString::number(global.y())};
}

void LiveViewTest::screenshot(const std::string& area, const std::string& name) {
    for (const char* theme : {"Light", "Dark"}) {
        app->themeManager().setCurrentTheme(theme);
        frames(2);
        const QImage picture = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        const fs::path folder = test::testOutputDir("ui/" + area);
        fs::create_directories(folder);
        const std::string lower = theme == std::string("Light") ? "light" : "dark";
        // A failed save is recorded without ending the loop, so the dark picture is still taken.
        // The name "panel" gives panel-light.png and panel-dark.png.
        EXPECT_TRUE(picture.save(QString::fromStdString((folder / (name + "-" + lower + ".png")).string())));
    }
    app->themeManager().setCurrentTheme("Light");
}

} // namespace quorin::dusk
