#pragma once

#include "script/ScriptTickBudget.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorin::foundation {
class Task;
class TaskList;
} // namespace quorin::foundation

namespace quorin::dawn {

class Document;

// The entity-script pass that both engines run on every tick, after polling their task list: it
// starts the script tasks of the entities whose script text changed, and it keeps them, so that
// the tasks of a document whose content is replaced stop instead of running on against the
// entities of the next one (which may reuse their ids).
//
// Its tasks share one tick budget (ScriptTickBudget): the pass closes each tick's allowance, and
// when scripts had to wait it writes a journal warning naming them, at most once a second (the
// names of the scripts that waited meanwhile are gathered into the next warning).
class EntityScriptPass {
public:
    explicit EntityScriptPass(const ScriptTickBudget::Limits& limits = ScriptTickBudget::Limits{});

    // Gives each entity marked Changed<ScriptComponent> (last marked first) the task of its kind
    // and material model on `tasks` (none for a soft-deleted entity, an overlay material or a
    // kind without scripts) and removes the marker in every case.
    void run(Document& document, foundation::TaskList& tasks);
    // The content is about to be replaced: every task the pass made asks to be cancelled, and
    // ends at its next poll without running its script again.
    void cancelAll();
    // A project was opened: marks every entity with a script text as changed, so that the next
    // pass starts the project's scripts (loading leaves no change markers).
    static void markToStart(Document& document);

    // The budget the pass's tasks share.
    [[nodiscard]] const ScriptTickBudget& budget() const { return *m_budget; }

private:
    void reportWaiting(Document& document);

    std::shared_ptr<ScriptTickBudget> m_budget;
    std::vector<std::weak_ptr<foundation::Task>> m_tasks;
    // Scripts that waited and are not yet in a warning, and when the last warning was written.
    std::vector<std::string> m_unreported;
    std::optional<std::int64_t> m_lastWarning;
};

} // namespace quorin::dawn
