#pragma once

// The script text of a material, an environment or a scene item (ScriptComponent).
//
// The getter expects an entity with a script; the entity handles make sure of that before
// calling.

#include "entt/entt.hpp"

#include <string>

namespace quorin::dawn {

class Document;

[[nodiscard]] const std::string& script(const Document& document, entt::entity entity);

// Gives the entity an empty script (replacing any it had), construction listeners fired.
void addScriptComponent(Document& document, entt::entity entity);

// A guarded write that tells the ScriptObservers and marks Changed<ScriptComponent>.
bool setScriptDirect(Document& document, entt::entity entity, const std::string& text);

// The undoable change of the text: an EditCommand, or the direct write at the system level.
bool setScript(Document& document, entt::entity entity, const std::string& text);

// Gives `target` the script text of `source`, undoably (as setScript); false when the source
// has no script or the target's text is already the same.
bool copyScript(Document& document, entt::entity source, entt::entity target);

} // namespace quorin::dawn
