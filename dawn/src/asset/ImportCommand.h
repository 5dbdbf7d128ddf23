#pragma once

#include "foundation/command/Command.h"
#include "foundation/id/Uid.h"

namespace quorin::dawn {

class AssetCache;
class AssetLibraryImpl;
class ImporterDatabase;

namespace detail {

// Shows or hides one import of an asset library, as one undoable step. Showing makes the
// importer active, restores the chunks of an embedded import's assets and tells the library's
// ImporterObservers of the importer and its assets; hiding does the reverse. The document's
// entities are not touched.
class ImportVisibility {
public:
    // None is owned; all must outlive the command.
    ImportVisibility(AssetLibraryImpl& library, ImporterDatabase& database, AssetCache& cache,
                     const foundation::Uid& importer)
        : m_library(&library), m_database(&database), m_cache(&cache), m_importer(importer) {}

    void activate() const;
    void deactivate() const;
    // Evicts the import's assets from the cache and drops the importer from the database.
    void forget() const;

private:
    AssetLibraryImpl* m_library;
    ImporterDatabase* m_database;
    AssetCache* m_cache;
    foundation::Uid m_importer;
};

// A finished import, recorded in the document's history: redo shows it, undo hides it, and an
// undone import that leaves the history is forgotten. Never merges.
class ImportCommand final : public foundation::Command {
public:
    ImportCommand(AssetLibraryImpl& library, ImporterDatabase& database, AssetCache& cache,
                  const foundation::Uid& importer)
        : m_import(library, database, cache, importer) {}

    bool redo() override;
    void undo() override;
    void discardUndone() override;
    bool merge(Command& newer) override;

private:
    ImportVisibility m_import;
};

// The removal of an unused import: redo hides it, undo shows it again. The importer stays in
// the database either way.
class ImportRemoveCommand final : public foundation::Command {
public:
    ImportRemoveCommand(AssetLibraryImpl& library, ImporterDatabase& database, AssetCache& cache,
                        const foundation::Uid& importer)
        : m_import(library, database, cache, importer) {}

    bool redo() override;
    void undo() override;
    bool merge(Command& newer) override;

private:
    ImportVisibility m_import;
};

} // namespace detail
} // namespace quorin::dawn
