#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace quorin::noon {
class Action;
}

namespace quorin::dusk {

class CommandManager;

// The common part of the menu controllers: the menu's title, its commands in registration order
// (kept in step with the command manager, through which they reach the command palette and the
// tool bar) and widgets whose enabled and visible states follow predicates. Each controller is a
// QObject first and this second; its actions are its Qt children.
class IMenuController {
public:
    explicit IMenuController(CommandManager* commandManager);
    virtual ~IMenuController();
    IMenuController(const IMenuController&) = delete;
    IMenuController& operator=(const IMenuController&) = delete;

    [[nodiscard]] const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    [[nodiscard]] const QList<noon::Action*>& actions() const { return m_actions; }
    [[nodiscard]] CommandManager* commandManager() const { return m_commandManager; }

    // Appends the action here and in the command manager (twice when added twice).
    void addAction(noon::Action* action);
    // Takes the action out of both lists, every occurrence, so that the two stay in step; the
    // command manager is asked also when this list does not hold it.
    void removeAction(noon::Action* action);
    // Re-evaluates every action's predicates, in order.
    void updateActions();

    // A widget that shows one of the controller's commands; a null predicate leaves that state.
    void addWidget(QWidget* widget, std::function<bool()> enabled, std::function<bool()> visible);
    // Applies the widgets' predicates, in order; widgets deleted since are skipped.
    void updateWidgets();

private:
    struct Widget {
        QPointer<QWidget> widget;
        std::function<bool()> enabled;
        std::function<bool()> visible;
    };

    QString m_name;
    QList<noon::Action*> m_actions;
    std::vector<Widget> m_widgets;
    CommandManager* m_commandManager;
};

} // namespace quorin::dusk
