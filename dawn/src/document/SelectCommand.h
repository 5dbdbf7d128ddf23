#pragma once

#include "foundation/command/Command.h"

#include "entt/entt.hpp"

#include <cstdint>

namespace quorin::dawn {

class Document;

// Takes one entity out of the selection of one selection context when the command is done
// (flag bit 0) and/or when it is undone (flag bit 1). Creation and destruction push it so that
// an entity that is going away, or coming back after an undo, is never left selected.
//
// The Environment, Camera, View and VisibilityConfig contexts always show exactly one entity and
// refuse a removal: when the entity is the one shown there, the selection passes to the most
// recent other alive entity of the context's kinds, or to the null entity when there is none.
class SelectCommand final : public foundation::Command {
public:
    // The only mode the command applies: removal from the selection.
    static constexpr std::uint32_t mode = 3;
    static constexpr std::uint8_t onRedo = 1;
    static constexpr std::uint8_t onUndo = 2;

    SelectCommand(Document& document, entt::entity entity, std::uint64_t context, std::uint8_t flags);

    // Always true: the command is kept even when the entity was not selected.
    bool redo() override;
    void undo() override;

private:
    entt::entity m_entity;
    Document* m_document;
    std::uint64_t m_context;
    std::uint32_t m_mode = mode;
    std::uint8_t m_flags;
};

// Removes `entity` from the selection of `context` (see SelectCommand): at the system level at
// once, returning true; otherwise through a SelectCommand with `flags`, returning the push's
// result.
bool select(Document& document, entt::entity entity, std::uint64_t context, std::uint8_t flags);

// Removes `entity` from the selection of `context` now, as SelectCommand does.
void deselectNow(Document& document, entt::entity entity, std::uint64_t context);

} // namespace quorin::dawn
