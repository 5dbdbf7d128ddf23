#include "noon/widgets/Menu.h"

namespace quorin::noon {

Menu::~Menu() = default;

void Menu::updateState() {
    if (m_enabledCondition) setEnabled(m_enabledCondition());
    if (m_visibleCondition) setVisible(m_visibleCondition());
}

} // namespace quorin::noon
