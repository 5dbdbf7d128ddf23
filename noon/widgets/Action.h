/*
 * Command state here is pulled rather than pushed: the owner hands in predicates, and the update
 * methods ask them again when called. Triggering goes the other way, through a connection to
 * QAction's own signal. The description and the shortcuts are stored values with change signals,
 * and the editable flag decides whether setUserShortcut has any effect.
 */
#pragma once

#include <QAction>
#include <QKeySequence>

#include <functional>

namespace quorin::noon {

// A QAction for an application command: a callback run when triggered, predicates for its
// enabled, checked and visible states, a description for the command palette, and a shortcut
// the user may change that remembers the default it replaced.
class Action : public QAction {
    Q_OBJECT
    Q_PROPERTY(bool shortcutEditable READ shortcutEditable WRITE setShortcutEditable NOTIFY shortcutEditableChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY descriptionChanged)
    Q_PROPERTY(QKeySequence userShortcut READ userShortcut WRITE setUserShortcut NOTIFY userShortcutChanged)

public:
    Action(const QKeySequence& shortcut, Qt::ShortcutContext context, QObject* parent);
    Action(const QString& text, QObject* parent);
    explicit Action(QObject* parent);

    // Replaces the earlier callback rather than adding a second one.
    void setOnTriggered(std::function<void()> callback);
    void setEnabledCondition(std::function<bool()> predicate);
    void setCheckedCondition(std::function<bool()> predicate);
    void setVisibleCondition(std::function<bool()> predicate);

    // Asks the enabled, checked and visible predicates again, in that order, skipping those not
    // set.
    void updateState();
    void updateEnabled();
    void updateVisible();

    [[nodiscard]] bool shortcutEditable() const { return m_shortcutEditable; }
    void setShortcutEditable(bool editable);
    [[nodiscard]] bool shortcutEditedByUser() const { return m_shortcutEditedByUser; }
    [[nodiscard]] const QString& description() const { return m_description; }
    void setDescription(const QString& text);
    // Empty until the first user edit, when the shortcut then in force is copied here.
    [[nodiscard]] const QKeySequence& defaultShortcut() const { return m_defaultShortcut; }
    [[nodiscard]] const QKeySequence& userShortcut() const { return m_userShortcut; }
    void setUserShortcut(const QKeySequence& shortcut);

signals:
    void shortcutEditableChanged();
    void userShortcutChanged();
    void shortcutEditedByUserChanged();
    void descriptionChanged();

private:
    bool m_shortcutEditable{false};
    bool m_shortcutEditedByUser{false};
    QString m_description;
    QKeySequence m_defaultShortcut;
    QKeySequence m_userShortcut;
    // Kept so that setOnTriggered can cut this one connection and leave other listeners of
    // triggered alone.
    QMetaObject::Connection m_triggeredConnection;
    std::function<void()> m_onTriggered;
    std::function<bool()> m_enabledCondition;
    std::function<bool()> m_checkedCondition;
    std::function<bool()> m_visibleCondition;
};

} // namespace quorin::noon
