/*
 * Builds the settings of the online clients from built-in defaults and one optional JSON file.
 * Loading starts with the defaults, and each reader leaves its output as it was when the member is
 * absent, so a partial file changes just what it names. A present member of the wrong type, length
 * or range throws out of the load, so the caller gets a complete configuration or none. Members
 * the code does not look up are ignored.
 */
#include "online/OnlineConfiguration.h"

#include "foundation/system/OwnFile.h"

#include "foundation/util/Conversions.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace quorin::dawn {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The program's own sign-in key and vector: any fixed pair serves, provided every run uses the
// same one; a deployment may set its own.
constexpr std::array<std::uint8_t, 32> kDefaultSignInKey{
    0x57, 0xdd, 0xbc, 0xab, 0x44, 0xe3, 0xed, 0xa6, 0xae, 0xa7, 0xd4, 0x5e, 0xf8, 0x2f, 0x04, 0x9a,
    0xd0, 0xcf, 0xf9, 0xf1, 0x1e, 0xa4, 0xaf, 0xba, 0x12, 0x61, 0xce, 0x72, 0x33, 0xcb, 0x60, 0x9b};
constexpr std::array<std::uint8_t, 16> kDefaultSignInIv{0x1a, 0x26, 0xe4, 0x54, 0x92, 0x75, 0xa5, 0xc6,
                                                        0x68, 0xa7, 0x4e, 0x68, 0x94, 0x04, 0x86, 0x9f};

[[noreturn]] void fail(const fs::path& file, const std::string& what) {
    throw std::runtime_error("Online configuration " + file.string() + ": " + what);
}

// Size counts bytes, so the text must hold exactly two digits for each: 64 for a 32-byte array.
// Bytes are stored as they are decoded, so a bad digit further on leaves the output partly
// overwritten; the exception makes the load discard it.
template <std::size_t Size>
void readHex(const json& object, const char* name, std::array<std::uint8_t, Size>& out,
             const fs::path& file) {
    if (!object.contains(name)) {
        return;
    }
    const json& value = object.at(name);
    if (!value.is_string() || value.get_ref<const std::string&>().size() != Size * 2) {
        fail(file,
             std::string("\"") + name + "\" must be " + std::to_string(Size * 2) + " hexadecimal digits");
    }
    const std::string& text = value.get_ref<const std::string&>();
    for (std::size_t i = 0; i < Size; ++i) {
        const int high = foundation::hexDigitValue(text[2 * i]);
        const int low = foundation::hexDigitValue(text[2 * i + 1]);
        if (high < 0 || low < 0) {
            fail(file,
                 std::string("\"") + name + "\" must be " + std::to_string(Size * 2) + " hexadecimal digits");
        }
        // The first digit of a pair is the high half: "a7" gives 10 * 16 + 7 = 167.
        out[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
}

void readText(const json& object, const char* name, std::string& out, const fs::path& file) {
    if (!object.contains(name)) {
        return;
    }
    if (!object.at(name).is_string()) {
        fail(file, std::string("\"") + name + "\" must be a string");
    }
    out = object.at(name).get<std::string>();
}

// A positive whole number of at most `maximum`.
void readCount(const json& object, const char* name, std::int64_t maximum, std::int64_t& out,
               const fs::path& file) {
    if (!object.contains(name)) {
        return;
    }
    const json& value = object.at(name);
    // A number written with a fraction, even 5.0, is not an integer here. An unsigned value too
    // large for the signed type converts to a negative one, so the lower bound refuses it.
    if (!value.is_number_integer() || value.get<std::int64_t>() <= 0 || value.get<std::int64_t>() > maximum) {
        fail(file,
             std::string("\"") + name + "\" must be a whole number from 1 to " + std::to_string(maximum));
    }
    out = value.get<std::int64_t>();
}

void readMilliseconds(const json& object, const char* name, std::chrono::milliseconds& out,
                      const fs::path& file) {
    // Seeded with the present value, so an absent member writes the same time-out back. The upper
    // limit is one hour.
    std::int64_t count = out.count();
    readCount(object, name, 3'600'000, count, file);
    out = std::chrono::milliseconds(count);
}

} // namespace

OnlineConfiguration OnlineConfiguration::defaults() {
    OnlineConfiguration configuration;
    configuration.signInKey = kDefaultSignInKey;
    configuration.signInIv = kDefaultSignInIv;
    return configuration;
}

OnlineConfiguration OnlineConfiguration::load(const std::filesystem::path& rootPath) {
    OnlineConfiguration configuration = defaults();
    const fs::path file = rootPath / kFileName;
    const foundation::OwnFileContents read = foundation::readOwnFile(file, kMaxFileBytes);
    // No file is a normal case and yields the plain defaults; other faults throw.
    if (read.fault == foundation::FileFault::Missing) {
        return configuration;
    }
    if (read.fault != foundation::FileFault::None) {
        throw std::runtime_error("Online configuration: " + read.reason);
    }
    // With exceptions turned off, malformed text gives a discarded value, which is no object
    // either, so the one check below covers both cases.
    const json object = json::parse(read.bytes, nullptr, false);
    if (!object.is_object()) {
        fail(file, "is not a JSON object");
    }
    readText(object, "identityServer", configuration.identityServer, file);
    readText(object, "clientId", configuration.clientId, file);
    readText(object, "clientSecret", configuration.clientSecret, file);
    readHex(object, "signInKey", configuration.signInKey, file);
    readHex(object, "signInIv", configuration.signInIv, file);
    readMilliseconds(object, "connectTimeoutMs", configuration.connectTimeout, file);
    readMilliseconds(object, "readTimeoutMs", configuration.readTimeout, file);
    readCount(object, "refreshRetrySeconds", 24 * 3600, configuration.refreshRetrySeconds, file);
    readText(object, "mediaStore", configuration.mediaStore, file);
    readText(object, "updateFeed", configuration.updateFeed, file);
    // Converted to megabytes and back: the default of 2 GiB becomes 2048 and returns unchanged.
    // The largest value, 65536, gives 64 GiB, which needs the 64-bit arithmetic.
    std::int64_t megabytes = configuration.maxPackageBytes / (1024 * 1024);
    readCount(object, "maxPackageMegabytes", 64 * 1024, megabytes, file);
    configuration.maxPackageBytes = megabytes * 1024 * 1024;
    return configuration;
}

std::array<std::uint8_t, foundation::kCipherKeyBlockSize> OnlineConfiguration::signInKeyBlock() const {
    std::array<std::uint8_t, foundation::kCipherKeyBlockSize> block{};
    std::copy(signInKey.begin(), signInKey.end(), block.begin());
    // The vector starts right behind the key, at offset 32, and ends at 48; std::copy checks no
    // bounds, so the block must be at least that long.
    std::copy(signInIv.begin(), signInIv.end(),
              block.begin() + static_cast<std::ptrdiff_t>(signInKey.size()));
    return block;
}

} // namespace quorin::dawn
