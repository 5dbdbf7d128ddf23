#include "script/LuaTask.h"

#include "script/LuaEngineImpl.h"
#include "script/ScriptOutput.h"

#include "sol/sol.hpp"

#include <string>

namespace quorin::dawn {

LuaTask::LuaTask(std::unique_ptr<sol::protected_function> step)
    : Task(Policy::Deferred), m_step(std::move(step)) {}

LuaTask::~LuaTask() = default;

foundation::Task::Code LuaTask::run(double seconds) {
    if (state() == Code::CancelRequested) {
        return Code::Cancelled;
    }
    if (!m_step || !m_step->valid()) {
        emitScriptError("task: the step task has no function to call");
        return Code::Failed;
    }
    // The step runs as a run of the state: watched, so that a step that never ends leaves the
    // program answering, and stopped by Cancel or Quit. While the state runs another script the
    // step waits for a later tick.
    const LuaRun run(m_step->lua_state());
    if (run.refused()) {
        return Code::Running;
    }
    const sol::protected_function_result result = (*m_step)(seconds);
    if (!result.valid()) {
        emitScriptError("task: " + run.errorText(result.error_text()));
        return Code::Failed;
    }
    if (result.return_count() == 0 || result.get<sol::object>(0).get_type() != sol::type::boolean) {
        emitScriptError("task: the step function must return true (done) or false (call again)");
        return Code::Failed;
    }
    return result.get<bool>(0) ? Code::Finished : Code::Running;
}

} // namespace quorin::dawn
