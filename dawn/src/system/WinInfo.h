#pragma once

#include "system/SystemInfo.h"

#include <string_view>

namespace quorin::dawn {

// The system-information provider of the running platform. It keeps the name by which its
// callers have always reached it; on Linux it reads uname, /proc, /sys, /etc/os-release, statvfs
// and getifaddrs. The kernel version, the processor record and the memory status are read once,
// when the instance is made; everything else at each call.
class WinInfo final : public SystemInfo {
public:
    // Marks that the platform's component services are set up for the system queries.
    struct ComScope {};

    // Sets up the platform's component services once per process, before the first system query,
    // and returns the process-wide marker. This platform has none to set up, so nothing can fail.
    static const ComScope& initializeCom();

    // The process-wide provider, made on first use; concurrent first calls make one object.
    static WinInfo& instance();

    // The operating-system family that the report names before the version.
    [[nodiscard]] static std::string_view osFamily();

    [[nodiscard]] std::string osVersionName() const override;
    [[nodiscard]] std::string osBuildNumber() const override;
    [[nodiscard]] std::string osVersion() const override;
    [[nodiscard]] std::string processorArchitecture() const override;
    [[nodiscard]] std::uint32_t logicalProcessorCount() const override;
    [[nodiscard]] std::uint64_t totalPhysicalMemory() const override;
    [[nodiscard]] std::uint64_t availablePhysicalMemory() const override;
    [[nodiscard]] std::uint64_t totalVirtualMemory() const override;
    [[nodiscard]] std::uint64_t availableVirtualMemory() const override;
    [[nodiscard]] std::string processorName() const override;
    [[nodiscard]] std::uint64_t freeDiskSpace() const override;
    [[nodiscard]] std::vector<MonitorInfo> monitors() const override;
    [[nodiscard]] std::string systemUuid() const override;
    [[nodiscard]] std::set<std::string> graphicCards() const override;
    [[nodiscard]] std::vector<NetworkAdapter> networkAdapters() const override;

    WinInfo(const WinInfo&) = delete;
    WinInfo& operator=(const WinInfo&) = delete;
    ~WinInfo() = default;

private:
    WinInfo();

    std::string m_osName;
    std::string m_kernelRelease;
    std::uint32_t m_kernelPatch = 0;
    std::string m_machine;
    std::uint32_t m_logicalProcessors = 0;
    std::uint64_t m_totalMemory = 0;
    std::uint64_t m_availableMemory = 0;
};

} // namespace quorin::dawn
