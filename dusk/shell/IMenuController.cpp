/*
 * Keeps a menu's commands and dependent widgets, and refreshes their states on request. Adding or
 * removing a command changes the local list first and then the command manager, if there is one.
 * The update methods walk the lists and do nothing until called.
 */
#include "dusk/shell/IMenuController.h"

#include "dusk/core/CommandManager.h"

#include "noon/widgets/Action.h"

namespace quorin::dusk {

IMenuController::IMenuController(CommandManager* commandManager) : m_commandManager(commandManager) {
    // The command manager's signals carry the actions the menu controllers make; registered here,
    // they also cross threads.
    qRegisterMetaType<noon::Action*>();
}

IMenuController::~IMenuController() = default;

void IMenuController::addAction(noon::Action* action) {
    m_actions.append(action);
    if (m_commandManager != nullptr) {
        m_commandManager->addAction(action);
    }
}

void IMenuController::removeAction(noon::Action* action) {
    m_actions.removeAll(action);
    if (m_commandManager != nullptr) {
        m_commandManager->removeAction(action);
    }
}

void IMenuController::updateActions() {
    for (noon::Action* action : m_actions) {
        action->updateState();
    }
}

void IMenuController::addWidget(QWidget* widget, std::function<bool()> enabled,
                                std::function<bool()> visible) {
    m_widgets.push_back({widget, std::move(enabled), std::move(visible)});
}

void IMenuController::updateWidgets() {
    for (const Widget& entry : m_widgets) {
        // The guarded pointer turns null when the widget is deleted elsewhere; its entry stays in
        // the list.
        if (entry.widget.isNull()) {
            continue;
        }
        // Calling an empty std::function would throw, so each predicate is tested first.
        if (entry.enabled) {
            entry.widget->setEnabled(entry.enabled());
        }
        if (entry.visible) {
            entry.widget->setVisible(entry.visible());
        }
    }
}

} // namespace quorin::dusk
