/*
 * Runs the shell over temporary folders with its System timer stopped, so that time moves only
 * when a test calls tick. SetUp clears the settings, builds the shell, stops the timer,
 * initializes the engine and settles; the ticking helpers need the app made there.
 */
#include "windows/support/ShellFixture.h"

#include "dusk/core/SystemController.h"

#include "asset/AssetLibraryImpl.h"
#include "document/DocumentImpl.h"
#include "engine/Engine.h"
#include "system/SystemImpl.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTimerEvent>

#include <chrono>

namespace quorin::test {

namespace fs = std::filesystem;

void ShellFixture::SetUp() {
    clearSettings();
    app = std::make_unique<dusk::AppController>(
        nullptr, QStringList{"solvanenox"}, nullptr, [this](const fs::path&) {
            return std::make_unique<dawn::SystemImpl>(data.path() / "Tessary", temporary.path(),
                                                      &EngineWithTestRenderEngine::make);
        });
    app->systemController().stop();
    static_cast<void>(app->engine().initialize());
    ASSERT_TRUE(settle());
}

void ShellFixture::TearDown() {
    // The shell goes before the settings are cleared, so nothing it stores while closing reaches
    // the next case.
    app.reset();
    clearSettings();
}

void ShellFixture::clearSettings() {
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, "Tessary", "Solvane Nox");
    store.clear();
}

TestRenderEngine& ShellFixture::renderEngine() {
    // The cast holds because SetUp hands SystemImpl the factory that builds
    // EngineWithTestRenderEngine.
    return static_cast<TestRenderEngine&>(app->renderEngine());
}

dawn::SystemImpl& ShellFixture::system() {
    return static_cast<dawn::SystemImpl&>(app->systemController().system());
}

void ShellFixture::tick() {
    QTimerEvent event(0);
    // sendEvent runs the controller's timer handler before it returns; the events posted by it
    // need the processEvents call after it.
    QCoreApplication::sendEvent(&app->systemController(), &event);
    QCoreApplication::processEvents();
}

bool ShellFixture::tickUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The condition is tested before the first tick, so a state already reached costs none.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        tick();
    }
    return true;
}

bool ShellFixture::settle() {
    const bool idle = tickUntil([this] {
        return system().documentImpl().tasks().empty() &&
               system().documentImpl().assetLibraryImpl().tasks().empty();
    });
    if (!idle) {
        return false;
    }
    QCoreApplication::processEvents();
    return true;
}

} // namespace quorin::test
