#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quorin::dusk {

// The hidden test option "--home <folder>": moves everything the program writes (data folder,
// settings, desktop, documents, the working copy's folder, caches) below the folder. It is read
// before the application object exists and taken out of the argument list.
struct HomeOption {
    // The folder given, absolute; empty when the option is absent.
    std::optional<std::filesystem::path> folder;
    // Set when the option is malformed (no folder after it).
    std::optional<std::string> error;
};

// Finds and removes "--home <folder>" (or "--home=<folder>") from argv, adjusting argc.
[[nodiscard]] HomeOption takeHomeOption(int& argc, char** argv);

// Makes `folder` the user's home for this process: the known folders, HOME, the XDG folders
// and the temporary folder point below it.
void useHomeFolder(const std::filesystem::path& folder);

// Without the option: the home is the password database's, whatever HOME says, so that Qt's
// folders (settings, desktop, documents) lie in the same home as the data folder.
void usePasswordDatabaseHome();

} // namespace quorin::dusk
