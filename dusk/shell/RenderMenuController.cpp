/*
 * Creates the render, bake and step actions, decides when they are enabled and carries them out.
 * The constructor builds each action from a shortcut, a condition and a handler through
 * Impl::makeAction, then registers it with the menu controller base. Impl also observes the
 * document, and its callbacks, like the two signals connected in the constructor, end in
 * updateActions, which evaluates the conditions again. The camera and environment steps share one
 * routine that works on the current selection, while render windows and bakes are started through
 * the application's engine.
 */
#include "dusk/shell/RenderMenuController.h"

#include "dusk/core/EngineController.h"
#include "dusk/core/ItemRoles.h"
#include "dusk/core/MenuText.h"
#include "dusk/core/SelectionController.h"
#include "dusk/core/Settings.h"
#include "dusk/core/Translate.h"
#include "dusk/shell/AppController.h"
#include "dusk/shell/WindowMenuController.h"
#include "dusk/windows/MainWindowView.h"
#include "dusk/windows/ProgressMessageWindow.h"
#include "dusk/windows/RenderMessageWindow.h"
#include "dusk/windows/RenderWindowWidget.h"

#include "api/Archetype.h"
#include "document/Document.h"
#include "document/observers/DocumentObserver.h"
#include "render/RenderEngine.h"

#include "noon/widgets/Action.h"

#include <QApplication>
#include <QKeySequence>
#include <QLoggingCategory>
#include <QMessageBox>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace quorin::dusk {

Q_LOGGING_CATEGORY(renderMenuCategory, "ui.renderMenuController")

namespace {

using Type = dawn::Archetype::Type;

// The render engine's messages reach the user only where there is a render engine; the
// headless engine of tools has none.
std::optional<RenderMessageWindow> makeMessageWindow(AppController& app) {
    // The call is made only to see whether it throws. A std::logic_error means there is no render
    // engine and is logged as information; any other exception passes on to the caller.
    try {
        static_cast<void>(app.engineController().renderEngine());
    } catch (const std::logic_error& error) {
        qCInfo(renderMenuCategory).noquote() << "No render messages without a render engine:" << error.what();
        return std::nullopt;
    }
    // The window is constructed inside the optional, and the returned optional initializes Impl's
    // member directly, so the window is neither copied nor moved.
    return std::optional<RenderMessageWindow>(std::in_place, &app);
}

} // namespace

// Holds the controller's state and is its document observer at the same time, so observation
// starts and ends with this object. The controller, application and window menu are borrowed and
// must outlive it; MenuBarManager ensures this for the window menu by making it earlier and
// deleting it later.
struct RenderMenuController::Impl final : public dawn::DocumentObserver {
    Impl(RenderMenuController& owner, AppController& application, WindowMenuController& windows)
        : DocumentObserver(application.document()), controller(owner), app(application), windowMenu(windows),
          messages(makeMessageWindow(application)) {}

    void clearing() override { controller.updateActions(); }
    void defaultsCreated() override { controller.updateActions(); }

    noon::Action* makeAction(const QKeySequence& shortcut, std::function<bool()> enabled,
                             std::function<void()> run) {
        auto* action = new noon::Action(shortcut, Qt::WindowShortcut, &controller);
        // Holding the keys down triggers once: Alt+R opens one window, not a stream of them, and a
        // step moves one place per press.
        action->setAutoRepeat(false);
        action->setEnabledCondition(std::move(enabled));
        action->setOnTriggered(std::move(run));
        return action;
    }
    void step(SelectionController::Context context, Type type, int offset);

    RenderMenuController& controller;
    AppController& app;
    WindowMenuController& windowMenu;
    // Not owned here: makeAction gives each action the controller as its parent. The pointers are
    // null until the constructor's body fills them.
    noon::Action* renderWindow = nullptr;
    noon::Action* baking = nullptr;
    noon::Action* nextCamera = nullptr;
    noon::Action* previousCamera = nullptr;
    noon::Action* nextEnvironment = nullptr;
    noon::Action* previousEnvironment = nullptr;
    // Leaves the render engine's observers before this part leaves the document's.
    std::optional<RenderMessageWindow> messages;
};

