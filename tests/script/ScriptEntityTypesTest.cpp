/*
 * Runs short Lua scripts against a test document and checks the outcome from up to three sides:
 * asserts inside the script, C++ handles on the same entities, and the edit history with the
 * recorded script output. The fixture binds one engine to the document and puts handles into Lua
 * globals, so a script's setter call and a C++ getter meet in the same entity. A setter that
 * changes something answers true and adds an undo step, one that changes nothing answers false and
 * adds none, and wrong arguments or a vanished entity raise an error.
 */
#include "dawn/support/History.h"
#include "dawn/support/TestDocument.h"
#include "script/support/ScriptOutput.h"

#include "api/Environment.h"
#include "api/ObjectInstance.h"
#include "api/ProjectSettings.h"
#include "document/Environment.h"
#include "document/ProjectSettings.h"
#include "document/Registry.h"
#include "script/LuaEngineImpl.h"

#include "foundation/task/TaskList.h"

#include "sol/sol.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorin::dawn {
namespace {

using Lines = std::vector<std::string>;

// Gives the whole identifier, version bits included, which is the number a script sees from
// `parent()` and after the colon in `tostring`.
std::string number(entt::entity entity) {
    return std::to_string(entt::to_integral(entity));
}

// An engine bound to a test document holding a group with an object instance inside, a second
// instance at the top and an environment; the scripts reach them through the globals `group`,
// `item`, `other`, `settings` and `environment`.
class ScriptEntities : public testing::Test {
protected:
    // The body runs after the members below are built, so the entities already exist when handles
    // to them are stored in the Lua state.
    ScriptEntities() {
        lua.bindDocument(document, tasks);
        sol::state_view state(lua.luaState());
        state.set("group", ObjectInstance(groupEntity, &document));
        state.set("item", ObjectInstance(itemEntity, &document));
        state.set("other", ObjectInstance(otherEntity, &document));
        state.set("settings", ProjectSettings(projectSettingsEntity(document), &document));
        state.set("environment", Environment(environmentEntity, &document));
    }

    // A Lua `assert` that fails inside the code becomes a test failure here, shown with the code
    // and the Lua message. The test goes on afterwards, so callers that need to stop must look at
    // the result.
    bool run(const std::string& code) {
        const bool ok = lua.runString(code);
        EXPECT_TRUE(ok) << code << ": " << lua.lastError();
        return ok;
    }

    // The returned text is only meaningful when the script did fail; if it succeeds, the
    // expectation has already marked the test as failed.
    std::string failure(const std::string& code) {
        EXPECT_FALSE(lua.runString(code)) << code;
        return lua.lastError();
    }

