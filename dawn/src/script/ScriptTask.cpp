#include "script/ScriptTask.h"

#include "api/ProjectSettings.h"
#include "document/Document.h"
#include "document/Registry.h"
#include "document/Script.h"
#include "document/components/SharedComponents.h"
#include "document/components/StateMarkers.h"

#include "sol/sol.hpp"

#include <array>
#include <charconv>

namespace quorin::dawn {
namespace {

// The chunk that calls `main`: the seconds in fixed notation with six decimals, whatever the
// locale ("nox_code = main(0.016667)").
std::string mainCall(double seconds) {
    std::array<char, 64> digits{};
    const auto [end, error] =
        std::to_chars(digits.data(), digits.data() + digits.size(), seconds, std::chars_format::fixed, 6);
    const std::string number =
        error == std::errc() ? std::string(digits.data(), end) : std::string("0.000000");
    return "nox_code = main(" + number + ")";
}

} // namespace

ScriptTask::ScriptTask(Document* document, entt::entity entity)
    : Task(Policy::Deferred), m_lua(LuaEngineImpl::Confinement{}), m_document(document), m_entity(entity) {}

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
    const std::string& text = script(*m_document, m_entity);
    if (state() != Code::Idle) {
        if (text != m_script) {
            return Code::Finished;
        }
    } else {
        m_script = text;
        if (m_script.empty() || !m_lua.runChunk(m_script) || !pushInputs(m_lua)) {
            return Code::Failed;
        }
    }
    sol::state_view lua(m_lua.luaState());
    const ProjectSettings settings = m_document->projectSettings();
    lua.set("nox_geo_coords", settings.geoCoords());
    lua.set("nox_timezone", settings.timezone());
    if (!m_lua.runChunk(mainCall(seconds)) || !readOutputs(m_lua)) {
        return Code::Failed;
    }
    lua_State* L = m_lua.luaState();
    lua_getglobal(L, "nox_code");
    Code code = Code::Failed;
    if (lua_type(L, -1) == LUA_TBOOLEAN) {
        code = lua_toboolean(L, -1) != 0 ? Code::Finished : Code::Running;
    }
    lua_pop(L, 1);
    return code;
}

} // namespace quorin::dawn
