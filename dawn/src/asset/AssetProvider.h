#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quorin::dawn {

class AssetFactory;
class BaseAsset;
class Uri;

// Maps each Uri scheme to the factory that makes the assets of that scheme. One factory may serve
// several schemes; a scheme has at most one factory.
class AssetProvider {
public:
    AssetProvider();

    // Binds the factory to every scheme of `schemes`, a list separated by "/", replacing earlier
    // bindings. A scheme of 100 characters or more ends the list: neither it nor anything after
    // it is bound.
    void registerFactory(std::string_view schemes, std::shared_ptr<AssetFactory> factory);
    // The asset of the scheme's factory, which may be empty; empty, and logged, for a scheme that
    // has no factory.
    [[nodiscard]] std::shared_ptr<BaseAsset> create(const Uri& uri) const;

    static constexpr std::size_t maxSchemeLength = 99;

private:
    std::unordered_map<std::string, std::shared_ptr<AssetFactory>> m_factories;
};

} // namespace quorin::dawn
