#pragma once

// A fixture over a TestDocument for the tests of edits and their undo: undo and redo take effect
// at once instead of on the next tick.

#include "dawn/support/TestDocument.h"

#include "document/Registry.h"
#include "document/components/StateMarkers.h"
#include "foundation/command/CommandStack.h"

#include <gtest/gtest.h>

namespace quorin::test {

class UndoDocumentTest : public ::testing::Test {
protected:
    foundation::CommandStack& stack() { return document.commandStack(); }
    dawn::Registry& registry() { return document.registry(); }
    // Soft-deleted by an edit that may still be undone.
    bool isUndead(entt::entity entity) { return registry().all_of<dawn::UndeadComponent>(entity); }
    void undo() {
        stack().undo();
        stack().processRequests();
    }
    void redo() {
        stack().redo();
        stack().processRequests();
    }

    TestDocument document;
};

} // namespace quorin::test
