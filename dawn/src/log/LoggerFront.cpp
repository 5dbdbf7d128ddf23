#include "log/LoggerFront.h"

#include "document/ImporterDescriptor.h"
#include "log/JournalEntry.h"
#include "log/Logger.h"

#include <algorithm>

namespace quorin::dawn {

namespace {

// The descriptor of the file an entry is about: no identity, no options. Reporting must not fail
// because the file's status cannot be read (a save into a folder without access is reported
// about that very file), so such a file is described without its write time.
ImporterDescriptor describeSource(const std::filesystem::path& source) {
    try {
        return ImporterDescriptor(source, foundation::Uid(), {});
    } catch (const std::filesystem::filesystem_error&) {
        ImporterDescriptor descriptor;
        descriptor.name = source.filename().string();
        descriptor.type = fileTypeOfPath(source);
        descriptor.state = 1;
        descriptor.path = source;
        return descriptor;
    }
}

} // namespace

LoggerFront::LoggerFront(Logger& logger, std::string name, std::string category, LogLevel threshold)
    : m_logger(&logger), m_name(std::move(name)), m_category(std::move(category)),
      m_threshold(static_cast<std::int32_t>(threshold)) {}

void LoggerFront::deliver(LogLevel level, std::uint32_t code, const std::string& message) {
    m_logger->write(JournalEntry(code, level, m_name, m_category, message));
    raiseWorstLevel(level);
}

void LoggerFront::deliverAbout(const std::filesystem::path& source, LogLevel level, std::uint32_t code,
                               const std::string& message) {
    const JournalEntry entry(code, level, m_name, m_category, message);
    m_logger->record(describeSource(source), entry);
    raiseWorstLevel(level);
}

void LoggerFront::deliverLeftOut(std::uint32_t code, const std::string& subject, const std::string& message) {
    JournalEntry entry(code, LogLevel::Warning, m_name, m_category, message);
    entry.subject = subject;
    m_logger->write(entry);
    raiseWorstLevel(LogLevel::Warning);
}

void LoggerFront::raiseWorstLevel(LogLevel level) {
    m_worstLevel = std::max(m_worstLevel, static_cast<std::int32_t>(level));
}

} // namespace quorin::dawn
