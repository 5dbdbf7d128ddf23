/*
 * Resolves an importer address to an asset the database already holds; a path that is no
 * identifier gives null without a lookup.
 */
#include "asset/ImporterDatabaseAssetFactory.h"

#include "asset/BaseAsset.h"
#include "asset/ImporterDatabase.h"
#include "document/Uri.h"

namespace quorin::dawn {

std::shared_ptr<BaseAsset> ImporterDatabaseAssetFactory::create(const Uri& uri) {
    const std::optional<foundation::Uid> id = foundation::Uid::fromString(uri.path());
    if (!id) {
        return nullptr;
    }
    return m_database->asset(*id, uri);
}

} // namespace quorin::dawn
