#pragma once

#include <QPointer>
#include <QPushButton>

namespace quorin::noon {

class Action;

// A push button that shows and triggers one command action, kept in step with it. It never takes
// the keyboard focus and is drawn as a default button, in the primary colours.
class ActionButton : public QPushButton {
    Q_OBJECT

public:
    explicit ActionButton(QWidget* parent = nullptr);
    ~ActionButton() override;

    [[nodiscard]] Action* action() const { return m_action; }
    // Binds the action (not owned), replacing a previous one; an action deleted while bound leaves
    // the button unbound.
    void setAction(Action* action);

private:
    void updateFromAction();

    QPointer<Action> m_action;
};

} // namespace quorin::noon
