#pragma once

#include <cstdint>

namespace quorin::foundation {

class CommandStack;

// One undoable change. Its pusher creates it and hands it to a CommandStack, which executes it
// with `redo`, keeps it in the history and later reverts (`undo`) or re-executes (`redo`) it.
// A command is told once, just before it is destroyed, why it leaves the history: undone and
// thrown away with the redo tail (`discardUndone`), or done and fallen off past the history's
// limit (`discardDone`); clearing or destroying the stack tells it neither.
class Command {
public:
    // Takes the time stamp from the steady clock.
    Command();
    virtual ~Command();
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    // Executes the command, the first time and on every redo. Returns whether it took effect; a
    // command whose first execution returns false is not recorded.
    virtual bool redo();
    virtual void undo();
    virtual void discardUndone();
    virtual void discardDone();

    // Asked on the older of two commands of the same type pushed in quick succession: returns
    // true when this command absorbed `newer` (keeping its own undo state and taking the newer
    // one's redo state); the newer command is then destroyed.
    virtual bool merge(Command& newer);

    // Nanoseconds of the steady clock when the command was made, or when the last command that
    // merged into it was made.
    [[nodiscard]] std::int64_t timeStamp() const { return m_timeStamp; }

private:
    friend class CommandStack;

    std::int64_t m_timeStamp;
};

} // namespace quorin::foundation
