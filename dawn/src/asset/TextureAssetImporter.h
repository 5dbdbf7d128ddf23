#pragma once

#include "asset/AssetImporter.h"

namespace quorin::dawn {

// Imports one image file of any format the image library reads as one texture asset, stored as a
// PNG in one of the formats R8, BGR24 or BGRA32, with its thumbnail. Everything happens in the
// import's begin step.
class TextureAssetImporter final : public AssetImporter {
public:
    TextureAssetImporter(AssetLibrary* library, const ImporterDescriptor& descriptor);

protected:
    [[nodiscard]] bool import() override;
};

} // namespace quorin::dawn
