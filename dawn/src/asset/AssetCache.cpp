/*
 * Looks assets up by address and asks the provider only on a miss, sharing what it creates with
 * later callers.
 */
#include "asset/AssetCache.h"

#include "asset/AssetProvider.h"
#include "asset/BaseAsset.h"

#include <cstdint>

namespace quorin::dawn {

std::size_t AssetCache::UriHash::operator()(const Uri& uri) const noexcept {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : uri.toString()) {
        // The cast keeps bytes above 127 from sign-extending where char is signed, which would
        // flip the hash's upper bits too.
        hash ^= static_cast<std::uint8_t>(c);
        hash *= 0x100000001b3ULL;
    }
    return static_cast<std::size_t>(hash);
}

std::shared_ptr<BaseAsset> AssetCache::get(const Uri& uri) {
    const auto found = m_assets.find(uri);
    if (found != m_assets.end()) {
        return found->second;
    }
    std::shared_ptr<BaseAsset> created = m_provider->create(uri);
    if (created != nullptr) {
        m_assets.emplace(uri, created);
    }
    return created;
}

void AssetCache::erase(const Uri& uri) {
    m_assets.erase(uri);
}

} // namespace quorin::dawn
