#pragma once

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
    // Binds the action (not owned; it must outlive the binding), replacing a previous one.
    void setAction(Action* action);

private:
    void updateFromAction();

    Action* m_action{nullptr};
};

} // namespace quorin::noon
