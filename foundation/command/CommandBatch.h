#pragma once

namespace quorin::foundation {

class CommandStack;

// Opens a batch of a CommandStack for the guard's scope, so that every command pushed meanwhile
// becomes one undo step. A guard made with `open` false does nothing (work that is never
// recorded passes false).
class CommandBatch {
public:
    CommandBatch(CommandStack& stack, bool open);
    ~CommandBatch();
    CommandBatch(const CommandBatch&) = delete;
    CommandBatch& operator=(const CommandBatch&) = delete;

private:
    CommandStack* m_stack;
    bool m_opened;
};

} // namespace quorin::foundation
