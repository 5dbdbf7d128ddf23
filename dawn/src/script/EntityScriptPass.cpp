/*
 * Turns change markers on scripted entities into running tasks, once per tick. A pass first
 * collects the names of scripts that had to wait, then drops handles of finished tasks, then
 * consumes the markers and creates one task per eligible entity. The task class is picked from the
 * entity's kind and, for materials, its model. The tasks share one budget object, and the pass
 * itself holds them only weakly, so it can cancel them without keeping them alive.
 */
#include "script/EntityScriptPass.h"

#include "document/Document.h"
#include "document/Material.h"
#include "document/Registry.h"
#include "document/components/ChangeMarkers.h"
#include "document/components/SharedComponents.h"
#include "document/components/StateMarkers.h"
#include "log/LoggerFront.h"
#include "script/ScriptTask.h"
#include "system/System.h"

#include "foundation/task/TaskList.h"
#include "foundation/time/SteadyClock.h"

#include <algorithm>
#include <optional>

namespace quorin::dawn {
namespace {

// The task class for an entity whose script changed, by its kind and material model; empty when
// its kind carries no script task.
using Create = std::weak_ptr<foundation::Task> (*)(foundation::TaskList&, Document*, entt::entity,
                                                   std::shared_ptr<ScriptTickBudget>);

// The shortest time between two warnings about scripts that waited.
constexpr std::int64_t kWarningInterval = 1'000'000'000;

// The text is empty only before the first name, because even an empty name adds its quotes. Names
// a and b give "a", "b"; quotes inside a name are not escaped.
std::string quotedList(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "\"" : ", \"") + name + "\"";
    }
    return text;
}

std::optional<Create> taskFor(Document& document, entt::entity entity) {
    const std::optional<Archetype::Type> kind = document.typeOf(entity);
    if (!kind) {
        return std::nullopt;
    }
    switch (*kind) {
    case Archetype::Type::Environment:
        return &EnvironmentScriptTask::create;
    case Archetype::Type::Material:
        // Each branch of the inner switch returns, so a material never falls through to the
        // instance case below.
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

// Shared ownership, since each task is handed the same pointer and may hold it longer than the
// pass exists.
EntityScriptPass::EntityScriptPass(const ScriptTickBudget::Limits& limits)
    : m_budget(std::make_shared<ScriptTickBudget>(limits)) {}

void EntityScriptPass::run(Document& document, foundation::TaskList& tasks) {
    reportWaiting(document);
    std::erase_if(m_tasks, [](const std::weak_ptr<foundation::Task>& task) { return task.expired(); });
    Registry& registry = document.registry();
    const auto marked = registry.view<Changed<ScriptComponent>>();
    // Copied out of the view because the loop removes the very component the view iterates over.
    const std::vector<entt::entity> entities(marked.begin(), marked.end());
    for (const entt::entity entity : entities) {
        const bool softDeleted = registry.valid(entity) && registry.all_of<UndeadComponent>(entity);
        if (!softDeleted) {
            if (const std::optional<Create> create = taskFor(document, entity)) {
                m_tasks.push_back((*create)(tasks, &document, entity, m_budget));
            }
        }
        // Also reached when no task was made; otherwise the entity would come up again on every
        // tick.
        registry.remove<Changed<ScriptComponent>>(entity);
    }
}

void EntityScriptPass::reportWaiting(Document& document) {
    // Runs before the interval check, so the tick is closed and its names are kept even while
    // warnings are held back.
    for (std::string& name : m_budget->endTick()) {
        if (std::find(m_unreported.begin(), m_unreported.end(), name) == m_unreported.end()) {
            m_unreported.push_back(std::move(name));
        }
    }
    if (m_unreported.empty()) {
        return;
    }
    const std::int64_t now = foundation::steadyNanoseconds();
    // After a warning at 5.0 s, a name gathered at 5.3 s stays in the list until the first pass at
    // 6.0 s or later, which writes it even if nothing waited in that tick.
    if (m_lastWarning && now - *m_lastWarning < kWarningInterval) {
        return;
    }
    LoggerFront(document.registry().system(), "dawn", "script", LogLevel::Info)
        .warning("Entity scripts used up the script time or memory of an engine tick; these scripts wait "
                 "for a later tick: {}",
                 quotedList(m_unreported));
    m_lastWarning = now;
    m_unreported.clear();
}

void EntityScriptPass::cancelAll() {
    for (const std::weak_ptr<foundation::Task>& held : m_tasks) {
        // A task that is already gone yields null here and is skipped.
        if (const std::shared_ptr<foundation::Task> task = held.lock()) {
            task->cancel();
        }
    }
    m_tasks.clear();
}

void EntityScriptPass::markToStart(Document& document) {
    Registry& registry = document.registry();
    const auto scripted = registry.view<ScriptComponent>();
    const std::vector<entt::entity> entities(scripted.begin(), scripted.end());
    for (const entt::entity entity : entities) {
        if (!registry.get<ScriptComponent>(entity).code.empty()) {
            // Tolerates an entity that still carries the marker, which a plain emplace does not
            // allow.
            registry.emplace_or_replace<Changed<ScriptComponent>>(entity);
        }
    }
}

} // namespace quorin::dawn
