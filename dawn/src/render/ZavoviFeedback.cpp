/*
 * Applies view feedback to the kit's world: highlighted material slots, the shape of a highlighted
 * part and the colours of the target gizmos' handles. Hover and part requests are compared with
 * what the manager already stores, so a repeated one does not rebuild anything. The hover path
 * changes the kit's geometries directly and marks the picture stale. The part path hands a shape
 * to a helper entity and budgets frames, while the handle path edits document materials and leaves
 * change markers on them.
 */
#include "render/RedComponent.h"
#include "render/ZavoviManagerImpl.h"
#include "render/zavovi/World.h"

#include "document/Document.h"
#include "document/HelperEntities.h"
#include "document/Material.h"
#include "document/ObjectDefinition.h"
#include "document/Registry.h"
#include "document/components/ChangeMarkers.h"
#include "document/components/KindMarkers.h"
#include "document/components/MaterialComponents.h"
#include "document/components/SharedComponents.h"
#include "document/components/StateMarkers.h"

#include "ART/ART.h"

namespace quorin::dawn {

namespace {

constexpr std::uint32_t kFramesForHighlight = 10;
constexpr std::uint32_t kCameraTargetHandle = 11;
constexpr std::uint32_t kTargetHandle = 12;

// The order of the tests matters: the component queries need a valid entity, so null and validity
// are checked first. An entity marked undead is still in the registry but counts as gone here.
template <class Kind> bool isLive(const Registry& registry, entt::entity entity) {
    return entity != entt::null && registry.valid(entity) && registry.all_of<Kind>(entity) &&
           !registry.all_of<UndeadComponent>(entity);
}

// The object definition an overlay entity links to, or null.
entt::entity linkedDefinition(const Registry& registry, entt::entity overlay) {
    // The link's target is returned unchecked, so callers pass it through isLive before using it
    // as a definition.
    const auto* link = registry.try_get<LinkComponent<ObjectDefinitionComponent>>(overlay);
    return link != nullptr ? link->target : entt::entity(entt::null);
}

// Writes one channel of an overlay material when it differs: marks the material changed and
// drops its thumbnail.
void writeOverlayChannel(Registry& registry, entt::entity material, glm::vec3 OverlayMaterialComponent::*channel,
                         const glm::vec3& value) {
    OverlayMaterialComponent& overlay = registry.get<OverlayMaterialComponent>(material);
    if (overlay.*channel == value) {
        return;
    }
    overlay.*channel = value;
    registry.emplace_or_replace<Changed<OverlayMaterialComponent>>(material);
    registry.invalidateThumbnail(material);
}

} // namespace

// Moves the highlight in two steps: old highlights are cleared on every instance geometry, then
// the slots showing the new material are lit. A null or dead material ends after the first step.
// The picture is marked stale but no frames are added, so the change is drawn once the budget
// holds a frame.
void ZavoviManager::Impl::setHoveredMaterial(entt::entity material) {
    const bool live = isLive<MaterialComponent>(registry(), material);
    // The overlays ask for no highlight on every tick they show nothing: no change, no picture.
    if ((m_hoveredMaterial && *m_hoveredMaterial == material) || (!m_hoveredMaterial && !live)) {
        return;
    }
    // The kit is asked which slots are lit instead of looking up the previous material, so
    // clearing still works when that material no longer exists.
    m_instanceGeometries.forEach([](std::uint32_t /*instance*/, const zavovi::ARTGeometry::Pointer& geometry) {
        auto* slots = geometry->As<ART::IGeometry>();
        std::vector<int> highlighted;
        if (slots == nullptr || !ZAVOVI_VERIFY(slots->GetHighlightedMaterials(highlighted))) {
            return;
        }
        for (const int index : highlighted) {
            ZAVOVI_VERIFY(slots->SetMaterialHighlight(index, false));
        }
    });
    m_pictureStale = true;
    if (!live) {
        m_hoveredMaterial.reset();
        return;
    }
    // Without a kit material no slot is lit, yet the hover is still recorded below, and asking for
    // the same material again returns early.
    const std::shared_ptr<RED::Object> kit = kitMaterial(material);
    if (kit) {
        m_instanceGeometries.forEach([&](std::uint32_t /*instance*/, const zavovi::ARTGeometry::Pointer& geometry) {
            auto* slots = geometry->As<ART::IGeometry>();
            if (slots == nullptr) {
                return;
            }
            for (const auto& [index, artMaterial] : zavovi::World::materialsOf(geometry, kit)) {
                ZAVOVI_VERIFY(slots->SetMaterialHighlight(index, true));
            }
        });
    }
    m_hoveredMaterial = material;
}

// A part of -1, or a definition that is not live, means no highlight. The request is stored before
// it is checked and reset again if it fails, so m_highlightedPart holds a value only after a shape
// was requested for it.
void ZavoviManager::Impl::setHighlightedSubmesh(entt::entity definition, std::int32_t part) {
    const std::pair<entt::entity, std::int32_t> requested{definition, part};
    if (!m_highlightedPart || *m_highlightedPart != requested) {
        m_highlightedPart = requested;
        Registry& entities = registry();
        if (part != -1 && isLive<ObjectDefinitionComponent>(entities, definition)) {
            // The shape combines two definitions: the mesh comes from the requested one, the
            // material from the highlight helper's own definition, whose first material is used,
            // or null if it has none.
            const entt::entity highlight = helperEntity<HighlightGizmoEntity>(*m_document);
            const entt::entity highlightDefinition = linkedDefinition(entities, highlight);
            const std::vector<entt::entity> materials =
                isLive<ObjectDefinitionComponent>(entities, highlightDefinition)
                    ? objectDefinitionMaterials(*m_document, highlightDefinition)
                    : std::vector<entt::entity>{};
            const entt::entity material = materials.empty() ? entt::entity(entt::null) : materials.front();
            const std::shared_ptr<RED::Object> shape =
                partShape(highlightDefinition, objectDefinitionMesh(*m_document, definition), material, part);
            kitComponentOf<RedComponent>(entities, highlight).set(shape);
        } else {
            m_highlightedPart.reset();
        }
    }
    // Frames are added even for an unchanged request: asking twice for part 2 of one definition
    // builds the shape once but adds 10 frames each time.
    addFrames(kFramesForHighlight);
}

// Handles other than 11 and 12 are ignored, and so is a slot past the end of the definition's
// material list or a material that is not a live overlay material.
void ZavoviManager::Impl::setGizmoHandleColor(std::uint32_t handle, std::uint64_t slot, const glm::vec4& color) {
    entt::entity gizmo = entt::null;
    if (handle == kCameraTargetHandle) {
        gizmo = helperEntity<CameraTargetGizmoEntity>(*m_document);
    } else if (handle == kTargetHandle) {
        gizmo = helperEntity<TargetGizmoEntity>(*m_document);
    } else {
        return;
    }
    Registry& entities = registry();
    const entt::entity definition = linkedDefinition(entities, gizmo);
    if (!isLive<ObjectDefinitionComponent>(entities, definition)) {
        return;
    }
    const std::vector<entt::entity> materials = objectDefinitionMaterials(*m_document, definition);
    if (slot >= materials.size()) {
        return;
    }
    const entt::entity material = materials[slot];
    if (!isLive<MaterialComponent>(entities, material) ||
        materialModel(*m_document, material) != MaterialModel::Overlay ||
        !entities.all_of<OverlayMaterialComponent>(material)) {
        return;
    }
    writeOverlayChannel(entities, material, &OverlayMaterialComponent::color, glm::vec3(color));
    // The alpha goes into all three transparency channels: a colour of (1, 0.5, 0, 0.25) writes
    // colour (1, 0.5, 0) and transparency (0.25, 0.25, 0.25).
    writeOverlayChannel(entities, material, &OverlayMaterialComponent::transparency, glm::vec3(color.w));
}

} // namespace quorin::dawn
