#pragma once

#include "asset/AssetImporter.h"

namespace quorin::dawn {

// Imports one file of any kind as one private raw-data asset holding the file's bytes followed by
// a zero byte, so that the program can read the content later as a terminated text. Everything
// happens in the import's begin step.
class RawDataAssetImporter final : public AssetImporter {
public:
    RawDataAssetImporter(AssetLibrary* library, const ImporterDescriptor& descriptor);

protected:
    [[nodiscard]] bool import() override;
};

} // namespace quorin::dawn
