#include "script/EntityScriptPass.h"

#include "document/Document.h"
#include "document/Material.h"
#include "document/Registry.h"
#include "document/components/ChangeMarkers.h"
#include "document/components/SharedComponents.h"
#include "document/components/StateMarkers.h"
#include "script/ScriptTask.h"

#include "foundation/task/TaskList.h"

#include <algorithm>
#include <optional>

namespace quorin::dawn {
namespace {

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

void EntityScriptPass::run(Document& document, foundation::TaskList& tasks) {
    std::erase_if(m_tasks, [](const std::weak_ptr<foundation::Task>& task) { return task.expired(); });
    Registry& registry = document.registry();
    const auto marked = registry.view<Changed<ScriptComponent>>();
    const std::vector<entt::entity> entities(marked.begin(), marked.end());
    for (const entt::entity entity : entities) {
        const bool softDeleted = registry.valid(entity) && registry.all_of<UndeadComponent>(entity);
        if (!softDeleted) {
            if (const std::optional<Create> create = taskFor(document, entity)) {
                m_tasks.push_back((*create)(tasks, &document, entity));
            }
        }
        registry.remove<Changed<ScriptComponent>>(entity);
    }
}

void EntityScriptPass::cancelAll() {
    for (const std::weak_ptr<foundation::Task>& held : m_tasks) {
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
            registry.emplace_or_replace<Changed<ScriptComponent>>(entity);
        }
    }
}

} // namespace quorin::dawn
