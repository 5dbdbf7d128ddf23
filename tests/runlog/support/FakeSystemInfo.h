/*
 * Answers the SystemInfo queries from plain members that a test fills in. Nothing is cached or
 * computed, so a member changed later shows in the next call, and related values, such as total
 * and available memory, agree only if the test makes them agree.
 */
#pragma once

#include "system/SystemInfo.h"

namespace quorin::test {

// A made-up machine: every query answers the field of the same name.
struct FakeSystemInfo final : dawn::SystemInfo {
    // The virtual functions keep this struct from being an aggregate, so tests assign the members
    // after construction and cannot list them in braces.
    std::string versionName;
    std::string buildNumber;
    std::string version;
    std::string architecture;
    // Numbers start at 0 and texts and lists empty, so an untouched object describes a machine
    // that reports nothing.
    std::uint32_t logicalProcessors = 0;
    std::uint64_t totalMemory = 0;
    std::uint64_t availableMemory = 0;
    std::uint64_t totalVirtual = 0;
    std::uint64_t availableVirtual = 0;
    std::string processor;
    std::uint64_t freeDisk = 0;
    std::vector<dawn::MonitorInfo> monitorList;
    std::string uuid;
    std::set<std::string> cards;
    std::vector<dawn::NetworkAdapter> adapters;

    std::string osVersionName() const override { return versionName; }
    std::string osBuildNumber() const override { return buildNumber; }
    std::string osVersion() const override { return version; }
    std::string processorArchitecture() const override { return architecture; }
    std::uint32_t logicalProcessorCount() const override { return logicalProcessors; }
    std::uint64_t totalPhysicalMemory() const override { return totalMemory; }
    std::uint64_t availablePhysicalMemory() const override { return availableMemory; }
    std::uint64_t totalVirtualMemory() const override { return totalVirtual; }
    std::uint64_t availableVirtualMemory() const override { return availableVirtual; }
    std::string processorName() const override { return processor; }
    std::uint64_t freeDiskSpace() const override { return freeDisk; }
    // Returns a copy, so a caller that changes its list leaves the fake as it was.
    std::vector<dawn::MonitorInfo> monitors() const override { return monitorList; }
    std::string systemUuid() const override { return uuid; }
    std::set<std::string> graphicCards() const override { return cards; }
    std::vector<dawn::NetworkAdapter> networkAdapters() const override { return adapters; }
};

} // namespace quorin::test
