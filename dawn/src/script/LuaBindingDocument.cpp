// The script's entry into the open document (the global `Document`) and its way of running work
// over time (the global function `task`).

#include "script/LuaBinding.h"

#include "api/ArchetypeList.h"
#include "api/Camera.h"
#include "api/Environment.h"
#include "api/ObjectInstance.h"
#include "api/ProjectSettings.h"
#include "asset/AssetLibrary.h"
#include "document/Document.h"
#include "document/ImporterOption.h"
#include "script/LuaTask.h"

#include "foundation/command/CommandStack.h"
#include "foundation/task/TaskList.h"

#include "sol/sol.hpp"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace quorin::dawn {
namespace {

// The script type `Document`: a table of functions over the document, with no values and no
// constructor.
struct DocumentFunctions {};

// luaL_tolstring of the value, which runs its __tostring; called protected.
int textForm(lua_State* L) {
    luaL_tolstring(L, 1, nullptr);
    return 1;
}

// The value's text form as its type's __tostring gives it; a failing __tostring becomes the
// script's error.
template <typename Handle> std::string textFormOf(lua_State* L, const Handle& value) {
    const int top = lua_gettop(L);
    lua_pushcfunction(L, &textForm);
    sol::detail::push_value(L, value);
    const bool ok = lua_pcall(L, 1, 1, 0) == LUA_OK;
    std::string text = sol::detail::text_of(L, -1);
    lua_settop(L, top);
    if (!ok) {
        throw sol::error(text);
    }
    return text;
}

// Creates an entity of the kind at public level (one undo step) and returns it as a script value,
// reported through `info` while `verbose` holds true.
template <typename Handle> auto creator(Document* document, Archetype::Type kind, const char* typeName) {
    return [document, kind, typeName](sol::this_state L) {
        const entt::entity entity = document->createArchetype(kind);
        if (!document->isOfType(kind, entity)) {
            throw sol::error(std::string("the document could not create the ") + typeName);
        }
        Handle value(entity, document);
        if (LuaBinding::isVerbose(L)) {
            LuaBinding::reportIfVerbose(L, textFormOf(L, value));
        }
        return value;
    };
}

} // namespace

void LuaBinding::document(sol::state_view& lua, Document* document) {
    auto type = lua.new_usertype<DocumentFunctions>("Document");
    type.static_function(
        "create_object_instance",
        creator<ObjectInstance>(document, Archetype::Type::ObjectInstance, "object instance"));
    type.static_function("create_environment",
                         creator<Environment>(document, Archetype::Type::Environment, "environment"));
    type.static_function("objects", [document] { return getArchetypes<ObjectInstance>(*document); });
    type.static_function("project_settings", [document] { return document->projectSettings(); });
    type.static_function("environment", [document] { return getArchetypes<Environment>(*document); });
    // Cameras have no script type: their values can be counted and passed along, nothing more.
    type.static_function("cameras", [document] { return getArchetypes<Camera>(*document); });
    // Queued: applied on a following tick, and not at all while a script file's batch is open.
    type.static_function("undo", [document] { document->commandStack().undo(); });
    type.static_function("redo", [document] { document->commandStack().redo(); });
    // Queued on the asset library; its outcome reaches the library's observers and log only.
    type.static_function("import", [document](const std::string& path) {
        document->assetLibrary().import(std::filesystem::path(path), std::vector<ImporterOption>{});
    });
}

void LuaBinding::task(sol::state_view& lua, foundation::TaskList* tasks) {
    lua.set_function("task", [tasks](sol::object step) {
        if (step.get_type() != sol::type::function && step.get_type() != sol::type::nil) {
            throw sol::error("task expects a function that takes the seconds and returns a boolean");
        }
        std::unique_ptr<sol::protected_function> function;
        if (step.get_type() == sol::type::function) {
            function = std::make_unique<sol::protected_function>(step.as<sol::protected_function>());
        }
        tasks->append(std::make_shared<LuaTask>(std::move(function)));
    });
}

} // namespace quorin::dawn
