/*
 * Carries out the showing and hiding of an import for the undo history. Both commands share
 * ImportVisibility and call it in opposite directions: what redo does for one, undo does for the
 * other. Hiding keeps the importer in the database, so that it can be shown again; only forget
 * drops it.
 */
#include "asset/ImportCommand.h"

#include "asset/AssetCache.h"
#include "asset/AssetImporter.h"
#include "asset/AssetLibraryImpl.h"
#include "asset/ImporterDatabase.h"
#include "asset/ImporterObserver.h"
#include "io/Storage.h"
#include "io/StorageManager.h"

#include <functional>
#include <memory>
#include <vector>

namespace quorin::dawn::detail {
namespace {

// The working copy's storage, for an import whose assets are kept in the project; none for the
// others, which neither write nor remove asset chunks.
std::unique_ptr<Storage> embeddedStorage(AssetLibraryImpl& library, const AssetImporter& importer) {
    return importer.isEmbedded() ? library.storageManager().createStorage() : nullptr;
}

} // namespace

// An importer that is no longer in the database ends this without a notification.
void ImportVisibility::activate() const {
    m_database->setActive(m_importer, true);
    const std::shared_ptr<AssetImporter> importer = m_database->importer(m_importer);
    if (importer == nullptr) {
        return;
    }
    // The end of a new import has written its chunks already.
    if (!importer->embeddedAssetsWritten()) {
        if (const std::unique_ptr<Storage> storage = embeddedStorage(*m_library, *importer)) {
            importer->writeEmbeddedAssets(*storage);
        }
    }
    // Bound as AssetLibrary so that std::ref passes observers a reference of that type instead of
    // a copy.
    AssetLibrary& library = *m_library;
    // The importer is announced before its assets; deactivate reports them in the opposite order,
    // so observers never hold assets of an importer they were not told of.
    library.notify(&ImporterObserver::importerAdded, std::ref(library), m_importer);
    std::vector<Uri> uris;
    uris.reserve(importer->assets().size());
    m_database->forEachAsset(m_importer,
                             [&](const std::shared_ptr<BaseAsset>& asset) { uris.push_back(asset->descriptor().uri); });
    library.notify(&ImporterObserver::assetsAdded, std::ref(library), m_importer, uris);
}

void ImportVisibility::deactivate() const {
    const std::shared_ptr<AssetImporter> importer = m_database->importer(m_importer);
    if (importer == nullptr) {
        return;
    }
    if (const std::unique_ptr<Storage> storage = embeddedStorage(*m_library, *importer)) {
        importer->removeEmbeddedAssets(*storage);
    }
    // The assets can still be listed below, since forEachAsset finds inactive importers too.
    m_database->setActive(m_importer, false);
    AssetLibrary& library = *m_library;
    std::vector<Uri> uris;
    uris.reserve(importer->assets().size());
    m_database->forEachAsset(m_importer,
                             [&](const std::shared_ptr<BaseAsset>& asset) { uris.push_back(asset->descriptor().uri); });
    library.notify(&ImporterObserver::assetsRemoved, std::ref(library), m_importer, uris);
    library.notify(&ImporterObserver::importerRemoved, std::ref(library), m_importer);
}

void ImportVisibility::forget() const {
    // The cache goes first: the addresses to evict come from the importer, and after remove there
    // would be none to walk.
    m_database->forEachAsset(m_importer,
                             [&](const std::shared_ptr<BaseAsset>& asset) { m_cache->erase(asset->descriptor().uri); });
    m_database->remove(m_importer);
}

bool ImportCommand::redo() {
    m_import.activate();
    return true;
}

void ImportCommand::undo() {
    m_import.deactivate();
}

// Until this runs, the undone importer still occupies its path, and ImporterDatabase::insert
// refuses another one for the same file.
void ImportCommand::discardUndone() {
    m_import.forget();
}

bool ImportCommand::merge(Command& /*newer*/) {
    return false;
}

// Returns true even if the importer is gone, in which case nothing was hidden.
bool ImportRemoveCommand::redo() {
    m_import.deactivate();
    return true;
}

void ImportRemoveCommand::undo() {
    m_import.activate();
}

bool ImportRemoveCommand::merge(Command& /*newer*/) {
    return false;
}

} // namespace quorin::dawn::detail
