/*
 * Takes an entity out of a context's selection, either at once or through a command on the
 * document's stack. The command holds no earlier selection: both its directions perform the same
 * removal, each only if its flag bit is set, so undoing it never selects the entity again.
 */
#include "document/SelectCommand.h"

#include "document/Archetypes.h"
#include "document/Document.h"
#include "document/KindLists.h"
#include "document/SelectionManager.h"
#include "foundation/command/CommandStack.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace quorin::dawn {

SelectCommand::SelectCommand(Document& document, entt::entity entity, std::uint64_t context,
                             std::uint8_t flags)
    : m_entity(entity), m_document(&document), m_context(context), m_flags(flags) {}

bool SelectCommand::redo() {
    // With flags of 3 both directions deselect; with 2 doing the command changes nothing and only
    // undo deselects.
    if ((m_flags & onRedo) != 0) {
        deselectNow(*m_document, m_entity, m_context);
    }
    return true;
}

void SelectCommand::undo() {
    if ((m_flags & onUndo) != 0) {
        deselectNow(*m_document, m_entity, m_context);
    }
}

void deselectNow(Document& document, entt::entity entity, std::uint64_t context) {
    SelectionManager& manager = document.selectionManager();
    // Tests whether the request was accepted, not whether it changed something: an entity that was
    // not selected gives a contained false and is done here too.
    if (manager.select({entity}, context, SelectionManager::Remove).has_value()) {
        return;
    }
    // A context that always shows one entity refuses the removal: hand its place to another.
    const std::vector<entt::entity> current = manager.selection(context);
    // Another entity is shown there, so its place must not be taken.
    if (std::find(current.begin(), current.end(), entity) == current.end()) {
        return;
    }
    const entt::entity replacement =
        firstOtherEntityOfKinds(document, static_cast<Archetype::Type>(context), entity);
    // Replace with exactly one id is the request that such a context accepts.
    static_cast<void>(manager.select({replacement}, context, SelectionManager::Replace));
}

bool select(Document& document, entt::entity entity, std::uint64_t context, std::uint8_t flags) {
    // No command is pushed here, so `flags` has no effect.
    if (archetypeLevel(document, entity) == ArchetypeLevel::System) {
        deselectNow(document, entity, context);
        return true;
    }
    return document.commandStack().push(std::make_unique<SelectCommand>(document, entity, context, flags));
}

} // namespace quorin::dawn
