/*
 * Creates the edit menu's actions once and then keeps them in step with two sources, the document
 * and the general settings. Document notifications reach the nested observer, which asks the
 * controller to update its actions and widgets. Triggering a mode action only writes the mode to
 * the settings; their change signal then comes back to set the check marks, so the settings stay
 * the one owner of the mode.
 */
#include "dusk/shell/EditMenuController.h"

#include "dusk/core/MenuText.h"
#include "dusk/core/Settings.h"
#include "dusk/shell/AppController.h"

#include "document/Document.h"
#include "document/observers/DocumentObserver.h"

#include "noon/widgets/Action.h"

#include <QIcon>
#include <QLoggingCategory>

#include <array>

namespace quorin::dusk {

Q_LOGGING_CATEGORY(editMenuCategory, "ui.editMenuController")

namespace {

struct ModeRow {
    ActionMode mode;
    int textId;
    const char* icon;
    const char* shortcut;
    int toolTipId;
};

// Row order matters: showMode pairs row i with modeActions[i], and actionModeActions() hands the
// actions out in this order.
constexpr std::array modeRows = {
    ModeRow{ActionMode::Rotate, 26, ":/dusk/resources/icons/16/Tool/Cursor.svg", "Space", 21},
    ModeRow{ActionMode::Pipette, 28, ":/dusk/resources/icons/16/Tool/Pipette.svg", "P", 29},
    ModeRow{ActionMode::Orbit, 30, ":/dusk/resources/icons/16/Tool/spin-around-camera.svg", "O", 31},
    ModeRow{ActionMode::Pan, 22, ":/dusk/resources/icons/16/Tool/Hand.svg", "H", 23},
    ModeRow{ActionMode::Zoom, 24, ":/dusk/resources/icons/16/Tool/Zoom.svg", "Z", 25},
};

} // namespace

struct EditMenuController::Impl final : public dawn::DocumentObserver {
    Impl(EditMenuController& owner, AppController& application)
        : DocumentObserver(application.document()), document(application.document()), controller(owner),
          app(application) {}

    // These three refresh without comparing anything, because the enabled conditions also depend
    // on document.isReady(), which historyChanged does not look at.
    void clearing() override { refresh(); }
    void defaultsCreated() override { refresh(); }
    void loaded(const std::filesystem::path& /*path*/) override { refresh(); }
    // Undo and Redo are refreshed only when their availability changes.
    void historyChanged() override {
        const bool undo = document.canUndo();
        const bool redo = document.canRedo();
        // The first undoable edit turns canUndo from false to true and refreshes; a second edit
        // finds true and true again and stops here.
        if (undo == canUndo && redo == canRedo) {
            return;
        }
        canUndo = undo;
        canRedo = redo;
        refresh();
    }

    void refresh() {
        controller.updateActions();
        controller.updateWidgets();
    }

    noon::Action* makeAction(int textId, const QKeySequence& shortcut, bool autoRepeat) {
        // The controller is handed over as the parent; Impl keeps plain pointers and deletes no
        // action itself.
        auto* action = new noon::Action(shortcut, Qt::WindowShortcut, &controller);
        action->setText(menuText(textId));
        action->setAutoRepeat(autoRepeat);
        return action;
    }

    void createActions();
    void showMode(ActionMode mode);

    dawn::Document& document;
    EditMenuController& controller;
    AppController& app;
    noon::Action* undoAction = nullptr;
    noon::Action* redoAction = nullptr;
    noon::Action* copyAction = nullptr;
    noon::Action* pasteAction = nullptr;
    QList<noon::Action*> modeActions;
    // Last availability seen, kept to detect a change in historyChanged. The enabled conditions
    // ask the document itself.
    bool canUndo = false;
    bool canRedo = false;
};

void EditMenuController::Impl::createActions() {
    const auto ready = [this] {
        return document.isReady();
    };
    // Auto-repeat is on for undo and redo, so holding the keys steps on through the history; the
    // other actions pass false.
    undoAction = makeAction(16, QKeySequence::Undo, true);
    undoAction->setIcon(QIcon(QStringLiteral(":/dusk/resources/icons/16/Action/Undo.svg")));
    undoAction->setEnabledCondition([this] { return document.isReady() && document.canUndo(); });
    undoAction->setOnTriggered([this] { document.undo(); });
    redoAction = makeAction(17, QKeySequence::Redo, true);
    redoAction->setIcon(QIcon(QStringLiteral(":/dusk/resources/icons/16/Action/Redo.svg")));
    redoAction->setEnabledCondition([this] { return document.isReady() && document.canRedo(); });
    redoAction->setOnTriggered([this] { document.redo(); });
    copyAction = makeAction(14, QKeySequence::Copy, false);
    copyAction->setEnabledCondition(ready);
    copyAction->setOnTriggered([] { qCDebug(editMenuCategory, "copy"); });
    pasteAction = makeAction(15, QKeySequence::Paste, false);
    pasteAction->setEnabledCondition(ready);
    pasteAction->setOnTriggered([] { qCDebug(editMenuCategory, "paste"); });
    for (noon::Action* action : {undoAction, redoAction, copyAction, pasteAction}) {
        controller.addAction(action);
    }

    GeneralSettings& general = app.settings().generalSettings();
    for (const ModeRow& row : modeRows) {
        noon::Action* action = makeAction(row.textId, QKeySequence(QString::fromLatin1(row.shortcut)), false);
        action->setIcon(QIcon(QString::fromLatin1(row.icon)));
        action->setToolTip(menuText(row.toolTipId));
        action->setCheckable(true);
        // The signal connected below reports later changes only, so the initial check mark is read
        // from the settings here.
        action->setChecked(general.actionMode() == row.mode);
        action->setEnabledCondition(ready);
        // Qt unchecks a checked action on its trigger: setting the mode again lets the settings'
        // announcement check it once more.
        action->setOnTriggered([&general, mode = row.mode] { general.setActionMode(mode); });
        modeActions.append(action);
        controller.addAction(action);
    }
    // Connected after the loop, when modeActions already holds an action for every row.
    connect(&general, &GeneralSettings::actionModeChanged, &controller,
            [this](ActionMode mode) { showMode(mode); });
}

// Switching to Pan checks index 3 and unchecks the other four. In Qt, setChecked does not emit
// triggered, so this does not write the mode back to the settings.
void EditMenuController::Impl::showMode(ActionMode mode) {
    for (int i = 0; i < modeActions.size(); ++i) {
        modeActions.at(i)->setChecked(modeRows.at(static_cast<std::size_t>(i)).mode == mode);
    }
}

EditMenuController::EditMenuController(AppController* controller, QObject* parent)
    : QObject(parent), IMenuController(&controller->commandManager()),
      m_impl(std::make_unique<Impl>(*this, *controller)) {
    // Runs in the body because createActions adds actions through the controller, whose bases must
    // be constructed by then.
    setName(menuText(13));
    m_impl->createActions();
}

// Defined here, where Impl is complete, as unique_ptr needs for deleting it.
EditMenuController::~EditMenuController() = default;

noon::Action* EditMenuController::undoAction() const {
    return m_impl->undoAction;
}

noon::Action* EditMenuController::redoAction() const {
    return m_impl->redoAction;
}

noon::Action* EditMenuController::copyAction() const {
    return m_impl->copyAction;
}

noon::Action* EditMenuController::pasteAction() const {
    return m_impl->pasteAction;
}

// Refers to the live list inside Impl, so the reference must not outlive the controller.
const QList<noon::Action*>& EditMenuController::actionModeActions() const {
    return m_impl->modeActions;
}

} // namespace quorin::dusk
