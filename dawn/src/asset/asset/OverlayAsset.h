#pragma once

#include "asset/BaseAsset.h"

namespace quorin::dawn {

// One of the render engine's gizmos (`Kind` is its asset kind): the address of the object
// definition drawn for it. Overlays are made by their factory on demand and are never saved.
template <AssetType Kind> class OverlayAsset final : public BaseAsset {
public:
    static constexpr AssetType kind = Kind;

    explicit OverlayAsset(const AssetDescriptor& descriptor) : BaseAsset(descriptor) {}
    OverlayAsset(const OverlayAsset& other) = default;

    [[nodiscard]] AssetInfo info() const override { return {}; }
    [[nodiscard]] std::vector<Uri> dependencies() const override { return {}; }
    void remap(const UriMap& /*images*/) override {}
    void save(OutputArchive& /*out*/, std::uint32_t /*version*/) const override {}
    void load(InputArchive& /*in*/, std::uint32_t /*version*/) override {}
    [[nodiscard]] std::uint32_t version() const override { return 0xFFFFFFFF; }

    Uri definition;
};

using GizmoOverlayAsset = OverlayAsset<AssetType::Gizmo>;
using HighlightGizmoOverlayAsset = OverlayAsset<AssetType::HighlightGizmo>;
using SafeFrameOverlayAsset = OverlayAsset<AssetType::SafeFrame>;
using BoundingBoxOverlayAsset = OverlayAsset<AssetType::BoundingBox>;
using SpotLightGizmoOverlayAsset = OverlayAsset<AssetType::SpotLightGizmo>;
using CompassGizmoOverlayAsset = OverlayAsset<AssetType::CompassGizmo>;
using CameraGizmoOverlayAsset = OverlayAsset<AssetType::CameraGizmo>;
using CameraTargetGizmoOverlayAsset = OverlayAsset<AssetType::CameraTargetGizmo>;
using TargetGizmoOverlayAsset = OverlayAsset<AssetType::TargetGizmo>;
using GridGizmoOverlayAsset = OverlayAsset<AssetType::GridGizmo>;

} // namespace quorin::dawn
