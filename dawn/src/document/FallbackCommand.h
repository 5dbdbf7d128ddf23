#pragma once

#include "foundation/command/Command.h"

#include "entt/entt.hpp"

#include <cstdint>

namespace quorin::dawn {

class Document;

// Keeps a selection context from showing an entity that is going away: when the command is done
// (flag bit 0) and/or undone (flag bit 1) while the entity is selected in the context, a
// selection of at most two entities passes to the most recent other alive entity of `kinds`
// (the null entity when there is none), and a larger selection just loses the entity. Visibility
// configurations use it, since their place always shows one of them.
class FallbackCommand final : public foundation::Command {
public:
    static constexpr std::uint8_t onRedo = 1;
    static constexpr std::uint8_t onUndo = 2;

    FallbackCommand(Document& document, entt::entity entity, std::uint64_t context, std::uint64_t kinds,
                    std::uint8_t flags);

    // Always true: the command is kept even when the entity was not selected.
    bool redo() override;
    void undo() override;

private:
    entt::entity m_entity;
    Document* m_document;
    std::uint64_t m_context;
    std::uint64_t m_kinds;
    std::uint8_t m_flags;
};

// Applies the fallback at once at the system level, returning true; otherwise pushes a
// FallbackCommand and returns the push's result.
bool pushFallbackCommand(Document& document, entt::entity entity, std::uint64_t context, std::uint64_t kinds,
                         std::uint8_t flags);

// The fallback itself, applied now.
void applySelectionFallback(Document& document, entt::entity entity, std::uint64_t context,
                            std::uint64_t kinds);

} // namespace quorin::dawn
