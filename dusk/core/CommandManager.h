#pragma once

#include <QObject>

#include <vector>

namespace quorin::noon {
class Action;
}

namespace quorin::dusk {

// The registry of the program's command actions in registration order: the menu controllers
// register what they create, the command palette and the preferences list them from here. It
// owns none of them.
class CommandManager : public QObject {
    Q_OBJECT

public:
    explicit CommandManager(QObject* parent = nullptr);

    [[nodiscard]] const std::vector<noon::Action*>& actions() const { return m_actions; }
    // Appends the action, also when it is already registered.
    void addAction(noon::Action* action);
    // Removes every occurrence; announces the position of the first one.
    void removeAction(noon::Action* action);

signals:
    void actionAdded(quorin::noon::Action* action, int index);
    void actionRemoved(quorin::noon::Action* action, int index);

private:
    std::vector<noon::Action*> m_actions;
};

} // namespace quorin::dusk
