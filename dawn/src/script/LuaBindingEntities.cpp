// The entity script types: ObjectInstance, ProjectSettings, Heliodon and Environment, over the
// entity handles. A value is a copy of a handle; every setter goes through the handle, so it is
// the same undoable edit as one made in the user interface, and while the global `verbose` holds
// true it is reported through the global `info`.

#include "script/LuaBinding.h"

#include "api/Environment.h"
#include "api/Heliodon.h"
#include "api/ObjectInstance.h"
#include "api/ProjectSettings.h"

#include "sol/sol.hpp"

#include <glm/vec3.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quorin::dawn {
namespace {

using Integer = lua_Integer;

Integer entityNumber(entt::entity entity) {
    return static_cast<Integer>(entt::to_integral(entity));
}

std::string textForm(const char* typeName, const Archetype& handle) {
    return std::string(typeName) + ":" + std::to_string(entt::to_integral(handle.entity()));
}

// A value kept by a script (in a global, say) may outlive its entity. Reaching through it then is
// an error of the script, not a read of whatever entity takes the slot next.
template <typename Handle> const Handle& live(const Handle& handle, const char* typeName) {
    if (!handle.isAlive()) {
        throw sol::error(textForm(typeName, handle) + " names an entity that no longer exists");
    }
    return handle;
}

// Calls `info` with the text when `verbose` holds true. It runs inside a protected call, which
// also covers the look-ups of the two globals, and it owns nothing.
int verboseInfo(lua_State* L) {
    lua_getglobal(L, "verbose");
    if (lua_type(L, -1) != LUA_TBOOLEAN || lua_toboolean(L, -1) == 0) {
        return 0;
    }
    lua_getglobal(L, "info");
    lua_pushvalue(L, 1);
    lua_call(L, 1, 0);
    return 0;
}

// Reports a setter's result as "Type:method:TRUE" or "...:FALSE"; the edit stands either way.
void reportSetter(lua_State* L, const char* typeName, const char* method, bool result) {
    LuaBinding::reportIfVerbose(L, std::string(typeName) + ":" + method + ":" + (result ? "TRUE" : "FALSE"));
}

enum class Liveness { Needed, NotNeeded };

// A script setter over a handle setter taking `Value`.
template <typename Handle, typename Value, typename Set>
auto setter(const char* typeName, const char* method, Set set, Liveness liveness = Liveness::Needed) {
    return [typeName, method, set, liveness](sol::this_state L, const Handle& self, const Value& value) {
        Handle handle = liveness == Liveness::Needed ? live(self, typeName) : self;
        const bool result = set(handle, value);
        reportSetter(L, typeName, method, result);
        return result;
    };
}

template <typename Handle> void bindTextForm(sol::usertype<Handle>& type, const char* typeName) {
    type.meta(sol::meta_function::to_string,
              [typeName](const Handle& self) { return textForm(typeName, self); });
}

void bindObjectInstance(sol::state_view& lua) {
    constexpr const char* kName = "ObjectInstance";
    auto type = lua.new_usertype<ObjectInstance>(kName);
    type.method("name", [](const ObjectInstance& self) { return live(self, kName).name(); });
    type.method("position", [](const ObjectInstance& self) { return live(self, kName).position(); });
    type.method("rotation", [](const ObjectInstance& self) { return live(self, kName).rotation(); });
    type.method("scale", [](const ObjectInstance& self) { return live(self, kName).scale(); });
    type.method("parent",
                [](const ObjectInstance& self) { return entityNumber(live(self, kName).parent()); });
    type.method("children", [](const ObjectInstance& self) {
        std::vector<Integer> numbers;
        for (const entt::entity child : live(self, kName).children()) {
            numbers.push_back(entityNumber(child));
        }
        return numbers;
    });
    type.method("set_name",
                setter<ObjectInstance, std::string>(
                    kName, "set_name", [](ObjectInstance& h, const std::string& v) { return h.setName(v); }));
    type.method("set_position", setter<ObjectInstance, glm::vec3>(
                                    kName, "set_position",
                                    [](ObjectInstance& h, const glm::vec3& v) { return h.setPosition(v); }));
    type.method("set_rotation", setter<ObjectInstance, glm::vec3>(
                                    kName, "set_rotation",
                                    [](ObjectInstance& h, const glm::vec3& v) { return h.setRotation(v); }));
    type.method("set_scale",
                setter<ObjectInstance, glm::vec3>(
                    kName, "set_scale", [](ObjectInstance& h, const glm::vec3& v) { return h.setScale(v); }));
    // The handle refuses a parent that would put the item below itself.
    type.method("set_parent",
                setter<ObjectInstance, Integer>(kName, "set_parent", [](ObjectInstance& h, Integer parent) {
                    return h.setParent(static_cast<entt::entity>(static_cast<std::uint32_t>(parent)));
                }));
    bindTextForm(type, kName);
}

void bindProjectSettings(sol::state_view& lua) {
    constexpr const char* kName = "ProjectSettings";
    auto type = lua.new_usertype<ProjectSettings>(kName);
    type.method("atlas", [](const ProjectSettings& self) { return self.atlas().string(); });
    type.method("geo_coords", [](const ProjectSettings& self) { return self.geoCoords(); });
    type.method("timezone", [](const ProjectSettings& self) { return self.timezone(); });
    // The project settings' operations are the document's, whichever entity the value names, so
    // they need no live entity.
    type.method("set_atlas", setter<ProjectSettings, std::string>(
                                 kName, "set_atlas",
                                 [](ProjectSettings& h, const std::string& v) {
                                     return h.setAtlas(std::filesystem::path(v));
                                 },
                                 Liveness::NotNeeded));
    type.method("set_geo_coords",
                setter<ProjectSettings, GeoCoords>(
                    kName, "set_geo_coords",
                    [](ProjectSettings& h, const GeoCoords& v) { return h.setGeoCoords(v); },
                    Liveness::NotNeeded));
    type.method("set_timezone",
                setter<ProjectSettings, double>(
                    kName, "set_timezone", [](ProjectSettings& h, double v) { return h.setTimezone(v); },
                    Liveness::NotNeeded));
}

void bindHeliodon(sol::state_view& lua) {
    constexpr const char* kName = "Heliodon";
    auto type = lua.new_usertype<Heliodon>(kName);
    type.method("name", [](const Heliodon& self) { return live(self, kName).name(); });
    type.method("date", [](const Heliodon& self) { return live(self, kName).date(); });
    type.method("time", [](const Heliodon& self) { return live(self, kName).time(); });
    type.method("set_name",
                setter<Heliodon, std::string>(
                    kName, "set_name", [](Heliodon& h, const std::string& v) { return h.setName(v); }));
    // A Date or Time whose fields the script changed may name no day or no time: an error, not a
    // silent false, so the script learns that nothing was stored.
    type.method("set_date", setter<Heliodon, Date>(kName, "set_date", [](Heliodon& h, const Date& v) {
                    return h.setDate(LuaBinding::calendarDay(v, "Heliodon:set_date"));
                }));
    type.method("set_time", setter<Heliodon, Time>(kName, "set_time", [](Heliodon& h, const Time& v) {
                    return h.setTime(LuaBinding::timeOfDay(v, "Heliodon:set_time"));
                }));
    bindTextForm(type, kName);
}

void bindEnvironment(sol::state_view& lua) {
    constexpr const char* kName = "Environment";
    auto type = lua.new_usertype<Environment>(kName);
    type.method("heliodon", [](const Environment& self) { return live(self, kName).heliodon(); });
    bindTextForm(type, kName);
}

} // namespace

