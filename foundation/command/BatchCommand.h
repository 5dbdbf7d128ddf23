#pragma once

#include "foundation/command/Command.h"

#include <deque>
#include <memory>

namespace quorin::foundation {

// Several commands recorded as one history entry: the commands pushed while a batch of the
// CommandStack was open, in the order they were executed. Doing walks them first to last,
// undoing last to first. A batch never merges with another command.
class BatchCommand : public Command {
public:
    using Commands = std::deque<std::unique_ptr<Command>>;

    BatchCommand() = default;
    // Destroys the commands last first.
    ~BatchCommand() override;

    // Re-executes every command, without stopping at one that returns false; true when all did.
    bool redo() override;
    void undo() override;
    void discardUndone() override;
    void discardDone() override;

    [[nodiscard]] const Commands& commands() const { return m_commands; }

private:
    friend class CommandStack;

    Commands m_commands;
};

} // namespace quorin::foundation
