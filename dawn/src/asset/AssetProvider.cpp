/*
 * Keeps one table from scheme to factory and makes an asset by passing the whole Uri to the
 * factory that its scheme selects.
 */
#include "asset/AssetProvider.h"

#include "asset/AssetFactory.h"
#include "asset/BaseAsset.h"
#include "document/Uri.h"
#include "foundation/diagnostics/Log.h"

#include <fmt/format.h>

namespace quorin::dawn {

AssetProvider::AssetProvider() {
    m_factories.max_load_factor(1.0f);
}

void AssetProvider::registerFactory(std::string_view schemes, std::shared_ptr<AssetFactory> factory) {
    std::size_t start = 0;
    while (start < schemes.size()) {
        // For the last piece find returns npos, which min turns into the end of the list.
        const std::size_t end = std::min(schemes.find('/', start), schemes.size());
        const std::string_view scheme = schemes.substr(start, end - start);
        if (scheme.size() > maxSchemeLength) {
            return;
        }
        // An empty piece is bound as well: "a//b" binds "a", "" and "b", while "a/" binds only
        // "a".
        m_factories[std::string(scheme)] = factory;
        start = end + 1;
    }
}

std::shared_ptr<BaseAsset> AssetProvider::create(const Uri& uri) const {
    const auto found = m_factories.find(uri.scheme());
    if (found == m_factories.end()) {
        QUORIN_LOG(fmt::format("Unsupported Uri scheme: {}", uri.scheme()));
        return nullptr;
    }
    return found->second->create(uri);
}

} // namespace quorin::dawn
