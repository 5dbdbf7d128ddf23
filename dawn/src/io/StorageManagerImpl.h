#pragma once

#include "io/SqlStorage.h"
#include "io/StorageManager.h"

#include "foundation/observer/Subject.h"
#include "foundation/system/FileFingerprint.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace quorin::dawn {

class ProjectClaim;
class StorageObserver;
class WorkingCopyLocation;

// The storage manager over SQLite chunk stores. The working copy keeps a fixed name in a folder
// that this process holds (see WorkingCopyLocation), so that after a crash the next run finds it
// as a backup. Saving never writes into the project file in place: the new project is written
// and checked in a file beside it, which then replaces it in one rename, so that the project
// file is at every moment complete, old or new.
class StorageManagerImpl final : public StorageManager, public foundation::Subject<StorageObserver> {
public:
    // Reports a state of parts of the owning document: the mask of parts, then the state.
    using PartStateCallback = std::function<void(std::uint32_t parts, std::uint32_t state)>;
    // The storage's part of the document, and the state it reports when a new project starts.
    static constexpr std::uint32_t storagePart = 8;
    static constexpr std::uint32_t partCleared = 1;

    // Opens the working copy in `temporaryFolder`, as the previous run left it when it is there.
    // `reportPartState` reaches the owning document, which may not exist yet at this point; it
    // is called by newProject only. A leftover working copy that cannot be opened is kept aside
    // under its name with ".unreadable" added, and an empty one is started.
    StorageManagerImpl(const std::filesystem::path& temporaryFolder, PartStateCallback reportPartState);
    // Forgets unsaved changes, closes the project file and deletes the working copy.
    ~StorageManagerImpl() override;

    StorageManagerImpl(const StorageManagerImpl&) = delete;
    StorageManagerImpl& operator=(const StorageManagerImpl&) = delete;

    void newProject() override;
    // Throws ProjectUnavailable (also for a damaged file, a database of another kind, a file
    // whose table names are not plain names, or a chunk whose stored bytes cannot be read and
    // that is not expendable), NoVersion or VersionTooNew after starting a new project; every
    // such exception carries the reason. Chunk-store errors of the copy pass through. Nothing is
    // written to the project file, which may be one the user can only read.
    void open(const std::filesystem::path& path) override;
    // A target that is the open project file under any spelling (relative, "..", a link) saves.
    // Throws CopyFailed when the new file cannot be written, checked or put in place (also when
    // the target exists and may not be written); the open project and its file are then as they
    // were. When the open project's file can no longer be read (damaged on disk since it was
    // opened), the new file is written from the working copy, which holds what the open read.
    void saveAs(const std::filesystem::path& path) override;
    // Throws ProjectUnavailable with no project file open; CopyFailed or a chunk-store error when
    // writing fails, with the project file as it was and the changes still pending. A project
    // file that can no longer be read is not replaced: the reason says so (sourceUnreadable),
    // and saveAs to another file still writes the project.
    void save() override;
    // Saves as save (a destination that is the project file) or saveAs does, for when the working
    // copy cannot take the document's parts (its disk full, the file or its folder no longer
    // writable): the new file is written from the project file and the working copy as they are,
    // then `writeParts` writes the parts straight into it, through the storages createStorage
    // hands out meanwhile. Fails as save and saveAs do.
    void saveWithoutWorkingCopy(const std::filesystem::path& destination, const std::function<void()>& writeParts);
    // Why the working copy could not take a write, as a save's cause that names the temporary
    // folder (temporaryFolderFull or temporaryFolderUnwritable), given the failure's own words.
    [[nodiscard]] std::string workingCopyFailure(const std::string& failure) const;
    [[nodiscard]] bool isModified() const override { return m_modified; }
    void discardChanges() override;
    [[nodiscard]] bool hasWorkingContent() const override { return m_hasWorkingContent; }
    [[nodiscard]] bool takeLeftoverWorkingCopy() override;
    [[nodiscard]] bool isOpen() const override { return m_project != nullptr; }
    [[nodiscard]] std::unique_ptr<Storage> createStorage() override;
    [[nodiscard]] const std::filesystem::path& projectPath() const override { return m_projectPath; }
    [[nodiscard]] bool projectFileChanged() const override;
    void acceptProjectFileChange() override;
    [[nodiscard]] bool isOpenElsewhere(const std::filesystem::path& path) const override;

    // Sets the modified flag and tells the observers when it changes.
    void setModified(bool modified);
    // The open project file's store, or null; proxy storages read through it.
    [[nodiscard]] const SqlStorage* projectStorage() const { return m_project.get(); }
    // The open project file's tables as it was opened or last written (empty with none open), so
    // that a proxy gives them to the working copy without reading the file again: it may have
    // been damaged on disk since.
    [[nodiscard]] const std::vector<std::string>& projectTables() const { return m_projectTables; }
    // Whether the working copy holds every live chunk of the open project file (from an open
    // until a discard empties it): the file behind it has then nothing to add.
    [[nodiscard]] bool workingCopyHoldsProject() const { return m_workingCopyHoldsProject; }
    [[nodiscard]] const std::filesystem::path& workingCopyPath() const { return m_workingCopyPath; }

