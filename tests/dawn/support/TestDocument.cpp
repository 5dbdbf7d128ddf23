/*
 * Backs the tests with a document built on a real registry and System, and makes the entities they
 * work on. Each scene item starts as a bare registry entity, receives the components of its kind,
 * and goes through makeSceneItem, which adds the shared scene components and completes it. Asset
 * uses and part states are recorded along the way, so that a test can read back what the document
 * asked for.
 */
#include "TestDocument.h"

#include "support/TempDir.h"

#include "document/Archetypes.h"
#include "document/SceneGraph.h"
#include "document/components/Components.h"

namespace quorin::test {

void RecordingAssetLibrary::incrementAssetUse(const dawn::Uri& uri) {
    ++m_uses[uri.toString()];
    m_calls.push_back("+" + uri.toString());
}

void RecordingAssetLibrary::decrementAssetUse(const dawn::Uri& uri) {
    // A Uri not seen before starts at 0, so a release without an earlier use leaves -1 and the
    // imbalance stays visible to the test.
    --m_uses[uri.toString()];
    m_calls.push_back("-" + uri.toString());
}

int RecordingAssetLibrary::uses(const std::string& uri) const {
    const auto found = m_uses.find(uri);
    // Looking up with find keeps the query const and adds no entry for a Uri that was never
    // counted.
    return found == m_uses.end() ? 0 : found->second;
}

TestDocument::TestDocument()
    : ArchetypeRouter(static_cast<Document&>(*this)), m_system(testRoot()), m_registry(m_system),
      m_broadcast(*this) {
    // Attached in the body, once the registry and the other members exist.
    m_system.attachDocument(*this);
}

TestDocument::~TestDocument() {
    // The body runs before the members are destroyed, so the System lets go of the document while
    // its registry still lives.
    m_system.detachDocument();
}

void TestDocument::setPartState(std::uint32_t partMask, std::uint32_t state) {
    ++m_partStateCalls;
    for (auto& [part, partState] : m_partStates) {
        // The table's keys are single bits: a mask of 5 sets parts 1 and 4 and leaves 2 and 8. A
        // mask of 0 changes no part, yet the call is counted.
        if ((part & partMask) == part) {
            partState = state;
        }
    }
}

void TestDocument::emplaceBase(entt::entity entity, const std::string& name, dawn::ArchetypeLevel level) {
    dawn::emplaceArchetypeBase(*this, entity, name, level);
}

// A root item is made by makeSceneGraphItem; an item with a parent is given its components in
// the same order with the parent already set, as loading a project does, so that its
// completion attaches it.
entt::entity TestDocument::makeSceneItem(entt::entity entity, const std::string& name, entt::entity parent) {
    if (parent == entt::null) {
        dawn::makeSceneGraphItem(*this, entity, name, dawn::ArchetypeLevel::Public);
        return entity;
    }
    m_registry.emplace<dawn::RelationshipComponent>(entity, dawn::RelationshipComponent{parent, {}});
    m_registry.emplace<dawn::Transform>(entity);
    m_registry.emplace<dawn::SceneGraphComponent>(entity);
    m_registry.emplace<dawn::ScriptComponent>(entity);
    dawn::finishArchetype(*this, entity, name, dawn::ArchetypeLevel::Public);
    return entity;
}

entt::entity TestDocument::makeGroup(const std::string& name, entt::entity parent) {
    const entt::entity entity = m_registry.create();
    // The kind's component goes on before makeSceneItem, as that call completes the entity.
    m_registry.emplace<dawn::GroupInstanceComponent>(entity);
    return makeSceneItem(entity, name, parent);
}

entt::entity TestDocument::makeObjectInstance(const std::string& name, entt::entity parent) {
    const entt::entity entity = m_registry.create();
    m_registry.emplace<dawn::LinkComponent<dawn::ObjectDefinitionComponent>>(entity);
    m_registry.emplace<dawn::ObjectInstanceComponent>(entity);
    m_registry.emplace<dawn::InstanceComponent>(entity);
    return makeSceneItem(entity, name, parent);
}

entt::entity TestDocument::makeLightInstance(const std::string& name, entt::entity parent) {
    const entt::entity entity = m_registry.create();
    m_registry.emplace<dawn::LinkComponent<dawn::LightDefinitionComponent>>(entity);
    m_registry.emplace<dawn::LightInstanceDataComponent>(entity);
    m_registry.emplace<dawn::LightInstanceComponent>(entity);
    m_registry.emplace<dawn::InstanceComponent>(entity);
    return makeSceneItem(entity, name, parent);
}

// Carries the same link type as an object instance, but GroundComponent in place of
// ObjectInstanceComponent, and is made as a root.
entt::entity TestDocument::makeGround() {
    const entt::entity entity = m_registry.create();
    m_registry.emplace<dawn::LinkComponent<dawn::ObjectDefinitionComponent>>(entity);
    m_registry.emplace<dawn::GroundComponent>(entity);
    m_registry.emplace<dawn::InstanceComponent>(entity);
    return makeSceneItem(entity, "Ground", entt::null);
}

} // namespace quorin::test
