#pragma once

#include "log/LoggerFront.h"
#include "online/OnlineConfiguration.h"
#include "online/QuorinIdManager.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quorin::dawn {

class System;

// The account client of the System, against an identity server that speaks OpenID Connect
// discovery, the OAuth 2 password and refresh-token grants, end-session and user information.
// Everything runs on the GUI thread: the operations are called from the interface and the tick,
// and the reply handlers run inside `update`'s poll of the client's own request pool. No request
// blocks the tick.
//
// The sign-in is kept across runs in the sign-in file (SignInFile). Tokens and passwords never
// reach the log. A sign-in ends when the user logs out, when the server refuses its refresh token
// (400 or 401), or when a refresh reply cannot be used; a refresh that gets no answer (or another
// status) keeps it, and is tried again after the configured delay. However it ends, the
// observers hear `logOutDone`, as at a log-out.
class QuorinIdManagerImpl final : public QuorinIdManager {
public:
    // Whole seconds since 1970-01-01 00:00 UTC; the system clock unless a test gives its own.
    using Clock = std::function<std::int64_t()>;

    // Makes the folder "id" of `rootPath` (owner only) when it is missing, and throws
    // std::filesystem::filesystem_error "create_directories" when that fails. Sends nothing.
    QuorinIdManagerImpl(System& system, const std::filesystem::path& rootPath,
                        OnlineConfiguration configuration, Clock clock = {});
    // Ends the requests in flight first (their callbacks see the client whole), then the rest.
    ~QuorinIdManagerImpl() override;
    QuorinIdManagerImpl(const QuorinIdManagerImpl&) = delete;
    QuorinIdManagerImpl& operator=(const QuorinIdManagerImpl&) = delete;

    void requestConfig() override;
    void update() override;
    [[nodiscard]] std::optional<std::string> userName() const override;
    [[nodiscard]] bool isTokenValid() const override;
    [[nodiscard]] bool isConfigured() const override;
    [[nodiscard]] ReplyFault lastFault() const override;
    [[nodiscard]] std::uint64_t signInGeneration() const override;
    [[nodiscard]] std::string identityServer() const override;
    void connect(const std::string& userName, const std::string& password) override;
    void cancelConnect() override;
    void requestUserInfo() override;
    void logOut() override;

    [[nodiscard]] std::optional<std::string> accessToken() const override;
    // Replaces the clock that tells whether the token is still valid (the system clock when
    // empty); a test drives the System's own client through its token's life with it.
    void setClock(Clock clock);
    // When the sign-in held stops being valid, in seconds since 1970.
    [[nodiscard]] std::optional<std::int64_t> expiry() const;
    [[nodiscard]] const std::filesystem::path& signInFilePath() const;
    // The number of requests in the pool.
    [[nodiscard]] std::size_t pendingRequests() const;

private:
    struct Impl;

    LoggerFront m_logger;
    std::unique_ptr<Impl> m_impl;
    // Set while a refresh-token grant is in flight.
    bool m_refreshing = false;
};

} // namespace quorin::dawn
