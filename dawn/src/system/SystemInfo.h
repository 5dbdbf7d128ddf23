#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace quorin::dawn {

// One monitor as the system report shows it; 0 stands for a number that is not known.
struct MonitorInfo {
    std::string name; // UTF-8
    std::string graphicCard;
    bool isPrimary = false;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t refreshRate = 0;
    std::uint32_t bitsPerPixel = 0;
};

// An IPv4 address of a network adapter, with its mask, both in dotted form.
struct IpAddress {
    std::string address;
    std::string netmask;
};

struct NetworkAdapter {
    std::string type; // "ethernet", "wifi", "lookback", "PPP", ... or empty
    std::string name;
    std::string description;
    std::string macAddress; // lower-case hexadecimal pairs joined by ":"
    std::vector<IpAddress> ipAddresses;
};

// The machine's properties for the start-up system report. Memory and disk sizes are whole
// mebibytes, 0 when unknown; texts are empty when unknown. No query reports a failure. The one
// instance lives until the process ends, so the interface has no virtual destructor.
class SystemInfo {
public:
    // The process-wide provider of this platform, made on first use.
    static SystemInfo& instance();

    [[nodiscard]] virtual std::string osVersionName() const = 0;
    [[nodiscard]] virtual std::string osBuildNumber() const = 0;
    [[nodiscard]] virtual std::string osVersion() const = 0;
    [[nodiscard]] virtual std::string processorArchitecture() const = 0;
    [[nodiscard]] virtual std::uint32_t logicalProcessorCount() const = 0;
    [[nodiscard]] virtual std::uint64_t totalPhysicalMemory() const = 0;
    [[nodiscard]] virtual std::uint64_t availablePhysicalMemory() const = 0;
    [[nodiscard]] virtual std::uint64_t totalVirtualMemory() const = 0;
    [[nodiscard]] virtual std::uint64_t availableVirtualMemory() const = 0;
    [[nodiscard]] virtual std::string processorName() const = 0;
    [[nodiscard]] virtual std::uint64_t freeDiskSpace() const = 0;
    [[nodiscard]] virtual std::vector<MonitorInfo> monitors() const = 0;
    [[nodiscard]] virtual std::string systemUuid() const = 0;
    [[nodiscard]] virtual std::set<std::string> graphicCards() const = 0;
    [[nodiscard]] virtual std::vector<NetworkAdapter> networkAdapters() const = 0;

protected:
    SystemInfo() = default;
    SystemInfo(const SystemInfo&) = default;
    SystemInfo& operator=(const SystemInfo&) = default;
    ~SystemInfo() = default;
};

// The report on the machine that the log file writes after its opening line: a system, a
// monitors, a graphics-card and a network section, each value on a line of its own.
[[nodiscard]] std::string logSystemInformation(SystemInfo& info);

// A size in mebibytes as the report writes it: "?" for 0, else two decimals and "Mo", "Go" or
// "To" (mebi-, gibi- or tebibytes).
[[nodiscard]] std::string megabyteText(std::uint64_t mebibytes);

} // namespace quorin::dawn
