/*
 * Stores an uninterpreted block of bytes behind its 64-bit count; versions other than 1 are
 * neither written nor read.
 */
#include "asset/asset/RawDataAsset.h"

#include "asset/AssetEncodings.h"

namespace quorin::dawn {

void RawDataAsset::save(OutputArchive& out, std::uint32_t version) const {
    if (version != 1) {
        return;
    }
    out.write(static_cast<std::uint64_t>(data.size()));
    out.writeBytes(data.data(), data.size());
}

void RawDataAsset::load(InputArchive& in, std::uint32_t version) {
    if (version != 1) {
        return;
    }
    // The buffer is sized first, giving readBytes its destination.
    data.resize(static_cast<std::size_t>(readCount(in, 1)));
    in.readBytes(data.data(), data.size());
}

} // namespace quorin::dawn
