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
// collect into it and become one entry when it closes. While a gesture is open (a drag, from its
// press to its release), the commands it records join one entry whatever the time between them;
// time decides only for edits made without a press and a release. Used from the GUI thread only.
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

    // Commands pushed within this many seconds of the previous one are offered for merging
    // (outside a gesture).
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

    // Opens a gesture: the first command recorded from now on starts an entry of its own (it never
    // merges into an earlier one), and every later command recorded before the gesture closes
    // joins that entry, merged into its last command when they merge, else kept after it, however
    // long the time between them. An undo or a redo meanwhile ends the entry: the next command
    // starts another. Gestures nest; the outermost one counts. Commands pushed into an open batch
    // reach the gesture's entry when their batch closes.
    void beginGesture();
    // Closes the innermost open gesture; after the outermost one the next command starts an
    // entry of its own. Does nothing when no gesture is open.
    void endGesture();
    [[nodiscard]] bool isGestureOpen() const { return m_gestures > 0; }

    [[nodiscard]] std::uint64_t limit() const { return m_limit; }
    // Number of done commands; those from this position on form the redo tail.
    [[nodiscard]] std::uint64_t index() const { return m_index; }
    [[nodiscard]] const BatchCommand::Commands& history() const { return m_history; }
    [[nodiscard]] const std::deque<Request>& requests() const { return m_requests; }
    [[nodiscard]] bool isBatchOpen() const { return !m_batches.empty(); }

private:
    enum class Recorded { Merged, Appended };

    // Whether a command merges into the one before it only within the merge window.
    enum class Merging { WithinWindow, AnyTime };

    void add(std::unique_ptr<Command> command);
    void discardRedoTail();
    // The last history entry takes `command` as the open gesture's.
    void joinGesture(std::unique_ptr<Command> command);
    // The next command starts an entry of its own, or merges by time as any other: the history
    // moved, or the gesture closed.
    void endGestureEntry();
    static Recorded mergeOrAppend(BatchCommand::Commands& commands, std::unique_ptr<Command> command,
                                  Merging merging);
    void applyRequest(const Request& request);

    BatchCommand::Commands m_history;
    std::deque<std::unique_ptr<BatchCommand>> m_batches;
    std::uint64_t m_index = 0;
    const std::uint64_t m_limit;
    std::deque<Request> m_requests;
    // Open gestures; whether the last history entry is the open gesture's, and whether that entry
    // is a batch the gesture made of commands that did not merge.
    std::uint64_t m_gestures = 0;
    bool m_gestureEntry = false;
    bool m_gestureBatch = false;
    // The last history entry takes no command by time: it is a closed gesture's.
    bool m_sealed = false;
};

} // namespace quorin::foundation
