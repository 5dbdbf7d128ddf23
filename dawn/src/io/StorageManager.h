#pragma once

#include "io/Storage.h"

#include "foundation/util/Exception.h"

#include <filesystem>
#include <functional>
#include <memory>

namespace quorin::dawn {

// Runs a save's file work and returns once it has ended, throwing again what the work threw. The
// work reads and writes files through SQLite connections of its own and touches nothing else, so
// a runner may hand it to another thread and keep the program answering until it ends.
using FileWorkRunner = std::function<void(const std::function<void()>& work)>;

// The owner of the open project file and of the working copy in front of it. The document never
// writes into the project file: it writes through storages handed out here into the working copy,
// and saving commits the working copy into the project file.
class StorageManager {
public:
    enum class Error {
        CopyFailed = 0,
        NoVersion = 1,
        VersionTooNew = 2,
        ProjectUnavailable = 3,
        ChangedOnDisk = 4,
        Cancelled = 5
    };
    using Exception = foundation::Exception<Error>;
    // The cause a save gives when the open project's file can no longer be read.
    static constexpr const char* sourceUnreadable =
        "the file the project was opened from can no longer be read";
    // The cause a save gives when the project file was changed on disk since it was read or written.
    static constexpr const char* changedOnDisk =
        "the file was changed on disk since the project was opened or saved";
    // The cause a save gives when it is asked for while another save of this program runs.
    static constexpr const char* saveUnderWay = "another save of the project is under way";
    // The cause a save gives when it was ended by cancelFileWork before its file was in place.
    static constexpr const char* saveCancelled = "the save was cancelled";
    // The cause a save gives when the destination is a file this process may not write.
    static constexpr const char* fileNotWritable = "the file cannot be written";
    // The causes a save gives when the working copy cannot take the document's parts; ": ", the
    // temporary folder in quotes and the failure's own words in brackets follow.
    static constexpr const char* temporaryFolderFull = "the disk of the temporary folder is full";
    static constexpr const char* temporaryFolderUnwritable = "the temporary folder cannot be written";

    virtual ~StorageManager() = default;

    // Forgets the project file and starts an empty working copy.
    virtual void newProject() = 0;
    // Makes `path` the project file and copies its content into a new working copy.
    virtual void open(const std::filesystem::path& path) = 0;
    // Writes the project with the working copy's changes to `path`, which becomes the project file.
    virtual void saveAs(const std::filesystem::path& path) = 0;
    // Writes the working copy's changes into the project file, when there are any. Throws
    // ChangedOnDisk, writing nothing, when the file was changed on disk since this manager read or
    // wrote it (another instance, a sync client, a colleague on a shared folder).
    virtual void save() = 0;
    [[nodiscard]] virtual bool isModified() const = 0;
    // Forgets the working copy's changes.
    virtual void discardChanges() = 0;
    // True when the working copy held chunks when it was opened: a backup left by an earlier run.
    [[nodiscard]] virtual bool hasWorkingContent() const = 0;
    // When the working copy holds nothing, takes in the one that another instance of the program
    // left when it ended without closing (a crash, a kill; its own folder is then removed), so that
    // it can be offered as a backup; hasWorkingContent() after it. One left in a folder whose owner
    // still runs is not touched.
    [[nodiscard]] virtual bool takeLeftoverWorkingCopy() = 0;
    [[nodiscard]] virtual bool isOpen() const = 0;
    // A new storage over the working copy and the project file behind it; the caller owns it.
    [[nodiscard]] virtual std::unique_ptr<Storage> createStorage() = 0;
    // The open project file, empty when none is open.
    [[nodiscard]] virtual const std::filesystem::path& projectPath() const = 0;
    // Whether the project file holds other bytes than this manager last read or wrote there. A
    // file only touched is the same; a file that is gone, or damaged so that it no longer reads as
    // a project, has nothing a save could write over (a save into a damaged file says why it fails).
    [[nodiscard]] virtual bool projectFileChanged() const = 0;
    // Takes the project file as it is now on disk as the one the next save replaces: the user
    // chose to write over the change.
    virtual void acceptProjectFileChange() = 0;
    // Whether another running instance of the program has the project file at `path` open.
    [[nodiscard]] virtual bool isOpenElsewhere(const std::filesystem::path& path) const = 0;
};

} // namespace quorin::dawn
