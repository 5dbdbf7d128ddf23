#include "log/LogFile.h"

#include "log/JournalEntry.h"
#include "system/SystemInfo.h"
#include "system/WinInfo.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorin::dawn {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view startLine = "Starting Solvane Nox application --->";
constexpr std::string_view endLine = "---> Ending Solvane Nox application";
constexpr std::string_view runTimeFormat = "%Y-%m-%d-%H%M%S";
constexpr std::string_view runTimePattern = "0000-00-00-000000"; // '0' stands for a digit
constexpr std::time_t repeatWindowSeconds = 5;
// Later runs of the same second get "-2", "-3", ...; past this many the log folder is not sane.
constexpr int maxRunsPerSecond = 1000;

std::string runName(std::time_t startTime) {
    std::tm local{};
    localtime_r(&startTime, &local);
    std::array<char, 64> buffer{};
    const std::size_t length = std::strftime(buffer.data(), buffer.size(), runTimeFormat.data(), &local);
    return std::string(LogFile::namePrefix) + std::string(buffer.data(), length);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

void createFolder(const fs::path& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        throw fs::filesystem_error("create_directories", folder, error);
    }
}

// Makes the run's folder. A run of the same second before this one already has the plain name;
// this run takes the next free numbered name rather than truncating that run's file.
fs::path createRunFolder(const fs::path& logFolder, const std::string& baseName) {
    for (int number = 1; number <= maxRunsPerSecond; ++number) {
        const std::string name = number == 1 ? baseName : baseName + "-" + std::to_string(number);
        const fs::path folder = logFolder / name;
        std::error_code error;
        if (fs::exists(fs::symlink_status(folder, error))) {
            continue;
        }
        std::error_code createError;
        const bool created = fs::create_directories(folder, createError);
        if (createError) {
            throw fs::filesystem_error("create_directories", folder, createError);
        }
        if (created) {
            return folder;
        }
    }
    throw fs::filesystem_error("create_directories", logFolder / baseName,
                               std::make_error_code(std::errc::file_exists));
}

std::vector<fs::path> listFolder(const fs::path& folder) {
    std::vector<fs::path> entries;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) {
        throw fs::filesystem_error("directory_iterator::directory_iterator", folder, error);
    }
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) {
            throw fs::filesystem_error("directory_iterator::operator++", folder, error);
        }
        entries.push_back(it->path());
    }
    if (error) {
        throw fs::filesystem_error("directory_iterator::operator++", folder, error);
    }
    return entries;
}

struct RunFolder {
    std::int64_t seconds; // last write time, whole seconds
    fs::path path;
};

// Removes the oldest run folders (by last write time) until the log folder holds `keptEntries`
// entries. Only run folders of earlier runs are removed: anything else counts but stays.
void pruneLogFolder(const fs::path& logFolder, const fs::path& currentRun) {
    const std::vector<fs::path> entries = listFolder(logFolder);
    if (entries.size() <= LogFile::keptEntries) {
        return;
    }
    std::vector<RunFolder> runs;
    for (const fs::path& entry : entries) {
        if (!LogFile::isRunName(entry.filename().string()) || entry == currentRun) {
            continue;
        }
        std::error_code error;
        const fs::file_time_type time = fs::last_write_time(entry, error);
        if (error == std::errc::no_such_file_or_directory) {
            continue; // removed meanwhile, by another run's pruning
        }
        if (error) {
            throw fs::filesystem_error("last_write_time", entry, error);
        }
        const auto seconds = std::chrono::floor<std::chrono::seconds>(time.time_since_epoch()).count();
        runs.push_back({static_cast<std::int64_t>(seconds), entry});
    }
    std::sort(runs.begin(), runs.end(), [](const RunFolder& a, const RunFolder& b) {
        return a.seconds != b.seconds ? a.seconds < b.seconds : a.path < b.path;
    });
    const std::size_t toRemove = std::min(entries.size() - LogFile::keptEntries, runs.size());
    for (std::size_t i = 0; i < toRemove; ++i) {
        std::error_code ignored; // a folder that stays is removed by a later run
        fs::remove_all(runs[i].path, ignored);
    }
}

// Whether `entry` repeats `last` closely enough to be counted on its line.
bool repeats(const JournalEntry& last, const JournalEntry& entry) {
    const bool sameEvent = entry.code == last.code && entry.level == last.level && entry.name == last.name &&
                           entry.category == last.category && entry.message == last.message;
    if (!sameEvent || last.count == std::numeric_limits<std::int32_t>::max()) {
        return false;
    }
    const std::time_t lastTime = last.parseTime();
    const std::time_t time = entry.parseTime();
    return lastTime != -1 && time != -1 && time - lastTime <= repeatWindowSeconds;
}

} // namespace

