#pragma once

#include "asset/BaseAsset.h"
#include "foundation/buffer/DataBuffer.h"

namespace quorin::dawn {

// Bytes imported as they are, for the program to interpret later.
class RawDataAsset final : public BaseAsset {
public:
    explicit RawDataAsset(const AssetDescriptor& descriptor) : BaseAsset(descriptor) {}
    RawDataAsset(const RawDataAsset& other) = default;

    [[nodiscard]] AssetInfo info() const override { return {}; }
    [[nodiscard]] std::vector<Uri> dependencies() const override { return {}; }
    void remap(const UriMap& /*images*/) override {}
    // u64 byte count, then the bytes.
    void save(OutputArchive& out, std::uint32_t version) const override;
    void load(InputArchive& in, std::uint32_t version) override;
    [[nodiscard]] std::uint32_t version() const override { return 1; }

    foundation::DataBuffer data;
};

} // namespace quorin::dawn
