/*
 * Mirrors an action onto a push button: the action's changed signal copies its text, tips, icon
 * and state over, and a click on the button triggers the action. Binding copies the state once at
 * the start, since a connection brings nothing over until the next change.
 */
#include "noon/widgets/ActionButton.h"

#include "noon/widgets/Action.h"

namespace quorin::noon {

ActionButton::ActionButton(QWidget* parent) : QPushButton(parent) {
    setDefault(true);
    setFocusPolicy(Qt::NoFocus);
}

ActionButton::~ActionButton() = default;

void ActionButton::setAction(Action* action) {
    if (m_action != nullptr && m_action != action) {
        disconnect(m_action, &QAction::changed, this, &ActionButton::updateFromAction);
        disconnect(this, &QAbstractButton::clicked, m_action, &QAction::trigger);
    }
    m_action = action;
    if (action == nullptr) return;
    updateFromAction();
    connect(action, &QAction::changed, this, &ActionButton::updateFromAction);
    connect(this, &QAbstractButton::clicked, action, &QAction::trigger);
}

void ActionButton::updateFromAction() {
    if (m_action == nullptr) return;
    setText(m_action->text());
    setStatusTip(m_action->statusTip());
    setToolTip(m_action->toolTip());
    setIcon(m_action->icon());
    setEnabled(m_action->isEnabled());
    // Has to come before setChecked, which a button that is not checkable ignores.
    setCheckable(m_action->isCheckable());
    setChecked(m_action->isChecked());
}

} // namespace quorin::noon
