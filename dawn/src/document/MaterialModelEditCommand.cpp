/*
 * Copies a material's model-dependent components when the command is built and puts them back when
 * the switch is undone. The constructor saves those the entity has at that moment, so the command
 * must be built before the switch is made. redo calls setMaterialModel with the new model. undo
 * calls it with the old one, writes the copies over the components now on the entity and then
 * claims their textures.
 */
#include "document/MaterialModelEditCommand.h"

#include "document/Document.h"
#include "document/Material.h"
#include "document/Registry.h"
#include "document/components/Components.h"

#include <optional>
#include <tuple>

namespace quorin::dawn {
namespace {

template <typename Component> std::optional<Component> copyOf(const Registry& registry, entt::entity entity) {
    const auto* component = registry.try_get<Component>(entity);
    return component == nullptr ? std::nullopt : std::optional<Component>(*component);
}

// Puts a saved component back over the one the switch made, for the render engine to rebuild.
template <typename Component>
void putBack(Registry& registry, entt::entity entity, const std::optional<Component>& saved) {
    // Components of other models were saved as nullopt and are skipped. The presence check is
    // needed because replace requires the entity to have the component already.
    if (!saved.has_value() || !registry.all_of<Component>(entity)) {
        return;
    }
    registry.replace<Component>(entity, *saved);
    // The mark may already be on the entity, where a plain emplace would not be allowed.
    registry.emplace_or_replace<Changed<Component>>(entity);
}

} // namespace

struct MaterialModelEditCommand::Saved {
    // The constructor and undo both walk this tuple with std::apply, so a component type added
    // here is saved and restored without further code.
    std::tuple<
        std::optional<RealisticMaterialComponent<Reference>>,
        std::optional<PbrMetallicMaterialComponent<Reference>>,
        std::optional<EmissiveMaterialComponent<Reference>>, std::optional<WaterMaterialComponent<Reference>>,
        std::optional<OverlayMaterialComponent>, std::optional<RealisticMaterialVisibilityComponent>,
        std::optional<PbrMetallicMaterialVisibilityComponent>,
        std::optional<EmissiveMaterialVisibilityComponent>, std::optional<WaterMaterialVisibilityComponent>,
        std::optional<OverlayMaterialVisibilityComponent>, std::optional<TextureSettingsComponent>,
        std::optional<ScriptComponent>>
        components;
};

MaterialModelEditCommand::MaterialModelEditCommand(Document& document, entt::entity entity,
                                                   MaterialModel model)
    : m_entity(entity), m_document(&document), m_newModel(model), m_oldModel(materialModel(document, entity)),
      m_saved(std::make_unique<Saved>()) {
    const Registry& registry = registryOf(document);
    std::apply(
        [&](auto&... saved) {
            ((saved =
                  copyOf<typename std::remove_reference_t<decltype(saved)>::value_type>(registry, entity)),
             ...);
        },
        m_saved->components);
}

MaterialModelEditCommand::~MaterialModelEditCommand() = default;

bool MaterialModelEditCommand::redo() {
    return setMaterialModel(*m_document, m_entity, m_newModel);
}

void MaterialModelEditCommand::undo() {
    // If the switch back is refused, the copies stay unused, since the material still has the
    // other model's components.
    if (!setMaterialModel(*m_document, m_entity, m_oldModel)) {
        return;
    }
    Registry& registry = registryOf(*m_document);
    std::apply([&](const auto&... saved) { (putBack(registry, m_entity, saved), ...); }, m_saved->components);
    // Comes last because the textures to count are those named by the components just put back.
    claimMaterialTextures(*m_document, m_entity);
}

bool MaterialModelEditCommand::merge(foundation::Command& newer) {
    // The cast is unchecked: the caller must pass a command of this class.
    auto& other = static_cast<MaterialModelEditCommand&>(newer);
    // A merged switch from a model back to itself would change nothing on redo and be refused
    // on undo, losing the channels this step saved.
    if (other.m_document != m_document || other.m_entity != m_entity || other.m_newModel == m_oldModel) {
        return false;
    }
    // Only the target moves on. A to B followed by B to C becomes A to C, and undo still returns
    // to A with the components saved before the first switch.
    m_newModel = other.m_newModel;
    return true;
}

} // namespace quorin::dawn
