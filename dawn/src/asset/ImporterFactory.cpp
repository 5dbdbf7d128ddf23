#include "asset/AssetImporter.h"
#include "asset/AssetLibraryImpl.h"
#include "asset/MedxAssetImporter.h"
#include "asset/ObjAssetImporter.h"
#include "asset/RawDataAssetImporter.h"
#include "asset/TextureAssetImporter.h"
#include "bridge/SkpAssetImporter.h"
#include "bridge/SlnAssetImporter.h"
#include "system/System.h"

#include <stdexcept>

namespace quorin::dawn {
namespace {

// The media manager of the library's System, whose local store holds the downloaded media; none
// for a library without a System that has one.
const MediaManager* mediaManagerOf(AssetLibrary* library) {
    const auto* impl = dynamic_cast<AssetLibraryImpl*>(library);
    if (impl == nullptr) {
        return nullptr;
    }
    try {
        return &impl->system().mediaManager();
    } catch (const std::logic_error&) {
        return nullptr;
    }
}

} // namespace

// The importers of the other file types join this table as they are written.
std::shared_ptr<AssetImporter> createImporter(AssetLibrary* library, const ImporterDescriptor& descriptor) {
    switch (descriptor.type) {
    case ImporterType::Texture:
        return std::make_shared<TextureAssetImporter>(library, descriptor);
    case ImporterType::Medx:
        return std::make_shared<MedxAssetImporter>(library, descriptor, mediaManagerOf(library));
    case ImporterType::WavefrontObj:
        return std::make_shared<ObjAssetImporter>(library, descriptor);
    case ImporterType::RawData:
        return std::make_shared<RawDataAssetImporter>(library, descriptor);
    case ImporterType::SketchUp:
        return std::make_shared<SkpAssetImporter>(library, descriptor);
    case ImporterType::SolvaneArchive:
    case ImporterType::SolvaneObject:
    case ImporterType::SolvaneShader:
        return std::make_shared<SlnAssetImporter>(library, descriptor);
    default:
        return nullptr;
    }
}

} // namespace quorin::dawn
