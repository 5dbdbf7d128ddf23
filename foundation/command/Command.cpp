/*
 * Supplies the defaults of a command that does nothing: redo reports no effect, so
 * CommandStack::push does not record such a command.
 */
#include "foundation/command/Command.h"

#include "foundation/time/SteadyClock.h"

namespace quorin::foundation {

Command::Command() : m_timeStamp(steadyNanoseconds()) {}

Command::~Command() = default;

bool Command::redo() {
    return false;
}

void Command::undo() {}

void Command::discardUndone() {}

void Command::discardDone() {}

bool Command::merge(Command& /*newer*/) {
    return false;
}

} // namespace quorin::foundation
