/*
 * Turns the raw texts and bytes that Linux exposes about a machine into the values of the system
 * report. Most functions are pure parsers that take the content as an argument; the two scans walk
 * a DRM folder, read each entry's files and combine those parsers into card and monitor records.
 * Small helpers for trimming, line splitting and number reading carry the text formats, and a
 * separate pair of readers loads files. Missing files and unusable content lead to empty or zero
 * results, so callers need no error handling for them.
 */
#include "system/WinInfoSources.h"

#include <net/if_arp.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

namespace quorin::dawn::hostinfo {

namespace fs = std::filesystem;

namespace {

std::string_view trim(std::string_view text) {
    // The cast matters: isspace is undefined for negative values, which a plain char holds for
    // non-ASCII bytes where char is signed.
    const auto isSpace = [](char c) {
        return std::isspace(static_cast<unsigned char>(c)) != 0;
    };
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::string lowerCase(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

// Calls `visit(line)` for each line of `text`, without its line end.
template <typename Visit> void forEachLine(std::string_view text, Visit visit) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // Without a line end, `end` is npos and substr takes the whole rest. A line end that
        // closes the text does not produce an extra empty line.
        visit(text.substr(0, end));
        if (end == std::string_view::npos) {
            return;
        }
        text.remove_prefix(end + 1);
    }
}

// Reads the leading decimal number of `text` and removes it; 0 when there is none.
std::uint64_t takeNumber(std::string_view& text) {
    std::uint64_t value = 0;
    // from_chars skips no leading blanks, so callers trim first where there may be some. A number
    // too large for 64 bits also returns 0 and leaves `text` as it was.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc()) {
        return 0;
    }
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return value;
}

// The value of a KEY=VALUE line of os-release, without its quotes and escapes.
std::string shellValue(std::string_view raw) {
    raw = trim(raw);
    // Only a matching pair of quotes is removed. The size check keeps a lone quote character from
    // counting as both the opening and the closing one.
    if (raw.size() < 2 || (raw.front() != '"' && raw.front() != '\'') || raw.back() != raw.front()) {
        return std::string(raw);
    }
    const bool escapes = raw.front() == '"';
    raw = raw.substr(1, raw.size() - 2);
    std::string value;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // Inside double quotes a backslash is dropped and the next character taken literally, so
        // \" becomes ". Single-quoted values keep their backslashes, as in the shell.
        if (escapes && raw[i] == '\\' && i + 1 < raw.size()) {
            ++i;
        }
        value += raw[i];
    }
    return value;
}

std::vector<std::uint8_t> readBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return {};
    }
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// "card" followed by digits only: a DRM card, not a connector ("card0-HDMI-A-1") or render node.
bool isCardName(std::string_view name) {
    // A bare "card" has to be refused here, because all_of is true for an empty range of digits.
    if (!name.starts_with("card") || name.size() == 4) {
        return false;
    }
    return std::all_of(name.begin() + 4, name.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// The card part of a connector name ("card0" of "card0-HDMI-A-1"); empty for any other name.
std::string_view connectorCard(std::string_view name) {
    const std::size_t dash = name.find('-');
    if (dash == std::string_view::npos || dash + 1 == name.size() || !isCardName(name.substr(0, dash))) {
        return {};
    }
    return name.substr(0, dash);
}

// Names a card in order of preference: the PCI database's vendor and device name, the driver with
// the PCI id, the driver alone, and last the folder name such as "card0". The ids come from the
// device's uevent file.
std::string cardName(const fs::path& cardFolder, const fs::path& pciIds) {
    std::string driver;
    std::string pciId;
    forEachLine(readText(cardFolder / "device" / "uevent"), [&](std::string_view line) {
        if (line.starts_with("DRIVER=")) {
            driver = trim(line.substr(7));
        } else if (line.starts_with("PCI_ID=")) {
            pciId = trim(line.substr(7));
        }
    });
    const std::size_t colon = pciId.find(':');
    // Splits an id such as "1234:ABCD" into vendor "1234" and device "ABCD". An unreadable
    // database or an unlisted device falls through to the driver's name, here giving "driver
    // [1234:abcd]".
    if (colon != std::string::npos) {
        std::ifstream database(pciIds);
        if (database) {
            std::string name = pciDeviceName(database, std::string_view(pciId).substr(0, colon),
                                             std::string_view(pciId).substr(colon + 1));
            if (!name.empty()) {
                return name;
            }
        }
    }
    if (driver.empty()) {
        return cardFolder.filename().string();
    }
    return pciId.empty() ? driver : driver + " [" + lowerCase(pciId) + "]";
}

std::vector<std::string> folderNames(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // With the error_code overloads a missing folder gives an empty list, and an error on the way
    // ends the walk with the names found so far. The order is unspecified, so callers that need
    // one must sort.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        names.push_back(it->path().filename().string());
    }
    return names;
}

// Layout of the EDID base block: four descriptors of 18 bytes start at offsets 54, 72, 90 and 108.
constexpr std::size_t edidBlockSize = 128;
constexpr std::size_t edidFirstDescriptor = 54;
constexpr std::size_t edidDescriptorSize = 18;

// Guards the fixed offsets used by the EDID functions: at least one whole block with the standard
// header. The block's checksum is not verified.
bool isEdid(std::span<const std::uint8_t> edid) {
    static constexpr std::uint8_t header[] = {0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00};
    return edid.size() >= edidBlockSize && std::equal(std::begin(header), std::end(header), edid.begin());
}

} // namespace

