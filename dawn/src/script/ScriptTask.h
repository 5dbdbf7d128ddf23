#pragma once

#include "script/LuaEngineImpl.h"
#include "script/ScriptTickBudget.h"

#include "foundation/task/Task.h"

#include "entt/entt.hpp"

#include <cstdint>
#include <memory>
#include <string>

namespace quorin::foundation {
class TaskList;
}

namespace quorin::dawn {

class Document;

// Runs the script of one entity (its ScriptComponent text) on the engine tick, in a Lua state of
// its own. The first run runs the script's top level, then hands the entity's values to the
// script as global variables (pushInputs); every run sets "nox_geo_coords" and "nox_timezone"
// from the project settings, calls `main` with the seconds since the previous tick, writes the
// globals back into the entity without undo (readOutputs) and reads `main`'s result from
// "nox_code": true ends the task as finished, false keeps it running, anything else ends it as
// failed. A changed script text ends the task (its change starts a new one); an entity that is
// gone or soft-deleted ends it as failed.
//
// The script text comes with project files and store packages, so it is outside code: the state
// is a confined LuaEngineImpl (no files, processes or modules; an instruction budget per call and
// a memory cap), and the document API is never bound to it. Every access of the program to the
// state runs protected, so that nothing the script does to its globals (an `__index` on `_G`
// that raises, say) reaches Lua's panic handler.
//
// Given the engine's tick budget, the task also shares one allowance of time and memory with the
// engine's other script tasks: its runs are limited in time, and when the tick's allowance is
// spent it waits for a later tick (its state stays as it is), and then passes `main` all the
// seconds since its previous run.
class ScriptTask : public foundation::Task {
public:
    ScriptTask(Document* document, entt::entity entity, std::shared_ptr<ScriptTickBudget> budget = nullptr);
    ~ScriptTask() override;
    ScriptTask(const ScriptTask&) = delete;
    ScriptTask& operator=(const ScriptTask&) = delete;

    [[nodiscard]] entt::entity entity() const { return m_entity; }
    // The task's own engine, for tests.
    [[nodiscard]] LuaEngineImpl& engine() { return m_lua; }

protected:
    Code run(double seconds) override;

    // Sets the kind's globals from the entity, once, after the top level ran.
    virtual bool pushInputs(LuaEngine& lua) = 0;
    // Writes the kind's globals that hold a value of the right type into the entity, after every
    // call of `main`. False stops the task.
    virtual bool readOutputs(LuaEngine& lua) = 0;

    [[nodiscard]] Document& document() const { return *m_document; }

    // The task's Lua state, for the kinds' transfers.
    [[nodiscard]] lua_State* luaState() const { return m_lua.luaState(); }

private:
    // One run of the protocol, once the task may run.
    Code runScript(double seconds);
    // The name the journal gives the task's script: its entity's.
    [[nodiscard]] std::string scriptName() const;

    // Declared before the engine, whose state adds its memory to the budget's count until closed.
    std::shared_ptr<ScriptTickBudget> m_budget;
    LuaEngineImpl m_lua;
    std::string m_script;
    Document* m_document;
    entt::entity m_entity;
    // The tick of the budget the task last ran in, and the seconds of the ticks it waited since.
    std::uint64_t m_lastRun = 0;
    double m_waitedSeconds = 0.0;
};

#define QUORIN_SCRIPT_TASK(Name)                                                                             \
    class Name final : public ScriptTask {                                                                   \
    public:                                                                                                  \
        using ScriptTask::ScriptTask;                                                                        \
        static std::weak_ptr<foundation::Task> create(foundation::TaskList& tasks, Document* document,       \
                                                      entt::entity entity,                                   \
                                                      std::shared_ptr<ScriptTickBudget> budget = nullptr);   \
                                                                                                             \
    protected:                                                                                               \
        bool pushInputs(LuaEngine& lua) override;                                                            \
        bool readOutputs(LuaEngine& lua) override;                                                           \
    }

// Each kind's `create` makes a task of its class for the entity and appends it to `tasks` (under
// the list's mutex); the list is its only owner. With a budget, the task shares it.

// Material channels and texture placement of a material of each model.
QUORIN_SCRIPT_TASK(RealisticMaterialScriptTask);
QUORIN_SCRIPT_TASK(PbrMetallicMaterialScriptTask);
QUORIN_SCRIPT_TASK(EmissiveMaterialScriptTask);
QUORIN_SCRIPT_TASK(WaterMaterialScriptTask);
// The heliodon's date and time of an environment.
QUORIN_SCRIPT_TASK(EnvironmentScriptTask);
// The local transform of an object or group instance.
QUORIN_SCRIPT_TASK(InstanceScriptTask);

#undef QUORIN_SCRIPT_TASK

} // namespace quorin::dawn
