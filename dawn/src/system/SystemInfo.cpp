/*
 * Builds the plain-text report on the machine and formats its memory and disk sizes.
 * logSystemInformation appends four sections to one string; each section queries the SystemInfo it
 * is given and writes the answers as labelled lines. Unknown sizes and monitor numbers come out as
 * "?", while an unknown text leaves its value empty. Nothing here writes to a log: the caller
 * receives the finished string. SystemInfo::instance ties the interface to WinInfo, the provider
 * of this platform.
 */
#include "system/SystemInfo.h"

#include "system/WinInfo.h"

#include <fmt/format.h>

#include <string_view>

namespace quorin::dawn {

namespace {

// Appends one value line: the 36-character label (caption, padding and ": "), a tab, the value.
void addLine(std::string& text, std::string_view label, std::string_view value) {
    text += label;
    text += '\t';
    text += value;
    text += '\n';
}

// Starts with a line break, which sets each section off from the one before it and makes the
// report open with an empty line.
void addHeader(std::string& text, std::string_view title) {
    text += "\n------------------ ";
    text += title;
    text += " ------------------\n\n";
}

// A monitor's number: "?" when unknown (0).
std::string numberText(std::uint32_t value) {
    if (value == 0) {
        return "?";
    }
    return std::to_string(static_cast<std::int32_t>(value));
}

// The captions and tails passed in are sized so that a one-digit index gives the same 36
// characters as the fixed labels: 14 + 1 + 21 for a monitor name. From index 10 on, the label is
// one character wider.
std::string indexedLabel(std::string_view caption, std::size_t index, std::string_view rest) {
    return std::string(caption) + std::to_string(static_cast<std::int32_t>(index)) + std::string(rest);
}

void addSystemSection(std::string& text, SystemInfo& info) {
    addHeader(text, "System information");
    addLine(text, "UUID                              : ", info.systemUuid());
    // The family comes from WinInfo's static method and not from `info`, so it stays the same
    // whichever provider is passed.
    addLine(text, "OS detected                       : ",
            std::string(WinInfo::osFamily()) + " " + info.osVersionName() + " -  Build " + info.osVersion());
    addLine(text, "Arch                              : ", info.processorArchitecture());
    addLine(text, "Number of logical processors      : ",
            std::to_string(static_cast<std::int32_t>(info.logicalProcessorCount())));
    addLine(text, "Central processor name            : ", info.processorName());
    addLine(text, "Total System Memory               : ", megabyteText(info.totalPhysicalMemory()));
    addLine(text, "Available System Memory           : ", megabyteText(info.availablePhysicalMemory()));
    // WinInfo returns 0 for both virtual sizes, so with that provider these two lines read "?".
    addLine(text, "Total Virtual Memory              : ", megabyteText(info.totalVirtualMemory()));
    addLine(text, "Available Virtual Memory          : ", megabyteText(info.availableVirtualMemory()));
    addLine(text, "Free Disk Space Available to User : ", megabyteText(info.freeDiskSpace()));
}

void addMonitorSection(std::string& text, SystemInfo& info) {
    const std::vector<MonitorInfo> monitors = info.monitors();
    addHeader(text, "Monitors information");
    // The count bypasses numberText, so that having no monitors reads "0" and not "?".
    addLine(text, "Number of Monitors                : ", std::to_string(monitors.size()));
    text += '\n';
    for (std::size_t index = 0; index < monitors.size(); ++index) {
        const MonitorInfo& monitor = monitors[index];
        addLine(text, indexedLabel("Monitor name [", index, "]                  : "), monitor.name);
        addLine(text, "Using GraphicCard                 : ", monitor.graphicCard);
        addLine(text, "Is primary monitor                : ", monitor.isPrimary ? "true" : "false");
        addLine(text, "Resolution                        : ",
                numberText(monitor.width) + " x " + numberText(monitor.height));
        addLine(text, "Refresh Rate                      : ", numberText(monitor.refreshRate));
        addLine(text, "Bits depth                        : ", numberText(monitor.bitsPerPixel));
        text += '\n';
    }
}

void addGraphicCardSection(std::string& text, SystemInfo& info) {
    const std::set<std::string> cards = info.graphicCards();
    addHeader(text, "Graphic card information");
    addLine(text, "Number of Graphic cards           : ", std::to_string(cards.size()));
    text += '\n';
    // A set has no positions, so the number is counted alongside; the cards appear in the set's
    // sorted order.
    std::size_t index = 0;
    for (const std::string& card : cards) {
        addLine(text, indexedLabel("Graphic card name [", index++, "]             : "), card);
    }
}

void addNetworkSection(std::string& text, SystemInfo& info) {
    const std::vector<NetworkAdapter> adapters = info.networkAdapters();
    addHeader(text, "Network card information");
    addLine(text, "Number of Adapters                : ", std::to_string(adapters.size()));
    text += '\n';
    for (std::size_t index = 0; index < adapters.size(); ++index) {
        const NetworkAdapter& adapter = adapters[index];
        addLine(text, indexedLabel("Adapter [", index, "]                       : "), adapter.name);
        addLine(text, "type                              : ", adapter.type);
        addLine(text, "Description                       : ", adapter.description);
        addLine(text, "MAC address                       : ", adapter.macAddress);
        text += "IP addresses\n";
        // An adapter without IPv4 addresses still gets the heading, with nothing under it.
        for (const IpAddress& ip : adapter.ipAddresses) {
            text += "\tinet\t\taddress " + ip.address + "  netmask  " + ip.netmask + "\n";
        }
        text += '\n';
    }
}

} // namespace

SystemInfo& SystemInfo::instance() {
    return WinInfo::instance();
}

std::string logSystemInformation(SystemInfo& info) {
    std::string text;
    addSystemSection(text, info);
    addMonitorSection(text, info);
    addGraphicCardSection(text, info);
    addNetworkSection(text, info);
    text += std::string(58, '-');
    text += '\n';
    return text;
}

std::string megabyteText(std::uint64_t mebibytes) {
    if (mebibytes == 0) {
        return "?";
    }
    // A power of two, so scaling by it only lowers the exponent and adds no rounding of its own.
    constexpr float perUnit = 1.0f / 1024.0f;
    float value = static_cast<float>(mebibytes);
    std::string_view unit = "Mo";
    // The larger unit is tested first, since its sizes would also pass the second test. 512 gives
    // "512.00 Mo", 1536 gives "1.50 Go" and 1572864 gives "1.50 To".
    if (mebibytes >= 1048576) {
        value = value * perUnit * perUnit;
        unit = "To";
    } else if (mebibytes >= 1024) {
        value = value * perUnit;
        unit = "Go";
    }
    return fmt::format("{:.2f} {}", value, unit);
}

} // namespace quorin::dawn
