/*
 * Answers the system-information queries on Linux from system calls, the processor's
 * identification instruction and files under /proc, /sys, /etc and /usr. The constructor takes a
 * snapshot of the kernel, system name, processor count and memory, which the simple getters
 * return; the other queries look at the machine anew at each call. This code picks the paths and
 * makes the system calls, and leaves most of the parsing to the hostinfo functions. A source that
 * fails yields an empty text, a zero or an empty list, not an error.
 */
#include "system/WinInfo.h"

#include "system/WinInfoSources.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace quorin::dawn {

namespace fs = std::filesystem;

namespace {

const fs::path drmRoot = "/sys/class/drm";
const fs::path netRoot = "/sys/class/net";
const fs::path pciIds = "/usr/share/misc/pci.ids";
const fs::path productUuid = "/sys/class/dmi/id/product_uuid";

// Gives an empty string when the file cannot be opened, because getline on a failed stream leaves
// the line empty; the callers take that as "not known".
std::string firstLine(const fs::path& path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

// The processor's brand string from its identification instruction; empty when the processor
// has no brand-string leaves or is not an x86.
std::string cpuidBrand() {
#if defined(__x86_64__) || defined(__i386__)
    constexpr unsigned firstBrandLeaf = 0x80000002;
    constexpr unsigned lastBrandLeaf = 0x80000004;
    const unsigned highestLeaf = __get_cpuid_max(0x80000000, nullptr);
    // Three leaves of 16 bytes make 48 characters; the 49th stays zero, so the text is terminated
    // even when the processor fills all the others.
    std::array<char, 49> brand{};
    // When the highest extended leaf lies below the first brand leaf, the loop does not run and
    // the empty result sends processorName to /proc/cpuinfo.
    for (unsigned leaf = firstBrandLeaf; leaf <= lastBrandLeaf && leaf <= highestLeaf; ++leaf) {
        std::array<unsigned, 4> registers{};
        __cpuid(leaf, registers[0], registers[1], registers[2], registers[3]);
        std::memcpy(brand.data() + (leaf - firstBrandLeaf) * sizeof(registers), registers.data(),
                    sizeof(registers));
    }
    return brand.data();
#else
    return {};
#endif
}

// The kernel's hardware type of an interface (ARPHRD_*), -1 when unknown.
int hardwareType(const std::string& interface) {
    const std::string text = firstLine(netRoot / interface / "type");
    try {
        // stoi throws on text without a number and on one outside int's range; both end as -1,
        // which adapterTypeName turns into an empty type.
        return text.empty() ? -1 : std::stoi(text);
    } catch (const std::exception&) {
        return -1;
    }
}

// Either sysfs entry marks a wireless interface. The error_code overloads make a failed lookup
// count as false instead of throwing.
bool isWireless(const std::string& interface) {
    std::error_code error;
    return fs::exists(netRoot / interface / "wireless", error) ||
           fs::exists(netRoot / interface / "phy80211", error);
}

// The interface's alias when one is set, else its driver's name.
std::string adapterDescription(const std::string& interface) {
    const std::string alias = firstLine(netRoot / interface / "ifalias");
    if (!alias.empty()) {
        return alias;
    }
    std::error_code error;
    // The entry is a symbolic link whose last path element is the driver's name. An interface with
    // no device behind it, such as the loopback, has no such link and gets an empty description.
    const fs::path driver = fs::read_symlink(netRoot / interface / "device" / "driver", error);
    return error ? std::string() : driver.filename().string();
}

// Empty for a null address, as a netmask may be, and for families other than IPv4; the family
// check has to precede the cast to sockaddr_in.
std::string dottedAddress(const sockaddr* address) {
    if (address == nullptr || address->sa_family != AF_INET) {
        return {};
    }
    std::array<char, INET_ADDRSTRLEN> text{};
    const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(address);
    if (inet_ntop(AF_INET, &ipv4->sin_addr, text.data(), text.size()) == nullptr) {
        return {};
    }
    return text.data();
}

// These deleters pair each system list with its own freeing function, so networkAdapters releases
// both on each way out.
struct InterfaceList {
    void operator()(struct if_nameindex* names) const { if_freenameindex(names); }
};
struct AddressList {
    void operator()(ifaddrs* addresses) const { freeifaddrs(addresses); }
};

} // namespace

const WinInfo::ComScope& WinInfo::initializeCom() {
    static const ComScope scope{};
    return scope;
}

WinInfo& WinInfo::instance() {
    static WinInfo info;
    return info;
}

std::string_view WinInfo::osFamily() {
    return "Linux";
}

WinInfo::WinInfo() {
    initializeCom();
    utsname system{};
    if (uname(&system) == 0) {
        m_kernelRelease = system.release;
        m_kernelPatch = hostinfo::parseKernelRelease(system.release).patch;
        m_machine = system.machine;
    }
    // The file in /etc takes precedence; the one in /usr/lib serves when the first is missing or
    // yields no name.
    m_osName = hostinfo::osReleaseName(hostinfo::readText("/etc/os-release"));
    if (m_osName.empty()) {
        m_osName = hostinfo::osReleaseName(hostinfo::readText("/usr/lib/os-release"));
    }
    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf reports failure as -1, which would otherwise become a huge unsigned count.
    m_logicalProcessors = processors > 0 ? static_cast<std::uint32_t>(processors) : 0;
    const hostinfo::MemoryStatus memory = hostinfo::parseMeminfo(hostinfo::readText("/proc/meminfo"));
    m_totalMemory = memory.totalMebibytes;
    m_availableMemory = memory.availableMebibytes;
}

std::string WinInfo::osVersionName() const {
    return m_osName;
}

std::string WinInfo::osBuildNumber() const {
    return std::to_string(static_cast<std::int32_t>(m_kernelPatch));
}

std::string WinInfo::osVersion() const {
    return m_kernelRelease;
}

std::string WinInfo::processorArchitecture() const {
    return hostinfo::architectureName(m_machine);
}

std::uint32_t WinInfo::logicalProcessorCount() const {
    return m_logicalProcessors;
}

std::uint64_t WinInfo::totalPhysicalMemory() const {
    return m_totalMemory;
}

std::uint64_t WinInfo::availablePhysicalMemory() const {
    return m_availableMemory;
}

// The virtual address space of a 64-bit process says nothing about the machine; not reported.
std::uint64_t WinInfo::totalVirtualMemory() const {
    return 0;
}

std::uint64_t WinInfo::availableVirtualMemory() const {
    return 0;
}

std::string WinInfo::processorName() const {
    std::string brand = cpuidBrand();
    if (brand.empty()) {
        brand = hostinfo::cpuinfoModelName(hostinfo::readText("/proc/cpuinfo"));
    }
    return brand;
}

std::uint64_t WinInfo::freeDiskSpace() const {
    struct statvfs volume {};
    if (statvfs(".", &volume) != 0) {
        return 0;
    }
    // f_bavail counts the blocks open to unprivileged users, in units of f_frsize, on the volume
    // of the current working directory. The product is taken in 64 bits and shifted to mebibytes:
    // 262144 blocks of 4096 bytes give 1024.
    return (std::uint64_t(volume.f_bavail) * volume.f_frsize) >> 20;
}

std::vector<MonitorInfo> WinInfo::monitors() const {
    return hostinfo::scanMonitors(drmRoot, pciIds);
}

std::string WinInfo::systemUuid() const {
    return hostinfo::uuidText(hostinfo::readText(productUuid));
}

std::set<std::string> WinInfo::graphicCards() const {
    return hostinfo::scanGraphicCards(drmRoot, pciIds);
}

std::vector<NetworkAdapter> WinInfo::networkAdapters() const {
    const std::unique_ptr<struct if_nameindex, InterfaceList> names(if_nameindex());
    ifaddrs* rawAddresses = nullptr;
    // If the name list fails, getifaddrs is not called and there is nothing to free; if getifaddrs
    // fails, `names` already owns its list.
    if (!names || getifaddrs(&rawAddresses) != 0) {
        return {};
    }
    const std::unique_ptr<ifaddrs, AddressList> addresses(rawAddresses);

    std::vector<NetworkAdapter> adapters;
    std::map<std::string, std::size_t> indexByName;
    for (const struct if_nameindex* entry = names.get(); entry->if_index != 0 && entry->if_name != nullptr;
         ++entry) {
        NetworkAdapter adapter;
        adapter.name = entry->if_name;
        adapter.type = hostinfo::adapterTypeName(hardwareType(adapter.name), isWireless(adapter.name));
        adapter.description = adapterDescription(adapter.name);
        // Positions are stored, not pointers, since push_back may relocate the adapters. This has
        // to come before the push, while size() is still the new adapter's position and its name
        // has not been moved away.
        indexByName.emplace(adapter.name, adapters.size());
        adapters.push_back(std::move(adapter));
    }
    for (const ifaddrs* entry = addresses.get(); entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_name == nullptr || entry->ifa_addr == nullptr) {
            continue;
        }
        // An alias ("eth0:1") belongs to its interface.
        std::string name = entry->ifa_name;
        name = name.substr(0, name.find(':'));
        const auto found = indexByName.find(name);
        // The two lists are read one after the other, so an interface that appears in between can
        // have addresses but no adapter; it is left out.
        if (found == indexByName.end()) {
            continue;
        }
        NetworkAdapter& adapter = adapters[found->second];
        if (entry->ifa_addr->sa_family == AF_PACKET) {
            const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
            // The reported length can exceed the sll_addr array, so it is capped to keep the span
            // inside it.
            const std::size_t length = std::min<std::size_t>(link->sll_halen, sizeof(link->sll_addr));
            adapter.macAddress = hostinfo::macAddressText({link->sll_addr, length});
        } else if (entry->ifa_addr->sa_family == AF_INET) {
            adapter.ipAddresses.push_back(
                {dottedAddress(entry->ifa_addr), dottedAddress(entry->ifa_netmask)});
        }
    }
    return adapters;
}

} // namespace quorin::dawn
