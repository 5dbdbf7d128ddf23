#pragma once

// The undo history of a test document as the tests of the handles look at it: a clock that only
// moves when told, so that whether two edits merge is decided by the test, and undo and redo
// that take effect at once instead of on the next tick.

#include "document/Document.h"

#include "foundation/command/CommandStack.h"
#include "foundation/time/SteadyClock.h"

#include <cstddef>
#include <cstdint>

namespace quorin::test {

class History {
public:
    explicit History(dawn::Document& document) : m_document(&document), m_clock([this] { return m_now; }) {}

    // Moves the clock on; a second is beyond the merge window.
    void wait(double seconds = 1.0) { m_now += static_cast<std::int64_t>(seconds * 1e9); }

    [[nodiscard]] std::size_t size() const { return m_document->commandStack().history().size(); }

    void undo() {
        m_document->commandStack().undo();
        m_document->commandStack().processRequests();
    }
    void redo() {
        m_document->commandStack().redo();
        m_document->commandStack().processRequests();
    }

private:
    dawn::Document* m_document;
    std::int64_t m_now = 1'000'000'000;
    foundation::ScopedClockOverride m_clock;
};

} // namespace quorin::test
