#pragma once

#include <QMenu>

#include <functional>

namespace quorin::noon {

// A menu with an enabled condition and a visible condition; the menu controllers call
// updateState() after refreshing their actions. The visible condition shows or hides the menu's
// entry (its menu action) in the menu bar or parent menu; it never pops the menu up.
class Menu : public QMenu {
    Q_OBJECT

public:
    using QMenu::QMenu;
    ~Menu() override;

    void setEnabledCondition(std::function<bool()> condition) { m_enabledCondition = std::move(condition); }
    void setVisibleCondition(std::function<bool()> condition) { m_visibleCondition = std::move(condition); }
    void updateState();

private:
    std::function<bool()> m_enabledCondition;
    std::function<bool()> m_visibleCondition;
};

} // namespace quorin::noon
