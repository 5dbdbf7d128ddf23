/*
 * Writes assets to binary archives and reads them back. The full form is the descriptor record,
 * the thumbnail and the content form, in that order; the content form is a version word followed
 * by what the asset's own class saves. The load functions find fields by position, so each must
 * read the same fields in the same order as its save counterpart. The buffer overloads open an
 * archive and pass it on.
 */
#include "asset/AssetForms.h"

#include "asset/AssetEncodings.h"
#include "asset/AssetFactory.h"
#include "asset/BaseAsset.h"
#include "io/Thumbnail.h"

namespace quorin::dawn {

namespace {
constexpr std::uint32_t kUnreadVersion = 0xFFFFFFFF;
}

void saveAssetDescriptor(const AssetDescriptor& descriptor, OutputArchive& out) {
    writeVersion(out);
    writeString(out, descriptor.name);
    writeEnumName(out, assetTypeToString(descriptor.type));
    writeUidText(out, descriptor.importer);
    writeUriText(out, descriptor.uri);
    writeString(out, descriptor.ref);
    out.writeBool(descriptor.isPrivate);
    writeEnumName(out, assetStateToString(descriptor.state));
}

void loadAssetDescriptor(AssetDescriptor& descriptor, InputArchive& in) {
    if (!readVersion(in)) {
        return;
    }
    readString(in, descriptor.name);
    // Kinds and states are stored as names, so renumbering the enumerators leaves stored records
    // readable, while changing an enumerator's text does not.
    descriptor.type = assetTypeFromString(readEnumName(in));
    readUidText(in, descriptor.importer);
    readUriText(in, descriptor.uri);
    readString(in, descriptor.ref);
    descriptor.isPrivate = in.readBool();
    descriptor.state = assetStateFromString(readEnumName(in));
}

void saveAsset(const BaseAsset& asset, OutputArchive& out) {
    saveAssetDescriptor(asset.descriptor(), out);
    writeThumbnailBlob(out, asset.thumbnail());
    saveAssetContent(asset, out);
}

void saveAsset(const BaseAsset& asset, foundation::DataBuffer& buffer) {
    OutputArchive out(buffer);
    saveAsset(asset, out);
}

std::shared_ptr<BaseAsset> loadAsset(InputArchive& in, std::uint32_t chunkVersion) {
    if (chunkVersion != 1) {
        return nullptr;
    }
    AssetDescriptor descriptor = defaultAssetDescriptor();
    loadAssetDescriptor(descriptor, in);
    ThumbnailImpl thumbnail;
    // The thumbnail lies between the descriptor and the content, so it is read before there is an
    // asset to take it and held here until then.
    readThumbnailBlob(in, thumbnail);
    std::shared_ptr<BaseAsset> asset = createAsset(descriptor);
    if (asset == nullptr) {
        return nullptr;
    }
    asset->setThumbnail(thumbnail);
    loadAssetContent(*asset, in);
    return asset;
}

std::shared_ptr<BaseAsset> loadAsset(const foundation::DataBuffer& buffer, std::uint32_t chunkVersion) {
    if (chunkVersion != 1) {
        return nullptr;
    }
    InputArchive in(buffer);
    return loadAsset(in, chunkVersion);
}

void saveAssetContent(const BaseAsset& asset, OutputArchive& out) {
    // The same number goes into the archive and to save, so that load can later be told which
    // layout the content has.
    const std::uint32_t version = asset.version();
    out.write(version);
    asset.save(out, version);
}

void saveAssetContent(const BaseAsset& asset, foundation::DataBuffer& buffer) {
    OutputArchive out(buffer);
    saveAssetContent(asset, out);
}

void loadAssetContent(BaseAsset& asset, InputArchive& in) {
    std::uint32_t version = kUnreadVersion;
    in.read(version);
    asset.load(in, version);
}

void loadAssetContent(BaseAsset& asset, const foundation::DataBuffer& buffer) {
    InputArchive in(buffer);
    loadAssetContent(asset, in);
}

} // namespace quorin::dawn
