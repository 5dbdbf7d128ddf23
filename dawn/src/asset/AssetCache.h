#pragma once

#include "document/Uri.h"

#include <cstddef>
#include <memory>
#include <unordered_map>

namespace quorin::dawn {

class AssetProvider;
class BaseAsset;

// Keeps every asset that was asked for under its address, so that later requests for the same
// address text share one object. Only assets that exist are kept: an address the provider has no
// asset for is asked again next time.
class AssetCache {
public:
    // The provider is not owned and must outlive the cache.
    explicit AssetCache(const AssetProvider& provider) : m_provider(&provider) {}

    [[nodiscard]] std::shared_ptr<BaseAsset> get(const Uri& uri);
    // Drops the cache's share of the address's asset; nothing for an address not cached.
    void erase(const Uri& uri);
    [[nodiscard]] bool contains(const Uri& uri) const { return m_assets.contains(uri); }
    [[nodiscard]] std::size_t size() const noexcept { return m_assets.size(); }

private:
    // FNV-1a (64 bits) of the address's full text.
    struct UriHash {
        std::size_t operator()(const Uri& uri) const noexcept;
    };

    const AssetProvider* m_provider;
    std::unordered_map<Uri, std::shared_ptr<BaseAsset>, UriHash> m_assets;
};

} // namespace quorin::dawn