    // The declaration order matters: the history, the engine and the entity initializers use the
    // document, so it is built first and destroyed last. The engine likewise goes before the task
    // list it was bound to.
    test::TestDocument document;
    test::History history{document};
    foundation::TaskList tasks;
    LuaEngineImpl lua;
    test::RecordingScriptOutput output{lua};
    entt::entity groupEntity = document.makeGroup("Group");
    entt::entity itemEntity = document.makeObjectInstance("Chair", groupEntity);
    entt::entity otherEntity = document.makeObjectInstance("Table");
    entt::entity environmentEntity = createEnvironment(document, ArchetypeLevel::Public);
    // Names the same entity as the Lua global `item`, so tests can check a script's edit without
    // going back through Lua.
    ObjectInstance itemHandle{itemEntity, &document};
};

TEST_F(ScriptEntities, ObjectInstancesReadTheirEntity) {
    // The edit is made from C++ so that the script has a position other than the default to read.
    ASSERT_TRUE(itemHandle.setPosition({1, 2, 3}));
    history.wait();
    // The parent link is read from both ends: the item gives the group's number, and the group
    // lists the item as its one child. The heliodon's text carries the environment's number,
    // because it is a view on that entity and has none of its own.
    const std::string code =
        "assert(item:name() == 'Chair')\n"
        "assert(item:position() == Vec3(1, 2, 3) and item:rotation() == Vec3() and item:scale() == Vec3(1))\n"
        "assert(item:parent() == " +
        number(groupEntity) +
        " and math.type(item:parent()) == 'integer')\n"
        "local children = group:children()\n"
        "assert(#children == 1 and children[1] == " +
        number(itemEntity) +
        ")\n"
        "local n = 0 for _, child in ipairs(children) do n = n + 1 end assert(n == 1)\n"
        "assert(#item:children() == 0)\n"
        "assert(tostring(item) == 'ObjectInstance:" +
        number(itemEntity) +
        "')\n"
        "assert(tostring(environment) == 'Environment:" +
        number(environmentEntity) +
        "')\n"
        "assert(tostring(environment:heliodon()) == 'Heliodon:" +
        number(environmentEntity) + "')\n";
    run(code);
}

TEST_F(ScriptEntities, ValuesNamingOneEntityAreEqualAndGettersGiveCopies) {
    sol::state_view state(lua.luaState());
    state.set("same", ObjectInstance(itemEntity, &document));
    run("assert(item == same and item ~= other and item ~= environment)");
    run("helio = environment:heliodon()");
    EXPECT_EQ(state.get<ObjectInstance>("same"), itemHandle) << "values come back to C++ as handles";
    EXPECT_EQ(state.get<Heliodon>("helio"), Heliodon(environmentEntity, &document));
    // The heliodon and its environment share one entity, so the refusal comes from the type of the
    // value and not from the number in it.
    EXPECT_THROW((void)state.get<Environment>("helio"), sol::error) << "a heliodon is not an environment";
    run("assert(environment:heliodon() == environment:heliodon() and environment:heliodon() ~= environment)");
    // Writing to `p` changes only the script's copy; the instance moves only through
    // `set_position`.
    run("local p = item:position() p.x = 10 assert(item:position().x == 0)");
    EXPECT_EQ(itemHandle.position(), glm::vec3(0));
    // A script gets these values from existing ones and cannot build them: the type's table has no
    // `new` and cannot be called.
    run("assert(ObjectInstance.new == nil and Environment.new == nil)");
    EXPECT_NE(failure("local v = ObjectInstance()").find("attempt to call a table value"), std::string::npos);
}

TEST_F(ScriptEntities, ASetterIsOneUndoableEditReportedWhenVerbose) {
    // The instance starts at the origin, so `Vec3()` equals what is stored. The call is still
    // reported, with FALSE, which is why two lines are expected below for a single undo step.
    run("assert(item:set_position(Vec3()) == false)");
    EXPECT_EQ(history.size(), 0U) << "an equal value makes no edit";
    run("assert(item:set_position(Vec3(4, 5, 6)) == true)");
    EXPECT_EQ(history.size(), 1U);
    EXPECT_EQ(itemHandle.position(), glm::vec3(4, 5, 6));
    EXPECT_EQ(output.take(), (Lines{"info:> ObjectInstance:set_position:FALSE\n",
                                    "info:> ObjectInstance:set_position:TRUE\n"}));
    history.undo();
    EXPECT_EQ(itemHandle.position(), glm::vec3(0));
}

TEST_F(ScriptEntities, EverySetterNamesItselfInItsReport) {
    struct Case {
        const char* code;
        const char* report;
    };
    // The rows run in order on the same entities, and the values they leave are checked after the
    // loop. The `set_parent` row expects FALSE because `group` and `other` are both at the top:
    // the parent passed in is the one `other` already has.
    const Case cases[] = {
        {"item:set_name('Sofa')", "ObjectInstance:set_name:TRUE"},
        {"item:set_position(Vec3(1, 0, 0))", "ObjectInstance:set_position:TRUE"},
        {"item:set_rotation(Vec3(0, 90, 0))", "ObjectInstance:set_rotation:TRUE"},
        {"item:set_scale(Vec3(2))", "ObjectInstance:set_scale:TRUE"},
        {"other:set_parent(group:parent())", "ObjectInstance:set_parent:FALSE"},
        {"settings:set_atlas('atlas/ground.png')", "ProjectSettings:set_atlas:TRUE"},
        {"settings:set_geo_coords(GeoCoords(10, 20))", "ProjectSettings:set_geo_coords:TRUE"},
        {"settings:set_timezone(-3.5)", "ProjectSettings:set_timezone:TRUE"},
        {"environment:heliodon():set_name('Evening')", "Heliodon:set_name:TRUE"},
        {"environment:heliodon():set_date(Date(1, 2, 2003))", "Heliodon:set_date:TRUE"},
        {"environment:heliodon():set_time(Time(18, 0, 0))", "Heliodon:set_time:TRUE"},
    };
    for (const Case& c : cases) {
        // Empties the recorder, so the comparison below sees the report of this row alone.
        output.take();
        // The expected Lua result is derived from the end of the report:
        // `ObjectInstance:set_parent:FALSE` does not end with TRUE, so the script asserts `result
        // == false`.
        run(std::string("local result = ") + c.code +
            " assert(result == " + (std::string(c.report).ends_with("TRUE") ? "true" : "false") + ")");
        EXPECT_EQ(output.take(), Lines{std::string("info:> ") + c.report + "\n"}) << c.code;
        history.wait();
    }
    EXPECT_EQ(itemHandle.name(), "Sofa");
    EXPECT_EQ(itemHandle.scale(), glm::vec3(2));
    const ProjectSettings settings(projectSettingsEntity(document), &document);
    EXPECT_EQ(settings.atlas(), std::filesystem::path("atlas/ground.png"));
    EXPECT_DOUBLE_EQ(settings.timezone(), -3.5);
    const Heliodon heliodon = Environment(environmentEntity, &document).heliodon();
    EXPECT_EQ(heliodon.date(), (Date{1, 2, 2003}));
    EXPECT_EQ(heliodon.time(), (Time{18, 0, 0}));
    EXPECT_EQ(heliodon.name(), "Evening");
    run("assert(environment:heliodon():name() == 'Evening' and environment:heliodon():date() == Date(1, 2, "
        "2003))");
    // The atlas is a path in C++ but comes back to the script as a plain string.
    run("assert(settings:atlas() == 'atlas/ground.png' and settings:timezone() == -3.5)");
    run("assert(settings:geo_coords() == GeoCoords(10, 20))");
}

TEST_F(ScriptEntities, VerboseOnlyWhenTheBooleanTrue) {
    // The values 1 and 'true' count as true in a Lua condition, yet they must not turn reporting
    // on: only the boolean does.
    for (const char* value : {"false", "1", "'true'", "nil"}) {
        output.take();
        run(std::string("verbose = ") + value + " item:set_name(generate_name('Item'))");
        EXPECT_EQ(output.take(), Lines{}) << value;
    }
    // `rfind` with position 0 can match only at the start, so this asks whether the name begins
    // with "Item".
    EXPECT_EQ(itemHandle.name().rfind("Item", 0), 0U) << "the edit was made all the same";
}

TEST_F(ScriptEntities, AReplacedInfoReceivesTheReportsAndItsFailuresAreIgnored) {
    run("seen = {} info = function(text) seen[#seen + 1] = text end\n"
        "item:set_position(Vec3(1, 1, 1))\n"
        "assert(#seen == 1 and seen[1] == 'ObjectInstance:set_position:TRUE', seen[1])");
    history.wait();
    // From here `info` is in turn a number, a function raising through `error` and one raising
    // through `assert`. None of them may change the setter's answer or take back the edit.
    run("info = 5 assert(item:set_position(Vec3(2, 2, 2)) == true)");
    history.wait();
    run("info = function() error('refused') end assert(item:set_position(Vec3(3, 3, 3)) == true)");
    history.wait();
    run("info = function() assert(false, 'refused') end assert(item:set_position(Vec3(4, 4, 4)) == true)");
    EXPECT_EQ(itemHandle.position(), glm::vec3(4));
    // Four positions were set, with a wait between one and the next, and they count as four steps.
    EXPECT_EQ(history.size(), 4U);
}

TEST_F(ScriptEntities, ARaisingGlobalLookUpLosesOnlyTheReport) {
    // Lua consults `__index` only for absent keys, so `verbose` is cleared first: the setter's
    // look-up of it then raises. `assert`, `item` and `Vec3` are still present in `_G` and do not
    // reach the handler.
    run("verbose = nil\n"
        "setmetatable(_G, {__index = function(_, key) assert(false, 'no global ' .. key) end})\n"
        "assert(item:set_position(Vec3(9)) == true)");
    EXPECT_EQ(itemHandle.position(), glm::vec3(9));
    EXPECT_EQ(output.take(), Lines{});
}

TEST_F(ScriptEntities, SetGeoCoordsWithinTheToleranceIsNoChange) {
    const GeoCoords stored = ProjectSettings(projectSettingsEntity(document), &document).geoCoords();
    // Handing the stored coordinates to the script keeps the test independent of the project's
    // default location. The offsets go up in latitude and down in longitude, so a difference of
    // either sign must be tolerated.
    sol::state_view(lua.luaState()).set("stored", stored);
    run("assert(settings:set_geo_coords(GeoCoords(stored.latitude + 0.0005, stored.longitude - 0.0005)) == "
        "false)");
    EXPECT_EQ(history.size(), 0U);
}

TEST_F(ScriptEntities, ReparentingRefusesACycle) {
    // The item already sits inside the group, so this would close a loop of two; the next line
    // tries a loop of one. Both are answered with false and not with an error.
    run("assert(group:set_parent(" + number(itemEntity) + ") == false)");
    run("assert(item:set_parent(" + number(itemEntity) + ") == false)");
    EXPECT_EQ(history.size(), 0U);
    EXPECT_EQ(ObjectInstance(groupEntity, &document).parent(), entt::entity(entt::null));
    // A legal move of the same item succeeds, which shows that the refusals above were about the
    // cycle.
    run("assert(item:set_parent(" + number(otherEntity) +
        ") == true and item:parent() == " + number(otherEntity) + ")");
    EXPECT_EQ(itemHandle.parent(), otherEntity);
}

// A value kept in a global outlives its entity: using it is an error of the script, not a read
// of whatever entity takes its slot next.
TEST_F(ScriptEntities, AValueWhoseEntityIsGoneRaisesAnError) {
    run("kept = item kept_environment = environment kept_heliodon = environment:heliodon()");
    // The environment goes first so that the item's slot is the next to be reused. The scripts
    // below therefore meet both cases: an entity whose slot is free and one whose slot has a new
    // owner.
    document.registry().destroy(environmentEntity);
    document.registry().destroy(itemEntity); // released last, so reused first
    const entt::entity reused = document.makeObjectInstance("Newcomer");
    // `to_entity` drops the version and compares the slot alone. The full identifiers still differ
    // in their version, and that tells the kept value from the newcomer.
    ASSERT_EQ(entt::to_entity(reused), entt::to_entity(itemEntity)) << "the slot is taken again";
    for (const char* code :
         {"kept:name()", "kept:position()", "kept:set_position(Vec3(1))", "kept:children()",
          "kept_environment:heliodon()", "kept_heliodon:set_date(Date())", "kept_heliodon:name()"}) {
        const std::string error = failure(code);
        EXPECT_NE(error.find("names an entity that no longer exists"), std::string::npos)
            << code << ": " << error;
    }
    EXPECT_EQ(ObjectInstance(reused, &document).position(), glm::vec3(0)) << "the newcomer was not touched";
    // The text form does not raise: it prints the number held in the value, even though the entity
    // is gone.
    run("assert(tostring(kept) == 'ObjectInstance:" + number(itemEntity) + "')");
}

TEST_F(ScriptEntities, WrongArgumentsRaiseErrors) {
    // Besides wrong types, the list covers a call with a dot, where the `Vec3` lands in the place
    // of the object, and a surplus argument to a getter. The number given to `set_name` is refused
    // although Lua itself readily turns numbers into strings.
    for (const char* code : {"item:set_position(1, 2, 3)", "item.set_position(Vec3())", "item:set_name(5)",
                             "item:set_parent(1.5)", "settings:set_timezone('UTC')",
                             "environment:heliodon():set_date(Time())", "item:name(1)"}) {
        EXPECT_NE(failure(code).find("no overload of"), std::string::npos) << code;
    }
    EXPECT_EQ(history.size(), 0U);
}

// A Date or Time built right and then given impossible fields reaches the heliodon's setters:
// the script gets an error naming the setter, and the heliodon keeps what it had.
TEST_F(ScriptEntities, AHeliodonRefusesADateOrTimeThatNoCalendarOrClockShows) {
    // Gives the heliodon a known date and time, so that a refused edit which still wrote a field
    // would show up in the checks after the loop.
    run("environment:heliodon():set_date(Date(14, 7, 2026))\n"
        "environment:heliodon():set_time(Time(9, 40, 17))");
    const std::size_t stepsBefore = history.size();
    struct Impossible {
        const char* code;
        const char* error;
    } const cases[] = {
        {"local d = Date(1, 2, 2023) d.day = 31 environment:heliodon():set_date(d)",
         "Heliodon:set_date: 31/2/2023 is not a day of the calendar"},
        {"local d = Date(1, 2, 2023) d.day = 29 environment:heliodon():set_date(d)", "29/2/2023"},
        {"local d = Date(1, 2, 2024) d.month = 13 environment:heliodon():set_date(d)", "1/13/2024"},
        {"local d = Date(1, 2, 2024) d.day = 0 environment:heliodon():set_date(d)", "0/2/2024"},
        {"local t = Time(9, 0, 3) t.hour = 25 t.minute = 61 environment:heliodon():set_time(t)",
         "Heliodon:set_time: 25:61:3 is not a time of day"},
        {"local t = Time(9, 0, 3) t.hour = 24 t.minute = 0 environment:heliodon():set_time(t)", "24:0:3"},
        {"local t = Time(9, 0, 3) t.second = -1 environment:heliodon():set_time(t)", "9:0:-1"},
    };
    for (const Impossible& c : cases) {
        // Messages are matched by part: the first date row and the first time row check the whole
        // sentence with the setter's name, the others just the unpadded fields, such as 24:0:3 for
        // an hour one past the last.
        const std::string error = failure(c.code);
        EXPECT_NE(error.find(c.error), std::string::npos) << c.code << ": " << error;
    }
    const Heliodon heliodon = Environment(environmentEntity, &document).heliodon();
    EXPECT_EQ(heliodon.date(), (Date{14, 7, 2026}));
    EXPECT_EQ(heliodon.time(), (Time{9, 40, 17}));
    EXPECT_EQ(history.size(), stepsBefore) << "no step was made";

    // The last day of a month, and a leap day, are days of the calendar.
    run("local d = Date(1, 2, 2024) d.day = 29 assert(environment:heliodon():set_date(d))");
    // The handle was made before this edit and still shows it, since it reads from the document at
    // each call.
    EXPECT_EQ(heliodon.date(), (Date{29, 2, 2024}));
}

// A script edits an instance and the heliodon: each edit is its own undo step.
TEST_F(ScriptEntities, EditsOfAScriptAreUndoneOneByOne) {
    run("item:set_position(Vec3(7, 0, 0))\n"
        "environment:heliodon():set_time(Time(8, 15, 0))");
    // Both edits came from one `runString` call with no wait between them and still make two
    // steps.
    EXPECT_EQ(history.size(), 2U);
    const Heliodon heliodon = Environment(environmentEntity, &document).heliodon();
    EXPECT_EQ(heliodon.time(), (Time{8, 15, 0}));
    history.undo();
    // The latest edit is undone first: the time falls back to its initial value while the position
    // stays at 7, 0, 0 until the second undo.
    EXPECT_EQ(heliodon.time(), Time{});
    EXPECT_EQ(itemHandle.position(), glm::vec3(7, 0, 0));
    history.undo();
    EXPECT_EQ(itemHandle.position(), glm::vec3(0));
    history.redo();
    history.redo();
    EXPECT_EQ(heliodon.time(), (Time{8, 15, 0}));
}

} // namespace
} // namespace quorin::dawn