// Selects the entity `offset` places from the first selected one of the context, among the live
// entities of the kind; nothing happens without a selection, for an entity not in the list or
// for a step beyond either end (the steps do not wrap).
void RenderMenuController::Impl::step(SelectionController::Context context, Type type, int offset) {
    SelectionController& selection = app.selectionController();
    std::vector<dawn::Id> selected;
    if (!selection.selectedIds(context, selected) || selected.empty()) {
        return;
    }
    const dawn::Document& document = app.document();
    std::vector<dawn::Id> candidates;
    for (const entt::entity entity : document.entitiesOfType(type)) {
        // The position is counted in this filtered list, so an entity that is no longer of the
        // type does not use up a step.
        if (document.isOfType(type, entity)) {
            candidates.push_back(entity);
        }
    }
    const auto found = std::find(candidates.begin(), candidates.end(), selected.front());
    if (found == candidates.end()) {
        return;
    }
    // Signed arithmetic, so that a step before the start gives -1 instead of a huge unsigned
    // number. With four candidates and the second selected, position 1 and offset -1 give target
    // 0; from there the next step gives -1 and is ignored, as is target 4 at the other end.
    const auto position = static_cast<long>(found - candidates.begin());
    const long target = position + offset;
    if (offset == 0 || target < 0 || target >= static_cast<long>(candidates.size())) {
        return;
    }
    // Passes a list of one, even if several entities were selected before; only the first of them
    // served as the starting point.
    selection.select(context, std::vector<dawn::Id>{candidates[static_cast<std::size_t>(target)]});
}

// Both app and windowMenu are dereferenced in the initializers, so neither may be null.
RenderMenuController::RenderMenuController(AppController* app, WindowMenuController* windowMenu,
                                           ViewMenuController* /*viewMenu*/, QObject* parent)
    : QObject(parent), IMenuController(&app->commandManager()),
      m_impl(std::make_unique<Impl>(*this, *app, *windowMenu)) {
    setName(menuText(56));
    Impl& impl = *m_impl;
    dawn::Document& document = app->document();
    InterfaceSettings& interface = app->settings().interfaceSettings();
    // Captures the document itself, not the local reference, so the condition stays valid after
    // the constructor returns, for as long as the document lives.
    const auto ready = [&document] {
        return document.isReady();
    };

    impl.renderWindow =
        impl.makeAction(QKeySequence(QStringLiteral("Alt+R")), ready, [this] { showRenderWindow(); });
    impl.renderWindow->setIcon(QIcon(QStringLiteral(":/dusk/resources/icons/16/Type/photo-camera.svg")));
    // The key in brackets is read back from the action, so the tip follows a changed shortcut
    // here: a second line reading (Alt+R). Both arguments go into one arg call, so a percent sign
    // in the menu text cannot be taken for a placeholder.
    impl.renderWindow->setToolTip(
        QStringLiteral("%1\n(%2)")
            .arg(menuText(58), impl.renderWindow->shortcut().toString(QKeySequence::PortableText)));
    addAction(impl.renderWindow);

    // Baking has one owner: this condition. The tool bar only shows or hides its button.
    impl.baking = impl.makeAction(
        QKeySequence(QStringLiteral("Alt+B")),
        [&document, &interface] {
            return document.isReady() && interface.level() != InterfaceLevel::Standard;
        },
        [this] { bake(); });
    impl.baking->setIcon(QIcon(QStringLiteral(":/dusk/resources/icons/16/Type/Light.svg")));
    impl.baking->setToolTip(menuText(68));
    addAction(impl.baking);

    // One row per step action. The pointer to member says which field of Impl receives the action,
    // so the loop below can serve all four.
    struct StepRow {
        noon::Action* Impl::*action;
        int textId;
        const char* shortcut;
        SelectionController::Context context;
        Type type;
        int offset;
    };
    const StepRow steps[] = {
        {&Impl::nextCamera, 69, "Shift+PgUp", SelectionController::CameraContext, Type::Camera, 1},
        {&Impl::previousCamera, 70, "Shift+PgDown", SelectionController::CameraContext, Type::Camera, -1},
        {&Impl::nextEnvironment, 71, "Ctrl+PgUp", SelectionController::EnvironmentContext, Type::Environment,
         1},
        {&Impl::previousEnvironment, 72, "Ctrl+PgDown", SelectionController::EnvironmentContext,
         Type::Environment, -1},
    };
    for (const StepRow& row : steps) {
        noon::Action* action =
            impl.makeAction(QKeySequence(QString::fromLatin1(row.shortcut)), ready,
                            [&impl, row] { impl.step(row.context, row.type, row.offset); });
        action->setText(menuText(row.textId));
        impl.*row.action = action;
        addAction(action);
    }

    // The conditions are evaluated on request, so whatever may change their answer has to call
    // updateActions. The level matters to the bake alone; the document's own changes arrive
    // through Impl.
    connect(windowMenu, &WindowMenuController::mainWindowActivated, this, [this] { updateActions(); });
    connect(&interface, &InterfaceSettings::levelChanged, this, [this] { updateActions(); });
}