struct LogFile::Impl {
    std::fstream file;
    fs::path logFolder;
    fs::path filePath;
    // Where the last entry line begins; 0 while no entry has been written.
    std::streamoff lastLineStart = 0;
    // The text of that line: read back from the file before each block of entries, since another
    // program may have changed it, and kept while the block is written.
    std::string lastLine;

    void readLastLine() {
        if (lastLineStart == 0) {
            return;
        }
        file.clear();
        file.seekg(lastLineStart);
        lastLine.clear();
        std::getline(file, lastLine);
        file.clear();
    }

    void writeLine(std::string_view text) {
        file << text << '\n';
        file.flush();
    }

    // Adds the entry's line, or raises the repeat count of the last line, without flushing.
    void add(const JournalEntry& entry) {
        file.clear();
        if (lastLineStart != 0) {
            JournalEntry last(entry.code, LogLevel::Info, "", "", "");
            bool parsed = true;
            try {
                JournalEntry::parseJournalLine(last, lastLine);
            } catch (const std::logic_error&) {
                parsed = false; // not a line of ours: the entry gets a line of its own
            }
            if (parsed && repeats(last, entry)) {
                ++last.count;
                last.time = entry.time;
                std::string merged = last.toString();
                // The line is the file's last; a shorter text would leave the old line's tail behind.
                if (merged.size() >= lastLine.size()) {
                    file.seekp(lastLineStart);
                    file << merged << '\n';
                    lastLine = std::move(merged);
                    return;
                }
            }
        }
        file.seekp(0, std::ios::end);
        lastLineStart = file.tellp();
        lastLine = entry.toString();
        file << lastLine << '\n';
    }
};

LogFile::LogFile(const fs::path& root) : LogFile(root, std::time(nullptr), nullptr) {}

LogFile::LogFile(const fs::path& root, std::time_t startTime, SystemInfo& info)
    : LogFile(root, startTime, &info) {}

LogFile::LogFile(const fs::path& root, std::time_t startTime, SystemInfo* info)
    : m_impl(std::make_unique<Impl>()) {
    m_impl->logFolder = root / "logs/";
    createFolder(m_impl->logFolder);

    const fs::path runFolder = createRunFolder(m_impl->logFolder, runName(startTime));
    m_impl->filePath = runFolder / (runFolder.filename().string() + ".log");
    m_impl->file.open(m_impl->filePath, std::ios::in | std::ios::out | std::ios::trunc);

    pruneLogFolder(m_impl->logFolder, runFolder);

    const std::string report = logSystemInformation(info != nullptr ? *info : WinInfo::instance());
    if (!m_impl->file.is_open()) {
        return;
    }
    m_impl->writeLine(startLine);
    m_impl->file << report;
    m_impl->writeLine("");
    m_impl->writeLine("");
}

LogFile::~LogFile() {
    std::fstream& file = m_impl->file;
    if (!file.is_open()) {
        return;
    }
    file.clear();
    file.seekp(0, std::ios::end);
    m_impl->writeLine("");
    file << endLine;
    file.flush();
}

void LogFile::write(const JournalEntry& entry) {
    write(std::span<const JournalEntry>(&entry, 1));
}

void LogFile::write(std::span<const JournalEntry> entries) {
    if (!m_impl->file.is_open()) {
        return;
    }
    if (entries.empty()) {
        return;
    }
    m_impl->readLastLine();
    for (const JournalEntry& entry : entries) {
        m_impl->add(entry);
    }
    m_impl->file.flush();
}

const fs::path& LogFile::filePath() const {
    return m_impl->filePath;
}

bool LogFile::isRunName(std::string_view name) {
    if (!name.starts_with(namePrefix)) {
        return false;
    }
    name.remove_prefix(namePrefix.size());
    if (name.size() < runTimePattern.size()) {
        return false;
    }
    for (std::size_t i = 0; i < runTimePattern.size(); ++i) {
        const bool matches = runTimePattern[i] == '0' ? isDigit(name[i]) : name[i] == runTimePattern[i];
        if (!matches) {
            return false;
        }
    }
    name.remove_prefix(runTimePattern.size());
    if (name.empty()) {
        return true;
    }
    return name.size() > 1 && name.front() == '-' && std::all_of(name.begin() + 1, name.end(), isDigit);
}

} // namespace quorin::dawn
