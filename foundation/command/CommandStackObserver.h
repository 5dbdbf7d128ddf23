#pragma once

#include "foundation/command/CommandStack.h"
#include "foundation/observer/SubjectObserver.h"

namespace quorin::foundation {

// Told of every change of a CommandStack's history: a command recorded, an undo or a redo
// queued, the history cleared, and after each of those `changed`; and of every step of the
// history as it runs: a queued undo or redo as it is applied, and a batch from its opening to its
// closing (the outermost one; a clear ends it too). Observers attach to one stack when
// constructed and detach when destroyed.
class CommandStackObserver : public SubjectObserver<CommandStack, CommandStackObserver> {
public:
    using SubjectObserver::SubjectObserver;

    virtual void pushed() {}
    virtual void undone() {}
    virtual void redone() {}
    virtual void cleared() {}
    virtual void changed() {}
    // A queued undo or redo is about to revert or re-execute its command, or a batch opens, and
    // the command has run or the batch closed: what changes in between is one step, which an
    // observer may take in at once.
    virtual void applying() {}
    virtual void applied() {}
};

} // namespace quorin::foundation
