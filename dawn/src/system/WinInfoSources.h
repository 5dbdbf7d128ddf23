#pragma once

#include "system/SystemInfo.h"

#include <cstdint>
#include <filesystem>
#include <istream>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The readers behind WinInfo on Linux: each turns one text or folder of /proc, /sys or /etc into
// the values of the system report. They take their input as arguments (text, bytes, a folder), so
// that tests can give them a made-up machine; anything they cannot read gives 0 or an empty text.
namespace quorin::dawn::hostinfo {

struct KernelVersion {
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint32_t patch = 0;
};

struct MemoryStatus {
    std::uint64_t totalMebibytes = 0;
    std::uint64_t availableMebibytes = 0;
};

// The leading numbers of a kernel release such as "6.1.0-18-amd64".
[[nodiscard]] KernelVersion parseKernelRelease(std::string_view release);

// The system's name from the text of /etc/os-release: PRETTY_NAME, else NAME and VERSION_ID.
// The whole content of a file; empty when it cannot be read.
[[nodiscard]] std::string readText(const std::filesystem::path& path);

[[nodiscard]] std::string osReleaseName(std::string_view osRelease);

// The report's word for a machine name of uname: "x86", "x64", "ARM", "ARM64", "Intel" (IA-64) or
// empty for any other.
[[nodiscard]] std::string architectureName(std::string_view machine);

// MemTotal and MemAvailable of the text of /proc/meminfo, in mebibytes.
[[nodiscard]] MemoryStatus parseMeminfo(std::string_view meminfo);

// The first "model name" of the text of /proc/cpuinfo.
[[nodiscard]] std::string cpuinfoModelName(std::string_view cpuinfo);

// The report's adapter type for a hardware type (ARPHRD_*) of the kernel; a negative type is not
// known and gives the empty text.
[[nodiscard]] std::string adapterTypeName(int hardwareType, bool wireless);

// Each byte as two lower-case hexadecimal digits, joined by ":".
[[nodiscard]] std::string macAddressText(std::span<const std::uint8_t> bytes);

// The SMBIOS system UUID as the kernel shows it (product_uuid), in upper case without white space.
[[nodiscard]] std::string uuidText(std::string_view productUuid);

// The monitor name descriptor of an EDID block; empty when it has none.
[[nodiscard]] std::string edidMonitorName(std::span<const std::uint8_t> edid);

// The refresh rate in whole hertz of the EDID's preferred timing when that timing has the given
// size; 0 otherwise.
[[nodiscard]] std::uint32_t edidRefreshRate(std::span<const std::uint8_t> edid, std::uint32_t width,
                                            std::uint32_t height);

// Width and height of the first mode ("1920x1080") of a connector's modes list.
[[nodiscard]] std::pair<std::uint32_t, std::uint32_t> firstModeSize(std::string_view modes);

// "Vendor Device" of the PCI ID database (the pci.ids format) for the hexadecimal vendor and
// device ids; empty when the database does not know them.
[[nodiscard]] std::string pciDeviceName(std::istream& pciIds, std::string_view vendor,
                                        std::string_view device);

// The graphics cards below a DRM class folder (/sys/class/drm): one name per card, from the PCI
// ID database at `pciIds` when it knows the card, else the driver and the PCI id.
[[nodiscard]] std::set<std::string> scanGraphicCards(const std::filesystem::path& drmRoot,
                                                     const std::filesystem::path& pciIds);

// The connected monitors below a DRM class folder, in byte order of their connector names.
[[nodiscard]] std::vector<MonitorInfo> scanMonitors(const std::filesystem::path& drmRoot,
                                                    const std::filesystem::path& pciIds);

} // namespace quorin::dawn::hostinfo
