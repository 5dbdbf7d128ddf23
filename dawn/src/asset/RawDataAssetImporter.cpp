#include "asset/RawDataAssetImporter.h"

#include "asset/asset/RawDataAsset.h"

#include "foundation/system/RegularFile.h"

#include <cstdint>
#include <limits>

namespace quorin::dawn {
namespace {

constexpr std::uint32_t kReadFailed = 5;

// The whole content of the file; none when it is no regular file (a FIFO would keep the read
// waiting for a writer, a device would never end) or cannot be read to its end.
std::optional<foundation::DataBuffer> readFile(const std::filesystem::path& path) {
    foundation::FileContents contents =
        foundation::readRegularFile(path, std::numeric_limits<std::uint64_t>::max());
    if (contents.fault != foundation::FileFault::None) {
        return std::nullopt;
    }
    return foundation::DataBuffer(contents.bytes.begin(), contents.bytes.end());
}

} // namespace

RawDataAssetImporter::RawDataAssetImporter(AssetLibrary* library, const ImporterDescriptor& descriptor)
    : AssetImporter(library, descriptor) {}

bool RawDataAssetImporter::import() {
    const std::filesystem::path& path = descriptor().path;
    logger().info("Import begin : {}", describeImporter(descriptor()));

    // A file that cannot be read fails the import: an asset made of nothing would pass for the
    // file's content.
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
