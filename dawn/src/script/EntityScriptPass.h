#pragma once

#include <memory>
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
class EntityScriptPass {
public:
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

private:
    std::vector<std::weak_ptr<foundation::Task>> m_tasks;
};

} // namespace quorin::dawn
