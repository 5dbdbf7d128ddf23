#pragma once

#include "asset/AssetLibrary.h"

#include "foundation/task/TaskList.h"

#include "entt/entt.hpp"

#include <cstdint>

namespace quorin::dawn {

class Document;
class StorageManager;
class System;

// The asset library of a document that has no assets: it keeps no import records, saves and
// loads nothing, and only reports its part of the document cleared and loaded from its own task
// list, as a library with content does once its background work is done. It stands in for the
// full asset library until that is built.
class EmptyAssetLibrary final : public AssetLibrary {
public:
    // The library's bit in the document's readiness table, and the states it reports.
    static constexpr std::uint32_t assetPart = 1;
    static constexpr std::uint32_t partCleared = 1;
    static constexpr std::uint32_t partLoaded = 2;

    EmptyAssetLibrary(System& system, Document& document, StorageManager& storageManager);

    void incrementAssetUse(const Uri& /*uri*/) override {}
    void decrementAssetUse(const Uri& /*uri*/) override {}

    // Forgets the assets; the part is reported cleared at the next poll of `tasks`.
    void clear();
    // Reads the import records of the project; the part is reported loaded at the next poll.
    void loadImporterDatabase();
    // Writes the import records into the working copy: there are none.
    void saveImporterDatabase() {}
    // Makes the overlay assets' entities: the empty library has no overlays.
    void createOverlayAssets() {}
    // The entity of the asset at `uri`, made with `flags` when missing; null when the library
    // holds no such asset, as it never does.
    [[nodiscard]] entt::entity ensureAssetEntity(const Uri& uri, std::uint32_t flags);
    // Writes the stored values of the asset at `uri` back into `entity`; false when the library
    // holds no such asset.
    [[nodiscard]] bool restoreEntity(const Uri& uri, Document& document, entt::entity entity);
    // True while an import is under way.
    [[nodiscard]] bool isImporting() const { return false; }

    // The library's background work, polled by the engine on every tick.
    [[nodiscard]] foundation::TaskList& tasks() { return m_tasks; }

private:
    void reportLater(std::uint32_t state);

    Document* m_document;
    foundation::TaskList m_tasks;
};

} // namespace quorin::dawn
