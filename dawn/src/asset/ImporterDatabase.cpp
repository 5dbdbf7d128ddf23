/*
 * Keeps an asset library's importers in a map keyed by id and stores the finished ones in the
 * project. Lookups copy shared pointers out of the map under a mutex, and callbacks then run
 * without it. Saving writes one record per finished, active import and a list of their names;
 * loading reads the list first and then the records it names. What loading could not read is
 * remembered, so that the next save leaves that stored data in place.
 */
#include "asset/ImporterDatabase.h"

#include "api/AssetDescriptor.h"
#include "asset/AssetEncodings.h"
#include "asset/AssetImporter.h"
#include "asset/BaseAsset.h"
#include "asset/ImporterRecord.h"
#include "foundation/diagnostics/Log.h"
#include "io/StorageManager.h"
#include "io/snapshot/BinaryArchives.h"
#include "io/snapshot/ValueEncodings.h"

#include <cereal/details/helpers.hpp>

#include <algorithm>
#include <exception>

namespace quorin::dawn {
namespace {

// An importer belongs to exactly one class, by whether its descriptor's state is above 0, and
// passes when the mask contains that class's bit.
bool inMask(const AssetImporter& importer, ImporterDatabase::Mask mask) {
    const auto importerClass =
        importer.descriptor().state > 0 ? ImporterDatabase::Active : ImporterDatabase::Inactive;
    return (static_cast<std::uint32_t>(mask) & importerClass) != 0;
}

// A damaged name from a file shown in a log line without breaking the line.
std::string printable(const std::string& text) {
    std::string shown;
    for (const char c : text) {
        shown += (c >= 0x20 && c < 0x7f) ? c : '?';
    }
    return shown;
}

} // namespace

std::size_t ImporterDatabase::UidHash::operator()(const foundation::Uid& id) const noexcept {
    std::uint64_t hash = 0;
    for (const std::uint8_t byte : id.bytes()) {
        // The shifted hash makes the position of a byte count, not just its value, and the
        // constant makes even a zero byte change a hash of 0.
        hash ^= byte + 0x9e3779b9ULL + (hash << 6) + (hash >> 2);
    }
    return static_cast<std::size_t>(hash);
}

ImporterDatabase::ImporterDatabase(AssetLibrary* library, StorageManager& storageManager)
    : m_library(library), m_storageManager(&storageManager) {}

ImporterDatabase::~ImporterDatabase() = default;

// The copied pointers keep the importers alive while a caller walks them, even if one is removed
// meanwhile. Importers added later are not seen.
std::vector<std::shared_ptr<AssetImporter>> ImporterDatabase::snapshot(Mask mask) const {
    const std::lock_guard lock(m_mutex);
    std::vector<std::shared_ptr<AssetImporter>> importers;
    importers.reserve(m_importers.size());
    for (const auto& entry : m_importers) {
        if (inMask(*entry.second, mask)) {
            importers.push_back(entry.second);
        }
    }
    return importers;
}

foundation::Uid ImporterDatabase::create(const std::filesystem::path& path,
                                         const std::vector<ImporterOption>& options) {
    const foundation::Uid id = foundation::Uid::generate();
    const ImporterDescriptor descriptor(path, id, options);
    // A maker that has been set replaces createImporter entirely.
    const std::shared_ptr<AssetImporter> made =
        m_maker ? m_maker(m_library, descriptor) : createImporter(m_library, descriptor);
    // The empty id means that no importer could be made or that the path is already in the
    // database.
    if (made == nullptr || !insert(made)) {
        return {};
    }
    return id;
}

bool ImporterDatabase::insert(const std::shared_ptr<AssetImporter>& importer) {
    if (importer == nullptr) {
        return false;
    }
    // One lock covers both the search and the emplace; otherwise two threads could each find the
    // path free and both add it.
    const std::lock_guard lock(m_mutex);
    const std::filesystem::path& path = importer->descriptor().path;
    // The map is keyed by id, so paths need a full scan. Inactive importers count as well: an
    // undone import holds its path until it is removed. Paths are compared as written, so a/b and
    // a/./b are different.
    const bool pathTaken = std::any_of(m_importers.begin(), m_importers.end(), [&](const auto& entry) {
        return entry.second->descriptor().path == path;
    });
    if (pathTaken) {
        return false;
    }
    m_importers.emplace(importer->descriptor().id, importer);
    return true;
}

std::shared_ptr<AssetImporter> ImporterDatabase::importer(const foundation::Uid& id) const {
    const std::lock_guard lock(m_mutex);
    const auto found = m_importers.find(id);
    return found == m_importers.end() ? nullptr : found->second;
}

bool ImporterDatabase::cancel(const foundation::Uid& id) {
    const std::shared_ptr<AssetImporter> found = importer(id);
    // An unknown id gives false, the same answer as an importer that refuses to cancel.
    return found != nullptr && found->cancel();
}

bool ImporterDatabase::remove(const foundation::Uid& id) {
    // Declared before the lock on purpose: locals are destroyed in reverse order, so the mutex is
    // released before this pointer lets go of the importer.
    std::shared_ptr<AssetImporter> released;
    const std::lock_guard lock(m_mutex);
    const auto found = m_importers.find(id);
    if (found == m_importers.end()) {
        return false;
    }
    // Released after the lock, so that an importer's destruction never runs under it.
    released = std::move(found->second);
    m_importers.erase(found);
    return true;
}

bool ImporterDatabase::setActive(const foundation::Uid& id, bool active) {
    const std::shared_ptr<AssetImporter> found = importer(id);
    if (found == nullptr) {
        return false;
    }
    found->setActive(active);
    return true;
}

std::optional<LoggerFront> ImporterDatabase::logger(const foundation::Uid& id) const {
    const std::shared_ptr<AssetImporter> found = importer(id);
    if (found == nullptr) {
        return std::nullopt;
    }
    return found->logger();
}

void ImporterDatabase::forEachImporter(
    const std::function<void(const std::shared_ptr<AssetImporter>&)>& function, Mask mask) const {
    // Walks a snapshot, so the function may add or remove importers without disturbing the loop.
    for (const std::shared_ptr<AssetImporter>& each : snapshot(mask)) {
        function(each);
    }
}

bool ImporterDatabase::forEachAsset(
    const foundation::Uid& id, const std::function<void(const std::shared_ptr<BaseAsset>&)>& function) const {
    const std::shared_ptr<AssetImporter> found = importer(id);
    if (found == nullptr) {
        return false;
    }
    // A local list, so the function can cause changes to the importer's assets while this loop
    // runs. The result says whether the importer exists, and is true even when it has no assets.
    const std::vector<std::shared_ptr<BaseAsset>> assets = found->assets();
    for (const std::shared_ptr<BaseAsset>& asset : assets) {
        function(asset);
    }
    return true;
}

bool ImporterDatabase::forEachAssetDescriptor(
    const foundation::Uid& id, const std::function<void(const AssetDescriptor&)>& function) const {
    return forEachAsset(id, [&](const std::shared_ptr<BaseAsset>& asset) { function(asset->descriptor()); });
}

// An empty id means no match. The mask can hide an inactive importer here whose path still makes
// insert fail.
foundation::Uid ImporterDatabase::findByPath(const std::filesystem::path& path, Mask mask) const {
    for (const std::shared_ptr<AssetImporter>& each : snapshot(mask)) {
        if (each->descriptor().path == path) {
            return each->descriptor().id;
        }
    }
    return {};
}

std::shared_ptr<BaseAsset> ImporterDatabase::asset(const foundation::Uid& id, const Uri& uri) const {
    const std::shared_ptr<AssetImporter> found = importer(id);
    return found == nullptr ? nullptr : found->findAsset(uri);
}

// An importer outside the mask gives the same empty result as an unknown id.
std::optional<ImporterDescriptor> ImporterDatabase::descriptor(const foundation::Uid& id, Mask mask) const {
    const std::shared_ptr<AssetImporter> found = importer(id);
    if (found == nullptr || !inMask(*found, mask)) {
        return std::nullopt;
    }
    return found->descriptor();
}

std::optional<AssetDescriptor> ImporterDatabase::assetDescriptor(const foundation::Uid& id,
                                                                 const Uri& uri) const {
    const std::shared_ptr<BaseAsset> found = asset(id, uri);
    if (found == nullptr) {
        return std::nullopt;
    }
    return found->descriptor();
}

// Inactive importers never hold this up, and an empty database counts as settled. A finished
// import that is still recording does not.
bool ImporterDatabase::allSettled() const {
    const auto importers = snapshot(All);
    return std::all_of(importers.begin(), importers.end(), [](const auto& each) {
        return (each->isFinished() && !each->isRecording()) || !each->isActive();
    });
}

bool ImporterDatabase::isIdle() const {
    const auto importers = snapshot(All);
    return std::all_of(importers.begin(), importers.end(), [](const auto& each) {
        // Differs from allSettled only by accepting cancelled importers: an active import that is
        // cancelled but not finished makes this true and allSettled false.
        return each->isCancelled() || (each->isFinished() && !each->isRecording()) || !each->isActive();
    });
}

bool ImporterDatabase::removeStopped() {
    // The imports go with the content they belonged to, and so does what its project held that
    // could not be read: a later save is of another content and writes its own whole list.
    m_unreadable.clear();
    m_keepStoredList = false;
    m_listMissing = false;
    // Iterates over a snapshot because remove erases from the map during the loop.
    for (const std::shared_ptr<AssetImporter>& each : snapshot(All)) {
        // An importer that cannot be reset yet is asked to cancel and stays in the map.
        if (each->reset()) {
            remove(each->descriptor().id);
        } else {
            each->cancel();
        }
    }
    // False while importers remain, so a caller can try again once they have stopped. With three
    // importers of which two reset, one is left and the answer is false.
    return size() == 0;
}

std::size_t ImporterDatabase::size() const {
    const std::lock_guard lock(m_mutex);
    return m_importers.size();
}

void ImporterDatabase::save() {
    const std::unique_ptr<Storage> storage = m_storageManager->createStorage();
    std::vector<std::string> names;
    std::vector<std::pair<foundation::Uid, std::shared_ptr<AssetImporter>>> entries;
    {
        // Held only while the entries are copied, so that serializing and storage writes do not
        // block lookups.
        const std::lock_guard lock(m_mutex);
        entries.assign(m_importers.begin(), m_importers.end());
    }
    for (const auto& [id, each] : entries) {
        const std::string name = id.toString();
        // An import whose end is under way is saved as a running one is: not yet.
        if (each->isActive() && each->isFinished() && !each->isRecording()) {
            foundation::DataBuffer record;
            OutputArchive out(record);
            writeVersion(out);
            each->save(out);
            storage->write(name, std::move(record), {}, Storage::defaultTable);
            // Names are collected only for records written in this pass, so the list below does
            // not name an import that was skipped.
            names.push_back(name);
        } else if (storage->contains(name, Storage::defaultTable) && !m_unreadable.contains(name)) {
            // Covers an import that was undone or is running again since an earlier save: its old
            // record goes, and a later save writes it anew if it is active and finished by then.
            // Records that could not be read are spared.
            storage->remove(name, Storage::defaultTable);
        }
    }
    // Unreadable imports have no importer in the map, so without this step the new list would drop
    // them. The search keeps a name from being listed twice.
    for (const std::string& name : m_unreadable) {
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            names.push_back(name);
        }
    }
    // Records have been written and removed by now; only the list is held back.
    if (m_keepStoredList) {
        QUORIN_LOG("The project's list of imports could not be read when it was opened; it is kept as it is");
        return;
    }
    foundation::DataBuffer list;
    OutputArchive out(list);
    writeVersion(out);
    out.write(static_cast<std::uint64_t>(names.size()));
    for (const std::string& name : names) {
        writeString(out, name);
    }
    // Written after the records that it names.
    storage->write(chunkName, std::move(list), {}, Storage::defaultTable);
}

