#pragma once

#include <string>

struct lua_State;

namespace sol {
class state_view;
}

namespace quorin::foundation {
class TaskList;
}

namespace quorin::dawn {

class Document;
struct Date;
struct Time;

// The registrations of the program's script types on a Lua state. Each makes a global table named
// after the type; values are userdata holding their own copy (of a value, or of an entity handle).
class LuaBinding {
public:
    // Vec2ui, Bvec2, Vec2, Vec3, Vec4 and Mat4, over glm's types.
    static void glm(sol::state_view& lua);
    // Date, Time, DateTime, GeoCoords, SunPosition and Daylight, over the heliodon's types.
    static void sunPosition(sol::state_view& lua);
    // The entity types; their values come from the document API, never from the type tables.
    static void projectSettings(sol::state_view& lua);
    static void heliodon(sol::state_view& lua);
    static void environment(sol::state_view& lua);
    // The global `Document`, whose functions work on `document` (not owned; it outlives the
    // state).
    static void document(sol::state_view& lua, Document* document);
    // The global function `task`, which appends a step task to `tasks`.
    static void task(sol::state_view& lua, foundation::TaskList* tasks);

    // Calls the global `info` with `text` when the global `verbose` holds true. A failing or
    // missing `info` loses the report; nothing is raised. Called from bound C++ functions.
    static void reportIfVerbose(lua_State* L, const std::string& text);
    // The date or the time itself, or a Lua error that `who` (a type or "Type:method") was given a
    // day the calendar does not have or a time no clock shows: such a value is never stored.
    static const Date& calendarDay(const Date& date, const char* who);
    static const Time& timeOfDay(const Time& time, const char* who);
    // Whether the global `verbose` holds true, read protected (a raising `__index` of `_G` reads
    // as false). Called from bound C++ functions, whose frames a Lua error must not cross.
    static bool isVerbose(lua_State* L);
};

// The ObjectInstance entity type.
class InstanceLuaBinding {
public:
    static void instance(sol::state_view& lua);
};

} // namespace quorin::dawn
