#pragma once

class QString;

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
class CommandManager;
class EngineController;
class MediaController;
class MenuCommands;
class QuorinIdController;
class SelectionController;
class Settings;
class SystemController;
class TranslationManager;

// The long-lived services of the interface as the windows and panels reach them: one of each for
// the whole run, owned by the application controller, which builds them in a fixed order and
// tears them down in the reverse one. Windows and panels hold this, never the controller itself,
// so that they sit below the shell that composes them.
class AppServices {
public:
    virtual ~AppServices() = default;

    [[nodiscard]] virtual QuorinIdController& accountController() const = 0;
    [[nodiscard]] virtual AssetManagerModel& assetManagerModel() const = 0;
    [[nodiscard]] virtual CommandManager& commandManager() const = 0;
    [[nodiscard]] virtual dawn::Document& document() const = 0;
    [[nodiscard]] virtual dawn::Engine& engine() const = 0;
    [[nodiscard]] virtual EngineController& engineController() const = 0;
    [[nodiscard]] virtual MediaController& mediaController() const = 0;
    // Null until start-up has built the menus.
    [[nodiscard]] virtual MenuCommands* menuCommands() const = 0;
    [[nodiscard]] virtual dawn::RenderEngine& renderEngine() const = 0;
    [[nodiscard]] virtual SelectionController& selectionController() const = 0;
    [[nodiscard]] virtual Settings& settings() const = 0;
    [[nodiscard]] virtual SystemController& systemController() const = 0;
    [[nodiscard]] virtual noon::ThemeManager& themeManager() const = 0;
    [[nodiscard]] virtual TranslationManager& translationManager() const = 0;
    [[nodiscard]] virtual vintra::QtUpdateController& updateController() const = 0;
    // Whether the post-start actions have run.
    [[nodiscard]] virtual bool startupCompleted() const = 0;
    // A project to open, asked for by the operating system or a window: kept until the
    // post-start actions (the last request wins), opened at once afterwards.
    virtual void openFileRequest(const QString& path) = 0;
};

} // namespace quorin::dusk
