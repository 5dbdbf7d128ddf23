#pragma once

#include "TempDir.h"

#include <filesystem>
#include <string>

namespace quorin::test {

// Certificates made when the test runs, as PEM files in a fresh folder: a certificate authority
// of the test's own, and with one server key, a certificate it signed for 127.0.0.1 and
// localhost, one it signed for another host, one for 127.0.0.1 whose validity ended yesterday,
// and one for 127.0.0.1 that signs itself. Throws std::runtime_error when OpenSSL fails.
class TestCertificates {
public:
    TestCertificates();

    // The authority's certificate: the bundle a client trusts.
    [[nodiscard]] std::filesystem::path caPath() const { return m_folder.path() / "ca.pem"; }
    [[nodiscard]] std::filesystem::path keyPath() const { return m_folder.path() / "server-key.pem"; }
    [[nodiscard]] std::filesystem::path localPath() const { return m_folder.path() / "local.pem"; }
    [[nodiscard]] std::filesystem::path elsewherePath() const { return m_folder.path() / "elsewhere.pem"; }
    [[nodiscard]] std::filesystem::path expiredPath() const { return m_folder.path() / "expired.pem"; }
    [[nodiscard]] std::filesystem::path selfSignedPath() const { return m_folder.path() / "self-signed.pem"; }

private:
    TempDir m_folder;
};

// Points HTTPS requests at another certificate bundle while it lives, and puts the previous
// setting back.
class ScopedCaBundle {
public:
    explicit ScopedCaBundle(const std::filesystem::path& bundle);
    ~ScopedCaBundle();
    ScopedCaBundle(const ScopedCaBundle&) = delete;
    ScopedCaBundle& operator=(const ScopedCaBundle&) = delete;

private:
    std::string m_saved;
};

} // namespace quorin::test
