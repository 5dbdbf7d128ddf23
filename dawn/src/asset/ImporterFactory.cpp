#include "asset/AssetImporter.h"
#include "asset/MedxAssetImporter.h"
#include "asset/ObjAssetImporter.h"
#include "asset/RawDataAssetImporter.h"
#include "asset/TextureAssetImporter.h"
#include "bridge/SkpAssetImporter.h"

namespace quorin::dawn {

// The importers of the other file types join this table as they are written.
std::shared_ptr<AssetImporter> createImporter(AssetLibrary* library, const ImporterDescriptor& descriptor) {
    switch (descriptor.type) {
    case ImporterType::Texture:
        return std::make_shared<TextureAssetImporter>(library, descriptor);
    case ImporterType::Medx:
        return std::make_shared<MedxAssetImporter>(library, descriptor);
    case ImporterType::WavefrontObj:
        return std::make_shared<ObjAssetImporter>(library, descriptor);
    case ImporterType::RawData:
        return std::make_shared<RawDataAssetImporter>(library, descriptor);
    case ImporterType::SketchUp:
        return std::make_shared<SkpAssetImporter>(library, descriptor);
    default:
        return nullptr;
    }
}

} // namespace quorin::dawn
