#pragma once

#include "asset/AssetImporter.h"

#include <cstdint>

namespace quorin::dawn {

// Imports one SketchUp model: the SketchUp converter walks the model and the program's receiver
// (SKP2SLNNOX) turns what it reports into a configuration asset with the model's views and
// heliodon, a scene graph, and the meshes, object definitions and materials of its nodes. The
// whole conversion runs within the begin step. The converter writes the model's texture images
// into a folder of the conversion's own in the temporary folder (made only when the model has
// textures), where they become texture assets, and removes it when the conversion ends; a
// texture that cannot be written is left out with a warning that names it (code 28), and the
// model comes in without it.
//
// One import places at most 50000 nodes and 1000000 faces and images (the converter's limits)
// and kMaxTriangles triangles: a model that places more fails with the reason in the journal
// ("The model is too large to import: ..."), and nothing of it is placed.
class SkpAssetImporter final : public AssetImporter {
public:
    static constexpr std::uint64_t kMaxTriangles = 4000000;

    SkpAssetImporter(AssetLibrary* library, const ImporterDescriptor& descriptor)
        : AssetImporter(library, descriptor) {}

    // Replaces the most triangles an import of this importer may place.
    void setMaxTriangles(std::uint64_t triangles) noexcept { m_maxTriangles = triangles; }

protected:
    // True when the model was converted completely. The assets made before a failure stay with
    // the import.
    [[nodiscard]] bool import() override;

private:
    // The receiver creates its assets and asks for textures through the importer.
    friend class SKP2SLNNOX;

    std::uint64_t m_maxTriangles = kMaxTriangles;
};

} // namespace quorin::dawn
