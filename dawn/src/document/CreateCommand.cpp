#include "document/CreateCommand.h"

#include "document/Registry.h"

namespace quorin::dawn {

CreateCommand::CreateCommand(Document& document, Create create, Change disable, Change restore, Change erase,
                             ArchetypeLevel level)
    : m_document(&document), m_create(create), m_disable(disable), m_restore(restore), m_erase(erase),
      m_level(level) {}

// A creation is kept whenever it made an entity: that entity exists from the first redo on,
// whether or not a later restore has anything to do. A new entity that the project saves is an
// edit of the project, whatever its kind: definitions have no activation that would say so.
bool CreateCommand::redo() {
    if (m_entity == entt::null) {
        m_entity = m_create(*m_document, m_level);
        if (m_entity == entt::null) {
            return false;
        }
        Registry& registry = registryOf(*m_document);
        if (registry.isSaved(m_entity, false)) {
            registry.setModified(true);
        }
        return true;
    }
    static_cast<void>(m_restore(*m_document, m_entity));
    return true;
}

void CreateCommand::undo() {
    static_cast<void>(m_disable(*m_document, m_entity));
}

void CreateCommand::discardUndone() {
    static_cast<void>(m_erase(*m_document, m_entity));
}

} // namespace quorin::dawn
