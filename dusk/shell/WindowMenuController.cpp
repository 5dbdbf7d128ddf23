/*
 * Creates the welcome, main and auxiliary windows when first needed, and shows or hides them
 * through actions. Showing the main window initializes the engine, then builds the main and
 * auxiliary windows together, with controller signals before and after. Event filters installed at
 * that point report when the main window becomes active and keep the welcome window's menu bar
 * hidden while the main window is visible. The private implementation owns all three windows and
 * deletes them with the controller.
 */
#include "dusk/shell/WindowMenuController.h"

#include "dusk/core/CommandManager.h"
#include "dusk/core/EngineController.h"
#include "dusk/core/MenuText.h"
#include "dusk/shell/AppController.h"
#include "dusk/widgets/EventFilter.h"
#include "dusk/windows/AuxiliaryWindowView.h"
#include "dusk/windows/MainWindowView.h"
#include "dusk/windows/WelcomeWindowView.h"

#include "document/Document.h"
#include "document/observers/DocumentObserver.h"
#include "engine/Engine.h"

#include "noon/widgets/Action.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QMenuBar>

#include <stdexcept>

namespace quorin::dusk {

Q_LOGGING_CATEGORY(windowMenuCategory, "ui.windows")

struct WindowMenuController::Impl final : public dawn::DocumentObserver {
    Impl(WindowMenuController& owner, AppController& application)
        : DocumentObserver(application.document()), controller(owner), app(application) {}
    // The auxiliary window was built with a pointer to the main window, so it is deleted before
    // it. Windows that were never created are null, and deleting null does nothing.
    ~Impl() {
        delete auxiliaryWindow;
        delete mainWindow;
        delete welcomeWindow;
    }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    void clearing() override { controller.updateActions(); }
    void defaultsCreated() override { controller.updateActions(); }
    void loaded(const std::filesystem::path& /*path*/) override { controller.updateActions(); }

    // The member function pointer lets one callback form serve every window command. With
    // `registered` false the action belongs to the controller but is not added to its list, and is
    // reached through its getter.
    noon::Action* makeAction(const QString& text, void (Impl::*run)(), bool registered) {
        auto* action = new noon::Action(text, &controller);
        action->setAutoRepeat(false);
        action->setOnTriggered([this, run] { (this->*run)(); });
        if (registered) {
            controller.addAction(action);
        }
        return action;
    }

    void createWelcomeWindow();
    bool createMainWindow();
    void showWelcomeWindow();
    void hideWelcomeWindow();
    void showMainWindow();
    // Both do nothing before the main window, and with it the auxiliary window, exists.
    void showAuxiliaryWindow() {
        if (auxiliaryWindow != nullptr) {
            auxiliaryWindow->setViewVisible(true);
        }
    }
    void hideAuxiliaryWindow() {
        // isHidden looks at the window's own hidden state, not at whether its parents are visible.
        if (auxiliaryWindow != nullptr && !auxiliaryWindow->isHidden()) {
            auxiliaryWindow->setViewVisible(false);
        }
    }
    // The welcome window has its menu bar only while the main window is not shown: passing true
    // hides the bar, passing false brings it back.
    void updateWelcomeMenuBar(bool mainWindowShown) {
        if (welcomeWindow != nullptr) {
            welcomeWindow->menuBar()->setVisible(!mainWindowShown);
        }
    }

