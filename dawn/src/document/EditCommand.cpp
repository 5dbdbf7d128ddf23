/*
 * Changes the material in one slot of an object definition and undoes it, with both directions
 * going through the same setter.
 */
#include "document/EditCommand.h"

namespace quorin::dawn {

ObjectDefinitionEditCommand::ObjectDefinitionEditCommand(Document& document, entt::entity entity,
                                                         entt::entity newValue, entt::entity oldValue,
                                                         std::uint64_t slot, Setter setter)
    : m_entity(entity), m_document(&document), m_newValue(newValue), m_oldValue(oldValue), m_slot(slot),
      m_setter(setter) {}

bool ObjectDefinitionEditCommand::redo() {
    return m_setter(*m_document, m_entity, m_newValue, m_slot);
}

void ObjectDefinitionEditCommand::undo() {
    static_cast<void>(m_setter(*m_document, m_entity, m_oldValue, m_slot));
}

// The newer command must be of this same class, as the cast does not check it.
bool ObjectDefinitionEditCommand::merge(foundation::Command& newer) {
    auto& other = static_cast<ObjectDefinitionEditCommand&>(newer);
    if (other.m_document != m_document || other.m_entity != m_entity || other.m_setter != m_setter ||
        other.m_slot != m_slot) {
        return false;
    }
    // The old value stays: A to B merged with B to C undoes to A.
    m_newValue = other.m_newValue;
    return true;
}

} // namespace quorin::dawn
