#pragma once

#include "document/ImporterDescriptor.h"
#include "document/ImporterOption.h"
#include "foundation/id/Uid.h"
#include "log/LoggerFront.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace quorin::dawn {

class AssetImporter;
class AssetLibrary;
class BaseAsset;
class Storage;
class StorageManager;
class Uri;
struct AssetDescriptor;

// The asset library's register of its imports: running, done, undone or read back from the
// project, each is one importer under the identifier of its descriptor. An import is active while
// it belongs to the document and inactive once undone or removed; only finished, active imports
// are saved with the project.
//
// The project reader registers importers from a worker thread while the GUI thread walks the
// register, so the map is guarded; walks call their function on a copy of the entries, which may
// therefore change the register.
class ImporterDatabase {
public:
    // Which imports an operation visits.
    enum Mask : std::uint32_t { Active = 1, Inactive = 2, All = 3 };

    // The chunk that lists the saved imports.
    static inline const std::string chunkName{"kAssetImporterDatabase"};

    // Called for each import read back from the project whose assets are not kept in it and must
    // be imported again; the importer still has its steps queued.
    using ResumeHandler = std::function<void(const std::shared_ptr<AssetImporter>&)>;

    // Neither is owned; `library` is handed to the importers made here and may be null.
    ImporterDatabase(AssetLibrary* library, StorageManager& storageManager);
    ImporterDatabase(const ImporterDatabase&) = delete;
    ImporterDatabase& operator=(const ImporterDatabase&) = delete;
    ~ImporterDatabase();

    void setResumeHandler(ResumeHandler handler) { m_resume = std::move(handler); }

    // Makes the importer of a new import; createImporter unless another maker is set (tools and
    // tests use it to import formats of their own).
    using ImporterMaker =
        std::function<std::shared_ptr<AssetImporter>(AssetLibrary* library, const ImporterDescriptor& descriptor)>;
    void setImporterMaker(ImporterMaker maker) { m_maker = std::move(maker); }

    // Registers a new active import of `path`; its identifier, or the nil one when no importer
    // reads the file or an import of the same path is registered already.
    [[nodiscard]] foundation::Uid create(const std::filesystem::path& path,
                                         const std::vector<ImporterOption>& options);
    // Registers the importer under its descriptor's identifier; false when an import of the same
    // path is registered, active or not. An importer already registered under the identifier
    // stays in place.
    bool insert(const std::shared_ptr<AssetImporter>& importer);
    [[nodiscard]] std::shared_ptr<AssetImporter> importer(const foundation::Uid& id) const;
    // False when the identifier is unknown or the import has nothing pending.
    bool cancel(const foundation::Uid& id);
    bool remove(const foundation::Uid& id);
    bool setActive(const foundation::Uid& id, bool active);
    // A copy of the import's logger, so that the library can log on the import's behalf.
    [[nodiscard]] std::optional<LoggerFront> logger(const foundation::Uid& id) const;

    void forEachImporter(const std::function<void(const std::shared_ptr<AssetImporter>&)>& function,
                         Mask mask) const;
    // False when the identifier is unknown.
    bool forEachAsset(const foundation::Uid& id,
                      const std::function<void(const std::shared_ptr<BaseAsset>&)>& function) const;
    bool forEachAssetDescriptor(const foundation::Uid& id,
                                const std::function<void(const AssetDescriptor&)>& function) const;
    // The first import in the mask whose file is `path`; the nil identifier when there is none.
    [[nodiscard]] foundation::Uid findByPath(const std::filesystem::path& path, Mask mask) const;
    // The import's first asset whose address is `uri`; null when there is none.
    [[nodiscard]] std::shared_ptr<BaseAsset> asset(const foundation::Uid& id, const Uri& uri) const;
    [[nodiscard]] std::optional<ImporterDescriptor> descriptor(const foundation::Uid& id, Mask mask) const;
    // The descriptor of the import's first asset whose address is `uri`.
    [[nodiscard]] std::optional<AssetDescriptor> assetDescriptor(const foundation::Uid& id,
                                                                 const Uri& uri) const;

    // Every import has nothing pending and is not being recorded, or is inactive.
    [[nodiscard]] bool allSettled() const;
    // Every import is cancelled, has nothing pending and is not being recorded, or is inactive.
    [[nodiscard]] bool isIdle() const;
    // Forgets every import that has nothing pending (emptied of its assets first) and cancels the
    // others; true when none is left. Called again until it answers true. What the last load
    // could not read is forgotten with them.
    bool removeStopped();
    [[nodiscard]] std::size_t size() const;

    // Writes the chunk of every finished, active import and the list of them; the chunks of the
    // other imports are removed.
    void save();
    // Reads the saved imports back and registers them. False when the project holds no list, or
    // when the list or a listed import cannot be read; each such failure is logged, and what could
    // not be read is kept in the project by later saves instead of being written over. A listed
    // import whose record is missing or flagged deleted counts as one that cannot be read; so
    // does a list missing while the project holds records of imports.
    [[nodiscard]] bool load();
    // What the last load could not read, to be told to the user: the number of listed imports
    // left out, and whether the list itself was (then no import was read at all).
    struct Unread {
        std::size_t imports = 0;
        bool list = false;
        // The project held no live list (none, one flagged deleted or one without bytes).
        bool listMissing = false;
        // The identifiers of the listed imports left out.
        std::set<std::string> records;
    };
    [[nodiscard]] Unread unread() const {
        return {m_unreadable.size(), m_keepStoredList, m_listMissing, m_unreadable};
    }

private:
    struct UidHash {
        std::size_t operator()(const foundation::Uid& id) const noexcept;
    };
    using Map = std::unordered_map<foundation::Uid, std::shared_ptr<AssetImporter>, UidHash>;

    [[nodiscard]] std::vector<std::shared_ptr<AssetImporter>> snapshot(Mask mask) const;
    [[nodiscard]] bool loadImporterChunk(const Storage& storage, const std::string& name);

    AssetLibrary* m_library;
    StorageManager* m_storageManager;
    ResumeHandler m_resume;
    ImporterMaker m_maker;
    mutable std::mutex m_mutex;
    Map m_importers;
    // Listed imports that could not be read, kept listed and untouched by saves.
    std::set<std::string> m_unreadable;
    // The stored list itself could not be read: saves leave it as it is.
    bool m_keepStoredList = false;
    // The last load found no live list.
    bool m_listMissing = false;
};

} // namespace quorin::dawn
