#pragma once

#include "foundation/buffer/DataBuffer.h"

#include <cstdint>
#include <memory>

namespace quorin::dawn {

class BaseAsset;
class InputArchive;
class OutputArchive;
struct AssetDescriptor;

// The two binary framings of an asset. The full form (descriptor, thumbnail, content version,
// content) is how a project keeps an import's assets; the content form (content version,
// content) is how a media package keeps them, with the descriptor stored apart.
//
// The buffer operations append to, or read from the start of, a buffer; the archive operations
// continue an archive, so that one buffer may hold several forms one after the other. Reading
// throws cereal::Exception when the data ends early or a count exceeds the data left.

void saveAsset(const BaseAsset& asset, foundation::DataBuffer& buffer);
void saveAsset(const BaseAsset& asset, OutputArchive& out);
// One full form, written by a chunk of `chunkVersion`. Null without reading anything for a chunk
// version other than 1. Null also for a descriptor whose kind names no asset class: the rest of
// such a form cannot be told apart, so the reader stops after the thumbnail.
[[nodiscard]] std::shared_ptr<BaseAsset> loadAsset(const foundation::DataBuffer& buffer,
                                                   std::uint32_t chunkVersion);
[[nodiscard]] std::shared_ptr<BaseAsset> loadAsset(InputArchive& in, std::uint32_t chunkVersion);

void saveAssetContent(const BaseAsset& asset, foundation::DataBuffer& buffer);
void saveAssetContent(const BaseAsset& asset, OutputArchive& out);
// Reads a content form into an asset made from its descriptor.
void loadAssetContent(BaseAsset& asset, const foundation::DataBuffer& buffer);
void loadAssetContent(BaseAsset& asset, InputArchive& in);

// The descriptor record alone: version word, name, kind name, importer id text, address text,
// ref, private byte, state name. A record of another version leaves the descriptor as it was.
void saveAssetDescriptor(const AssetDescriptor& descriptor, OutputArchive& out);
void loadAssetDescriptor(AssetDescriptor& descriptor, InputArchive& in);

} // namespace quorin::dawn