bool ImporterDatabase::load() {
    // Forgets what an earlier load noted, since these three describe the project being opened now.
    m_unreadable.clear();
    m_keepStoredList = false;
    m_listMissing = false;
    const std::unique_ptr<Storage> storage = m_storageManager->createStorage();
    const std::optional<foundation::DataBuffer> list = storage->loadChunk(chunkName, Storage::defaultTable);
    if (!list) {
        // Also set for a project that simply has no imports, for which load returns false too.
        m_listMissing = true;
        // A project without imports has no list; one that holds records of imports had one, and
        // a list written now would leave them out.
        const std::vector<std::string> names = storage->names(Storage::defaultTable);
        // Records are stored under the text of their importer's id, so a name that parses as an id
        // reveals one.
        m_keepStoredList = std::any_of(names.begin(), names.end(), [](const std::string& name) {
            return foundation::Uid::fromString(name).has_value();
        });
        if (m_keepStoredList) {
            QUORIN_LOG("The project holds records of imports but no list of them; nothing imported is read");
        }
        return false;
    }
    std::vector<std::string> names;
    try {
        InputArchive in(*list);
        // Must match the version that save writes ahead of the names; any other value leaves the
        // stored list alone.
        if (in.read<std::uint32_t>() != 1) {
            QUORIN_LOG("The project's list of imports has an unknown version; it is kept as it is");
            m_keepStoredList = true;
            return false;
        }
        names.resize(static_cast<std::size_t>(readCount(in, 8)));
        for (std::string& name : names) {
            readString(in, name);
        }
    } catch (const std::exception& error) {
        QUORIN_LOG(std::string("The project's list of imports is damaged: ") + error.what());
        m_keepStoredList = true;
        return false;
    }
    bool complete = true;
    for (const std::string& name : names) {
        // The call stands left of && so that it runs for every name. The other way round, the
        // first failure would skip all later imports.
        complete = loadImporterChunk(*storage, name) && complete;
    }
    return complete;
}

