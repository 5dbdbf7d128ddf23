#include "foundation/diagnostics/Log.h"

#include <fmt/format.h>
#include <spdlog/logger.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

namespace quorin::foundation {

namespace {

// Mirrors every line to the channel a debugger shows. This platform has no debug-string channel,
// so the standard error stands in for it; the sink keeps its own mutex.
class DebuggerOutputSink final : public spdlog::sinks::base_sink<std::mutex> {
protected:
    void sink_it_(const spdlog::details::log_msg& message) override {
        spdlog::memory_buf_t line;
        formatter_->format(message, line);
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
    }
    void flush_() override { std::fflush(stderr); }
};

const std::vector<spdlog::sink_ptr>& programSinks() {
    static const std::vector<spdlog::sink_ptr> sinks = {
        std::make_shared<spdlog::sinks::stdout_sink_mt>(),
        std::make_shared<DebuggerOutputSink>(),
    };
    return sinks;
}

// Created once, whichever thread logs first. It is never destroyed, so that destructors of other
// static objects may still log while the process exits.
spdlog::logger& programLogger() {
    static std::once_flag created;
    static spdlog::logger* logger = nullptr;
    std::call_once(created, [] {
        const auto& sinks = programSinks();
        logger = new spdlog::logger("logger", sinks.begin(), sinks.end());
        logger->set_formatter(std::make_unique<spdlog::pattern_formatter>(
            "[%t] %s:%# - %v", spdlog::pattern_time_type::local, std::string("\r\n")));
    });
    return *logger;
}

// The part of a path after its last slash or backslash, whichever platform named the file.
const char* baseName(const char* path) {
    if (path == nullptr) {
        return "";
    }
    const char* name = path;
    for (const char* at = path; *at != '\0'; ++at) {
        if (*at == '/' || *at == '\\') {
            name = at + 1;
        }
    }
    return name;
}

} // namespace

void log(const SourceLocation& location, const std::string& message) {
    const spdlog::source_loc source(baseName(location.file), static_cast<int>(location.line),
                                    location.function != nullptr ? location.function : "");
    programLogger().log(source, spdlog::level::info, spdlog::string_view_t(message));
}

bool axiom(bool condition, const SourceLocation& location, const char* text) {
    if (condition) {
        return true;
    }
    log(location, fmt::format("Failed axiom: {}", text != nullptr ? text : ""));
    return false;
}

bool verify(bool condition, const SourceLocation& location, const char* text) {
    if (condition) {
        return true;
    }
    log(location, fmt::format("Failed verification: '{}'", text != nullptr ? text : ""));
    return false;
}

} // namespace quorin::foundation
