#pragma once

#include "document/AssetEnums.h"

#include <memory>

namespace quorin::dawn {

class BaseAsset;
class Uri;
struct AssetDescriptor;

// The maker of the assets of one or more Uri schemes: the asset provider hands it every address of
// those schemes. An empty result means the factory has no asset for the address.
class AssetFactory {
public:
    virtual ~AssetFactory() = default;
    [[nodiscard]] virtual std::shared_ptr<BaseAsset> create(const Uri& uri) = 0;

protected:
    AssetFactory() = default;
    AssetFactory(const AssetFactory&) = default;
    AssetFactory& operator=(const AssetFactory&) = default;
};

// The descriptor of an asset not yet filled in: name and ref "n/a", no kind, no importer, no
// address, state None, public. Reading a stored descriptor starts from it.
[[nodiscard]] AssetDescriptor defaultAssetDescriptor();

// The descriptor of an asset that a factory generates in code for `uri`: the default descriptor
// with the kind and the address (name and ref "n/a", nil importer, public, state None).
[[nodiscard]] AssetDescriptor generatedAssetDescriptor(AssetType type, const Uri& uri);

// The empty asset of the class that the descriptor's kind names, made from the descriptor (every
// field copied, no thumbnail, the class's data at its defaults). Null unless the kind is exactly
// one known bit.
[[nodiscard]] std::shared_ptr<BaseAsset> createAsset(const AssetDescriptor& descriptor);

// An independent copy of an asset by its class's copy (same descriptor, no thumbnail). Null for
// the overlays and any kind without a copy.
[[nodiscard]] std::shared_ptr<BaseAsset> createAssetOfKind(const BaseAsset& asset);

} // namespace quorin::dawn
