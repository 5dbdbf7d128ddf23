/*
 * Writes and reads the parts that asset binary forms share. Each reader takes fields in exactly
 * its writer's order, so the two must change together. Channels nest: the channel's version word
 * comes first, then the value and the texture reference, each with a version word of its own.
 */
#include "asset/AssetEncodings.h"

#include <string>

namespace quorin::dawn {

void writeAssetTextureReference(OutputArchive& out, const Uri& texture) {
    writeVersion(out);
    writeUriText(out, texture);
}

void readAssetTextureReference(InputArchive& in, Uri& texture) {
    // When the version is not accepted, the text is not read and the caller's address stays as it
    // was.
    if (readVersion(in)) {
        readUriText(in, texture);
    }
}

void writeAssetColorChannel(OutputArchive& out, const ColorChannel<Uri>& channel) {
    writeVersion(out);
    writeVersionedVec3(out, channel.color);
    writeAssetTextureReference(out, channel.texture);
}

void readAssetColorChannel(InputArchive& in, ColorChannel<Uri>& channel) {
    // A refused version leaves both the colour and the texture untouched.
    if (!readVersion(in)) {
        return;
    }
    readVersionedVec3(in, channel.color);
    readAssetTextureReference(in, channel.texture);
}

void writeAssetScalarChannel(OutputArchive& out, const ScalarChannel<Uri>& channel) {
    writeVersion(out);
    writeVersionedDouble(out, channel.value);
    writeAssetTextureReference(out, channel.texture);
}

void readAssetScalarChannel(InputArchive& in, ScalarChannel<Uri>& channel) {
    if (!readVersion(in)) {
        return;
    }
    readVersionedDouble(in, channel.value);
    readAssetTextureReference(in, channel.texture);
}

void writeUidText(OutputArchive& out, const foundation::Uid& id) {
    writeString(out, id.toString());
}

void readUidText(InputArchive& in, foundation::Uid& id) {
    std::string text;
    readString(in, text);
    id = foundation::Uid::fromString(text).value_or(foundation::Uid());
}

std::uint64_t readCount(InputArchive& in, std::uint64_t elementBytes) {
    const auto count = in.read<std::uint64_t>();
    // The check comes before the count is returned, so callers can size containers by it: 1000
    // elements of at least 8 bytes need 8000 bytes left.
    in.requireRoom(count, elementBytes);
    return count;
}

} // namespace quorin::dawn