// Reads up to three dotted numbers and stops at the first part that does not fit; parts not
// reached keep their defaults. "6.1.12-5-generic" gives 6, 1 and 12, while in "6.8-rc1" the "-"
// after 8 leaves the patch untouched.
KernelVersion parseKernelRelease(std::string_view release) {
    KernelVersion version;
    version.major = static_cast<std::uint32_t>(takeNumber(release));
    if (release.starts_with('.')) {
        release.remove_prefix(1);
        version.minor = static_cast<std::uint32_t>(takeNumber(release));
    }
    if (release.starts_with('.')) {
        release.remove_prefix(1);
        version.patch = static_cast<std::uint32_t>(takeNumber(release));
    }
    return version;
}

// Prefers PRETTY_NAME, else joins NAME and VERSION_ID, else gives NAME alone, which may be empty.
// The keys may come in any order, so the choice waits until all lines are read; a repeated key
// takes its last value.
std::string osReleaseName(std::string_view osRelease) {
    std::string prettyName;
    std::string name;
    std::string versionId;
    forEachLine(osRelease, [&](std::string_view line) {
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            return;
        }
        const std::string_view key = trim(line.substr(0, equals));
        const std::string value = shellValue(line.substr(equals + 1));
        if (key == "PRETTY_NAME") {
            prettyName = value;
        } else if (key == "NAME") {
            name = value;
        } else if (key == "VERSION_ID") {
            versionId = value;
        }
    });
    if (!prettyName.empty()) {
        return prettyName;
    }
    if (name.empty() || versionId.empty()) {
        return name;
    }
    return name + " " + versionId;
}

std::string architectureName(std::string_view machine) {
    if (machine == "x86_64" || machine == "amd64") {
        return "x64";
    }
    if (machine == "i386" || machine == "i486" || machine == "i586" || machine == "i686") {
        return "x86";
    }
    // "arm64" has to be matched before the general "arm" prefix below, which would otherwise claim
    // it. That prefix is for names such as "armv7l".
    if (machine == "aarch64" || machine == "arm64") {
        return "ARM64";
    }
    if (machine.starts_with("arm")) {
        return "ARM";
    }
    if (machine == "ia64") {
        return "Intel";
    }
    // A machine name outside these groups, or an empty one after a failed uname, leaves the
    // report's value empty.
    return {};
}

// The file gives its sizes in kibibytes, and the shift by 10 rounds down to whole mebibytes:
// "MemTotal: 16384256 kB" gives 16000. A key that is absent leaves its field at the default.
MemoryStatus parseMeminfo(std::string_view meminfo) {
    MemoryStatus status;
    forEachLine(meminfo, [&](std::string_view line) {
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            return;
        }
        const std::string_view key = line.substr(0, colon);
        std::string_view value = trim(line.substr(colon + 1));
        const std::uint64_t kibibytes = takeNumber(value);
        if (key == "MemTotal") {
            status.totalMebibytes = kibibytes >> 10;
        } else if (key == "MemAvailable") {
            status.availableMebibytes = kibibytes >> 10;
        }
    });
    return status;
}

std::string cpuinfoModelName(std::string_view cpuinfo) {
    std::string name;
    forEachLine(cpuinfo, [&](std::string_view line) {
        const std::size_t colon = line.find(':');
        // Each logical processor has its own block in this file; the first non-empty name is kept
        // and later ones are skipped. The key is trimmed because the file pads it before the
        // colon.
        if (!name.empty() || colon == std::string_view::npos || trim(line.substr(0, colon)) != "model name") {
            return;
        }
        name = trim(line.substr(colon + 1));
    });
    return name;
}