namespace {

int readVerbose(lua_State* L) {
    lua_getglobal(L, "verbose");
    lua_pushboolean(L, lua_type(L, -1) == LUA_TBOOLEAN && lua_toboolean(L, -1) != 0 ? 1 : 0);
    return 1;
}

} // namespace

bool LuaBinding::isVerbose(lua_State* L) {
    const int top = lua_gettop(L);
    lua_pushcfunction(L, &readVerbose);
    const bool verbose = lua_pcall(L, 0, 1, 0) == LUA_OK && lua_toboolean(L, -1) != 0;
    lua_settop(L, top);
    return verbose;
}

void LuaBinding::reportIfVerbose(lua_State* L, const std::string& text) {
    const int top = lua_gettop(L);
    lua_pushcfunction(L, &verboseInfo);
    lua_pushlstring(L, text.data(), text.size());
    lua_pcall(L, 1, 0, 0);
    lua_settop(L, top);
}

void InstanceLuaBinding::instance(sol::state_view& lua) {
    bindObjectInstance(lua);
}

void LuaBinding::projectSettings(sol::state_view& lua) {
    bindProjectSettings(lua);
}

void LuaBinding::heliodon(sol::state_view& lua) {
    bindHeliodon(lua);
}

void LuaBinding::environment(sol::state_view& lua) {
    bindEnvironment(lua);
}

} // namespace quorin::dawn
