/*
 * Changes the list first and emits afterwards, so a slot that reads the list sees it already
 * updated.
 */
#include "dusk/core/CommandManager.h"

#include <algorithm>

namespace quorin::dusk {

CommandManager::CommandManager(QObject* parent) : QObject(parent) {}

void CommandManager::addAction(noon::Action* action) {
    const int index = static_cast<int>(m_actions.size());
    m_actions.push_back(action);
    emit actionAdded(action, index);
}

void CommandManager::removeAction(noon::Action* action) {
    const auto first = std::find(m_actions.begin(), m_actions.end(), action);
    if (first == m_actions.end()) {
        return;
    }
    // Taken before the erase, which invalidates the iterator: removing a from [a, b, a] leaves [b]
    // and announces 0 once.
    const int index = static_cast<int>(first - m_actions.begin());
    m_actions.erase(std::remove(first, m_actions.end(), action), m_actions.end());
    emit actionRemoved(action, index);
}

} // namespace quorin::dusk
