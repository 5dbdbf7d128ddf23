#pragma once

#include "foundation/command/CommandStack.h"
#include "foundation/observer/SubjectObserver.h"

namespace quorin::foundation {

// Told of every change of a CommandStack's history: a command recorded, an undo or a redo
// queued, the history cleared, and after each of those `changed`. Observers attach to one stack
// when constructed and detach when destroyed.
class CommandStackObserver : public SubjectObserver<CommandStack, CommandStackObserver> {
public:
    using SubjectObserver::SubjectObserver;

    virtual void pushed() {}
    virtual void undone() {}
    virtual void redone() {}
    virtual void cleared() {}
    virtual void changed() {}
};

} // namespace quorin::foundation