// Defined here, where Impl is a complete type, which the unique_ptr needs in order to delete it.
RenderMenuController::~RenderMenuController() = default;

noon::Action* RenderMenuController::renderWindowAction() const {
    return m_impl->renderWindow;
}

noon::Action* RenderMenuController::bakingAction() const {
    return m_impl->baking;
}

noon::Action* RenderMenuController::nextCameraAction() const {
    return m_impl->nextCamera;
}

noon::Action* RenderMenuController::previousCameraAction() const {
    return m_impl->previousCamera;
}

noon::Action* RenderMenuController::nextEnvironmentAction() const {
    return m_impl->nextEnvironment;
}

noon::Action* RenderMenuController::previousEnvironmentAction() const {
    return m_impl->previousEnvironment;
}

// Points into the optional held by Impl: the caller must not delete it, and it is valid only as
// long as the controller.
RenderMessageWindow* RenderMenuController::renderMessageWindow() const {
    return m_impl->messages ? &*m_impl->messages : nullptr;
}

// Each call makes another window, and nothing here keeps track of them.
RenderWindowWidget* RenderMenuController::showRenderWindow() {
    auto* window = new RenderWindowWidget(&m_impl->app);
    window->show();
    window->raise();
    return window;
}

ProgressMessageWindow* RenderMenuController::bake() {
    dawn::RenderEngine& engine = m_impl->app.engineController().renderEngine();
    // The task is started before any window is made, so a refusal leaves nothing to undo. The
    // warning blocks until it is answered and belongs to the active window, or to none if the
    // program has no active window.
    if (!engine.startTask(dawn::RenderEngine::Baking, {})) {
        QMessageBox box(
            QMessageBox::Warning, translate("Common", "TXT_WarningDialogTitle", "Warning"),
            translate("Render", "TXT_RenderAlreadyRunning", "A render or bake is already running."),
            QMessageBox::Ok, QApplication::activeWindow());
        box.exec();
        return nullptr;
    }
    QWidget* parent = m_impl->windowMenu.mainWindow();
    auto* progress = new ProgressMessageWindow(&m_impl->app, parent);
    // Cancels only while a bake runs: the window lingers a moment after its task has ended.
    connect(progress, &ProgressMessageWindow::cancelClicked, progress, [&engine] {
        if (engine.state() == dawn::RenderEngine::Baking) {
            engine.startTask(0, {});
        }
    });
    progress->show();
    progress->raise();
    return progress;
}

} // namespace quorin::dusk
