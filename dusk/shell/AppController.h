#pragma once

#include "dusk/core/AppServices.h"
#include "dusk/core/SystemController.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

namespace quorin::dawn {
class Document;
class Engine;
class RenderEngine;
} // namespace quorin::dawn

namespace quorin::noon {
class ThemeManager;
}

namespace vintra {
class QtUpdateController;
}

namespace quorin::dusk {

class AssetManagerModel;
class BaseApplication;
class CommandManager;
class EngineController;
class MediaController;
class MenuBarManager;
class QuorinIdController;
class SelectionController;
class Settings;
class TranslationManager;

// Owns every long-lived service of the interface, built in a fixed order and torn down in the
// reverse one; starts the engine tick, reads the command line, sets up themes and translations,
// schedules the update check and listens for file-open requests. Once the event loop runs it
// performs the post-start actions once: the self-test run, a Lua script given on the command line,
// or the auto-save settings, the backup question and the opening of a waiting project.
class AppController : public QObject, public AppServices {
    Q_OBJECT

public:
    // The windows the post-start actions bring up.
    enum class Window { Welcome, Main };
    Q_ENUM(Window)

    // `application` hands file-open requests on (none in tests); `makeSystem` makes the System
    // (the application's by default). Runs where a QApplication exists.
    AppController(BaseApplication* application, const QStringList& arguments, QObject* parent = nullptr,
                  const SystemController::SystemFactory& makeSystem = {});
    ~AppController() override;

    // Set when the command line asked only for help or the version: the program ends with this
    // code without running its event loop.
    [[nodiscard]] std::optional<int> exitCode() const;

    [[nodiscard]] QuorinIdController& accountController() const override;
    [[nodiscard]] AssetManagerModel& assetManagerModel() const override;
    [[nodiscard]] CommandManager& commandManager() const override;
    [[nodiscard]] dawn::Document& document() const override;
    [[nodiscard]] dawn::Engine& engine() const override;
    [[nodiscard]] EngineController& engineController() const override;
    [[nodiscard]] MediaController& mediaController() const override;
    // Null until start-up has built the menu bar's controllers.
    [[nodiscard]] MenuBarManager* menuBarManager() const;
    // The menu bar manager, as the windows and panels use it.
    [[nodiscard]] MenuCommands* menuCommands() const override;
    [[nodiscard]] dawn::RenderEngine& renderEngine() const override;
    [[nodiscard]] SelectionController& selectionController() const override;
    [[nodiscard]] Settings& settings() const override;
    [[nodiscard]] SystemController& systemController() const override;
    [[nodiscard]] noon::ThemeManager& themeManager() const override;
    [[nodiscard]] TranslationManager& translationManager() const override;
    [[nodiscard]] vintra::QtUpdateController& updateController() const override;
    [[nodiscard]] bool startupCompleted() const override;

    // A project the operating system asks the running program to open: stored until the
    // post-start actions (the last request wins), opened at once afterwards.
    void openFileRequest(const QString& path) override;
    // Stops the tick and shuts the engine down; again without effect.
    void shutdown();

signals:
    // A window the post-start actions show, sent once the Window menu has shown it.
    void windowRequested(quorin::dusk::AppController::Window window);
    // The post-start actions are done.
    void startupActionsDone();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace quorin::dusk
