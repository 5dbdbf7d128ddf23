#pragma once

#include "asset/BaseAsset.h"
#include "document/HelperEntities.h"

#include "entt/entt.hpp"

namespace quorin::dawn {

// Shows the object definition that `definition` names on the document's helper entity `holder`:
// the definition's entity (made at the system level when missing) becomes the holder's link,
// and the definition, its mesh and its materials are kept out of the saved project. Returns the
// holder.
entt::entity linkOverlayDefinition(Document& document, entt::entity holder, const Uri& definition);

// One of the render engine's gizmos (`Kind` is its asset kind, `Helper` the tag of the helper
// entity that anchors it in a document): the address of the object definition drawn for it.
// Overlays are made by their factory on demand and are never saved.
template <typename Helper, AssetType Kind> class OverlayAsset final : public BaseAsset {
public:
    static constexpr AssetType kind = Kind;

    // The document's one helper entity of the overlay's kind, made when there is none.
    [[nodiscard]] static entt::entity entity(Document& document) { return helperEntity<Helper>(document); }

    explicit OverlayAsset(const AssetDescriptor& descriptor) : BaseAsset(descriptor) {}
    OverlayAsset(const OverlayAsset& other) = default;

    // The document's helper entity of the kind, showing the overlay's definition; the level is
    // not used: overlays are always the system's own.
    [[nodiscard]] entt::entity createEntity(Document& document, ArchetypeLevel /*level*/) override {
        return linkOverlayDefinition(document, entity(document), definition);
    }

    [[nodiscard]] AssetInfo info() const override { return {}; }
    [[nodiscard]] std::vector<Uri> dependencies() const override { return {}; }
    void remap(const UriMap& /*images*/) override {}
    void save(OutputArchive& /*out*/, std::uint32_t /*version*/) const override {}
    void load(InputArchive& /*in*/, std::uint32_t /*version*/) override {}
    [[nodiscard]] std::uint32_t version() const override { return 0xFFFFFFFF; }

    Uri definition;
};

using GizmoOverlayAsset = OverlayAsset<GizmoEntity, AssetType::Gizmo>;
using HighlightGizmoOverlayAsset = OverlayAsset<HighlightGizmoEntity, AssetType::HighlightGizmo>;
using SafeFrameOverlayAsset = OverlayAsset<SafeFrameEntity, AssetType::SafeFrame>;
using BoundingBoxOverlayAsset = OverlayAsset<BoundingBoxEntity, AssetType::BoundingBox>;
using SpotLightGizmoOverlayAsset = OverlayAsset<SpotLightGizmoEntity, AssetType::SpotLightGizmo>;
using CompassGizmoOverlayAsset = OverlayAsset<CompassGizmoEntity, AssetType::CompassGizmo>;
using CameraGizmoOverlayAsset = OverlayAsset<CameraGizmoEntity, AssetType::CameraGizmo>;
using CameraTargetGizmoOverlayAsset = OverlayAsset<CameraTargetGizmoEntity, AssetType::CameraTargetGizmo>;
using TargetGizmoOverlayAsset = OverlayAsset<TargetGizmoEntity, AssetType::TargetGizmo>;
using GridGizmoOverlayAsset = OverlayAsset<GridGizmoEntity, AssetType::GridGizmo>;

} // namespace quorin::dawn
