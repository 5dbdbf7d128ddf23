// The desktop program. Until the application shell exists, a run opens the data directory and
// the run's log file (with the system report), says where the log is, and ends.
#include "foundation/system/KnownFolders.h"
#include "log/LogFile.h"
#include "system/ApplicationIdentity.h"

#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string_view>

namespace {

namespace fs = std::filesystem;

constexpr std::string_view dataDirOption = "--data-dir";

// The user's local application-data folder followed by the organization's folder.
fs::path defaultDataDirectory() {
    const std::string_view folder = quorin::dawn::dataFolderName();
    try {
        return fs::path(quorin::foundation::localAppDataPath()) / folder;
    } catch (const std::exception&) {
        return quorin::foundation::homeDirectory() / ".local/share" / folder;
    }
}

struct Options {
    std::optional<fs::path> dataDirectory;
};

// Reads "--data-dir <path>", which puts the data directory elsewhere (tests use it). Anything
// else on the command line is left for the application shell.
std::optional<Options> readOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        if (argv[i] != dataDirOption) {
            continue;
        }
        if (i + 1 >= argc || std::string_view(argv[i + 1]).empty()) {
            std::cerr << "solvanenox: " << dataDirOption << " needs a folder\n";
            return std::nullopt;
        }
        options.dataDirectory = argv[++i];
    }
    return options;
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = readOptions(argc, argv);
    if (!options) {
        return 2;
    }
    try {
        const fs::path dataDirectory = options->dataDirectory.value_or(defaultDataDirectory());
        fs::create_directories(dataDirectory);
        const quorin::dawn::LogFile logFile(dataDirectory);
        std::cout << "Solvane Nox: log file " << logFile.filePath().string() << "\n"
                  << "Solvane Nox: the application shell is not built yet; nothing more to run.\n";
    } catch (const std::exception& error) {
        std::cerr << "Solvane Nox could not start: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
