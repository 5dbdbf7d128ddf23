/*
 * Turns one release description into scripted GET replies for a JSON feed, a changelog and an
 * installer. publish takes the feed's body from feedText, which fills unset addresses from
 * downloadUrl and an unset checksum from digestHex. The bodies are routed under downloadPath, the
 * same path that the feed's own default addresses end in.
 */
#include "UpdateServer.h"

#include <openssl/evp.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

namespace quorin::test {

UpdateServer::UpdateServer(const std::filesystem::path& certificate, const std::filesystem::path& key)
    : ScriptedServer(certificate, key) {}

std::string UpdateServer::digestHex(const std::string& data, const std::string& type) {
    std::string lower = type;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    const EVP_MD* algorithm = lower == "md5" ? EVP_md5() : lower == "sha1" ? EVP_sha1() : nullptr;
    if (!algorithm) {
        return {};
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(data.data(), data.size(), digest, &size, algorithm, nullptr) != 1) {
        return {};
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    // The high half of a byte comes first, so 0x3a gives "3a", and an MD5 digest of 16 bytes gives
    // 32 characters.
    for (unsigned int i = 0; i < size; ++i) {
        text += kHex[digest[i] >> 4];
        text += kHex[digest[i] & 0xf];
    }
    return text;
}

std::string UpdateServer::feedText(const Release& release) const {
    // value_or evaluates its argument even when the optional is set, so the installer is hashed on
    // every call.
    const nlohmann::json feed{
        {"version", release.version},
        {"changelogUrl", release.changelogUrl.value_or(downloadUrl(release.changelogName))},
        {"installerUrl", release.installerUrl.value_or(downloadUrl(release.installerName))},
        {"checksum", release.checksum.value_or(digestHex(release.installer, release.checksumType))},
        {"checksumType", release.checksumType},
        {"date", release.date},
    };
    return feed.dump();
}

void UpdateServer::publish(const Release& release) {
    route("GET", kFeed, Reply{200, feedText(release)});
    route("GET", downloadPath(release.changelogName), Reply{200, release.changelog, "text/markdown"});
    Reply installer{200, release.installer, "application/octet-stream"};
    installer.partSize = release.installerPartSize;
    route("GET", downloadPath(release.installerName), installer);
}

} // namespace quorin::test
