#pragma once

#include "document/observers/EntityObservers.h"

namespace quorin::dawn {

class Document;

// The document's own ArchetypeObserver. Attached first to the document's ArchetypeObserver list,
// it hears the name, lock, addition and removal of every entity and tells the same to the lists
// of the entity's families and kind, in this order: AssetObserver (asset entities),
// SceneGraphItemObserver (scene items), InstanceObserver (instances), then the one list of the
// entity's kind. Soft deletion is not looked at, so `removed` reaches them all. A document
// implementation derives from it right after Document, so that the routing runs before every
// other ArchetypeObserver.
class ArchetypeRouter : public ArchetypeObserver {
public:
    explicit ArchetypeRouter(Document& document);
    virtual ~ArchetypeRouter() = default;
    ArchetypeRouter(const ArchetypeRouter&) = delete;
    ArchetypeRouter& operator=(const ArchetypeRouter&) = delete;

    void nameChanged(entt::entity entity, const std::string& name) override;
    void lockChanged(entt::entity entity, bool locked) override;
    void added(entt::entity entity, Archetype::Type type) override;
    void removed(entt::entity entity, Archetype::Type type) override;

private:
    Document& m_document;
};

} // namespace quorin::dawn
