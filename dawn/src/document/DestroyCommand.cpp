/*
 * Carries out a destruction through three functions supplied at construction, so one class serves
 * different entity kinds; only redo reports failure, while undo and discardDone drop the result.
 */
#include "document/DestroyCommand.h"

namespace quorin::dawn {

DestroyCommand::DestroyCommand(Document& document, entt::entity entity, Change disable, Change restore,
                               Change erase)
    : m_entity(entity), m_document(&document), m_disable(disable), m_restore(restore), m_erase(erase) {}

bool DestroyCommand::redo() {
    return m_disable(*m_document, m_entity);
}

void DestroyCommand::undo() {
    static_cast<void>(m_restore(*m_document, m_entity));
}

void DestroyCommand::discardDone() {
    static_cast<void>(m_erase(*m_document, m_entity));
}

} // namespace quorin::dawn
