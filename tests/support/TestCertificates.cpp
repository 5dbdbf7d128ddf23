/*
 * Makes a small certificate authority and several server certificates with OpenSSL and writes them
 * as PEM files into a temporary folder. The authority comes first, because its key and certificate
 * are needed to sign the others. Each OpenSSL step is checked by `require`, which turns a failure
 * into an exception, while owning pointers free the keys and certificates. `ScopedCaBundle`
 * separately swaps the process's bundle path and restores it.
 */
#include "TestCertificates.h"

#include "foundation/net/TlsTrust.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace quorin::test {
namespace {

namespace fs = std::filesystem;

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateFree {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Certificate = std::unique_ptr<X509, CertificateFree>;

void require(bool condition, const char* what) {
    if (!condition) {
        throw std::runtime_error(std::string("Test certificate: ") + what);
    }
}

// The context gives OpenSSL both certificates, because key identifier extensions are computed from
// them: "hash" reads the subject's public key and "keyid" the issuer's own identifier. So the
// public key must be set before this is called.
void addExtension(X509* certificate, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    require(extension != nullptr, value);
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    // Adding stores a copy, so the extension is freed in either case, and before the check that
    // may throw.
    X509_EXTENSION_free(extension);
    require(added, value);
}

// Both ends are offsets in seconds from the moment the certificate is made.
struct Validity {
    long notBefore;
    long notAfter;
};
// Starts an hour ago and ends in a day, so it already holds when the test begins.
constexpr Validity kCurrent{-3600, 24 * 3600};
// Runs from two days ago to one day ago, so it is over by a full day.
constexpr Validity kEnded{-2 * 24 * 3600, -24 * 3600};

// A certificate for `key`, signed by `issuerKey`; self-signed when `issuer` is null.
Certificate makeCertificate(const char* commonName, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey,
                            long serial, Validity validity,
                            const std::vector<std::pair<int, const char*>>& extensions) {
    Certificate certificate(X509_new());
    require(certificate != nullptr, "X509_new");
    X509* raw = certificate.get();
    // The field counts from zero: 2 means X.509 version 3, which extensions require.
    require(X509_set_version(raw, 2) == 1, "version");
    require(ASN1_INTEGER_set(X509_get_serialNumber(raw), serial) == 1, "serial");
    require(X509_gmtime_adj(X509_getm_notBefore(raw), validity.notBefore) != nullptr, "notBefore");
    require(X509_gmtime_adj(X509_getm_notAfter(raw), validity.notAfter) != nullptr, "notAfter");
    X509_NAME* name = X509_get_subject_name(raw);
    require(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                       reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0) == 1,
            "subject");
    // A self-signed certificate names itself as issuer, so its subject has to be filled in before
    // this step.
    require(X509_set_issuer_name(raw, issuer ? X509_get_subject_name(issuer) : name) == 1, "issuer");
    require(X509_set_pubkey(raw, key) == 1, "public key");
    for (const auto& [nid, value] : extensions) {
        addExtension(raw, issuer ? issuer : raw, nid, value);
    }
    // Signing comes last because the signature covers all the fields above. The call returns the
    // signature's length, hence the test for more than 0.
    require(X509_sign(raw, issuerKey, EVP_sha256()) > 0, "sign");
    return certificate;
}

// Writes the certificate if there is one, otherwise the private key, without encryption. The file
// is closed before the result is checked, so a failed write does not leak it.
void writePem(const fs::path& path, X509* certificate, EVP_PKEY* key) {
    BIO* file = BIO_new_file(path.c_str(), "w");
    require(file != nullptr, "open PEM file");
    const bool written =
        certificate ? PEM_write_bio_X509(file, certificate) == 1
                    : PEM_write_bio_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    BIO_free(file);
    require(written, "write PEM file");
}

} // namespace

TestCertificates::TestCertificates() {
    const Key caKey(EVP_EC_gen("P-256"));
    // All the server certificates share this key, so the one key file goes with each of them.
    const Key serverKey(EVP_EC_gen("P-256"));
    require(caKey && serverKey, "key generation");
    const Certificate ca = makeCertificate("Test Root", caKey.get(), nullptr, caKey.get(), 1, kCurrent,
                                           {{NID_basic_constraints, "critical,CA:TRUE"},
                                            {NID_key_usage, "critical,keyCertSign,cRLSign"},
                                            {NID_subject_key_identifier, "hash"}});
    const auto serverCertificate = [&](const char* names, long serial, Validity validity, bool selfSigned) {
        std::vector<std::pair<int, const char*>> extensions{{NID_basic_constraints, "critical,CA:FALSE"},
                                                            {NID_key_usage, "critical,digitalSignature"},
                                                            {NID_ext_key_usage, "serverAuth"},
                                                            {NID_subject_alt_name, names}};
        // The authority's certificate carries a subject key identifier for this to refer to. The
        // self-signed one is given none, so it leaves the reference out.
        if (!selfSigned) {
            extensions.emplace_back(NID_authority_key_identifier, "keyid:always");
        }
        return selfSigned ? makeCertificate("Test Server", serverKey.get(), nullptr, serverKey.get(), serial,
                                            validity, extensions)
                          : makeCertificate("Test Server", serverKey.get(), ca.get(), caKey.get(), serial,
                                            validity, extensions);
    };
    const char* const local = "IP:127.0.0.1,DNS:localhost";
    writePem(caPath(), ca.get(), nullptr);
    writePem(keyPath(), nullptr, serverKey.get());
    // The temporary certificate lives until the end of the full statement, so the raw pointer
    // stays valid during the write.
    writePem(localPath(), serverCertificate(local, 2, kCurrent, false).get(), nullptr);
    writePem(elsewherePath(), serverCertificate("DNS:elsewhere.invalid", 3, kCurrent, false).get(), nullptr);
    writePem(expiredPath(), serverCertificate(local, 4, kEnded, false).get(), nullptr);
    writePem(selfSignedPath(), serverCertificate(local, 5, kCurrent, true).get(), nullptr);
}

// The old path is saved before the body replaces it. Nested instances must end in reverse order to
// get back to the first setting.
ScopedCaBundle::ScopedCaBundle(const std::filesystem::path& bundle) : m_saved(foundation::caBundlePath()) {
    foundation::setCaBundlePath(bundle.string());
}

ScopedCaBundle::~ScopedCaBundle() {
    foundation::setCaBundlePath(m_saved);
}

} // namespace quorin::test
