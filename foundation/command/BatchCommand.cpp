/*
 * Runs a group of commands as one, forward for redo and discardDone, backward for undo,
 * discardUndone and destruction, so that later commands are unwound before the earlier ones they
 * may build on.
 */
#include "foundation/command/BatchCommand.h"

namespace quorin::foundation {

BatchCommand::~BatchCommand() {
    // The deque's own destructor promises no order for its elements.
    while (!m_commands.empty()) {
        m_commands.pop_back();
    }
}

bool BatchCommand::redo() {
    bool allTookEffect = true;
    for (const auto& command : m_commands) {
        // Called outside the && so that an earlier false cannot short-circuit it away.
        const bool tookEffect = command->redo();
        allTookEffect = allTookEffect && tookEffect;
    }
    return allTookEffect;
}

void BatchCommand::undo() {
    for (auto command = m_commands.rbegin(); command != m_commands.rend(); ++command) {
        (*command)->undo();
    }
}

void BatchCommand::discardUndone() {
    for (auto command = m_commands.rbegin(); command != m_commands.rend(); ++command) {
        (*command)->discardUndone();
    }
}

void BatchCommand::discardDone() {
    for (const auto& command : m_commands) {
        command->discardDone();
    }
}

} // namespace quorin::foundation