std::string adapterTypeName(int hardwareType, bool wireless) {
    switch (hardwareType) {
    case ARPHRD_ETHER:
        // Wi-Fi interfaces normally report the Ethernet hardware type too, so only the separate
        // `wireless` flag tells the two apart.
        return wireless ? "wifi" : "ethernet";
    case ARPHRD_IEEE80211:
    case ARPHRD_IEEE80211_PRISM:
    case ARPHRD_IEEE80211_RADIOTAP:
        return "wifi";
    case ARPHRD_LOOPBACK:
        return "lookback";
    case ARPHRD_PPP:
        return "PPP";
    case ARPHRD_SLIP:
    case ARPHRD_CSLIP:
    case ARPHRD_SLIP6:
    case ARPHRD_CSLIP6:
        return "slip";
    case ARPHRD_FDDI:
        return "FDDI";
    case ARPHRD_IEEE802:
    case ARPHRD_IEEE802_TR:
        return "token ring";
    default:
        // A negative type means that it could not be read and gives an empty text; a known but
        // unlisted type gives "other".
        return hardwareType < 0 ? "" : "other";
    }
}

// Writes the high half of each byte before the low one, with a colon before each pair but the
// first: the bytes 0x0a and 0xff give "0a:ff". No bytes give an empty text.
std::string macAddressText(std::span<const std::uint8_t> bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (const std::uint8_t byte : bytes) {
        if (!text.empty()) {
            text += ':';
        }
        text += digits[byte >> 4];
        text += digits[byte & 0x0f];
    }
    return text;
}

