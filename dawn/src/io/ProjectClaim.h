#pragma once

#include <filesystem>

namespace quorin::dawn {

// How running instances of the program know which projects the others have open. Each project has
// a lock file of its own in the user's private folder of the temporary folder, named after its
// full path; every instance that has the project open holds a shared lock on it for as long as it
// has. The system lets go of a process's locks when the process ends, however it ends, so a crash
// leaves no project looking open. Nothing is written beside the project or into it.
class ProjectClaim {
public:
    explicit ProjectClaim(const std::filesystem::path& temporaryFolder);
    ~ProjectClaim();

    ProjectClaim(const ProjectClaim&) = delete;
    ProjectClaim& operator=(const ProjectClaim&) = delete;

    // Claims `project` for this process and lets go of the project claimed before. A claim that
    // cannot be made is logged: the project is open all the same, only unseen by the others.
    void claim(const std::filesystem::path& project);
    void release();
    // Whether another running process has `project` open; this process's own claim is not counted.
    [[nodiscard]] bool isClaimedElsewhere(const std::filesystem::path& project) const;

private:
    [[nodiscard]] std::filesystem::path lockFileOf(const std::filesystem::path& project) const;

    std::filesystem::path m_folder;
    std::filesystem::path m_held;
    int m_descriptor = -1;
};

} // namespace quorin::dawn
