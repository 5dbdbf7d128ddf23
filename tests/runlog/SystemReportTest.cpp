/*
 * Checks the text report about the computer, first on made-up data and then on the real machine.
 * With a FakeSystemInfo the whole report is compared character by character, which fixes the
 * layout, the order of the sections and the way unknown values look. Sizes get their own test
 * through megabyteText(). The tests on the real machine can only ask for what holds on any
 * computer, such as the headings, a processor count above zero and the loopback address.
 */
#include "system/SystemInfo.h"
#include "system/WinInfo.h"

#include "runlog/support/FakeSystemInfo.h"

#include <gtest/gtest.h>

#include <net/if.h>

#include <algorithm>
#include <thread>

namespace quorin::dawn {
namespace {

using test::FakeSystemInfo;

// The values are picked for their edge cases: outer blanks, a monitor without data, a repeated
// card and an adapter with two addresses. Total and available virtual memory are not set, and the
// report shows them as "?".
FakeSystemInfo smallMachine() {
    FakeSystemInfo machine;
    machine.uuid = "4C4C4544-0042-3510-8052-B4C04F384D32";
    machine.versionName = "Debian GNU/Linux 12 (bookworm)";
    // The expected report shows the version below as the build, not this number.
    machine.buildNumber = "0";
    machine.version = "6.1.0-18-amd64";
    machine.architecture = "x64";
    machine.logicalProcessors = 16;
    // The leading spaces are deliberate input: the report prints the name without trimming it.
    machine.processor = "  Intel(R) Core(TM) i7-9700 CPU @ 3.00GHz";
    // Memory and disk sizes are in mebibytes: 16384 / 1024 gives "16.00 Go", 9000 / 1024 = 8.789
    // gives "8.79 Go", and 2 * 1048576 gives "2.00 To".
    machine.totalMemory = 16384;
    machine.availableMemory = 9000;
    machine.freeDisk = 2 * 1048576;
    // The second monitor has a width of 0 but a height of 1080. Each number is judged on its own,
    // so its resolution reads "? x 1080" and not a single "?".
    machine.monitorList = {
        {"DELL U2720Q", "Intel UHD Graphics 630", true, 3840, 2160, 60, 32},
        {"", "", false, 0, 1080, 0, 0},
    };
    // One card is listed twice and the names are out of order. The report counts two cards and
    // lists each name once, sorted.
    machine.cards = {"NVIDIA GeForce RTX 3060", "Intel UHD Graphics 630", "NVIDIA GeForce RTX 3060"};
    // One adapter with two addresses gives one block with two "inet" lines, in the order given
    // here.
    machine.adapters = {{"ethernet",
                         "eth0",
                         "e1000e",
                         "00:1a:2b:3c:4d:5e",
                         {{"192.168.1.20", "255.255.255.0"}, {"10.0.0.5", "255.0.0.0"}}}};
    return machine;
}

TEST(SystemReport, WritesEverySectionLineByLine) {
    FakeSystemInfo machine = smallMachine();
    // The adjacent literals join into one string with the tab after each colon and the blank lines
    // written out, so a change of spacing in the report fails here too.
    const std::string expected =
        "\n"
        "------------------ System information ------------------\n"
        "\n"
        "UUID                              : \t4C4C4544-0042-3510-8052-B4C04F384D32\n"
        "OS detected                       : \tLinux Debian GNU/Linux 12 (bookworm) -  "
        "Build 6.1.0-18-amd64\n"
        "Arch                              : \tx64\n"
        "Number of logical processors      : \t16\n"
        "Central processor name            : \t  Intel(R) Core(TM) i7-9700 CPU @ 3.00GHz\n"
        "Total System Memory               : \t16.00 Go\n"
        "Available System Memory           : \t8.79 Go\n"
        "Total Virtual Memory              : \t?\n"
        "Available Virtual Memory          : \t?\n"
        "Free Disk Space Available to User : \t2.00 To\n"
        "\n"
        "------------------ Monitors information ------------------\n"
        "\n"
        "Number of Monitors                : \t2\n"
        "\n"
        "Monitor name [0]                  : \tDELL U2720Q\n"
        "Using GraphicCard                 : \tIntel UHD Graphics 630\n"
        "Is primary monitor                : \ttrue\n"
        "Resolution                        : \t3840 x 2160\n"
        "Refresh Rate                      : \t60\n"
        "Bits depth                        : \t32\n"
        "\n"
        "Monitor name [1]                  : \t\n"
        "Using GraphicCard                 : \t\n"
        "Is primary monitor                : \tfalse\n"
        "Resolution                        : \t? x 1080\n"
        "Refresh Rate                      : \t?\n"
        "Bits depth                        : \t?\n"
        "\n"
        "\n"
        "------------------ Graphic card information ------------------\n"
        "\n"
        "Number of Graphic cards           : \t2\n"
        "\n"
        "Graphic card name [0]             : \tIntel UHD Graphics 630\n"
        "Graphic card name [1]             : \tNVIDIA GeForce RTX 3060\n"
        "\n"
        "------------------ Network card information ------------------\n"
        "\n"
        "Number of Adapters                : \t1\n"
        "\n"
        "Adapter [0]                       : \teth0\n"
        "type                              : \tethernet\n"
        "Description                       : \te1000e\n"
        "MAC address                       : \t00:1a:2b:3c:4d:5e\n"
        "IP addresses\n"
        "\tinet\t\taddress 192.168.1.20  netmask  255.255.255.0\n"
        "\tinet\t\taddress 10.0.0.5  netmask  255.0.0.0\n"
        "\n"
        "----------------------------------------------------------\n";
    EXPECT_EQ(logSystemInformation(machine), expected);
}

// Counts, among them the logical processors, are shown as 0, sizes as "?" and missing texts as
// nothing. The fixed words around a missing text stay, as in "Linux  -  Build ", and a section
// without items keeps its heading and its count.
TEST(SystemReport, EmptyMachineShowsCountsOfZeroAndUnknownValues) {
    FakeSystemInfo machine;
    const std::string expected = "\n"
                                 "------------------ System information ------------------\n"
                                 "\n"
                                 "UUID                              : \t\n"
                                 "OS detected                       : \tLinux  -  Build \n"
                                 "Arch                              : \t\n"
                                 "Number of logical processors      : \t0\n"
                                 "Central processor name            : \t\n"
                                 "Total System Memory               : \t?\n"
                                 "Available System Memory           : \t?\n"
                                 "Total Virtual Memory              : \t?\n"
                                 "Available Virtual Memory          : \t?\n"
                                 "Free Disk Space Available to User : \t?\n"
                                 "\n"
                                 "------------------ Monitors information ------------------\n"
                                 "\n"
                                 "Number of Monitors                : \t0\n"
                                 "\n"
                                 "\n"
                                 "------------------ Graphic card information ------------------\n"
                                 "\n"
                                 "Number of Graphic cards           : \t0\n"
                                 "\n"
                                 "\n"
                                 "------------------ Network card information ------------------\n"
                                 "\n"
                                 "Number of Adapters                : \t0\n"
                                 "\n"
                                 "----------------------------------------------------------\n";
    EXPECT_EQ(logSystemInformation(machine), expected);
}

TEST(SystemReport, GraphicCardNamesComeOutInByteOrder) {
    FakeSystemInfo machine;
    // In byte order the capitals come before the small letters, so "amdgpu" goes last. A sort that
    // ignored case would put it first.
    machine.cards = {"amdgpu [1002:73bf]", "Zeta", "NVIDIA"};
    const std::string report = logSystemInformation(machine);
    // Gives the position of a piece of text in the report, so that a smaller position means an
    // earlier line. The index in the searched text ties each name to its number.
    const auto line = [&](const std::string& text) {
        return report.find(text);
    };
    EXPECT_LT(line("[0]             : \tNVIDIA\n"), line("[1]             : \tZeta\n"));
    EXPECT_LT(line("[1]             : \tZeta\n"), line("[2]             : \tamdgpu [1002:73bf]\n"));
}

// The unit changes at 1024 and at 1048576 mebibytes: 1023 is still "Mo", 1024 is "1.00 Go". It is
// chosen before rounding, so 1048575 / 1024 = 1023.999 is printed as "1024.00 Go" and does not
// move up to "1.00 To". Zero stands for an unknown size.
TEST(SystemReport, MegabyteFormPicksTheUnitAndRoundsToTwoDecimals) {
    const struct {
        std::uint64_t mebibytes;
        const char* text;
    } cases[] = {
        {0, "?"},
        {1, "1.00 Mo"},
        {512, "512.00 Mo"},
        {1023, "1023.00 Mo"},
        {1024, "1.00 Go"},
        {1536, "1.50 Go"},
        {16384, "16.00 Go"},
        {1048575, "1024.00 Go"},
        {1048576, "1.00 To"},
        {3 * 1048576 + 524288, "3.50 To"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(megabyteText(c.mebibytes), c.text) << c.mebibytes;
    }
}

TEST(SystemReport, RealMachineReportHasEverySection) {
    const std::string report = logSystemInformation(SystemInfo::instance());
    // The line break at the start of each text ties it to the beginning of a line. The values of
    // this machine are left out, except for the total virtual memory, which is expected to be
    // unknown on a real machine as well.
    for (const char* line :
         {"\n------------------ System information ------------------\n\n",
          "\nOS detected                       : \tLinux ", "\nTotal Virtual Memory              : \t?\n",
          "\n------------------ Monitors information ------------------\n\n",
          "\n------------------ Graphic card information ------------------\n\n",
          "\n------------------ Network card information ------------------\n\n"}) {
        EXPECT_NE(report.find(line), std::string::npos) << line;
    }
    EXPECT_TRUE(report.ends_with("\n\n----------------------------------------------------------\n"));
}

TEST(SystemReport, RealMachineKnowsItsBasicRecords) {
    WinInfo& info = WinInfo::instance();
    // Compares addresses: both accessors have to hand out the same object, not two that merely
    // hold equal data.
    EXPECT_EQ(&info, &SystemInfo::instance());
    EXPECT_GT(info.logicalProcessorCount(), 0u);
    EXPECT_GT(info.totalPhysicalMemory(), 0u);
    // The two amounts come from separate calls, so only their order is compared and no exact
    // value.
    EXPECT_LE(info.availablePhysicalMemory(), info.totalPhysicalMemory());
    EXPECT_FALSE(info.osVersion().empty());
}

TEST(SystemReport, TheComSetUpIsOneProcessWideMarkerWhateverTheThread) {
    // Pointers, because a reference would have to be bound inside the ASSERT_NO_THROW statement
    // and could not be used after it. They also let the last check compare identity.
    const WinInfo::ComScope* here = nullptr;
    ASSERT_NO_THROW(here = &WinInfo::initializeCom());
    const WinInfo::ComScope* there = nullptr;
    // The join comes before "there" is read, so the other thread has finished writing it and the
    // two accesses cannot overlap.
    std::thread([&there] { there = &WinInfo::initializeCom(); }).join();
    EXPECT_EQ(there, here) << "set up once per process, not once per thread";
}

TEST(SystemReport, RealMachineListsTheLoopbackAdapterWithItsAddress) {
    // if_nametoindex returns 0 when there is no interface of that name. The test is then skipped,
    // since a machine without loopback says nothing about the adapter list.
    if (if_nametoindex("lo") == 0) {
        GTEST_SKIP() << "this machine has no loopback interface";
    }
    // Kept in a local variable because the iterator found below points into it and must stay valid
    // to the end of the test.
    const std::vector<NetworkAdapter> adapters = WinInfo::instance().networkAdapters();
    const auto loopback = std::find_if(adapters.begin(), adapters.end(),
                                       [](const NetworkAdapter& a) { return a.name == "lo"; });
    // An ASSERT, since going on would dereference the end iterator. The check for an empty address
    // list below guards front() in the same way.
    ASSERT_NE(loopback, adapters.end());
    EXPECT_EQ(loopback->type, "lookback");
    ASSERT_FALSE(loopback->ipAddresses.empty());
    // Looks at the first address only, so the IPv4 entry has to come before any other address of
    // the interface.
    EXPECT_EQ(loopback->ipAddresses.front().address, "127.0.0.1");
    EXPECT_EQ(loopback->ipAddresses.front().netmask, "255.0.0.0");
}

} // namespace
} // namespace quorin::dawn
