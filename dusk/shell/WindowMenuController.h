#pragma once

#include "dusk/shell/IMenuController.h"

#include <QObject>

#include <memory>

namespace quorin::noon {
class Action;
}

namespace quorin::dusk {

class AppController;
class AuxiliaryWindowView;
class MainWindowView;
class WelcomeWindowView;

// Owns the application's top-level windows: builds the welcome window and the main window on
// first use, shows and hides them on request and tells the rest of the application when the
// main window is created and whether it is the active window. Hidden windows are kept.
class WindowMenuController : public QObject, public IMenuController {
    Q_OBJECT

public:
    explicit WindowMenuController(AppController* controller, QObject* parent = nullptr);
    ~WindowMenuController() override;

    [[nodiscard]] noon::Action* showWelcomeWindowAction() const;
    [[nodiscard]] noon::Action* hideWelcomeWindowAction() const;
    [[nodiscard]] noon::Action* showMainWindowAction() const;
    [[nodiscard]] noon::Action* showAuxiliaryWindowAction() const;
    [[nodiscard]] noon::Action* hideAuxiliaryWindowAction() const;

    // Null until first shown.
    [[nodiscard]] WelcomeWindowView* welcomeWindow() const;
    [[nodiscard]] MainWindowView* mainWindow() const;
    // Null until the main window is created; built with it, as its child window.
    [[nodiscard]] AuxiliaryWindowView* auxiliaryWindow() const;

signals:
    void mainWindowCreating();
    void mainWindowCreated();
    void mainWindowActivated(bool active);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace quorin::dusk
