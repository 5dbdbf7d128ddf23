#pragma once

#include "ScriptedServer.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace quorin::test {

// A scripted identity server: it serves an OpenID Connect discovery document and answers the
// OAuth 2 password and refresh-token grants, end-session and user information the way a real
// server does, checking the client, the users' passwords and the tokens it issued. Each answer
// can be replaced with `route` to script a failure (an error status, a reply with fields missing
// or of the wrong type, text that is not JSON, a slow reply or none at all).
class IdentityServer : public ScriptedServer {
public:
    static constexpr const char* kDiscovery = "/.well-known/openid-configuration";
    static constexpr const char* kToken = "/oauth/token";
    static constexpr const char* kUserInfo = "/oauth/userinfo";
    static constexpr const char* kEndSession = "/oauth/logout";
    static constexpr const char* kClientId = "client0123456789abcdefghijklmn";
    static constexpr const char* kClientSecret = "secret0123456789abcdefghijklm";

    // Over plain HTTP.
    IdentityServer();
    // Over TLS with this certificate and key.
    IdentityServer(const std::filesystem::path& certificate, const std::filesystem::path& key);

    // A user the password grant accepts.
    void addUser(const std::string& userName, const std::string& password);
    // The life of the access tokens it grants, in seconds (3600 at first).
    void setTokenLife(std::int64_t seconds);

    // The standard answers, installed at construction; a test may install them again.
    void installStandardRoutes();

    // The discovery document's text.
    [[nodiscard]] static std::string discoveryDocument();

    // Whether a refresh token was issued and has not been ended by a log-out.
    [[nodiscard]] bool isLive(const std::string& refreshToken) const;
    // The access token issued last; empty before any.
    [[nodiscard]] std::string lastAccessToken() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace quorin::test
