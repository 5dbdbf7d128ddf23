#pragma once

#include <string>

namespace quorin::foundation {

// The certificate authorities that HTTPS requests trust. Every request loads this PEM bundle
// into its client's certificate store and verifies the server's chain and host name against it;
// verification is never turned off. The default is the operating system's bundle of root
// certificates, "/etc/ssl/certs/ca-certificates.crt". A bundle that cannot be loaded makes every
// HTTPS request fail; an empty path leaves the choice to OpenSSL's default locations.
//
// The setting is process-wide and may be changed from any thread; a request reads it once, when
// its transfer starts.
inline constexpr const char* kDefaultCaBundlePath = "/etc/ssl/certs/ca-certificates.crt";

void setCaBundlePath(std::string path);
[[nodiscard]] std::string caBundlePath();

} // namespace quorin::foundation
