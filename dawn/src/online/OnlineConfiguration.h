#pragma once

#include "foundation/buffer/BufferCipher.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

namespace quorin::dawn {

// Where the online services reach their servers and how they keep their secrets: the values of
// a deployment, not of the program. The System reads them once from "online.json" in the data
// directory and hands them to its clients; tests make their own.
//
// The file is one JSON object; every member is optional and a missing one keeps its default:
//   "identityServer"   the identity server's base address, "https://host[:port]"
//   "clientId", "clientSecret"   the OAuth client sent with the password and refresh grants
//   "signInKey", "signInIv"      the sign-in file's AES-256 key and CBC vector, as 64 and 32
//                                hexadecimal digits
//   "connectTimeoutMs", "readTimeoutMs"   the time-outs of every request, in milliseconds
//   "refreshRetrySeconds"        how long a refresh that got no usable answer waits to be tried
//                                again
//   "mediaStore"       the media store's base address, "https://host[:port]"
//   "updateFeed"       the address of the application updater's feed (empty: no update server)
//   "maxPackageMegabytes"        the largest media package a download may bring
//
// Without an identity server address (the default) the account client has no server: its
// requests end at once as not performed and nothing goes on the network; the same holds for the
// media manager without a media store address.
struct OnlineConfiguration {
    static constexpr const char* kFileName = "online.json";
    // The longest file read; a longer one is set aside like anything else that is no regular
    // file of the data directory's own (foundation/system/OwnFile.h).
    static constexpr std::uint64_t kMaxFileBytes = std::uint64_t{1} << 20U;

    std::string identityServer;
    std::string clientId;
    std::string clientSecret;
    std::array<std::uint8_t, 32> signInKey{};
    std::array<std::uint8_t, 16> signInIv{};
    std::chrono::milliseconds connectTimeout{10'000};
    std::chrono::milliseconds readTimeout{30'000};
    std::int64_t refreshRetrySeconds = 60;
    std::string mediaStore;
    std::string updateFeed;
    std::int64_t maxPackageBytes = 2LL * 1024 * 1024 * 1024;

    // The defaults described above, with the program's fixed sign-in key and vector.
    [[nodiscard]] static OnlineConfiguration defaults();

    // The defaults overridden by the file "online.json" of `rootPath` when it exists. Throws
    // std::runtime_error naming the file and the member when the file cannot be read, is not a
    // JSON object, or holds a member of the wrong type or form; and naming the file and the
    // reason when what stands there is no regular file within kMaxFileBytes, which is then set
    // aside so that the next start finds nothing there.
    [[nodiscard]] static OnlineConfiguration load(const std::filesystem::path& rootPath);

    // The 48 bytes of key material of the sign-in file's cipher: the key, then the vector.
    [[nodiscard]] std::array<std::uint8_t, foundation::kCipherKeyBlockSize> signInKeyBlock() const;
};

} // namespace quorin::dawn
