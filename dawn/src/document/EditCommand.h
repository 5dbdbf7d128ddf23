#pragma once

#include "document/ArchetypeLevel.h"
#include "document/Archetypes.h"
#include "document/Document.h"
#include "document/Registry.h"
#include "foundation/command/Command.h"
#include "foundation/command/CommandStack.h"

#include "entt/entt.hpp"

#include <cstdint>
#include <memory>
#include <utility>

namespace quorin::dawn {

// One undoable change of one property of one entity: the value to write on redo, the value the
// entity had before, and the setter that writes either. The setter validates, writes, records
// and tells the observers; the command only adds undo. Two edits of the same property of the
// same entity pushed within the stack's merge window become one: the older keeps its old value
// and takes the newer one's new value.
template <typename T, typename Setter> class EditCommand final : public foundation::Command {
public:
    EditCommand(Document& document, entt::entity entity, T newValue, T oldValue, Setter setter)
        : m_entity(entity), m_document(&document), m_newValue(std::move(newValue)),
          m_oldValue(std::move(oldValue)), m_setter(setter) {}

    bool redo() override { return m_setter(*m_document, m_entity, m_newValue); }
    void undo() override { static_cast<void>(m_setter(*m_document, m_entity, m_oldValue)); }

    bool merge(foundation::Command& newer) override {
        auto& other = static_cast<EditCommand&>(newer);
        if (other.m_document != m_document || other.m_entity != m_entity || other.m_setter != m_setter) {
            return false;
        }
        m_newValue = std::move(other.m_newValue);
        return true;
    }

    [[nodiscard]] entt::entity entity() const { return m_entity; }
    [[nodiscard]] const T& newValue() const { return m_newValue; }
    [[nodiscard]] const T& oldValue() const { return m_oldValue; }

private:
    entt::entity m_entity;
    Document* m_document;
    T m_newValue;
    T m_oldValue;
    Setter m_setter;
};

// Applies `value` through `setter`. Entities at the system level are written directly and never
// recorded; any other entity gets an EditCommand holding the current value (read with `getter`),
// pushed on the document's command stack. Returns whether the value was applied. An id that is
// no longer valid is refused before the getter could read it.
template <typename T, typename Getter, typename Setter>
bool applyEdit(Document& document, entt::entity entity, const T& value, Getter getter, Setter setter) {
    if (!registryOf(document).valid(entity)) {
        return false;
    }
    if (archetypeLevel(document, entity) == ArchetypeLevel::System) {
        return setter(document, entity, value);
    }
    T current(getter(static_cast<const Document&>(document), entity));
    auto command =
        std::make_unique<EditCommand<T, Setter>>(document, entity, value, std::move(current), setter);
    return document.commandStack().push(std::move(command));
}

// The undoable change of the material in one slot of an object definition. Merges like an
// EditCommand, and only with an edit of the same slot.
class ObjectDefinitionEditCommand final : public foundation::Command {
public:
    using Setter = bool (*)(Document&, entt::entity, entt::entity, std::size_t);

    ObjectDefinitionEditCommand(Document& document, entt::entity entity, entt::entity newValue,
                                entt::entity oldValue, std::uint64_t slot, Setter setter);

    bool redo() override;
    void undo() override;
    bool merge(foundation::Command& newer) override;

private:
    entt::entity m_entity;
    Document* m_document;
    entt::entity m_newValue;
    entt::entity m_oldValue;
    std::uint64_t m_slot;
    Setter m_setter;
};

} // namespace quorin::dawn
