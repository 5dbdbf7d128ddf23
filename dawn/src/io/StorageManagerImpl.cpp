#include "io/StorageManagerImpl.h"

#include "io/ProjectClaim.h"
#include "io/ProxyStorage.h"
#include "io/StagedFile.h"
#include "io/StorageObserver.h"
#include "io/WorkingCopyLocation.h"

#include "foundation/diagnostics/Log.h"
#include "foundation/system/OwnFile.h"
#include "foundation/system/RegularFile.h"

#include <cerrno>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace quorin::dawn {

namespace fs = std::filesystem;

namespace {

using ManagerError = StorageManager::Error;
using ManagerException = StorageManager::Exception;

// SQLite leaves these beside a database while it writes; a journal left by a crash would be
// played back into a new file of the same name.
constexpr const char* kCompanionSuffixes[] = {"-journal", "-wal", "-shm"};

// The shares of a save's progress: the copy of the project file, then the changes written.
constexpr double kCopiedShare = 0.6;
constexpr double kWrittenShare = 0.9;

void removeDatabaseFile(const fs::path& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
    for (const char* suffix : kCompanionSuffixes) {
        fs::remove(fs::path(path.string() + suffix), ignored);
    }
}

// Refuses to open the project at `path`, with a reason that names the file and the cause.
[[noreturn]] void refuseProject(const fs::path& path, const std::string& cause, ManagerError error) {
    const std::string reason = "Cannot open '" + path.string() + "' as a project file: " + cause;
    QUORIN_LOG(reason);
    throw ManagerException(error, reason);
}

// How a required part that is not a live chunk with bytes is lacking, in words.
std::string lackOf(SqlStorage::Presence presence) {
    switch (presence) {
    case SqlStorage::Presence::Deleted:
        return "is marked as deleted";
    case SqlStorage::Presence::Empty:
        return "is empty";
    case SqlStorage::Presence::Missing:
    case SqlStorage::Presence::Present:
        break;
    }
    return "is missing";
}

// Why a project that lacks a part it needs is refused.
std::string partLacking(const std::string& name, SqlStorage::Presence presence) {
    return "the file is damaged (its part '" + SqlStorage::printable(name) + "' " + lackOf(presence) + ")";
}

// Whether two spellings name the same file: the same path once made absolute and free of
// links, "." and "..". Hard links stay apart: each is a name of its own that a save replaces.
bool isSameFile(const fs::path& first, const fs::path& second) {
    std::error_code error;
    const fs::path firstResolved = fs::weakly_canonical(fs::absolute(first, error), error);
    if (error) {
        return false;
    }
    const fs::path secondResolved = fs::weakly_canonical(fs::absolute(second, error), error);
    return !error && firstResolved == secondResolved;
}

// Whether the file reads whole as a chunk store. A file damaged since the open holds nothing a
// save could write over: the save refuses it for that reason of its own.
bool readsAsProject(const fs::path& path) {
    try {
        const SqlStorage file(path, SqlStorage::Mode::ReadOnly, false);
        return file.isIntact();
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

StorageManagerImpl::StorageManagerImpl(const fs::path& temporaryFolder, PartStateCallback reportPartState)
    : m_temporaryFolder(temporaryFolder), m_location(std::make_unique<WorkingCopyLocation>(temporaryFolder)),
      m_claim(std::make_unique<ProjectClaim>(temporaryFolder)),
      m_reportPartState(std::move(reportPartState)) {
    openLeftoverWorkingCopy();
}

StorageManagerImpl::~StorageManagerImpl() {
    try {
        discardChanges();
        closeProjectFile();
        removeWorkingCopy();
    } catch (const std::exception& exception) {
        QUORIN_LOG(std::string("Closing the storage failed: ") + exception.what());
    } catch (...) {
        QUORIN_LOG("Closing the storage failed");
    }
}

void StorageManagerImpl::newProject() {
    m_leftOut.clear();
    m_workingCopyHoldsProject = true;
    discardChanges();
    closeProjectFile();
    removeWorkingCopy();
    createWorkingCopy();
    if (m_reportPartState) {
        m_reportPartState(storagePart, partCleared);
    }
}

void StorageManagerImpl::open(const fs::path& path) {
    discardChanges();
    closeProjectFile();
    removeWorkingCopy();
    createWorkingCopy();
    m_leftOut.clear();
    try {
        checkProjectFile(path);
        openProjectFile(path, SqlStorage::Mode::OpenExisting);
        copyProjectIntoWorkingCopy();
        m_workingCopyHoldsProject = true;
    } catch (const ManagerException&) {
        newProject();
        throw;
    }
}

void StorageManagerImpl::save() {
    if (!m_project) {
        throw ManagerException(ManagerError::ProjectUnavailable, "No project file is open to save into");
    }
    if (!m_modified) {
        return;
    }
    if (projectFileChanged()) {
        const std::string reason = "Cannot save to '" + m_projectPath.string() + "': " + changedOnDisk;
        QUORIN_LOG(reason);
        throw ManagerException(ManagerError::ChangedOnDisk, reason);
    }
    const std::uint64_t changes = m_changes;
    writeProjectFile(m_projectPath);
    // The connection still reads the replaced file; the new one takes its place.
    openProjectFile(m_projectPath, SqlStorage::Mode::OpenExisting);
    // A change the working copy took while the save ran is not in the file.
    setModified(m_changes != changes);
}

void StorageManagerImpl::saveAs(const fs::path& path) {
    if (isProjectFile(path)) {
        save();
        return;
    }
    const std::uint64_t changes = m_changes;
    writeProjectFile(path);
    closeProjectFile();
    openProjectFile(path, SqlStorage::Mode::Create);
    setModified(m_changes != changes);
}

void StorageManagerImpl::saveWithoutWorkingCopy(const fs::path& destination, const std::function<void()>& writeParts) {
    const bool intoProject = isProjectFile(destination);
    if (intoProject && projectFileChanged()) {
        const std::string reason = "Cannot save to '" + m_projectPath.string() + "': " + changedOnDisk;
        QUORIN_LOG(reason);
        throw ManagerException(ManagerError::ChangedOnDisk, reason);
    }
    writeProjectFile(intoProject ? m_projectPath : destination, writeParts);
    if (intoProject) {
        openProjectFile(m_projectPath, SqlStorage::Mode::OpenExisting);
    } else {
        closeProjectFile();
        openProjectFile(destination, SqlStorage::Mode::Create);
    }
    // The working copy holds older parts than the file now does: emptied, it lets every read go
    // to the file. Emptying may fail for the same reason the parts could not be written; the
    // older parts are then read only by a backup reload after a crash.
    try {
        m_workingCopy->clear();
        m_workingCopyHoldsProject = false;
    } catch (const std::exception& exception) {
        QUORIN_LOG(std::string("The working copy could not be emptied after the save: ") + exception.what());
    }
    setModified(false);
}

std::string StorageManagerImpl::workingCopyFailure(const std::string& failure) const {
    const bool full = failure.find("full") != std::string::npos ||
                      failure.find(std::generic_category().message(ENOSPC)) != std::string::npos ||
                      failure.find(std::generic_category().message(EDQUOT)) != std::string::npos;
    return std::string(full ? temporaryFolderFull : temporaryFolderUnwritable) + ": '" + m_temporaryFolder.string() +
           "' (" + failure + ")";
}

void StorageManagerImpl::writePartsInto(const fs::path& file, const std::function<void()>& writeParts) {
    m_partsTarget = file;
    try {
        writeParts();
    } catch (...) {
        m_partsTarget.clear();
        throw;
    }
    m_partsTarget.clear();
}

std::string StorageManagerImpl::refusalForLackingPart(const std::string& name, const std::string& table) const {
    const SqlStorage::Presence presence =
        m_project != nullptr && m_project->tableExists(table) ? m_project->presence(name, table) : SqlStorage::Presence::Missing;
    const std::string reason = "Cannot open '" + m_projectPath.string() + "' as a project file: " +
                               partLacking(name, presence);
    QUORIN_LOG(reason);
    return reason;
}

bool StorageManagerImpl::isProjectFile(const fs::path& path) const {
    return path == m_projectPath || (m_project && isSameFile(path, m_projectPath));
}

void StorageManagerImpl::discardChanges() {
    if (!m_modified) {
        return;
    }
    m_workingCopy->clear();
    // From here on the open project's parts are read from its file again.
    m_workingCopyHoldsProject = m_project == nullptr;
    setModified(false);
}

std::unique_ptr<Storage> StorageManagerImpl::createStorage() {
    if (!m_partsTarget.empty()) {
        return std::make_unique<SqlStorage>(m_partsTarget, SqlStorage::Mode::OpenExisting, false);
    }
    return std::make_unique<ProxyStorage>(*this, m_workingCopyPath);
}

void StorageManagerImpl::setModified(bool modified) {
    if (modified) {
        ++m_changes;
    }
    if (m_modified == modified) {
        return;
    }
    m_modified = modified;
    notify(&StorageObserver::modifiedChanged);
}

bool StorageManagerImpl::projectFileChanged() const {
    std::error_code error;
    return m_project && m_projectFingerprint && fs::exists(m_projectPath, error) &&
           !m_projectFingerprint->matches(m_projectPath) && readsAsProject(m_projectPath);
}

void StorageManagerImpl::acceptProjectFileChange() {
    if (m_project) {
        m_projectFingerprint = foundation::FileFingerprint::of(m_projectPath);
    }
}

bool StorageManagerImpl::isOpenElsewhere(const fs::path& path) const {
    return m_claim->isClaimedElsewhere(path);
}

// Every open, save and save-as ends here with the file just read or written: what it holds now is
// what a later save may replace without asking.
void StorageManagerImpl::openProjectFile(const fs::path& path, SqlStorage::Mode mode) {
    m_projectPath = path;
    try {
        m_project = std::make_unique<SqlStorage>(path, mode, false);
        m_projectTables = m_project->tables();
    } catch (...) {
        closeProjectFile();
        throw;
    }
    m_projectFingerprint = foundation::FileFingerprint::of(path);
    m_claim->claim(path);
}

void StorageManagerImpl::closeProjectFile() {
    m_project.reset();
    m_projectPath.clear();
    m_projectTables.clear();
    m_projectFingerprint.reset();
    m_claim->release();
}

void StorageManagerImpl::createWorkingCopy() {
    m_workingCopyPath = m_location->filePath();
    m_workingCopy = std::make_unique<SqlStorage>(m_workingCopyPath, SqlStorage::Mode::Create, false);
    m_workingCopy->waitForLocks(kLockWait);
    m_hasWorkingContent = !m_workingCopy->isEmpty();
}

void StorageManagerImpl::removeWorkingCopy() {
    m_workingCopy.reset();
    removeDatabaseFile(m_workingCopyPath);
    m_workingCopyPath.clear();
}

void StorageManagerImpl::openLeftoverWorkingCopy() {
    // SQLite opens the working copy by its name: a FIFO there would hold its first read for good,
    // and through a link the working copy would be written elsewhere. What is no regular file is
    // set aside (no bound: a working copy may be as large as the project).
    if (const std::string reason = foundation::clearOwnFilePlace(m_location->filePath(), std::numeric_limits<std::uint64_t>::max());
        !reason.empty()) {
        QUORIN_LOG("The working copy: " + reason);
    }
    try {
        createWorkingCopy();
        return;
    } catch (const ManagerException&) {
    }
    // Kept rather than deleted: it may be the only copy of someone's unsaved work.
    const fs::path path = m_location->filePath();
    const fs::path aside(path.string() + ".unreadable");
    QUORIN_LOG("The working copy left in '" + path.string() + "' cannot be opened; it is kept as '" +
               aside.string() + "'");
    fs::rename(path, aside);
    for (const char* suffix : kCompanionSuffixes) {
        std::error_code ignored;
        fs::rename(fs::path(path.string() + suffix), fs::path(aside.string() + suffix), ignored);
    }
    createWorkingCopy();
}

bool StorageManagerImpl::takeLeftoverWorkingCopy() {
    while (!m_hasWorkingContent) {
        const std::unique_ptr<WorkingCopyLocation::Leftover> leftover = WorkingCopyLocation::takeLeftover(m_temporaryFolder);
        if (leftover == nullptr || !takeInWorkingCopy(leftover->filePath())) {
            return false;
        }
        leftover->remove();
    }
    return true;
}

// Moves the working copy at `path`, with the journal SQLite may have left beside it after a crash,
// into this manager's place, which holds nothing. False, with `path` left as it was, when it
// cannot be moved.
bool StorageManagerImpl::takeInWorkingCopy(const fs::path& path) {
    m_workingCopy.reset();
    removeDatabaseFile(m_workingCopyPath);
    std::error_code error;
    fs::rename(path, m_workingCopyPath, error);
    if (error) {
        QUORIN_LOG("The working copy left in '" + path.string() + "' cannot be taken in: " + error.message());
        createWorkingCopy();
        return false;
    }
    for (const char* suffix : kCompanionSuffixes) {
        std::error_code ignored;
        fs::rename(fs::path(path.string() + suffix), fs::path(m_workingCopyPath.string() + suffix), ignored);
    }
    QUORIN_LOG("The working copy left by an instance that ended without closing, in '" + path.string() +
               "', is taken in as a backup");
    openLeftoverWorkingCopy();
    return true;
}

// Refuses, before anything is written to it, what is no regular file, an empty file or a
// database without tables (which opening for writing would make a new project, writing over the
// user's file), a file that SQLite finds damaged or one that holds a table whose name could not
// be used safely.
void StorageManagerImpl::checkProjectFile(const fs::path& path) const {
    // Only a regular file is opened: a FIFO would keep the open waiting for a writer for good,
    // and a device or a folder holds no project.
    if (foundation::checkRegularFile(path) == foundation::FileFault::NotRegular) {
        refuseProject(path, "it is not a regular file", ManagerError::ProjectUnavailable);
    }
    std::error_code error;
    if (fs::file_size(path, error) == 0 && !error) {
        refuseProject(path, "not a project (the file is empty)", ManagerError::ProjectUnavailable);
    }
    const SqlStorage file(path, SqlStorage::Mode::ReadOnly, false);
    if (!file.isIntact()) {
        refuseProject(path, "the file is damaged", ManagerError::ProjectUnavailable);
    }
    if (file.tables().empty() && !file.tableExists(SqlStorage::metadataTable)) {
        refuseProject(path, "not a project (the database holds no tables)", ManagerError::ProjectUnavailable);
    }
    // Opening a file without them would show an empty project that the next save writes over
    // the user's file.
    if (!file.tableExists(Storage::defaultTable)) {
        refuseProject(path,
                      "the file is damaged (it has no table '" + std::string(Storage::defaultTable) + "')",
                      ManagerError::ProjectUnavailable);
    }
    // A required part counts only as a live chunk with bytes: a row marked deleted or an empty
    // one gives the document nothing to read, and the next save would write the empty project
    // over the user's file.
    for (const auto& [table, name] : m_required) {
        const SqlStorage::Presence presence = table != Storage::defaultTable && !file.tableExists(table)
                                                  ? SqlStorage::Presence::Missing
                                                  : file.presence(name, table);
        if (presence != SqlStorage::Presence::Present) {
            refuseProject(path, partLacking(name, presence), ManagerError::ProjectUnavailable);
        }
    }
    for (const std::string& table : file.tables()) {
        if (!SqlStorage::isPlainName(table)) {
            refuseProject(path, "it holds a table whose name is not a plain name",
                          ManagerError::ProjectUnavailable);
        }
    }
}

// Copies every live chunk. A chunk whose bytes cannot be read is damage, not absence: reading on
// would give the document an empty part, which the next save would write over the user's file.
// The open is refused naming it, unless the chunk is one the owner can do without, which is then
// left out and listed.
void StorageManagerImpl::copyProjectIntoWorkingCopy() {
    SqlStorage& project = *m_project;
    SqlStorage& workingCopy = *m_workingCopy;
    std::vector<DamagedChunk> damaged;
    workingCopy.runAsOneTransaction([&] {
        workingCopy.clear();
        for (const std::string& table : project.tables()) {
            if (table != Storage::defaultTable && table != SqlStorage::metadataTable) {
                workingCopy.createTable(table);
            }
            project.forEachChunk(
                [&](Storage::Metadata&& metadata, Storage::Options /*options*/, bool deleted) {
                    // A sound chunk goes across as stored, a piece at a time; one that does not
                    // is read again only to learn why.
                    if (deleted || project.copyChunkTo(workingCopy, metadata.name, table)) {
                        return;
                    }
                    SqlStorage::ChunkRead read = project.readChunk(metadata.name, table);
                    if (read.status == SqlStorage::ChunkRead::Status::Damaged) {
                        damaged.push_back({table, metadata.name, std::move(read.damage)});
                    }
                },
                table);
        }
    });
    for (DamagedChunk& chunk : damaged) {
        if (!m_expendable.contains(chunk.table + '/' + chunk.name)) {
            refuseProject(m_projectPath,
                          "the part '" + SqlStorage::printable(chunk.name) + "' (table '" +
                              SqlStorage::printable(chunk.table) + "') is damaged: " + chunk.reason,
                          ManagerError::ProjectUnavailable);
        }
        QUORIN_LOG("The part '" + SqlStorage::printable(chunk.name) + "' of '" + m_projectPath.string() +
                   "' is damaged and left out: " + chunk.reason);
        m_leftOut.push_back(std::move(chunk));
    }
}

// Brings `target` in line with the working copy: every live chunk written again, every marked
// one removed, every table the working copy lacks dropped. Rows the working copy neither holds
// nor marks stay as they are.
void StorageManagerImpl::commitInto(SqlStorage& target, const SqlStorage& workingCopy) {
    const std::vector<std::string> tables = workingCopy.tables();
    const double start = m_fileWorkDone.load();
    for (std::size_t done = 0; done < tables.size(); ++done) {
        m_fileWorkDone.store(start + (kWrittenShare - start) * double(done) / double(tables.size()));
        const std::string& table = tables[done];
        if (!target.tableExists(table)) {
            target.createTable(table);
        }
        workingCopy.forEachChunk(
            [&](Storage::Metadata&& metadata, Storage::Options /*options*/, bool deleted) {
                if (deleted) {
                    target.remove(metadata.name, table);
                } else {
                    // The bytes go across as stored, a piece at a time: a large chunk is not held
                    // whole in memory, and a cancel ends its copy between two pieces.
                    workingCopy.copyChunkTo(target, metadata.name, table,
                                            [this] { return !m_fileWorkCancelled.load(); });
                }
                if (m_saveProbe) {
                    m_saveProbe();
                }
                if (m_fileWorkCancelled.load()) {
                    throw ManagerException(ManagerError::Cancelled, saveCancelled);
                }
            },
            table);
    }
    for (const std::string& table : target.tables()) {
        if (!workingCopy.tableExists(table)) {
            target.dropTable(table);
        }
    }
}

// Lists a connection of the file work for cancelFileWork while it lives; one opened after the
// cancel is interrupted at once.
class StorageManagerImpl::Interruptible {
public:
    Interruptible(const StorageManagerImpl& manager, const SqlStorage& connection)
        : m_manager(manager), m_connection(connection) {
        const std::lock_guard lock(m_manager.m_fileWorkMutex);
        m_manager.m_fileWorkConnections.push_back(&m_connection);
        if (m_manager.m_fileWorkCancelled.load()) {
            m_connection.interrupt();
        }
    }
    ~Interruptible() {
        const std::lock_guard lock(m_manager.m_fileWorkMutex);
        std::erase(m_manager.m_fileWorkConnections, &m_connection);
    }
    Interruptible(const Interruptible&) = delete;
    Interruptible& operator=(const Interruptible&) = delete;

private:
    const StorageManagerImpl& m_manager;
    const SqlStorage& m_connection;
};

void StorageManagerImpl::cancelFileWork() {
    const std::lock_guard lock(m_fileWorkMutex);
    m_fileWorkCancelled.store(true);
    for (const SqlStorage* connection : m_fileWorkConnections) {
        connection->interrupt();
    }
}

void StorageManagerImpl::runFileWork(bool here, const std::function<void()>& work) const {
    if (here || !m_fileWorkRunner) {
        work();
    } else {
        m_fileWorkRunner(work);
    }
}

// Writes the project with the working copy's changes into a new file beside `destination`,
// starting from a copy of the open project file when there is one, checks it, and puts it in
// the destination's place. Nothing reaches the destination unless all of this succeeded. The
// copy, the writing and the checks are the runner's file work: they read the working copy through
// a connection of their own, inside one transaction, so that the new file holds the working copy
// as it stood when the reading began. When the document writes its parts itself (`writeParts`),
// all of it runs on the caller's thread, where the document lives.
void StorageManagerImpl::writeProjectFile(const fs::path& destination, const std::function<void()>& writeParts) {
    m_fileWorkCancelled.store(false);
    m_fileWorkDone.store(0.0);
    const auto cancelled = [this] { return m_fileWorkCancelled.load(); };
    // Whatever failed once the save was cancelled failed because it was: the statements
    // interrupted, the copy ended. The save then says so, not that the disk failed.
    const auto throwCancelled = [&destination] {
        QUORIN_LOG("Saving to '" + destination.string() + "' was cancelled");
        throw ManagerException(ManagerError::Cancelled, "Cannot save to '" + destination.string() +
                                                            "': " + saveCancelled);
    };
    const auto fail = [&destination, &cancelled, &throwCancelled](const std::string& cause) {
        if (cancelled()) {
            throwCancelled();
        }
        const std::string reason = "Cannot save to '" + destination.string() + "': " + cause;
        QUORIN_LOG(reason);
        throw ManagerException(ManagerError::CopyFailed, reason);
    };
    // The file work, which ends early once the save is cancelled.
    const auto cancellable = [&](const std::function<void()>& work) {
        runFileWork(static_cast<bool>(writeParts), [&] {
            try {
                work();
            } catch (...) {
                if (cancelled()) {
                    throwCancelled();
                }
                throw;
            }
            if (cancelled()) {
                throwCancelled();
            }
        });
    };
    // A file the user may only read is not replaced behind the permission's back.
    if (::access(destination.c_str(), F_OK) == 0 && ::access(destination.c_str(), W_OK) != 0) {
        fail(std::string(fileNotWritable) + " (" + std::strerror(errno) + ")");
    }
    std::unique_ptr<StagedFile> staged;
    try {
        staged = std::make_unique<StagedFile>(destination);
    } catch (const std::exception& exception) {
        fail(exception.what());
    }
    // The file is not replaced by what can be rebuilt of it: something outside may be writing
    // it. Another file can be written from the working copy, when it holds it all.
    const bool rebuildable = m_workingCopyHoldsProject && !isSameFile(destination, m_projectPath);
    std::unique_ptr<SqlStorage> staging;
    cancellable([&] {
        if (m_project && !copyProjectFileTo(staged->path(), fail)) {
            if (!rebuildable) {
                fail(sourceUnreadable);
            }
            QUORIN_LOG("'" + m_projectPath.string() + "' can no longer be read; '" + destination.string() +
                       "' is written from the working copy");
            staged.reset();
            try {
                staged = std::make_unique<StagedFile>(destination);
            } catch (const std::exception& exception) {
                fail(exception.what());
            }
        }
        m_fileWorkDone.store(kCopiedShare);
        staging = std::make_unique<SqlStorage>(staged->path(), SqlStorage::Mode::Create, false);
        const Interruptible writing(*this, *staging);
        SqlStorage workingCopy(m_workingCopyPath, SqlStorage::Mode::ReadOnly, false);
        const Interruptible reading(*this, workingCopy);
        workingCopy.waitForLocks(kLockWait);
        workingCopy.runAsOneTransaction(
            [&] { staging->runAsOneTransaction([&] { commitInto(*staging, workingCopy); }); });
        m_fileWorkDone.store(kWrittenShare);
    });
    if (writeParts) {
        writePartsInto(staged->path(), writeParts);
    }
    cancellable([&] {
        bool intact = false;
        {
            const Interruptible checking(*this, *staging);
            intact = staging->isIntact();
        }
        staging.reset();
        if (!intact) {
            fail("the written file does not check out");
        }
        try {
            staged->flush();
        } catch (const fs::filesystem_error& exception) {
            fail(exception.what());
        }
        m_fileWorkDone.store(1.0);
    });
    try {
        staged->replaceDestination();
    } catch (const fs::filesystem_error& exception) {
        fail(exception.what());
    }
}

// Copies the open project file to `target`; false when it cannot be read whole any more (damaged
// on disk since it was opened: cut short by a sync client, a dropped share, a pulled stick). A
// copy that fails while the project file still reads whole failed at the target (its disk full,
// its folder no longer writable): `fail` is called with that failure's own words.
bool StorageManagerImpl::copyProjectFileTo(const fs::path& target,
                                           const std::function<void(const std::string&)>& fail) const {
    std::string failure = "the copy does not check out";
    try {
        // Through the open connection, which still reads a file deleted or replaced since; SQLite
        // serialises its use from the file work's thread with the document's reads through it.
        m_project->copyTo(target, [this](double share) {
            m_fileWorkDone.store(share * kCopiedShare);
            return !m_fileWorkCancelled.load();
        });
        const SqlStorage copy(target, SqlStorage::Mode::ReadOnly, false);
        const Interruptible checking(*this, copy);
        if (copy.isIntact()) {
            return true;
        }
    } catch (const std::exception& exception) {
        failure = exception.what();
        QUORIN_LOG("Copying '" + m_projectPath.string() + "' failed: " + failure);
    }
    // A cancelled copy says nothing of the file: it is not read again to find out.
    if (m_fileWorkCancelled.load() || readsAsProject(m_projectPath)) {
        fail(failure);
    }
    return false;
}

} // namespace quorin::dawn
