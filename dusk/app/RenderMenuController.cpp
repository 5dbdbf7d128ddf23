/*
 * Sets up the Render menu with its single action, which opens a new render window. The action's
 * enabled state follows the document through a condition that is evaluated again on document
 * events and on main window activation.
 */
#include "dusk/app/RenderMenuController.h"

#include "dusk/app/AppController.h"
#include "dusk/app/MenuText.h"
#include "dusk/app/WindowMenuController.h"
#include "dusk/viewport/RenderWindowWidget.h"

#include "document/Document.h"
#include "document/observers/DocumentObserver.h"

#include "noon/widgets/Action.h"

#include <QKeySequence>

namespace quorin::dusk {

// Listens to the document for the controller's benefit. It is built before the action exists, so
// renderWindow stays null until the constructor body fills it.
struct RenderMenuController::Impl final : public dawn::DocumentObserver {
    Impl(RenderMenuController& owner, AppController& application)
        : DocumentObserver(application.document()), controller(owner), app(application) {}

    void clearing() override { controller.updateActions(); }
    void defaultsCreated() override { controller.updateActions(); }

    RenderMenuController& controller;
    AppController& app;
    noon::Action* renderWindow = nullptr;
};

RenderMenuController::RenderMenuController(AppController* app, WindowMenuController* windowMenu,
                                           ViewMenuController* /*viewMenu*/, QObject* parent)
    : QObject(parent), IMenuController(&app->commandManager()), m_impl(std::make_unique<Impl>(*this, *app)) {
    setName(menuText(56));
    dawn::Document& document = app->document();
    m_impl->renderWindow = new noon::Action(QKeySequence(QStringLiteral("Alt+R")), Qt::WindowShortcut, this);
    m_impl->renderWindow->setIcon(QIcon(QStringLiteral(":/dusk/resources/icons/16/Type/photo-camera.svg")));
    // Built from the action's own shortcut, so the two cannot differ: in English it reads "Show
    // render window" with "(Alt+R)" on a second line.
    m_impl->renderWindow->setToolTip(QStringLiteral("%1\n(%2)").arg(
        menuText(58), m_impl->renderWindow->shortcut().toString(QKeySequence::PortableText)));
    // Each trigger creates another window, so holding Alt+R down must not repeat it.
    m_impl->renderWindow->setAutoRepeat(false);
    // The condition keeps a reference to the document, which must outlive the action.
    m_impl->renderWindow->setEnabledCondition([&document] { return document.isReady(); });
    m_impl->renderWindow->setOnTriggered([this] { showRenderWindow(); });
    addAction(m_impl->renderWindow);
    connect(windowMenu, &WindowMenuController::mainWindowActivated, this, [this] { updateActions(); });
}

RenderMenuController::~RenderMenuController() = default;

noon::Action* RenderMenuController::renderWindowAction() const {
    return m_impl->renderWindow;
}

RenderWindowWidget* RenderMenuController::showRenderWindow() {
    auto* window = new RenderWindowWidget(&m_impl->app);
    window->show();
    window->raise();
    return window;
}

} // namespace quorin::dusk