    WindowMenuController& controller;
    AppController& app;
    noon::Action* showWelcome = nullptr;
    noon::Action* hideWelcome = nullptr;
    noon::Action* showMain = nullptr;
    noon::Action* showAuxiliary = nullptr;
    noon::Action* hideAuxiliary = nullptr;
    // Each pointer stays null until its window is created, and the public getters hand out that
    // null, so callers have to check.
    WelcomeWindowView* welcomeWindow = nullptr;
    MainWindowView* mainWindow = nullptr;
    AuxiliaryWindowView* auxiliaryWindow = nullptr;
};

void WindowMenuController::Impl::createWelcomeWindow() {
    if (welcomeWindow == nullptr) {
        welcomeWindow = new WelcomeWindowView(&app);
        welcomeWindow->setup();
    }
    // The main window's visibility filter can only adjust a welcome window that already exists.
    // One created while the main window is showing gets the right state here.
    updateWelcomeMenuBar(mainWindow != nullptr && mainWindow->isVisible());
}

bool WindowMenuController::Impl::createMainWindow() {
    // Runs on every call, before the check for an existing window, so a failed initialization
    // returns false even when the main window is already there.
    if (!app.engineController().initialize()) {
        return false;
    }
    if (mainWindow != nullptr) {
        return true;
    }
    // The main window shows the render engine's views: an engine without one (the headless
    // engine of tools) gets no main window.
    try {
        // Only the throw matters, so the result is dropped. Exceptions not derived from
        // std::logic_error pass on to the caller.
        static_cast<void>(app.engine().renderEngine());
    } catch (const std::logic_error& error) {
        qCWarning(windowMenuCategory).noquote() << "No main window without a render engine:" << error.what();
        return false;
    }
    // Listeners to this signal still get null from mainWindow(); mainWindowCreated follows once
    // setup has finished.
    emit controller.mainWindowCreating();
    mainWindow = new MainWindowView(&app);
    // The editing page looks the auxiliary window up while the main window's setup builds it.
    auxiliaryWindow = new AuxiliaryWindowView(&app, mainWindow);
    mainWindow->setup();
    emit controller.mainWindowCreated();
    MainWindowView* window = mainWindow;
    new vintra::EventFilter<QEvent::WindowActivate>(window, [this, window](QEvent* /*event*/) {
        // Reports true only if the window is both visible and active when the event arrives.
        emit controller.mainWindowActivated(window->isVisible() && window->isActiveWindow());
        return false;
    });
    // Installed before showMainWindow first shows the window, so that first showing passes through
    // here too. On hiding, `visible` is false: listeners are told false and the welcome window
    // gets its menu bar back.
    new vintra::VisibilityEventFilter(window, [this, window](bool visible) {
        emit controller.mainWindowActivated(visible && window->isActiveWindow());
        updateWelcomeMenuBar(visible);
    });
    return true;
}

void WindowMenuController::Impl::showWelcomeWindow() {
    createWelcomeWindow();
    welcomeWindow->show();
    welcomeWindow->raise();
    welcomeWindow->activateWindow();
}

void WindowMenuController::Impl::hideWelcomeWindow() {
    if (welcomeWindow != nullptr) {
        welcomeWindow->hide();
    }
}

void WindowMenuController::Impl::showMainWindow() {
    // On failure there may be no main window to show, so nothing below may run.
    if (!createMainWindow()) {
        return;
    }
    // A window that is already visible keeps its size; maximizing applies only when it comes from
    // hidden.
    if (!mainWindow->isVisible()) {
        mainWindow->showMaximized();
    }
    mainWindow->raise();
    mainWindow->activateWindow();
}

WindowMenuController::WindowMenuController(AppController* controller, QObject* parent)
    : QObject(parent), IMenuController(&controller->commandManager()),
      m_impl(std::make_unique<Impl>(*this, *controller)) {
    setName(menuText(53));
    m_impl->showWelcome = m_impl->makeAction(menuText(54), &Impl::showWelcomeWindow, true);
    // This action has no text but is registered, unlike the two auxiliary window actions below.
    m_impl->hideWelcome = m_impl->makeAction(QString(), &Impl::hideWelcomeWindow, true);
    m_impl->showMain = m_impl->makeAction(menuText(55), &Impl::showMainWindow, true);
    m_impl->showAuxiliary = m_impl->makeAction(QString(), &Impl::showAuxiliaryWindow, false);
    m_impl->hideAuxiliary = m_impl->makeAction(QString(), &Impl::hideAuxiliaryWindow, false);
}

WindowMenuController::~WindowMenuController() = default;

noon::Action* WindowMenuController::showWelcomeWindowAction() const {
    return m_impl->showWelcome;
}

noon::Action* WindowMenuController::hideWelcomeWindowAction() const {
    return m_impl->hideWelcome;
}

noon::Action* WindowMenuController::showMainWindowAction() const {
    return m_impl->showMain;
}

noon::Action* WindowMenuController::showAuxiliaryWindowAction() const {
    return m_impl->showAuxiliary;
}

noon::Action* WindowMenuController::hideAuxiliaryWindowAction() const {
    return m_impl->hideAuxiliary;
}

WelcomeWindowView* WindowMenuController::welcomeWindow() const {
    return m_impl->welcomeWindow;
}

// Already set while the main window's setup runs, so code called from that setup can get a window
// that is not fully built.
MainWindowView* WindowMenuController::mainWindow() const {
    return m_impl->mainWindow;
}

AuxiliaryWindowView* WindowMenuController::auxiliaryWindow() const {
    return m_impl->auxiliaryWindow;
}

} // namespace quorin::dusk