// Trims the line end that the file's content carries and puts the hexadecimal digits in upper
// case. An unreadable file arrives here as an empty text and stays empty.
std::string uuidText(std::string_view productUuid) {
    std::string text(trim(productUuid));
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

std::string edidMonitorName(std::span<const std::uint8_t> edid) {
    if (!isEdid(edid)) {
        return {};
    }
    constexpr std::uint8_t monitorNameTag = 0xfc;
    // Stays within the base block: the last descriptor covers bytes 108 to 125, and the next
    // offset, 126, fails the test. Extension blocks are not searched.
    for (std::size_t offset = edidFirstDescriptor; offset + edidDescriptorSize <= edidBlockSize;
         offset += edidDescriptorSize) {
        const auto descriptor = edid.subspan(offset, edidDescriptorSize);
        // A detailed timing has a non-zero pixel clock in its first two bytes; zeros there mark a
        // display descriptor, whose kind is in byte 3.
        const bool isDisplayDescriptor = descriptor[0] == 0 && descriptor[1] == 0 && descriptor[2] == 0;
        if (!isDisplayDescriptor || descriptor[3] != monitorNameTag) {
            continue;
        }
        std::string name;
        // The text takes bytes 5 to 17, at most 13 characters. A shorter name ends with a line
        // feed, which stops the loop as not printable, and trim removes any padding blanks.
        for (std::size_t i = 5; i < edidDescriptorSize && descriptor[i] >= 0x20 && descriptor[i] < 0x7f;
             ++i) {
            name += static_cast<char>(descriptor[i]);
        }
        return std::string(trim(name));
    }
    return {};
}

// Derives the rate from the first detailed timing, and only when that timing has the size asked
// for; otherwise the rate would belong to another mode. 0 means unknown.
std::uint32_t edidRefreshRate(std::span<const std::uint8_t> edid, std::uint32_t width, std::uint32_t height) {
    if (!isEdid(edid)) {
        return 0;
    }
    const auto timing = edid.subspan(edidFirstDescriptor, edidDescriptorSize);
    // The clock is stored low byte first in units of 10 kHz. The sizes below are 12-bit values: a
    // low byte of their own plus four high bits from a shared byte, so 0x80 with a high nibble of
    // 7 gives 0x780, or 1920.
    const std::uint64_t pixelClock = (timing[0] | (timing[1] << 8)) * 10000ull;
    const std::uint32_t hActive = timing[2] | ((timing[4] & 0xf0) << 4);
    const std::uint32_t hBlank = timing[3] | ((timing[4] & 0x0f) << 8);
    const std::uint32_t vActive = timing[5] | ((timing[7] & 0xf0) << 4);
    const std::uint32_t vBlank = timing[6] | ((timing[7] & 0x0f) << 8);
    const bool interlaced = (timing[17] & 0x80) != 0;
    const std::uint64_t pixelsPerFrame = std::uint64_t(hActive + hBlank) * (vActive + vBlank);
    // Interlaced timings are left out, since their vertical figures describe a field and not a
    // frame. The test for zero pixels protects the division below.
    if (pixelClock == 0 || interlaced || pixelsPerFrame == 0 || hActive != width || vActive != height) {
        return 0;
    }
    // Adding half the divisor rounds to the nearest whole rate. A clock of 148500000 over 2200 x
    // 1125 pixels gives 60, and 148350000, or about 59.94, gives 60 as well.
    return static_cast<std::uint32_t>((pixelClock + pixelsPerFrame / 2) / pixelsPerFrame);
}

// Looks at the first line only, which the kernel uses for the preferred mode. "1920x1080" gives
// 1920 and 1080, and anything after the height is ignored; an empty list gives zeros.
std::pair<std::uint32_t, std::uint32_t> firstModeSize(std::string_view modes) {
    std::string_view mode = modes.substr(0, modes.find('\n'));
    const std::uint64_t width = takeNumber(mode);
    if (width == 0 || !mode.starts_with('x')) {
        return {0, 0};
    }
    mode.remove_prefix(1);
    const std::uint64_t height = takeNumber(mode);
    return {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
}

// Walks the pci.ids format: a vendor line starts in the first column, its devices follow with one
// tab, and subsystem lines have two tabs. The result needs both names; a known vendor with an
// unknown device gives an empty text. The stream is read from its current position.
std::string pciDeviceName(std::istream& pciIds, std::string_view vendor, std::string_view device) {
    // Brings both ids to the form compared below, without "0x" and in lower case, so "0x10AB"
    // matches "10ab".
    const auto idOf = [](std::string_view id) {
        if (id.starts_with("0x") || id.starts_with("0X")) {
            id.remove_prefix(2);
        }
        return lowerCase(trim(id));
    };
    const std::string vendorId = idOf(vendor);
    const std::string deviceId = idOf(device);
    std::string vendorName;
    std::string line;
    while (std::getline(pciIds, line)) {
        if (line.empty() || line.front() == '#') {
            continue;
        }
        // Excludes subsystem lines, whose ids could otherwise be taken for a device's. It also
        // ensures two characters, which keeps substr(1, 4) below in range.
        const bool isDeviceLine = line.size() > 1 && line[0] == '\t' && line[1] != '\t';
        if (line.front() != '\t') {
            if (!vendorName.empty()) {
                return {}; // the vendor's devices are over
            }
            if (lowerCase(line.substr(0, 4)) == vendorId && line.size() > 4) {
                vendorName = trim(std::string_view(line).substr(4));
            }
        } else if (!vendorName.empty() && isDeviceLine && lowerCase(line.substr(1, 4)) == deviceId &&
                   line.size() > 5) {
            return vendorName + " " + std::string(trim(std::string_view(line).substr(5)));
        }
    }
    return {};
}

// Connectors and render nodes are filtered out by name. As the result is a set, two cards with the
// same name appear once.
std::set<std::string> scanGraphicCards(const fs::path& drmRoot, const fs::path& pciIds) {
    std::set<std::string> cards;
    for (const std::string& name : folderNames(drmRoot)) {
        if (isCardName(name)) {
            cards.insert(cardName(drmRoot / name, pciIds));
        }
    }
    return cards;
}

std::vector<MonitorInfo> scanMonitors(const fs::path& drmRoot, const fs::path& pciIds) {
    // Keyed by connector name because the folder walk has no fixed order; the sorted map gives the
    // report a stable one.
    std::map<std::string, MonitorInfo> byConnector;
    for (const std::string& name : folderNames(drmRoot)) {
        const std::string_view card = connectorCard(name);
        const fs::path connector = drmRoot / name;
        // The whole trimmed word is compared, so "disconnected" does not pass. The empty-card test
        // runs first and spares unrelated entries the file read.
        if (card.empty() || trim(readText(connector / "status")) != "connected") {
            continue;
        }
        const std::vector<std::uint8_t> edid = readBytes(connector / "edid");
        MonitorInfo monitor;
        monitor.name = edidMonitorName(edid);
        if (monitor.name.empty()) {
            // Without a name in the EDID the connector serves: "card0-HDMI-A-1" has a card part of
            // 5 characters, so the text from position 6, "HDMI-A-1", is used.
            monitor.name = name.substr(card.size() + 1);
        }
        monitor.graphicCard = cardName(drmRoot / std::string(card), pciIds);
        std::tie(monitor.width, monitor.height) = firstModeSize(readText(connector / "modes"));
        // Has to follow the mode size, which decides whether the EDID timing applies; if they
        // differ, the rate stays 0 and the report shows "?".
        monitor.refreshRate = edidRefreshRate(edid, monitor.width, monitor.height);
        byConnector.emplace(name, std::move(monitor));
    }
    std::vector<MonitorInfo> monitors;
    for (auto& [name, monitor] : byConnector) {
        monitors.push_back(std::move(monitor));
    }
    return monitors;
}

// Reads until the stream ends instead of asking for the size first, because files under /proc
// report a size of 0. An unreadable file and an empty one both give an empty text.
std::string readText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return {};
    }
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace quorin::dawn::hostinfo
