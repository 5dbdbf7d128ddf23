/*
 * Layers a writable working copy over the open project file. Changes go to the working copy alone
 * and then set the manager's modified flag; reads ask the working copy first and may go on to the
 * project file. The project storage is fetched from the manager at each read and may be null, when
 * the working copy answers alone. Listings join both sources without repeating a name.
 */
#include "io/ProxyStorage.h"

#include "io/SqlStorage.h"
#include "io/StorageManagerImpl.h"

#include <string>
#include <unordered_set>
#include <utility>

namespace quorin::dawn {

namespace {

// `first` followed by each entry of `second` that the result does not hold yet, in order.
std::vector<std::string> merged(std::vector<std::string> first, const std::vector<std::string>& second) {
    // The set mirrors what the result holds, so a repeat within the second list is dropped too: a,
    // b joined with b, c, c gives a, b, c.
    std::unordered_set<std::string> present(first.begin(), first.end());
    for (const std::string& entry : second) {
        if (present.insert(entry).second) {
            first.push_back(entry);
        }
    }
    return first;
}

} // namespace

ProxyStorage::ProxyStorage(StorageManagerImpl& manager, const std::filesystem::path& workingCopy)
    : m_manager(manager),
      m_workingCopy(std::make_unique<SqlStorage>(workingCopy, SqlStorage::Mode::Create, true)) {
    // A save may be reading the working copy on its own thread: a write waits for it.
    m_workingCopy->waitForLocks(StorageManagerImpl::kLockWait);
    // The lock wait has to be set before this loop, as creating a table is itself a write. The
    // tables are created on the working copy directly, because this class's own createTable would
    // set the modified flag.
    for (const std::string& table : m_manager.projectTables()) {
        if (table != defaultTable) {
            m_workingCopy->createTable(table);
        }
    }
}

// Defined here, where SqlStorage is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
ProxyStorage::~ProxyStorage() = default;

bool ProxyStorage::contains(const std::string& name, const std::string& table) const {
    if (m_workingCopy->contains(name, table)) {
        return true;
    }
    // A chunk the working copy lacks while it holds the whole project is in no live row of the
    // file either: the file, which may have been damaged on disk since the open, is not asked.
    const SqlStorage* project = m_manager.projectStorage();
    return project != nullptr && !m_manager.workingCopyHoldsProject() && project->contains(name, table);
}

// Leaves the modified flag alone; the changes that the work makes through this proxy set it one by
// one.
void ProxyStorage::runAsOneTransaction(const std::function<void()>& work) {
    m_workingCopy->runAsOneTransaction(work);
}

// The flag is set after the write, so a write that throws does not mark the manager modified. The
// other changing methods keep the same order.
void ProxyStorage::write(const std::string& name, DataBuffer&& data, Options options,
                         const std::string& table) {
    m_workingCopy->write(name, std::move(data), options, table);
    m_manager.setModified(true);
}

void ProxyStorage::writeCopy(const std::string& name, const DataBuffer& data, Options options,
                             const std::string& table) {
    m_workingCopy->writeCopy(name, data, options, table);
    m_manager.setModified(true);
}

void ProxyStorage::remove(const std::string& name, const std::string& table) {
    m_workingCopy->remove(name, table);
    m_manager.setModified(true);
}

void ProxyStorage::restore(const std::string& name, const std::string& table) {
    m_workingCopy->restore(name, table);
    m_manager.setModified(true);
}

// A chunk found in the working copy wins, so an edited chunk hides the version still in the
// project file.
std::optional<Storage::DataBuffer> ProxyStorage::loadChunk(const std::string& name,
                                                           const std::string& table) const {
    std::optional<DataBuffer> own = m_workingCopy->loadChunk(name, table);
    if (own) {
        return own;
    }
    const SqlStorage* project = m_manager.projectStorage();
    return project != nullptr ? project->loadChunk(name, table) : std::nullopt;
}

// The working copy's names come first, then those found only in the project file; the result is
// not sorted.
std::vector<std::string> ProxyStorage::names(const std::string& table) const {
    std::vector<std::string> own = m_workingCopy->names(table);
    const SqlStorage* project = m_manager.projectStorage();
    return project != nullptr ? merged(std::move(own), project->names(table)) : own;
}

bool ProxyStorage::tableExists(const std::string& table) const {
    if (m_workingCopy->tableExists(table)) {
        return true;
    }
    const SqlStorage* project = m_manager.projectStorage();
    return project != nullptr && project->tableExists(table);
}

void ProxyStorage::createTable(const std::string& table) {
    m_workingCopy->createTable(table);
    m_manager.setModified(true);
}

void ProxyStorage::dropTable(const std::string& table) {
    m_workingCopy->dropTable(table);
    m_manager.setModified(true);
}

std::vector<std::string> ProxyStorage::tables() const {
    std::vector<std::string> own = m_workingCopy->tables();
    const SqlStorage* project = m_manager.projectStorage();
    return project != nullptr ? merged(std::move(own), project->tables()) : own;
}

void ProxyStorage::forEachChunk(const ChunkCallback& callback, const std::string& table) const {
    std::unordered_set<std::string> seen;
    m_workingCopy->forEachChunk(
        [&](Metadata&& metadata, Options options, bool deleted) {
            if (deleted) {
                return;
            }
            // The name has to be noted before the metadata is moved into the callback, which may
            // leave it empty.
            seen.insert(metadata.name);
            callback(std::move(metadata), options, false);
        },
        table);
    const SqlStorage* project = m_manager.projectStorage();
    if (project == nullptr) {
        return;
    }
    // With a live in the working copy and a and b live in the project file, the callback gets a
    // from the working copy and then b from here.
    project->forEachChunk(
        [&](Metadata&& metadata, Options options, bool deleted) {
            if (!deleted && !seen.contains(metadata.name)) {
                callback(std::move(metadata), options, false);
            }
        },
        table);
}

} // namespace quorin::dawn
