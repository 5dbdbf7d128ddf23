#include "foundation/command/CommandStack.h"

#include "foundation/command/CommandStackObserver.h"

#include <typeinfo>
#include <utility>

namespace quorin::foundation {

namespace {

constexpr double nanosecondsPerSecond = 1e9;

void destroyLastFirst(BatchCommand::Commands& commands) {
    while (!commands.empty()) {
        commands.pop_back();
    }
}

} // namespace

CommandStack::CommandStack(const std::uint64_t& limit) : m_limit(limit) {}

CommandStack::~CommandStack() {
    while (!m_batches.empty()) {
        m_batches.pop_back();
    }
    destroyLastFirst(m_history);
}

bool CommandStack::push(std::unique_ptr<Command> command) {
    if (!command) {
        return false;
    }
    // A request queued before this push still refers to the history as it was: apply it now, so
    // that the new command runs on, and is recorded in, the state the history describes.
    while (!m_requests.empty()) {
        processRequests();
    }
    if (!command->redo()) {
        return false;
    }
    add(std::move(command));
    return true;
}

void CommandStack::add(std::unique_ptr<Command> command) {
    if (!m_batches.empty()) {
        mergeOrAppend(m_batches.back()->m_commands, std::move(command), Merging::WithinWindow);
        return;
    }
    discardRedoTail();
    if (m_gestureEntry && !m_history.empty()) {
        joinGesture(std::move(command));
        return;
    }
    // A gesture's first command starts its entry, and a closed gesture's entry takes nothing more:
    // a drag is one step of its own, however close in time to the edits around it.
    if (isGestureOpen() || m_sealed) {
        m_history.push_back(std::move(command));
    } else if (mergeOrAppend(m_history, std::move(command), Merging::WithinWindow) == Recorded::Merged) {
        return;
    }
    m_sealed = false;
    m_gestureEntry = isGestureOpen();
    m_gestureBatch = false;
    ++m_index;
    if (m_history.size() > m_limit) {
        m_history.front()->discardDone();
        m_history.pop_front();
        --m_index;
    }
    notify(&CommandStackObserver::pushed);
    notify(&CommandStackObserver::changed);
}

void CommandStack::joinGesture(std::unique_ptr<Command> command) {
    std::unique_ptr<Command>& entry = m_history.back();
    const std::int64_t stamp = command->m_timeStamp;
    if (m_gestureBatch) {
        mergeOrAppend(static_cast<BatchCommand&>(*entry).m_commands, std::move(command), Merging::AnyTime);
    } else {
        BatchCommand::Commands commands;
        commands.push_back(std::move(entry));
        if (mergeOrAppend(commands, std::move(command), Merging::AnyTime) == Recorded::Merged) {
            entry = std::move(commands.front());
        } else {
            // Commands that do not merge (another property, another entity) become one batch.
            auto batch = std::make_unique<BatchCommand>();
            batch->m_commands = std::move(commands);
            entry = std::move(batch);
            m_gestureBatch = true;
        }
    }
    entry->m_timeStamp = stamp;
}

void CommandStack::beginGesture() {
    if (m_gestures++ == 0) {
        m_gestureEntry = false;
        m_gestureBatch = false;
    }
}

void CommandStack::endGestureEntry() {
    m_gestureEntry = false;
    m_gestureBatch = false;
    m_sealed = false;
}

void CommandStack::endGesture() {
    if (m_gestures == 0) {
        return;
    }
    if (--m_gestures == 0) {
        const bool recorded = m_gestureEntry;
        endGestureEntry();
        m_sealed = recorded;
    }
}

void CommandStack::discardRedoTail() {
    while (m_history.size() > m_index) {
        m_history.back()->discardUndone();
        m_history.pop_back();
    }
}

CommandStack::Recorded CommandStack::mergeOrAppend(BatchCommand::Commands& commands,
                                                   std::unique_ptr<Command> command, Merging merging) {
    if (!commands.empty()) {
        Command& last = *commands.back();
        Command& newer = *command;
        // Only the exact same type merges: a common base says nothing about what the two change.
        const bool sameType = typeid(last) == typeid(newer);
        const double secondsApart =
            static_cast<double>(newer.m_timeStamp - last.m_timeStamp) / nanosecondsPerSecond;
        const bool inTime = merging == Merging::AnyTime || secondsApart < mergeWindowSeconds;
        if (sameType && inTime && last.merge(newer)) {
            last.m_timeStamp = newer.m_timeStamp;
            return Recorded::Merged;
        }
    }
    commands.push_back(std::move(command));
    return Recorded::Appended;
}

void CommandStack::undo() {
    if (!canUndo()) {
        return;
    }
    --m_index;
    endGestureEntry();
    m_requests.push_back({Request::Kind::Undo, m_index});
    notify(&CommandStackObserver::undone);
    notify(&CommandStackObserver::changed);
}

void CommandStack::redo() {
    if (!canRedo()) {
        return;
    }
    endGestureEntry();
    m_requests.push_back({Request::Kind::Redo, m_index});
    ++m_index;
    notify(&CommandStackObserver::redone);
    notify(&CommandStackObserver::changed);
}

void CommandStack::processRequests() {
    if (m_requests.empty()) {
        return;
    }
    // Taken off the queue first, so that a command reverting itself finds a consistent queue.
    const Request request = m_requests.front();
    m_requests.pop_front();
    applyRequest(request);
}

void CommandStack::applyRequest(const Request& request) {
    if (request.index >= m_history.size()) {
        return;
    }
    Command& command = *m_history[request.index];
    notify(&CommandStackObserver::applying);
    if (request.kind == Request::Kind::Undo) {
        command.undo();
    } else {
        // A failed re-execution is not reported; the index already moved when the redo was asked.
        static_cast<void>(command.redo());
    }
    notify(&CommandStackObserver::applied);
}

bool CommandStack::canUndo() const {
    return m_batches.empty() && m_index > 0;
}

bool CommandStack::canRedo() const {
    return m_batches.empty() && m_index < m_history.size();
}

void CommandStack::clear() {
    const bool stepOpen = isBatchOpen();
    while (!m_batches.empty()) {
        m_batches.pop_back();
    }
    destroyLastFirst(m_history);
    m_index = 0;
    endGestureEntry();
    notify(&CommandStackObserver::cleared);
    notify(&CommandStackObserver::changed);
    // The open batches' step ends with them: no guard closes it any more.
    if (stepOpen) {
        notify(&CommandStackObserver::applied);
    }
}

// The outermost batch is one step of the history, as an undo or a redo of it is: its commands
// run between `applying` and `applied`, so that a view takes in what they change at once.
void CommandStack::beginBatch() {
    const bool outermost = !isBatchOpen();
    m_batches.push_back(std::make_unique<BatchCommand>());
    if (outermost) {
        notify(&CommandStackObserver::applying);
    }
}

void CommandStack::endBatch() {
    if (m_batches.empty()) {
        return;
    }
    std::unique_ptr<BatchCommand> batch = std::move(m_batches.back());
    m_batches.pop_back();
    if (!batch->m_commands.empty()) {
        add(std::move(batch));
    }
    if (!isBatchOpen()) {
        notify(&CommandStackObserver::applied);
    }
}

} // namespace quorin::foundation
