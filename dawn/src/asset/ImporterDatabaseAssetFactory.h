#pragma once

#include "asset/AssetFactory.h"

namespace quorin::dawn {

class ImporterDatabase;

// Makes the assets of the scheme "importer": the path names the import, and the asset is that
// import's asset of the same address, whether the import is active or not.
class ImporterDatabaseAssetFactory final : public AssetFactory {
public:
    // The database is not owned and must outlive the factory.
    explicit ImporterDatabaseAssetFactory(const ImporterDatabase& database) : m_database(&database) {}

    [[nodiscard]] std::shared_ptr<BaseAsset> create(const Uri& uri) override;

private:
    const ImporterDatabase* m_database;
};

} // namespace quorin::dawn
