#pragma once

#include "log/LogLevel.h"

#include <fmt/core.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>

namespace quorin::dawn {

class Logger;

// A named source of journal entries, held by value by each service that reports: it formats the
// message, stamps it with its name and category and hands it to its logger. Levels below the
// threshold cost nothing: their message is not even formatted. The front remembers the most
// severe level it has delivered, so that its owner can tell whether anything went wrong.
//
// Formats use "{}" placeholders and are checked when the program is compiled; text from outside
// (a file name, an exception's message) goes in as an argument, never as the format.
class LoggerFront {
public:
    // `logger` is not owned and must outlive the front.
    LoggerFront(Logger& logger, std::string name, std::string category, LogLevel threshold);

    template <typename... Args> void debug(fmt::format_string<Args...> format, Args&&... args) {
        log(LogLevel::Debug, 0, format, std::forward<Args>(args)...);
    }

    template <typename... Args> void info(fmt::format_string<Args...> format, Args&&... args) {
        log(LogLevel::Info, 0, format, std::forward<Args>(args)...);
    }
    template <typename... Args>
    void info(const std::filesystem::path& source, std::uint32_t code, fmt::format_string<Args...> format,
              Args&&... args) {
        logAbout(source, LogLevel::Info, code, format, std::forward<Args>(args)...);
    }

    template <typename... Args> void warning(fmt::format_string<Args...> format, Args&&... args) {
        log(LogLevel::Warning, 0, format, std::forward<Args>(args)...);
    }
    template <typename... Args>
    void warning(std::uint32_t code, fmt::format_string<Args...> format, Args&&... args) {
        log(LogLevel::Warning, code, format, std::forward<Args>(args)...);
    }

    // A WARNING entry saying that the work goes on without the file `subject` (a name the user
    // knows it by), for the reason that `code` gives.
    template <typename... Args>
    void leftOut(std::uint32_t code, const std::string& subject, fmt::format_string<Args...> format,
                 Args&&... args) {
        if (!admits(LogLevel::Warning)) {
            return;
        }
        deliverLeftOut(code, subject, fmt::format(format, std::forward<Args>(args)...));
    }

    template <typename... Args>
    void error(std::uint32_t code, fmt::format_string<Args...> format, Args&&... args) {
        log(LogLevel::Error, code, format, std::forward<Args>(args)...);
    }

    template <typename... Args>
    void error(const std::filesystem::path& source, std::uint32_t code, fmt::format_string<Args...> format,
               Args&&... args) {
        logAbout(source, LogLevel::Error, code, format, std::forward<Args>(args)...);
    }

    template <typename... Args>
    void critical(std::uint32_t code, fmt::format_string<Args...> format, Args&&... args) {
        log(LogLevel::Critical, code, format, std::forward<Args>(args)...);
    }
    template <typename... Args>
    void critical(const std::filesystem::path& source, std::uint32_t code, fmt::format_string<Args...> format,
                  Args&&... args) {
        logAbout(source, LogLevel::Critical, code, format, std::forward<Args>(args)...);
    }

    // Whether an entry of `level` would be delivered.
    [[nodiscard]] bool admits(LogLevel level) const {
        return static_cast<std::int32_t>(level) >= m_threshold;
    }

    [[nodiscard]] Logger& logger() const { return *m_logger; }
    [[nodiscard]] const std::string& name() const { return m_name; }
    [[nodiscard]] const std::string& category() const { return m_category; }
    // The most severe level delivered so far; DEBUG until anything is.
    [[nodiscard]] std::int32_t worstLevel() const { return m_worstLevel; }
    // The least severe level that is delivered.
    [[nodiscard]] std::int32_t threshold() const { return m_threshold; }

private:
    template <typename... Args>
    void log(LogLevel level, std::uint32_t code, fmt::format_string<Args...> format, Args&&... args) {
        if (!admits(level)) {
            return;
        }
        deliver(level, code, fmt::format(format, std::forward<Args>(args)...));
    }

    template <typename... Args>
    void logAbout(const std::filesystem::path& source, LogLevel level, std::uint32_t code,
                  fmt::format_string<Args...> format, Args&&... args) {
        if (!admits(level)) {
            return;
        }
        deliverAbout(source, level, code, fmt::format(format, std::forward<Args>(args)...));
    }

    // Hand the entry to the logger's write, or to its record with a descriptor of `source`, and
    // raise the worst level.
    void deliver(LogLevel level, std::uint32_t code, const std::string& message);
    void deliverAbout(const std::filesystem::path& source, LogLevel level, std::uint32_t code,
                      const std::string& message);
    void deliverLeftOut(std::uint32_t code, const std::string& subject, const std::string& message);
    void raiseWorstLevel(LogLevel level);

    Logger* m_logger;
    std::string m_name;
    std::string m_category;
    std::int32_t m_worstLevel = 0;
    std::int32_t m_threshold;
};

} // namespace quorin::dawn
