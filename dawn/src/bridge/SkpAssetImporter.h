#pragma once

#include "asset/AssetImporter.h"

namespace quorin::dawn {

// Imports one SketchUp model: the SketchUp converter walks the model and the program's receiver
// (SKP2SLNNOX) turns what it reports into a configuration asset with the model's views and
// heliodon, a scene graph, and the meshes, object definitions and materials of its nodes. The
// whole conversion runs within the begin step; the texture images the converter writes beside
// the model stay there.
class SkpAssetImporter final : public AssetImporter {
public:
    SkpAssetImporter(AssetLibrary* library, const ImporterDescriptor& descriptor)
        : AssetImporter(library, descriptor) {}

protected:
    // True when the model was converted completely. The assets made before a failure stay with
    // the import.
    [[nodiscard]] bool import() override;

private:
    // The receiver creates its assets and asks for textures through the importer.
    friend class SKP2SLNNOX;
};

} // namespace quorin::dawn
