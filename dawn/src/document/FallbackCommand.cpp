/*
 * Moves a selection off one entity, either at once or as a command on the document's stack. The
 * command keeps only the entity, context, kinds and flags, and looks up the selection and the
 * replacement each time it runs, so redo and undo act on the state they find.
 */
#include "document/FallbackCommand.h"

#include "document/Archetypes.h"
#include "document/Document.h"
#include "document/KindLists.h"
#include "document/SelectionManager.h"
#include "foundation/command/CommandStack.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace quorin::dawn {

FallbackCommand::FallbackCommand(Document& document, entt::entity entity, std::uint64_t context,
                                 std::uint64_t kinds, std::uint8_t flags)
    : m_entity(entity), m_document(&document), m_context(context), m_kinds(kinds), m_flags(flags) {}

bool FallbackCommand::redo() {
    if ((m_flags & onRedo) != 0) {
        applySelectionFallback(*m_document, m_entity, m_context, m_kinds);
    }
    return true;
}

// Does not bring back the selection from before redo; it runs the same fallback, and only if the
// onUndo bit is set.
void FallbackCommand::undo() {
    if ((m_flags & onUndo) != 0) {
        applySelectionFallback(*m_document, m_entity, m_context, m_kinds);
    }
}

void applySelectionFallback(Document& document, entt::entity entity, std::uint64_t context,
                            std::uint64_t kinds) {
    SelectionManager& manager = document.selectionManager();
    const std::vector<entt::entity> current = manager.selection(context);
    if (std::find(current.begin(), current.end(), entity) == current.end()) {
        return;
    }
    // With three selected, removing one leaves two. With one or two, the whole selection is
    // replaced by a single entity, so a second selected entity is dropped too unless it is the
    // replacement.
    if (current.size() >= 3) {
        static_cast<void>(manager.select({entity}, context, SelectionManager::Remove));
        return;
    }
    const entt::entity replacement =
        firstOtherEntityOfKinds(document, static_cast<Archetype::Type>(kinds), entity);
    static_cast<void>(manager.select({replacement}, context, SelectionManager::Replace));
}

bool pushFallbackCommand(Document& document, entt::entity entity, std::uint64_t context, std::uint64_t kinds,
                         std::uint8_t flags) {
    // At the system level nothing goes on the stack, and the flags are not consulted.
    if (archetypeLevel(document, entity) == ArchetypeLevel::System) {
        applySelectionFallback(document, entity, context, kinds);
        return true;
    }
    return document.commandStack().push(
        std::make_unique<FallbackCommand>(document, entity, context, kinds, flags));
}

} // namespace quorin::dawn