bool ImporterDatabase::loadImporterChunk(const Storage& storage, const std::string& name) {
    const std::optional<foundation::DataBuffer> chunk = storage.loadChunk(name, Storage::defaultTable);
    if (!chunk) {
        // Listed, so saved: its row was lost or flagged deleted since. It stays listed, and
        // whatever is left of it stays as it is.
        QUORIN_LOG("The import '" + printable(name) + "' listed by the project is missing from it; it is kept listed");
        m_unreadable.insert(name);
        return false;
    }
    std::shared_ptr<AssetImporter> loaded;
    bool damaged = false;
    try {
        InputArchive in(*chunk);
        const auto version = in.read<std::uint32_t>();
        // Failure comes in two ways, an exception or a null result. Both leave the pointer null
        // and end in the same branch below; the damaged flag only prevents a second log line.
        loaded = loadImporter(storage, in, version, m_library);
    } catch (const std::exception& error) {
        QUORIN_LOG("The import '" + printable(name) + "' of the project is damaged: " + error.what());
        damaged = true;
    }
    if (loaded == nullptr) {
        if (!damaged) {
            QUORIN_LOG("The import '" + printable(name) +
                       "' of the project cannot be read; it is kept as it is");
        }
        m_unreadable.insert(name);
        return false;
    }
    // Called before the mutex is taken, so the callback may use the database, though this importer
    // is not in the map at that point.
    if (!loaded->isFinished() && m_resume) {
        m_resume(loaded);
    }
    const std::lock_guard lock(m_mutex);
    // Unlike insert, this does not compare paths. An id already present keeps its first importer,
    // as emplace does not overwrite.
    m_importers.emplace(loaded->descriptor().id, loaded);
    return true;
}

} // namespace quorin::dawn
