#pragma once

#include "foundation/command/Command.h"

#include "entt/entt.hpp"

namespace quorin::dawn {

class Document;

// The undoable, soft destruction of one entity: redo soft-deletes it, undo restores it, and it is
// erased for good only when the done command falls off the history.
class DestroyCommand final : public foundation::Command {
public:
    using Change = bool (*)(Document&, entt::entity);

    DestroyCommand(Document& document, entt::entity entity, Change disable, Change restore, Change erase);

    bool redo() override;
    void undo() override;
    void discardDone() override;

private:
    entt::entity m_entity;
    Document* m_document;
    Change m_disable;
    Change m_restore;
    Change m_erase;
};

} // namespace quorin::dawn
