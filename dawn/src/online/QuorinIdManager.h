#pragma once

#include "online/ReplyFault.h"

#include "foundation/net/HttpRequest.h"
#include "foundation/observer/Subject.h"
#include "foundation/observer/SubjectObserver.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace quorin::dawn {

class QuorinIdManagerObserver;

// The signed-in user as the identity server's user information gives it; every field empty or
// zero when the reply leaves it out.
struct UserInfo {
    struct Avatar {
        std::string acronym;
        // Red, green and blue from 0 to 1.
        std::array<float, 3> color{};
        // The address of the avatar image.
        std::string picture;
    };

    std::string uid;
    std::string login;
    std::string firstName;
    std::string lastName;
    std::string email;
    Avatar avatar;
};

// The client of the user's online account: it reads the identity server's configuration, signs
// the user in with a password, keeps the sign-in alive by refreshing its token, reads the user's
// information and signs out. Results reach the observers from a later `update`.
class QuorinIdManager : public foundation::Subject<QuorinIdManagerObserver> {
public:
    virtual ~QuorinIdManager() = default;

    // Starts the discovery of the identity server's configuration.
    virtual void requestConfig() = 0;
    // The per-tick operation: starts a token refresh when one is due, then polls the requests,
    // which runs the callbacks of those that ended.
    virtual void update() = 0;
    // The user name of the sign-in held, valid or not.
    [[nodiscard]] virtual std::optional<std::string> userName() const = 0;
    // Whether a sign-in is held whose access token has not expired.
    [[nodiscard]] virtual bool isTokenValid() const = 0;
    // The access token of the sign-in held, valid or not: the bearer of the media store.
    [[nodiscard]] virtual std::optional<std::string> accessToken() const = 0;
    // Whether the identity server's configuration is known.
    [[nodiscard]] virtual bool isConfigured() const = 0;
    // The identity server's base address of this deployment; empty when it names none, and then
    // no request of the client ever leaves the program.
    [[nodiscard]] virtual std::string identityServer() const = 0;
    // Signs in with a password; nothing happens while the client is not configured. The password
    // is not kept once the request is made.
    virtual void connect(const std::string& userName, const std::string& password) = 0;
    // Abandons the sign-ins in flight: their answers, when they come, change nothing and reach no
    // observer.
    virtual void cancelConnect() = 0;
    // Asks for the signed-in user's information; nothing happens without a valid token.
    virtual void requestUserInfo() = 0;
    // Signs out: the observers hear `loggingOut`, then `logOutDone`.
    virtual void logOut() = 0;
    // The fault of the failure reported last: an answer that could not be read (a 200 reply
    // whose content is unusable, reported as 500), a server whose certificate is not trusted or
    // an answer too large (both reported as no reply). Observers ask it while they hear of the
    // failure.
    [[nodiscard]] virtual ReplyFault lastFault() const = 0;
    // Whether the failure last reported with 500 came from an answer that could not be read
    // rather than from a server that said 500.
    [[nodiscard]] bool wasLastAnswerUnreadable() const { return lastFault() == ReplyFault::Unreadable; }
    // Grows whenever the sign-in held is replaced or dropped. Every request made for a sign-in
    // carries it, and an answer whose sign-in has ended is dropped: it never reaches whoever is
    // signed in now.
    [[nodiscard]] virtual std::uint64_t signInGeneration() const = 0;

protected:
    QuorinIdManager() = default;
};

// Told of the account client's results. An observer attaches to one client when constructed and
// detaches when destroyed. Every operation does nothing unless overridden.
class QuorinIdManagerObserver : public foundation::SubjectObserver<QuorinIdManager, QuorinIdManagerObserver> {
public:
    using HttpError = foundation::HttpError;

    explicit QuorinIdManagerObserver(QuorinIdManager& client) : SubjectObserver(client) {}

    // The discovery document was read.
    virtual void configDone(QuorinIdManager& /*client*/) {}
    // A password grant succeeded, or a valid saved sign-in was found after the discovery.
    virtual void connectionDone(QuorinIdManager& /*client*/) {}
    // A refresh-token grant succeeded.
    virtual void refreshDone(QuorinIdManager& /*client*/) {}
    // The sign-in ended, whatever ended it: at the end of every log-out, after a refresh the
    // server refused or whose answer could not be used (right after `refreshFailed`), when a
    // password grant or the saved sign-in took the place of the sign-in held (right before
    // `connectionDone`), or after a grant whose answer could not be used dropped it (right after
    // `connectionFailed`). Also after the discovery when no valid sign-in is held. Every observer
    // follows it as it follows a log-out: nothing of the ended sign-in is used any more.
    virtual void logOutDone(QuorinIdManager& /*client*/) {}
    virtual void userInfoAvailable(QuorinIdManager& /*client*/, const UserInfo& /*info*/) {}
    // At the start of every log-out.
    virtual void loggingOut(QuorinIdManager& /*client*/) {}
    virtual void configError(QuorinIdManager& /*client*/, HttpError /*error*/) {}
    virtual void connectionFailed(QuorinIdManager& /*client*/, HttpError /*error*/) {}
    virtual void refreshFailed(QuorinIdManager& /*client*/, HttpError /*error*/) {}
    // Never sent by the account client: a log-out always ends with `logOutDone`.
    virtual void logOutFailed(QuorinIdManager& /*client*/, HttpError /*error*/) {}
    virtual void userInfoFailed(QuorinIdManager& /*client*/, HttpError /*error*/) {}

protected:
    ~QuorinIdManagerObserver() = default;
};

} // namespace quorin::dawn
