#include "script/ScriptTask.h"

#include "api/ProjectSettings.h"
#include "document/Document.h"
#include "document/Material.h"
#include "document/Registry.h"
#include "document/Script.h"
#include "document/components/ChangeMarkers.h"
#include "document/components/SharedComponents.h"
#include "document/components/StateMarkers.h"

#include "foundation/task/TaskList.h"

#include "sol/sol.hpp"

#include <array>
#include <charconv>
#include <optional>
#include <vector>

namespace quorin::dawn {
namespace {

// The chunk that calls `main`: the seconds in fixed notation with six decimals, whatever the
// locale ("nox_code = main(0.016667)").
std::string mainCall(double seconds) {
    std::array<char, 64> digits{};
    const auto [end, error] =
        std::to_chars(digits.data(), digits.data() + digits.size(), seconds, std::chars_format::fixed, 6);
    const std::string number = error == std::errc() ? std::string(digits.data(), end) : std::string("0.000000");
    return "nox_code = main(" + number + ")";
}

// The task class for an entity whose script changed, by its kind and material model; empty when
// its kind carries no script task.
using Create = std::weak_ptr<foundation::Task> (*)(foundation::TaskList&, Document*, entt::entity);

std::optional<Create> taskFor(Document& document, entt::entity entity) {
    const std::optional<Archetype::Type> kind = document.typeOf(entity);
    if (!kind) {
        return std::nullopt;
    }
    switch (*kind) {
    case Archetype::Type::Environment:
        return &EnvironmentScriptTask::create;
    case Archetype::Type::Material:
        switch (materialModel(document, entity)) {
        case MaterialModel::Realistic:
            return &RealisticMaterialScriptTask::create;
        case MaterialModel::PbrMetallic:
            return &PbrMetallicMaterialScriptTask::create;
        case MaterialModel::Emissive:
            return &EmissiveMaterialScriptTask::create;
        case MaterialModel::Water:
            return &WaterMaterialScriptTask::create;
        default:
            return std::nullopt;
        }
    case Archetype::Type::ObjectInstance:
    case Archetype::Type::GroupInstance:
        return &InstanceScriptTask::create;
    default:
        return std::nullopt;
    }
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

void startEntityScripts(Document& document, foundation::TaskList& tasks) {
    Registry& registry = document.registry();
    const auto marked = registry.view<Changed<ScriptComponent>>();
    const std::vector<entt::entity> entities(marked.begin(), marked.end());
    for (const entt::entity entity : entities) {
        const bool softDeleted = registry.valid(entity) && registry.all_of<UndeadComponent>(entity);
        if (!softDeleted) {
            if (const std::optional<Create> create = taskFor(document, entity)) {
                static_cast<void>((*create)(tasks, &document, entity));
            }
        }
        registry.remove<Changed<ScriptComponent>>(entity);
    }
}

void markEntityScriptsToStart(Document& document) {
    Registry& registry = document.registry();
    const auto scripted = registry.view<ScriptComponent>();
    const std::vector<entt::entity> entities(scripted.begin(), scripted.end());
    for (const entt::entity entity : entities) {
        if (!registry.get<ScriptComponent>(entity).code.empty()) {
            registry.emplace_or_replace<Changed<ScriptComponent>>(entity);
        }
    }
}

} // namespace quorin::dawn