    // A chunk of the project file whose stored bytes cannot be read, with the reason.
    struct DamagedChunk {
        std::string table;
        std::string name;
        std::string reason;
    };
    // Names a chunk the owner can do without: when its bytes cannot be read, `open` leaves it out
    // (listed by leftOutChunks) instead of refusing the project.
    void addExpendableChunk(const std::string& table, const std::string& name) {
        m_expendable.insert(table + '/' + name);
    }
    // The expendable chunks that the last `open` left out because they are damaged.
    [[nodiscard]] const std::vector<DamagedChunk>& leftOutChunks() const { return m_leftOut; }
    // Names a chunk that every project of the owner holds: `open` refuses a file without it as
    // damaged (a copy cut short, or a database of another program), before anything is read.
    void addRequiredChunk(const std::string& table, const std::string& name) {
        m_required.emplace_back(table, name);
    }

    // The reason an open gives when the project file lacks a part that what it holds needs (a
    // part found missing only once the parts were read): it names the file, the part and how the
    // part lacks, as the refusal of a required part does.
    [[nodiscard]] std::string refusalForLackingPart(const std::string& name, const std::string& table) const;

    // Runs the file work of every save from now on (none: on the caller's thread). What is written
    // to the working copy while the work reads it waits until the reading ended (see kLockWait),
    // and keeps the project modified after the save: the file holds the working copy as it was
    // when the save began.
    void setFileWorkRunner(FileWorkRunner runner) { m_fileWorkRunner = std::move(runner); }
    // Ends the save under way from any thread: its file work stops within a moment and the save
    // throws Cancelled, leaving the destination as it was. A save that has put its file in place
    // is not undone.
    void cancelFileWork();
    // The share of the save under way done, from 0 to 1, for any thread: the copy of the project
    // file takes the first 60 %, the changes written the next 30 %, the checks the rest.
    [[nodiscard]] double fileWorkDone() const { return m_fileWorkDone.load(); }
    // How long a write to the working copy waits for a save that is reading it, at most.
    static constexpr std::chrono::minutes kLockWait{10};

    // For tests of interrupted saves: called after each chunk a save has written into the new
    // file. An exception thrown from it fails the save.
    void setSaveProbe(std::function<void()> probe) { m_saveProbe = std::move(probe); }

private:
    void openProjectFile(const std::filesystem::path& path, SqlStorage::Mode mode);
    void closeProjectFile();
    void createWorkingCopy();
    void removeWorkingCopy();
    void openLeftoverWorkingCopy();
    [[nodiscard]] bool takeInWorkingCopy(const std::filesystem::path& path);
    void checkProjectFile(const std::filesystem::path& path) const;
    void copyProjectIntoWorkingCopy();
    void commitInto(SqlStorage& target, const SqlStorage& workingCopy);
    void runFileWork(bool here, const std::function<void()>& work) const;
    void writeProjectFile(const std::filesystem::path& destination, const std::function<void()>& writeParts = {});
    [[nodiscard]] bool copyProjectFileTo(const std::filesystem::path& target,
                                         const std::function<void(const std::string&)>& fail) const;
    [[nodiscard]] bool isProjectFile(const std::filesystem::path& path) const;
    void writePartsInto(const std::filesystem::path& file, const std::function<void()>& writeParts);

    std::filesystem::path m_temporaryFolder;
    std::unique_ptr<WorkingCopyLocation> m_location;
    // Tells the other running instances which project this one has open.
    std::unique_ptr<ProjectClaim> m_claim;
    std::filesystem::path m_workingCopyPath;
    std::unique_ptr<SqlStorage> m_workingCopy;
    // The new project file a save writes the document's parts into while the working copy
    // cannot take them; empty otherwise.
    std::filesystem::path m_partsTarget;
    std::filesystem::path m_projectPath;
    std::unique_ptr<SqlStorage> m_project;
    std::vector<std::string> m_projectTables;
    // The project file as this manager last read or wrote it; empty when it could not be read.
    std::optional<foundation::FileFingerprint> m_projectFingerprint;
    bool m_modified = false;
    bool m_hasWorkingContent = false;
    // Whether the working copy holds every part of the project that the open read (it does
    // from a successful open until a discard empties it), so that a save can be written from it
    // alone when the project file can no longer be read.
    bool m_workingCopyHoldsProject = true;
    PartStateCallback m_reportPartState;
    std::function<void()> m_saveProbe;
    FileWorkRunner m_fileWorkRunner;
    // The connections the file work uses while it runs, interrupted by cancelFileWork.
    class Interruptible;
    mutable std::mutex m_fileWorkMutex;
    mutable std::vector<const SqlStorage*> m_fileWorkConnections;
    std::atomic<bool> m_fileWorkCancelled{false};
    // Set by the file work, which copyProjectFileTo (const) takes part in.
    mutable std::atomic<double> m_fileWorkDone{0.0};
    // Counts the changes made to the working copy, so that a save can tell whether one came
    // while it ran.
    std::uint64_t m_changes = 0;
    std::unordered_set<std::string> m_expendable;
    std::vector<DamagedChunk> m_leftOut;
    std::vector<std::pair<std::string, std::string>> m_required;
};

} // namespace quorin::dawn
