/*
 * Reads and writes the script text held in ScriptComponent. Copying goes through the undoable
 * setter, which hands the getter and the direct setter to applyEdit, so a change of text ends in
 * the guarded write that tells the observers.
 */
#include "document/Script.h"

#include "document/Document.h"
#include "document/EditCommand.h"
#include "document/Registry.h"
#include "document/components/Components.h"
#include "document/observers/EntityObservers.h"

namespace quorin::dawn {

const std::string& script(const Document& document, entt::entity entity) {
    return registryOf(document).get<ScriptComponent>(entity).code;
}

bool setScriptDirect(Document& document, entt::entity entity, const std::string& text) {
    Registry& registry = registryOf(document);
    // The first callback compares the texts, the second stores the new one and the third announces
    // it.
    const bool written = registry.guardedWrite<ScriptComponent>(
        entity, false, false, [&](const ScriptComponent& current) { return current.code == text; },
        [&](ScriptComponent& current) { current.code = text; },
        [&] { document.notify<ScriptObserver>(&ScriptObserver::scriptChanged, entity, text); });
    // The mark follows the write's result, so setting a text the entity already has leaves no
    // mark.
    if (written) {
        registry.emplace_or_replace<Changed<ScriptComponent>>(entity);
    }
    return written;
}

bool setScript(Document& document, entt::entity entity, const std::string& text) {
    return applyEdit<std::string>(document, entity, text, &script, &setScriptDirect);
}

void addScriptComponent(Document& document, entt::entity entity) {
    registryOf(document).emplace_or_replace<ScriptComponent>(entity);
}

bool copyScript(Document& document, entt::entity source, entt::entity target) {
    const Registry& registry = registryOf(document);
    // Validity is tested first because a registry may only be asked for the components of a valid
    // entity.
    if (!registry.valid(source) || !registry.all_of<ScriptComponent>(source)) {
        return false;
    }
    // A copy: the target's write must not read the source's text while replacing its own.
    const std::string text = script(document, source);
    return setScript(document, target, text);
}

} // namespace quorin::dawn
