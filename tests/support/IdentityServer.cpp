/*
 * Answers the requests of an OAuth client from an in-memory table of users and tokens. A password
 * grant turns a user added beforehand into an access token and a refresh token; the access token
 * then opens the user information, and the refresh token buys further access tokens until a
 * log-out erases it. The route handlers and the test's own calls work on one shared State, and its
 * mutex guards what they read and change there.
 */
#include "IdentityServer.h"

#include <nlohmann/json.hpp>

#include <mutex>
#include <utility>

namespace quorin::test {
namespace {

using nlohmann::json;

Reply jsonReply(int status, const json& body) {
    return Reply{status, body.dump(), "application/json"};
}

Reply oauthError(int status, const char* error) {
    return jsonReply(status, json{{"error", error}});
}

} // namespace

// Held through a shared_ptr that the route handlers copy, so it lives as long as any handler that
// may still run.
struct IdentityServer::State {
    mutable std::mutex mutex;
    std::map<std::string, std::string> passwords;
    // The user of each live refresh token and of each access token issued.
    std::map<std::string, std::string> refreshTokens;
    std::map<std::string, std::string> accessTokens;
    // Reported to the client as expires_in and nothing more: userInfo does not compare a token's
    // age with it.
    std::int64_t tokenLife = 3600;
    int issued = 0;
    std::string lastAccessToken;

    // The caller must hold the mutex, which is not recursive, so this takes no lock itself. A null
    // refreshToken means a password grant, which creates a refresh token; otherwise the one in use
    // stays valid and the reply leaves the field out. For example, a first password grant gives
    // access-1 and refresh-1, a refresh then gives access-2 alone, and the next password grant
    // gives access-3 and refresh-3.
    json grant(const std::string& user, const std::string* refreshToken) {
        ++issued;
        lastAccessToken = "access-" + std::to_string(issued);
        accessTokens[lastAccessToken] = user;
        json reply{{"access_token", lastAccessToken}, {"token_type", "Bearer"}, {"expires_in", tokenLife}};
        if (!refreshToken) {
            const std::string refresh = "refresh-" + std::to_string(issued);
            refreshTokens[refresh] = user;
            reply["refresh_token"] = refresh;
        }
        return reply;
    }

    Reply token(const ReceivedRequest& request) {
        // With exceptions turned off, malformed text parses to a discarded value, which is not an
        // object and so gets the same 400 as a JSON array or number.
        const json body = json::parse(request.body, nullptr, false);
        if (!body.is_object()) {
            return oauthError(400, "invalid_request");
        }
        // A field that is absent or not a string reads as empty, so the checks below need no type
        // tests and cannot throw on odd input.
        const auto text = [&](const char* name) {
            return body.contains(name) && body.at(name).is_string() ? body.at(name).get<std::string>()
                                                                    : std::string();
        };
        if (text("client_id") != kClientId || text("client_secret") != kClientSecret) {
            return oauthError(401, "invalid_client");
        }
        std::lock_guard lock(mutex);
        if (text("grant_type") == "password") {
            const auto found = passwords.find(text("username"));
            // An unknown user and a wrong password get the same answer.
            if (found == passwords.end() || found->second != text("password")) {
                return oauthError(401, "invalid_grant");
            }
            return jsonReply(200, grant(found->first, nullptr));
        }
        if (text("grant_type") == "refresh_token") {
            const std::string refresh = text("refresh_token");
            const auto found = refreshTokens.find(refresh);
            if (found == refreshTokens.end()) {
                return oauthError(400, "invalid_grant");
            }
            return jsonReply(200, grant(found->second, &refresh));
        }
        return oauthError(400, "unsupported_grant_type");
    }

    Reply userInfo(const ReceivedRequest& request) {
        const std::string authorization = request.header("Authorization");
        const std::string bearer = "Bearer ";
        std::lock_guard lock(mutex);
        // The scheme must stand at the very start and in this exact case: "Bearer access-1" looks
        // up "access-1", while "bearer access-1" gets the 401.
        const auto found = authorization.rfind(bearer, 0) == 0
                               ? accessTokens.find(authorization.substr(bearer.size()))
                               : accessTokens.end();
        if (found == accessTokens.end()) {
            return oauthError(401, "invalid_token");
        }
        const std::string& user = found->second;
        return jsonReply(200, json{{"UID", "uid-" + user},
                                   {"user_login", user},
                                   {"first_name", "Ada"},
                                   {"last_name", "Lovelace"},
                                   {"user_email", user + "@example.invalid"},
                                   {"avatar",
                                    {{"acronym", "AL"},
                                     {"picture", "https://example.invalid/ada.png"},
                                     {"color", {{"r", 255}, {"g", 51}, {"b", 0}}}}}});
    }

    // Answers 200 whatever the body holds, even for a token that is unknown or already ended. Only
    // the refresh token is erased; access tokens granted earlier still open userInfo.
    Reply endSession(const ReceivedRequest& request) {
        const json body = json::parse(request.body, nullptr, false);
        if (body.is_object() && body.contains("refresh_token") && body.at("refresh_token").is_string()) {
            std::lock_guard lock(mutex);
            refreshTokens.erase(body.at("refresh_token").get<std::string>());
        }
        return Reply{200, "", "text/plain"};
    }
};

IdentityServer::IdentityServer() : m_state(std::make_shared<State>()) {
    installStandardRoutes();
}

IdentityServer::IdentityServer(const std::filesystem::path& certificate, const std::filesystem::path& key)
    : ScriptedServer(certificate, key), m_state(std::make_shared<State>()) {
    installStandardRoutes();
}

// The handlers capture the state rather than this object. Installing them again resets no users,
// tokens or token life.
void IdentityServer::installStandardRoutes() {
    route("GET", kDiscovery, Reply{200, discoveryDocument(), "application/json"});
    route("POST", kToken,
          [state = m_state](const ReceivedRequest& request) { return state->token(request); });
    route("GET", kUserInfo,
          [state = m_state](const ReceivedRequest& request) { return state->userInfo(request); });
    route("POST", kEndSession,
          [state = m_state](const ReceivedRequest& request) { return state->endSession(request); });
}

std::string IdentityServer::discoveryDocument() {
    return json{{"issuer", "identity"},
                {"token_endpoint", kToken},
                {"userinfo_endpoint", kUserInfo},
                {"end_session_endpoint", kEndSession},
                {"grant_types_supported", {"password", "refresh_token"}}}
        .dump();
}

void IdentityServer::addUser(const std::string& userName, const std::string& password) {
    std::lock_guard lock(m_state->mutex);
    m_state->passwords[userName] = password;
}

void IdentityServer::setTokenLife(std::int64_t seconds) {
    std::lock_guard lock(m_state->mutex);
    m_state->tokenLife = seconds;
}

// Refreshing does not consume a token, so it stays live through any number of refreshes.
bool IdentityServer::isLive(const std::string& refreshToken) const {
    std::lock_guard lock(m_state->mutex);
    return m_state->refreshTokens.count(refreshToken) > 0;
}

std::string IdentityServer::lastAccessToken() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->lastAccessToken;
}

} // namespace quorin::test
