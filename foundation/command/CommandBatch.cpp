/*
 * Ties beginBatch and endBatch to a scope, so that an early return or an exception also closes the
 * batch.
 */
#include "foundation/command/CommandBatch.h"

#include "foundation/command/CommandStack.h"

namespace quorin::foundation {

CommandBatch::CommandBatch(CommandStack& stack, bool open) : m_stack(&stack), m_opened(open) {
    if (m_opened) {
        m_stack->beginBatch();
    }
}

CommandBatch::~CommandBatch() {
    if (m_opened) {
        m_stack->endBatch();
    }
}

} // namespace quorin::foundation
