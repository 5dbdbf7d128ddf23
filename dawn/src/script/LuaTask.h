#pragma once

#include "foundation/task/Task.h"

#include <memory>

namespace sol {
class protected_function;
}

namespace quorin::dawn {

// A step task made by the script global `task`: on every poll it calls its Lua function with the
// seconds since the previous tick, on the polling thread (deferred policy, so never on a worker).
// True ends it as finished, false keeps it running. A function that raises an error, returns
// anything but a boolean, or is missing ends the task as failed, with the reason on the error
// output; the program and the other tasks go on. A requested cancellation ends it without calling
// the function. The step runs as a run of its engine's state (LuaRun): the engine's run watch has
// the turn between its slices, and while the state runs another script the step waits.
class LuaTask final : public foundation::Task {
public:
    // `step` may be empty. It is a reference into the engine's state, which must outlive the task
    // (the engine's task list is destroyed before its script state).
    explicit LuaTask(std::unique_ptr<sol::protected_function> step);
    ~LuaTask() override;
    LuaTask(const LuaTask&) = delete;
    LuaTask& operator=(const LuaTask&) = delete;

protected:
    Code run(double seconds) override;

private:
    std::unique_ptr<sol::protected_function> m_step;
};

} // namespace quorin::dawn
