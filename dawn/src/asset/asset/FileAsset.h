#pragma once

#include "asset/BaseAsset.h"

#include <string>

namespace quorin::dawn {

// A reference to a file by its text. It has no content form: only its descriptor is stored.
class FileAsset final : public BaseAsset {
public:
    explicit FileAsset(const AssetDescriptor& descriptor) : BaseAsset(descriptor) {}
    FileAsset(const FileAsset& other) = default;

    [[nodiscard]] AssetInfo info() const override { return {}; }
    [[nodiscard]] std::vector<Uri> dependencies() const override { return {}; }
    void remap(const UriMap& /*images*/) override {}
    void save(OutputArchive& /*out*/, std::uint32_t /*version*/) const override {}
    void load(InputArchive& /*in*/, std::uint32_t /*version*/) override {}
    [[nodiscard]] std::uint32_t version() const override { return 1; }

    std::string text;
};

} // namespace quorin::dawn
