#pragma once

#include "foundation/command/BatchCommand.h"
#include "foundation/command/Command.h"
#include "foundation/observer/Subject.h"

#include <cstdint>
#include <deque>
#include <memory>

namespace quorin::foundation {

class CommandStackObserver;

// The undo history of a document. Pushing a command executes and records it; a command of the
// same type pushed within half a second of the previous one is offered to it for merging, so a
// stream of quick edits becomes one entry. Undo and redo move the history's index at once and
// tell the observers, but the commands themselves are reverted or re-executed later, one queued
// request per `processRequests` (the program's tick). While a batch is open, pushed commands
// collect into it and become one entry when it closes. Used from the GUI thread only.
class CommandStack : public Subject<CommandStackObserver> {
public:
    // A queued move through the history: the position of the command to revert or re-execute.
    struct Request {
        enum class Kind : std::uint32_t {
            Redo = 0,
            Undo = 1,
        };

        Kind kind;
        std::uint64_t index;

        friend bool operator==(const Request&, const Request&) = default;
    };

    // Commands pushed within this many seconds of the previous one are offered for merging.
    static constexpr double mergeWindowSeconds = 0.5;

    // `limit` is the largest number of entries the history keeps.
    explicit CommandStack(const std::uint64_t& limit);
    // Destroys the open batches and then the history, without telling any command to discard.
    ~CommandStack();
    CommandStack(const CommandStack&) = delete;
    CommandStack& operator=(const CommandStack&) = delete;

    // Applies the queued requests, then executes `command` and records it. Returns false, and
    // destroys the command, when its execution took no effect (or there is no command).
    bool push(std::unique_ptr<Command> command);

    // Queue a request when possible and tell the observers at once.
    void undo();
    void redo();

    // Applies the oldest queued request, if any. A request whose position no longer exists in the
    // history is dropped without effect.
    void processRequests();

    [[nodiscard]] bool canUndo() const;
    [[nodiscard]] bool canRedo() const;

    // Forgets the history and the open batches without telling any command to discard, and ends
    // an open batch's step. Queued requests stay; they find nothing and are dropped.
    void clear();

    // Opens a batch; the outermost one tells the observers `applying`.
    void beginBatch();
    // Closes the innermost open batch: dropped when empty, otherwise recorded as one command
    // (in the enclosing batch, or in the history); closing the outermost one tells the observers
    // `applied`. Does nothing when no batch is open.
    void endBatch();

    [[nodiscard]] std::uint64_t limit() const { return m_limit; }
    // Number of done commands; those from this position on form the redo tail.
    [[nodiscard]] std::uint64_t index() const { return m_index; }
    [[nodiscard]] const BatchCommand::Commands& history() const { return m_history; }
    [[nodiscard]] const std::deque<Request>& requests() const { return m_requests; }
    [[nodiscard]] bool isBatchOpen() const { return !m_batches.empty(); }

private:
    enum class Recorded { Merged, Appended };

    void add(std::unique_ptr<Command> command);
    void discardRedoTail();
    static Recorded mergeOrAppend(BatchCommand::Commands& commands, std::unique_ptr<Command> command);
    void applyRequest(const Request& request);

    BatchCommand::Commands m_history;
    std::deque<std::unique_ptr<BatchCommand>> m_batches;
    std::uint64_t m_index = 0;
    const std::uint64_t m_limit;
    std::deque<Request> m_requests;
};

} // namespace quorin::foundation
