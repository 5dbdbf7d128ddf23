/*
 * Moves a scene item under another parent and back again. The command must be built before the
 * move, since its constructor reads the old parent, sibling position and local transform from the
 * document. It keeps a plain pointer to that document, which has to outlive it.
 */
#include "document/ParentEditCommand.h"

#include "document/Document.h"
#include "document/Registry.h"
#include "document/SceneGraph.h"
#include "document/components/Components.h"
#include "document/observers/EntityObservers.h"

#include <algorithm>

namespace quorin::dawn {
namespace {

// Gives nothing for the top of the scene, for a parent that is no longer valid or has no
// relationship data, and for an item not among the children.
std::optional<std::size_t> indexAmongSiblings(const Registry& registry, entt::entity entity,
                                              entt::entity parent) {
    if (parent == entt::null || !registry.valid(parent) || !registry.all_of<RelationshipComponent>(parent)) {
        return std::nullopt;
    }
    const std::vector<entt::entity>& siblings = registry.get<RelationshipComponent>(parent).children;
    const auto found = std::find(siblings.begin(), siblings.end(), entity);
    if (found == siblings.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(found - siblings.begin());
}

// Moves the item back to `index` among its parent's children.
void placeAmongSiblings(Document& document, entt::entity entity, entt::entity parent, std::size_t index) {
    Registry& registry = registryOf(document);
    const std::optional<std::size_t> current = indexAmongSiblings(registry, entity, parent);
    if (!current.has_value() || *current == index) {
        return;
    }
    std::vector<entt::entity>& siblings = registry.get<RelationshipComponent>(parent).children;
    const auto from = siblings.begin() + static_cast<std::ptrdiff_t>(*current);
    // The list may have become shorter since the index was taken, so the index is capped at the
    // last place.
    const auto to = siblings.begin() + static_cast<std::ptrdiff_t>(std::min(index, siblings.size() - 1));
    // Rotating shifts only the items between the two places. In A B C D, moving D to index 1 gives
    // A D B C; moving A to index 2 gives B C A D.
    if (from > to) {
        std::rotate(to, from, from + 1);
    } else {
        std::rotate(from, from + 1, to + 1);
    }
    document.notify<SceneGraphItemObserver>(&BaseSceneGraphObserver::childrenChanged, entity, siblings);
}

} // namespace

ParentEditCommand::ParentEditCommand(Document& document, entt::entity entity, entt::entity newParent)
    : m_entity(entity), m_document(&document), m_newParent(newParent),
      m_oldParent(parentOf(document, entity)) {
    const Registry& registry = registryOf(document);
    m_oldIndex = indexAmongSiblings(registry, entity, m_oldParent);
    if (const auto* transform = registry.try_get<Transform>(entity)) {
        m_oldTransform = *transform;
    }
}

bool ParentEditCommand::redo() {
    return reparent(*m_document, m_entity, m_newParent);
}

void ParentEditCommand::undo() {
    // The old index and local transform belong to the old parent, so a refused move back leaves
    // both unapplied.
    if (!reparent(*m_document, m_entity, m_oldParent)) {
        return;
    }
    if (m_oldIndex.has_value()) {
        placeAmongSiblings(*m_document, m_entity, m_oldParent, *m_oldIndex);
    }
    // Comes after reparent, which rewrites the local transform to keep the world place and would
    // overwrite the restored one.
    if (m_oldTransform.has_value()) {
        static_cast<void>(setTransformDirect(*m_document, m_entity, *m_oldTransform));
    }
}

bool ParentEditCommand::merge(foundation::Command& newer) {
    // The cast is unchecked: the caller must pass another ParentEditCommand.
    auto& other = static_cast<ParentEditCommand&>(newer);
    if (other.m_document != m_document || other.m_entity != m_entity) {
        return false;
    }
    // Only the destination is taken over. Moves from A to B and then to C become one step, which
    // undo takes straight back to A.
    m_newParent = other.m_newParent;
    return true;
}

} // namespace quorin::dawn
