#pragma once

#include "document/ArchetypeLevel.h"
#include "foundation/command/Command.h"

#include "entt/entt.hpp"

namespace quorin::dawn {

class Document;

// The undoable creation of one entity. The first redo creates it; undo soft-deletes it, a later
// redo restores that same entity, and it is erased for good when the history throws the undone
// command away.
class CreateCommand final : public foundation::Command {
public:
    using Create = entt::entity (*)(Document&, ArchetypeLevel);
    using Change = bool (*)(Document&, entt::entity);

    CreateCommand(Document& document, Create create, Change disable, Change restore, Change erase,
                  ArchetypeLevel level);

    bool redo() override;
    void undo() override;
    void discardUndone() override;

    // The created entity; null before the first redo.
    [[nodiscard]] entt::entity entity() const { return m_entity; }

private:
    entt::entity m_entity = entt::null;
    Document* m_document;
    Create m_create;
    Change m_disable;
    Change m_restore;
    Change m_erase;
    ArchetypeLevel m_level;
};

} // namespace quorin::dawn
