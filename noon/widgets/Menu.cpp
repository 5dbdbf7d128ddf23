#include "noon/widgets/Menu.h"

#include <QAction>

namespace quorin::noon {

Menu::~Menu() = default;

void Menu::updateState() {
    if (m_enabledCondition) setEnabled(m_enabledCondition());
    // The visible condition governs the menu's entry in its bar or parent menu; showing the menu
    // itself would pop it up as a window of its own.
    if (m_visibleCondition) menuAction()->setVisible(m_visibleCondition());
}

} // namespace quorin::noon
