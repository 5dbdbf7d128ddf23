#include "asset/RawDataAssetImporter.h"

#include "asset/asset/RawDataAsset.h"

#include <fstream>
#include <iterator>

namespace quorin::dawn {
namespace {

constexpr std::uint32_t kReadFailed = 5;

// The whole content of the file; none when it cannot be opened or read to its end.
std::optional<foundation::DataBuffer> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    foundation::DataBuffer bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        return std::nullopt;
    }
    return bytes;
}

} // namespace

RawDataAssetImporter::RawDataAssetImporter(AssetLibrary* library, const ImporterDescriptor& descriptor)
    : AssetImporter(library, descriptor) {}

bool RawDataAssetImporter::import() {
    const std::filesystem::path& path = descriptor().path;
    logger().info("Import begin : {}", describeImporter(descriptor()));

    // A file that cannot be read fails the import: an asset made of nothing would pass for the
    // file's content.
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        logger().critical(kReadFailed, "Failed to read : {}", path.string());
        return false;
    }
    std::optional<foundation::DataBuffer> bytes = readFile(path);
    if (!bytes) {
        logger().critical(kReadFailed, "Failed to read : {}", path.string());
        return false;
    }
    bytes->push_back(0);

    const std::string uniqueName = makeUniqueName(AssetType::RawData, path.filename().string());
    const Uri uri = makeAssetUri(AssetType::RawData, uniqueName);
    const auto asset = createAsset<RawDataAsset>(AssetType::RawData, uri, uniqueName, true,
                                                 AssetDescriptor::State::None, "n/a");
    asset->data = std::move(*bytes);
    logger().debug("RawData : {}", asset->toString());
    return true;
}

} // namespace quorin::dawn
