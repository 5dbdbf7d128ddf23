/*
 * Runs the script of an entity as a task that is polled. The first step executes the script's top
 * level once and pushes its inputs; every step then calls `main` with the elapsed seconds, reads
 * the outputs and lets the boolean in `nox_code` decide whether the task goes on. With a shared
 * budget, a step must first be admitted, and its time is charged afterwards.
 */
#include "script/ScriptTask.h"

#include "api/ProjectSettings.h"
#include "document/Document.h"
#include "document/Registry.h"
#include "document/Script.h"
#include "document/components/SharedComponents.h"
#include "document/components/StateMarkers.h"

#include "foundation/time/SteadyClock.h"

#include "sol/sol.hpp"

#include <array>
#include <charconv>
#include <optional>
#include <utility>

namespace quorin::dawn {
namespace {

// The chunk that calls `main`: the seconds in fixed notation with six decimals, whatever the
// locale ("nox_code = main(0.016667)").
std::string mainCall(double seconds) {
    std::array<char, 64> digits{};
    const auto [end, error] =
        std::to_chars(digits.data(), digits.data() + digits.size(), seconds, std::chars_format::fixed, 6);
    // A number that does not fit the buffer becomes zero: 1e60 would need 61 digits, the point and
    // six decimals, 68 characters in all.
    const std::string number =
        error == std::errc() ? std::string(digits.data(), end) : std::string("0.000000");
    return "nox_code = main(" + number + ")";
}

LuaEngineImpl::Confinement confinementFor(const std::shared_ptr<ScriptTickBudget>& budget) {
    LuaEngineImpl::Confinement confinement;
    if (budget) {
        confinement.nanosecondsPerRun = budget->limits().nanosecondsPerRun;
        confinement.groupBytes = budget->memoryCount();
    }
    return confinement;
}

} // namespace

// The engine is configured from `m_budget`, since the parameter is already moved from; `m_budget`
// must therefore be declared before `m_lua`.
ScriptTask::ScriptTask(Document* document, entt::entity entity, std::shared_ptr<ScriptTickBudget> budget)
    : Task(Policy::Deferred), m_budget(std::move(budget)), m_lua(confinementFor(m_budget)),
      m_document(document), m_entity(entity) {}

ScriptTask::~ScriptTask() = default;

foundation::Task::Code ScriptTask::run(double seconds) {
    if (state() == Code::CancelRequested) {
        return Code::Cancelled;
    }
    const Registry& registry = m_document->registry();
    if (!registry.valid(m_entity) || !registry.all_of<ScriptComponent>(m_entity) ||
        registry.all_of<UndeadComponent>(m_entity)) {
        return Code::Failed;
    }
    // An idle task has not copied its text yet, so only a started one can notice that the script
    // was edited, and ends.
    if (state() != Code::Idle && script(*m_document, m_entity) != m_script) {
        return Code::Finished;
    }
    if (!m_budget) {
        return runScript(seconds);
    }
    if (!m_budget->admit(m_lastRun, scriptName())) {
        // A step that is not admitted keeps its state, so an idle task still runs its top level
        // later. Its seconds add up: two waits of 0.02 and a step of 0.02 call `main(0.060000)`.
        m_waitedSeconds += seconds;
        return state();
    }
    // One limit for the whole step (top level, `main`, the read of its result), so that a step
    // never takes more than the limit of one run.
    const std::int64_t start = foundation::steadyNanoseconds();
    m_lua.setDeadline(start + m_budget->limits().nanosecondsPerRun);
    const Code code = runScript(seconds + std::exchange(m_waitedSeconds, 0.0));
    m_lua.setDeadline(0);
    m_budget->charge(foundation::steadyNanoseconds() - start);
    return code;
}

std::string ScriptTask::scriptName() const {
    const auto* name = m_document->registry().try_get<NameComponent>(m_entity);
    if (name != nullptr && !name->name.empty()) {
        return name->name;
    }
    return "entity " + std::to_string(static_cast<std::uint32_t>(m_entity));
}

foundation::Task::Code ScriptTask::runScript(double seconds) {
    if (state() == Code::Idle) {
        const std::string& text = script(*m_document, m_entity);
        m_script = text;
        // The order matters: the top level defines `main` before it is called, and a failure skips
        // what follows.
        if (m_script.empty() || !m_lua.runChunk(m_script) || !pushInputs(m_lua)) {
            return Code::Failed;
        }
    }
    sol::state_view lua(m_lua.luaState());
    // Set anew before each call, so that changed project settings reach a running script.
    const ProjectSettings settings = m_document->projectSettings();
    lua.set("nox_geo_coords", settings.geoCoords());
    lua.set("nox_timezone", settings.timezone());
    if (!m_lua.runChunk(mainCall(seconds)) || !readOutputs(m_lua)) {
        return Code::Failed;
    }
    // Read as the script reads it, and protected: its `_G` may have an `__index` that raises.
    const std::optional<bool> result = m_lua.readBoolean("nox_code");
    // Empty also when `main` returned no boolean, such as nil or 1.
    if (!result) {
        return Code::Failed;
    }
    return *result ? Code::Finished : Code::Running;
}

} // namespace quorin::dawn
