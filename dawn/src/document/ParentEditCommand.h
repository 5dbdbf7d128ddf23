#pragma once

#include "api/Transform.h"
#include "foundation/command/Command.h"

#include "entt/entt.hpp"

#include <cstddef>
#include <optional>

namespace quorin::dawn {

class Document;

// The undoable move of a scene item under another parent (null: the top of the scene). Moving
// keeps the item's place in the world, which changes its local transform, and appends it to its
// new parent's children. Undo moves it back and restores exactly what it had: its local
// transform and its place among its former siblings, so that the scene reads as before. Quick
// moves of the same item merge, keeping what it had before the first.
class ParentEditCommand final : public foundation::Command {
public:
    ParentEditCommand(Document& document, entt::entity entity, entt::entity newParent);

    bool redo() override;
    void undo() override;
    bool merge(foundation::Command& newer) override;

private:
    entt::entity m_entity;
    Document* m_document;
    entt::entity m_newParent;
    entt::entity m_oldParent;
    // The item's position among the old parent's children, when it had a parent.
    std::optional<std::size_t> m_oldIndex;
    std::optional<Transform> m_oldTransform;
};

} // namespace quorin::dawn
