#pragma once

#include "document/ImporterOption.h"

#include <glm/mat4x4.hpp>

#include <cstdint>
#include <map>
#include <vector>

namespace quorin::dawn {

class AssetImporter;
class FileConfigAsset;
class SceneGraphAsset;

// The order in which the options of an import are applied: the order values of one importer
// type's option template, by option kind. Options of kinds the template lacks are not applied.
class OptionSort {
public:
    // The first option of a kind in `options` gives that kind's order.
    explicit OptionSort(const std::vector<ImporterOption>& options);
    virtual ~OptionSort() = default;

    // The options whose kind the template holds, in their order.
    [[nodiscard]] std::vector<ImporterOption> filter(const std::vector<ImporterOption>& options) const;
    // A copy sorted by ascending template order; options of unknown kinds compare as equal.
    [[nodiscard]] virtual std::vector<ImporterOption> sort(std::vector<ImporterOption> options) const;

private:
    std::map<std::int32_t, std::uint32_t> m_orders;
};

// The quarter turns that bring a file's up axis to +Y: X (0) turns about Z, Z (2) about X. Y (1)
// and any other value give the identity.
[[nodiscard]] glm::mat4 upAxisMatrix(std::int32_t upAxis);

// The processing run at the end of every import: the options of the import's descriptor that its
// importer type knows, in that type's order ("Up", "Scale", "Hierarchy", "Views", "Finalize"),
// each reworking the importer's assets. Throws std::bad_variant_access for an option whose value
// is of the wrong kind.
void postProcessImport(AssetImporter& importer);

// The passes, each over the importer's assets in their order.

// Mesh vertices by `matrix`, triangle normals by its normal matrix (renormalised), view positions
// and targets by `matrix`; scene graphs are turned as a whole for an axis change, else only their
// positions move.
void transformImportedAssets(AssetImporter& importer, const glm::mat4& matrix, bool axisChange);
// Every mesh gets the box of its vertices, and every triangle section whose texture coordinates
// all coincide gets coordinates projected onto its triangles' planes.
void finalizeMeshes(AssetImporter& importer);
// One mesh, definition and node per material, made of every placed copy of the geometry.
void collapseByMaterial(AssetImporter& importer);
// One mesh, definition and node holding every placed copy of the geometry.
void collapseAll(AssetImporter& importer);

// The scene-graph and view transforms the passes use.

// Node positions by `matrix`; node Euler angles (as radians, taken as a point) by `matrix`; node
// scales other than (1, 1, 1) by `matrix`, made positive; targeted nodes' positions and targets
// by `matrix`.
void transformSceneGraph(SceneGraphAsset& sceneGraph, const glm::mat4& matrix);
// Node positions and targeted nodes' positions and targets by `matrix`; nothing else changes.
void transformScenePositions(SceneGraphAsset& sceneGraph, const glm::mat4& matrix);
// Each view's position and target by `matrix`.
void transformViews(FileConfigAsset& configuration, const glm::mat4& matrix);

} // namespace quorin::dawn
