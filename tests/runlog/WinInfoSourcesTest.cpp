/*
 * Checks the host information readers in two layers. The first group feeds literal text or bytes
 * to parsers and compares the result, including what each gives for input it cannot use: an empty
 * string, zeros or a zero pair. The second group builds a small folder tree like the one Linux
 * shows for graphics devices and lets the scanners walk it, which joins the EDID, mode and PCI
 * name readers. edidBlock and pciDatabase serve both layers, so a change to either moves
 * expectations in both.
 */
#include "system/WinInfoSources.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <sstream>

namespace quorin::dawn::hostinfo {
namespace {

namespace fs = std::filesystem;

// Parts that are absent count as zero, so "5.15" gives patch 0. Reading stops at the first
// character that continues no number: "6.1.0-18-amd64" gives 6, 1, 0 and the 18 is left out.
TEST(WinInfoSources, KernelReleaseGivesItsLeadingNumbers) {
    const struct {
        const char* release;
        KernelVersion version;
    } cases[] = {
        {"6.1.0-18-amd64", {6, 1, 0}}, {"6.18.44-fc-v1607", {6, 18, 44}},
        {"5.15", {5, 15, 0}},          {"", {0, 0, 0}},
        {"linux", {0, 0, 0}},
    };
    for (const auto& c : cases) {
        const KernelVersion version = parseKernelRelease(c.release);
        EXPECT_EQ(version.major, c.version.major) << c.release;
        EXPECT_EQ(version.minor, c.version.minor) << c.release;
        EXPECT_EQ(version.patch, c.version.patch) << c.release;
    }
}

// Without PRETTY_NAME the result is NAME, followed by a space and VERSION_ID if there is one:
// "Fedora Linux" and 39 give "Fedora Linux 39". Single and double quotes are both stripped, and \"
// inside a value becomes a plain quote.
TEST(WinInfoSources, OsReleaseNamePrefersThePrettyName) {
    const struct {
        const char* text;
        const char* name;
    } cases[] = {
        {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nVERSION_ID=\"12\"\n",
         "Debian GNU/Linux 12 (bookworm)"},
        {"NAME=\"Fedora Linux\"\nVERSION_ID=39\n", "Fedora Linux 39"},
        {"NAME='Arch Linux'\n", "Arch Linux"},
        {"PRETTY_NAME=\"Say \\\"hi\\\"\"", "Say \"hi\""},
        {"# no name here\nID=debian\n", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(osReleaseName(c.text), c.name) << c.text;
    }
}

// A machine name outside the known families gives an empty word; it is not passed through, as
// riscv64 shows.
TEST(WinInfoSources, ArchitectureWordsFollowTheMachineName) {
    const struct {
        const char* machine;
        const char* word;
    } cases[] = {
        {"x86_64", "x64"}, {"i686", "x86"}, {"aarch64", "ARM64"}, {"armv7l", "ARM"}, {"ia64", "Intel"},
        {"riscv64", ""},   {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(architectureName(c.machine), c.word) << c.machine;
    }
}

TEST(WinInfoSources, MeminfoGivesTotalAndAvailableMebibytes) {
    // The kibibytes are divided by 1024 and the fraction is dropped: 16318048 / 1024 is 15935.6
    // and gives 15935, and 8000000 / 1024 is 7812.5 and gives 7812.
    const MemoryStatus status = parseMeminfo("MemTotal:       16318048 kB\n"
                                             "MemFree:         1200000 kB\n"
                                             "MemAvailable:    8000000 kB\n"
                                             "Buffers:          100000 kB\n");
    EXPECT_EQ(status.totalMebibytes, 15935u);
    EXPECT_EQ(status.availableMebibytes, 7812u);

    // This text has no MemAvailable line. The available amount is then 0; MemFree does not take
    // its place.
    const MemoryStatus old = parseMeminfo("MemTotal: 6442450944 kB\nMemFree: 1 kB\n");
    EXPECT_EQ(old.totalMebibytes, 6291456u); // 6 TiB: beyond 32 bits of kibibytes
    EXPECT_EQ(old.availableMebibytes, 0u);
}

// The second processor's model name must not replace the first, and a text without a "model name"
// line gives an empty string.
TEST(WinInfoSources, CpuinfoGivesTheFirstModelName) {
    EXPECT_EQ(cpuinfoModelName("processor\t: 0\nvendor_id\t: GenuineIntel\n"
                               "model name\t: Intel(R) Core(TM) i7-9700 CPU @ 3.00GHz\n\n"
                               "processor\t: 1\nmodel name\t: Second\n"),
              "Intel(R) Core(TM) i7-9700 CPU @ 3.00GHz");
    EXPECT_EQ(cpuinfoModelName("processor\t: 0\nBogoMIPS\t: 48.00\nCPU implementer\t: 0x41\n"), "");
}

// The wireless flag outranks the hardware type: type 1 is "ethernet" without it and "wifi" with
// it, while 801 is "wifi" even without the flag. A type with no word of its own becomes "other",
// but -1 gives an empty word.
TEST(WinInfoSources, AdapterTypesUseTheReportWords) {
    const struct {
        int hardwareType;
        bool wireless;
        const char* word;
    } cases[] = {
        {1, false, "ethernet"},  {1, true, "wifi"},    {801, false, "wifi"}, {772, false, "lookback"},
        {512, false, "PPP"},     {256, false, "slip"}, {774, false, "FDDI"}, {800, false, "token ring"},
        {65534, false, "other"}, {-1, false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(adapterTypeName(c.hardwareType, c.wireless), c.word) << c.hardwareType;
    }
}

TEST(WinInfoSources, MacAddressIsLowerCaseHexPairs) {
    // Each byte gives two digits, so 0 is written "00" and 26 becomes "1a". The length follows the
    // input: two bytes give one colon, no bytes an empty text.
    const std::array<std::uint8_t, 6> bytes = {0, 26, 43, 60, 77, 94};
    EXPECT_EQ(macAddressText(bytes), "00:1a:2b:3c:4d:5e");
    const std::array<std::uint8_t, 2> highBytes = {0xff, 0xa0};
    EXPECT_EQ(macAddressText(highBytes), "ff:a0");
    EXPECT_EQ(macAddressText({}), "");
}

TEST(WinInfoSources, UuidIsUpperCaseWithoutLineEnd) {
    EXPECT_EQ(uuidText("4c4c4544-0042-3510-8052-b4c04f384d32\n"), "4C4C4544-0042-3510-8052-B4C04F384D32");
    EXPECT_EQ(uuidText(""), "");
}

// Only the first line counts. Digits are read up to the first other character, so the "i" after
// 1080 does no harm, and a line that does not start with a number gives 0 by 0.
TEST(WinInfoSources, FirstModeGivesTheSize) {
    EXPECT_EQ(firstModeSize("1920x1080\n1280x720\n"), std::make_pair(1920u, 1080u));
    EXPECT_EQ(firstModeSize("1920x1080i\n"), std::make_pair(1920u, 1080u));
    EXPECT_EQ(firstModeSize(""), std::make_pair(0u, 0u));
    EXPECT_EQ(firstModeSize("wide\n"), std::make_pair(0u, 0u));
}

// A base EDID block whose preferred timing is 1920x1080 at 60 Hz and, when `name` is given, with a
// monitor name descriptor.
std::vector<std::uint8_t> edidBlock(const std::string& name) {
    // The block's last byte, EDID's checksum, stays zero and does not balance the sum, so a reader
    // that insisted on a valid checksum would fail the tests built on this block.
    std::vector<std::uint8_t> edid(128, 0);
    const std::uint8_t header[] = {0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00};
    std::copy(std::begin(header), std::end(header), edid.begin());
    // 148.5 MHz; 1920 + 280 blank columns; 1080 + 45 blank lines.
    const std::uint8_t timing[] = {0x02, 0x3a, 0x80, 0x18, 0x71, 0x38, 0x2d, 0x40};
    std::copy(std::begin(timing), std::end(timing), edid.begin() + 54);
    if (!name.empty()) {
        // The name text starts at 108 + 5 and takes 13 bytes, up to byte 125, inside the 128. The
        // line feed ends the name and spaces fill the rest. A name longer than 12 characters would
        // lose its line feed in the resize.
        const std::size_t descriptor = 108;
        edid[descriptor + 3] = 0xfc;
        std::string text = name + "\n";
        text.resize(13, ' ');
        std::copy(text.begin(), text.end(), edid.begin() + descriptor + 5);
    }
    return edid;
}

TEST(WinInfoSources, EdidGivesTheMonitorNameAndPreferredRefreshRate) {
    const std::vector<std::uint8_t> edid = edidBlock("DELL U2720Q");
    EXPECT_EQ(edidMonitorName(edid), "DELL U2720Q");
    // The rate is the pixel clock over the full frame, blanking included: 148,500,000 / (2200 *
    // 1125) = 60.
    EXPECT_EQ(edidRefreshRate(edid, 1920, 1080), 60u);
    EXPECT_EQ(edidRefreshRate(edid, 1280, 720), 0u) << "another mode than the preferred one";

    EXPECT_EQ(edidMonitorName(edidBlock("")), "");
    // One wrong header byte makes the whole block unusable, though the name and timing in it are
    // intact.
    std::vector<std::uint8_t> damaged = edid;
    damaged[1] = 0;
    EXPECT_EQ(edidMonitorName(damaged), "");
    EXPECT_EQ(edidRefreshRate(damaged, 1920, 1080), 0u);
    // A block cut to 100 bytes ends before the name descriptor at 108, so the reader must look at
    // the length first.
    EXPECT_EQ(edidMonitorName(std::span(edid).first(100)), "");
}

// Indentation carries the meaning: no tab for a vendor, one tab for a device of the vendor above,
// two tabs for a subsystem, which must not be taken for a device.
constexpr const char* pciDatabase = "# PCI ids\n"
                                    "8086  Intel Corporation\n"
                                    "\t3e92  CoffeeLake-S GT2 [UHD Graphics 630]\n"
                                    "\t\t1028 0869  Vostro 3470\n"
                                    "10de  NVIDIA Corporation\n"
                                    "\t2503  GA106 [GeForce RTX 3060]\n";

TEST(WinInfoSources, PciDatabaseNamesVendorAndDevice) {
    const struct {
        const char* vendor;
        const char* device;
        const char* name;
    } cases[] = {
        {"8086", "3e92", "Intel Corporation CoffeeLake-S GT2 [UHD Graphics 630]"},
        {"0x10DE", "0x2503", "NVIDIA Corporation GA106 [GeForce RTX 3060]"},
        {"8086", "2503", ""}, // a device of the next vendor
        {"1002", "73bf", ""},
    };
    for (const auto& c : cases) {
        // A look-up reads the stream forward, so each case needs a new one.
        std::istringstream database(pciDatabase);
        EXPECT_EQ(pciDeviceName(database, c.vendor, c.device), c.name) << c.vendor << ":" << c.device;
    }
}

// A DRM class folder of a made-up machine: an Intel card with two connectors, two cards with the
// same unknown NVIDIA device and one card without a device.
class DrmFolder : public ::testing::Test {
protected:
    void SetUp() override {
        writeFile("card0/device/uevent", "DRIVER=i915\nPCI_ID=8086:3E92\n");
        writeFile("card1/device/uevent", "DRIVER=nouveau\nPCI_ID=10DE:2504\n");
        writeFile("card2/device/uevent", "DRIVER=nouveau\nPCI_ID=10DE:2504\n");
        // A card folder without a device entry is still a card and is reported by its folder name.
        // The renderD128 folder next to it must not be counted.
        fs::create_directories(drm() / "card3");
        fs::create_directories(drm() / "renderD128");
        writeFile("card0-HDMI-A-1/status", "connected\n");
        const std::vector<std::uint8_t> edid = edidBlock("DELL U2720Q");
        // The only connector with an EDID. The others show what a monitor gets without one.
        writeFile("card0-HDMI-A-1/edid", std::string(edid.begin(), edid.end()));
        writeFile("card0-HDMI-A-1/modes", "1920x1080\n1280x720\n");
        writeFile("card0-DP-1/status", "disconnected\n");
        writeFile("card1-DP-2/status", "connected\n");
        writeFile("card1-DP-2/modes", "2560x1440\n");
        writeFile("card1-DP-10/status", "connected\n");
        writeFile("pci.ids", pciDatabase);
    }

    fs::path drm() const { return m_dir.path() / "drm"; }
    fs::path pciIds() const { return drm() / "pci.ids"; }

    void writeFile(const fs::path& relative, const std::string& content) {
        // Paths are relative to the DRM folder. Parent folders are created on demand, so SetUp
        // need not make them first.
        const fs::path path = drm() / relative;
        fs::create_directories(path.parent_path());
        // The temporary stream is closed at the end of the statement, so the content is in the
        // file before a scan reads it.
        std::ofstream(path, std::ios::binary) << content;
    }

private:
    test::TempDir m_dir;
};

TEST_F(DrmFolder, GraphicCardsAreNamedOnceEach) {
    // card1 and card2 share the name "nouveau [10de:2504]" and fall together in the set. That name
    // is the fallback for a device that the database lacks: the driver and the lower-case ids.
    const std::set<std::string> expected = {"Intel Corporation CoffeeLake-S GT2 [UHD Graphics 630]", "card3",
                                            "nouveau [10de:2504]"};
    EXPECT_EQ(scanGraphicCards(drm(), pciIds()), expected);
}

TEST_F(DrmFolder, ConnectedMonitorsComeInConnectorByteOrder) {
    // Four connectors have a status file, but card0-DP-1 is disconnected, so three monitors
    // remain.
    const std::vector<MonitorInfo> monitors = scanMonitors(drm(), pciIds());
    ASSERT_EQ(monitors.size(), 3u);

    EXPECT_EQ(monitors[0].name, "DELL U2720Q");
    EXPECT_EQ(monitors[0].graphicCard, "Intel Corporation CoffeeLake-S GT2 [UHD Graphics 630]");
    // The size comes from the first line of modes. It equals the EDID's preferred timing, which is
    // why a refresh rate is known here and is 0 for the DP-2 monitor, which has no EDID.
    EXPECT_EQ(monitors[0].width, 1920u);
    EXPECT_EQ(monitors[0].height, 1080u);
    EXPECT_EQ(monitors[0].refreshRate, 60u);
    EXPECT_EQ(monitors[0].bitsPerPixel, 0u);

    // "card1-DP-10" sorts before "card1-DP-2".
    EXPECT_EQ(monitors[1].name, "DP-10");
    EXPECT_EQ(monitors[1].width, 0u);
    EXPECT_EQ(monitors[2].name, "DP-2");
    EXPECT_EQ(monitors[2].graphicCard, "nouveau [10de:2504]");
    EXPECT_EQ(monitors[2].width, 2560u);
    EXPECT_EQ(monitors[2].height, 1440u);
    EXPECT_EQ(monitors[2].refreshRate, 0u);
}

TEST(WinInfoSources, MissingDrmFolderGivesNothing) {
    const test::TempDir dir;
    // Neither the folder nor the database exists. The scanners must return empty results and not
    // throw.
    EXPECT_TRUE(scanGraphicCards(dir.path() / "absent", dir.path() / "pci.ids").empty());
    EXPECT_TRUE(scanMonitors(dir.path() / "absent", dir.path() / "pci.ids").empty());
}

} // namespace
} // namespace quorin::dawn::hostinfo
