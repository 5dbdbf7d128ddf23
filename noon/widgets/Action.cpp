/*
 * Runs a callback when a command is triggered and takes its enabled, checked and visible states
 * from predicates. A predicate is asked when it is set and again when one of the update methods
 * runs, so the owner has to call updateState after the data behind the predicates changes. An
 * empty predicate leaves its state as it last was.
 */
#include "noon/widgets/Action.h"

namespace quorin::noon {

Action::Action(const QKeySequence& shortcut, Qt::ShortcutContext context, QObject* parent) : QAction(parent) {
    setShortcut(shortcut);
    setShortcutContext(context);
}

Action::Action(const QString& text, QObject* parent) : QAction(text, parent) {}

Action::Action(QObject* parent) : QAction(parent) {}

void Action::setOnTriggered(std::function<void()> callback) {
    // The connected lambda holds its own copy of the callback, so a new one takes effect through a
    // new connection. The old connection goes first, or both callbacks would run.
    m_onTriggered = std::move(callback);
    disconnect(m_triggeredConnection);
    // An empty callback leaves triggering without effect rather than throwing bad_function_call.
    m_triggeredConnection = connect(this, &QAction::triggered, this, [callback = m_onTriggered] {
        if (callback) callback();
    });
}

void Action::setEnabledCondition(std::function<bool()> predicate) {
    m_enabledCondition = std::move(predicate);
    updateEnabled();
}

void Action::setCheckedCondition(std::function<bool()> predicate) {
    m_checkedCondition = std::move(predicate);
    if (m_checkedCondition) setChecked(m_checkedCondition());
}

void Action::setVisibleCondition(std::function<bool()> predicate) {
    m_visibleCondition = std::move(predicate);
    updateVisible();
}

void Action::updateState() {
    updateEnabled();
    if (m_checkedCondition) setChecked(m_checkedCondition());
    updateVisible();
}

void Action::updateEnabled() {
    if (m_enabledCondition) setEnabled(m_enabledCondition());
}

void Action::updateVisible() {
    if (m_visibleCondition) setVisible(m_visibleCondition());
}

void Action::setShortcutEditable(bool editable) {
    if (m_shortcutEditable == editable) return;
    m_shortcutEditable = editable;
    emit shortcutEditableChanged();
    // QAction's changed() is what ActionButton listens to; the property's own signal would not
    // reach it.
    emit changed();
}

void Action::setDescription(const QString& text) {
    if (m_description == text) return;
    m_description = text;
    emit descriptionChanged();
    emit changed();
}

void Action::setUserShortcut(const QKeySequence& shortcut) {
    if (!m_shortcutEditable || shortcut == m_userShortcut) return;
    if (!m_shortcutEditedByUser) {
        // Captured at the first user edit only, before setShortcut overwrites it: going from
        // Ctrl+S to Ctrl+D and then Ctrl+E leaves Ctrl+S as the default.
        m_defaultShortcut = this->shortcut();
        m_shortcutEditedByUser = true;
        emit shortcutEditedByUserChanged();
    }
    m_userShortcut = shortcut;
    setShortcut(shortcut);
    emit userShortcutChanged();
}

} // namespace quorin::noon
