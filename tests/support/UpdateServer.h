#pragma once

#include "ScriptedServer.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace quorin::test {

// A scripted update server: it publishes an update feed describing one release and serves that
// release's changelog and installer, as the updater's server does. Each address can be replaced
// with `route` to script a failure; the feed's fields can be written as they stand.
class UpdateServer : public ScriptedServer {
public:
    static constexpr const char* kFeed = "/update/feed.json";
    static constexpr const char* kDownloads = "/downloads/";

    // One published release. The feed's checksum is the digest of `installer` by
    // `checksumType` ("md5" or "sha1", any case) unless `checksum` says otherwise.
    struct Release {
        std::string version = "1.0.2";
        std::string date = "24/07/2023";
        std::string changelog = "# Solvane Nox 1.0.2\n\n* Faster renders\n";
        std::string installer = std::string(4000, 'i');
        std::string checksumType = "md5";
        std::optional<std::string> checksum;
        std::string changelogName = "notes.md";
        std::string installerName = "setup-1.0.2.exe";
        // Addresses written into the feed as they stand instead of this server's own.
        std::optional<std::string> changelogUrl;
        std::optional<std::string> installerUrl;
        // Above 0: the installer goes out in parts of this size, each released by the test.
        std::size_t installerPartSize = 0;
    };

    // Over TLS with this certificate and key.
    UpdateServer(const std::filesystem::path& certificate, const std::filesystem::path& key);

    // Publishes the release: the feed, the changelog and the installer.
    void publish(const Release& release);
    // The feed's text for a release served here.
    [[nodiscard]] std::string feedText(const Release& release) const;

    [[nodiscard]] std::string feedUrl() const { return baseUrl() + kFeed; }
    [[nodiscard]] std::string downloadUrl(const std::string& name) const {
        return baseUrl() + kDownloads + name;
    }
    [[nodiscard]] static std::string downloadPath(const std::string& name) { return kDownloads + name; }

    // The lower-case hexadecimal digest of `data` by "md5" or "sha1"; empty for another type.
    [[nodiscard]] static std::string digestHex(const std::string& data, const std::string& type);
};

} // namespace quorin::test
