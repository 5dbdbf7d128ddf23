#pragma once

#include "asset/AssetFactory.h"
#include "document/Uri.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quorin::dawn {

// Makes the assets of the ten gizmos that the render engine draws over the scene, under the
// scheme "overlay". The path names the gizmo; the fragment picks the asset: none the overlay
// asset (the gizmo's one document entity), "definition" its object definition, "material" the
// overlay material of one slot (told apart by the parameters) and "mesh" its mesh. Everything is
// built in code from fixed numbers; the factory keeps no state, so each call gives a new asset.
class OverlayAssetFactory final : public AssetFactory {
public:
    [[nodiscard]] static std::string scheme() { return std::string(kOverlayScheme); }

    // The asset the overlay address names, or empty: for a path or fragment outside the gizmos',
    // the mesh of the highlight (it has none) and a transform-gizmo material that names no
    // handle. Never throws and never logs.
    [[nodiscard]] std::shared_ptr<BaseAsset> create(const Uri& uri) override;
};

// The overlay kinds, in the order the asset library creates them; the number is the argument of
// overlayUri.
inline constexpr std::uint32_t kOverlayKindCount = 10;

// The address of the overlay asset of kind 0 to 9 (gizmo, highlight, safe frame, bounding box,
// spot light, compass, camera, camera target, target, grid); the empty, invalid address for any
// other kind.
[[nodiscard]] Uri overlayUri(std::uint32_t kind);

// The number of the gizmo handle that an overlay material paints: 1 to 9 the parts of the
// transform gizmo (axes x, y, z, the y scale, the planes yz, xz, xy, the centre, the y arc), 10
// the camera gizmo, 11 a camera's target, 12 a light's target; empty for every other address.
[[nodiscard]] std::optional<std::uint32_t> gizmoHandle(const Uri& uri);

} // namespace quorin::dawn
