#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

namespace quorin::dawn {

// Where this process keeps its working copy, and its claim on it. The working copy's name is
// fixed, so that the next run finds it after a crash; it lies in a folder of the user's own
// (mode 0700, inside the temporary folder), guarded by a lock that the process holds for its
// whole life and that the system releases when the process ends, however it ends. A second
// running instance finds the lock taken and works in a fresh folder of its own instead, which
// it removes at its end: two instances never share a working copy, and none removes another's.
// That folder is guarded by a lock of its own too, so that once the instance has ended without
// removing it (a crash, a kill), a later start can tell and offer its working copy back.
class WorkingCopyLocation {
public:
    static constexpr std::string_view fileName = "slvnox-e335d9e335d9e335d9";

    // Throws std::filesystem::filesystem_error when neither folder can be had.
    explicit WorkingCopyLocation(const std::filesystem::path& temporaryFolder);
    ~WorkingCopyLocation();

    WorkingCopyLocation(const WorkingCopyLocation&) = delete;
    WorkingCopyLocation& operator=(const WorkingCopyLocation&) = delete;

    // The working copy's path: the fixed name inside the folder this process holds.
    [[nodiscard]] const std::filesystem::path& filePath() const { return m_file; }
    // True when the working copy lies where the next run looks for a backup.
    [[nodiscard]] bool isRecoverable() const { return !m_private; }

    // The folder of the user's own that holds the recoverable working copy.
    [[nodiscard]] static std::filesystem::path sharedFolder(const std::filesystem::path& temporaryFolder);
    // Whether `folder` is a real folder (not a link) that only this user can enter; made when
    // missing. Anything else may be another user's trap and is not used.
    [[nodiscard]] static bool isPrivateFolder(const std::filesystem::path& folder);

    // A working copy left in a folder of its own by an instance that ended without removing it:
    // its owner's lock was free, and is held by this object until it goes.
    class Leftover {
    public:
        Leftover(std::filesystem::path folder, int lock);
        ~Leftover();
        Leftover(const Leftover&) = delete;
        Leftover& operator=(const Leftover&) = delete;

        [[nodiscard]] std::filesystem::path filePath() const;
        // Removes the folder with what is left in it.
        void remove();

    private:
        std::filesystem::path m_folder;
        int m_lock;
    };
    // The next such working copy in `temporaryFolder`, taken for this process; null when there is
    // none. A folder whose owner is gone and that holds no working copy is removed on the way.
    [[nodiscard]] static std::unique_ptr<Leftover> takeLeftover(const std::filesystem::path& temporaryFolder);

private:
    bool claimFolder(const std::filesystem::path& folder);
    void makePrivateFolder(const std::filesystem::path& temporaryFolder);

    std::filesystem::path m_folder;
    std::filesystem::path m_file;
    int m_lock = -1;
    bool m_private = false;
};

} // namespace quorin::dawn
