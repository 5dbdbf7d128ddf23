#pragma once

#include "online/QuorinIdManager.h"

#include "foundation/net/HttpRequest.h"

#include <QMetaType>
#include <QObject>
#include <QByteArray>
#include <QPixmap>

#include <memory>
#include <optional>
#include <string>

class QNetworkReply;

namespace quorin::dusk {

// The interface's side of the online account: every event of the account client becomes a Qt
// signal, and the signed-in user's picture is fetched and announced as a pixmap.
class QuorinIdController : public QObject, public dawn::QuorinIdManagerObserver {
    Q_OBJECT

public:
    // The largest avatar picture accepted; a longer reply is abandoned.
    static constexpr qint64 kMaxAvatarBytes = 4 * 1024 * 1024;

    explicit QuorinIdController(dawn::QuorinIdManager* idManager, QObject* parent = nullptr);
    ~QuorinIdController() override;

    [[nodiscard]] dawn::QuorinIdManager* idManager() const { return m_idManager; }

    // Whether this installation names an identity server: without one nobody can sign in.
    [[nodiscard]] bool hasIdentityServer() const;
    // The identity server's host name, as the sign-in form shows it.
    [[nodiscard]] QString identityServerName() const;

    // Signs in with a user name and a password. The client's configuration is asked for first
    // when it is not known yet (the server may have been out of reach at start-up). The answer
    // is `connectionDone`, or `signInFailed` with the failure of the discovery or of the grant.
    // The password's buffer is wiped before this returns, or once the configuration's answer
    // came. Nothing happens without an identity server or while a sign-in runs.
    void signIn(const QString& userName, std::string password);
    // Abandons the sign-in in flight: its late answer changes nothing.
    void cancelSignIn();
    [[nodiscard]] bool isSigningIn() const;

    // dawn::QuorinIdManagerObserver
    void configDone(dawn::QuorinIdManager& client) override;
    void connectionDone(dawn::QuorinIdManager& client) override;
    void refreshDone(dawn::QuorinIdManager& client) override;
    void logOutDone(dawn::QuorinIdManager& client) override;
    void userInfoAvailable(dawn::QuorinIdManager& client, const dawn::UserInfo& info) override;
    void loggingOut(dawn::QuorinIdManager& client) override;
    void configError(dawn::QuorinIdManager& client, HttpError error) override;
    void connectionFailed(dawn::QuorinIdManager& client, HttpError error) override;
    void refreshFailed(dawn::QuorinIdManager& client, HttpError error) override;
    void logOutFailed(dawn::QuorinIdManager& client, HttpError error) override;
    void userInfoFailed(dawn::QuorinIdManager& client, HttpError error) override;

signals:
    void configDone();
    void configError(quorin::foundation::HttpError err);
    void connectionDone();
    void refreshDone();
    void loggingOut();
    void logOutDone();
    void connectionFailed(quorin::foundation::HttpError err);
    void refreshFailed(quorin::foundation::HttpError err);
    void logOutFailed(quorin::foundation::HttpError err);
    void userInfoFailed(quorin::foundation::HttpError err);
    void userInfoAvailable(quorin::dawn::UserInfo userInfo);
    void avatarPictureLoaded(QPixmap pixmap);
    // A user is signed in: by a password, by a saved sign-in found at start-up, or by the first
    // refresh of a saved sign-in whose token had expired. Sent once per sign-in.
    void signedIn();
    // The sign-in started by `signIn` failed.
    void signInFailed(quorin::foundation::HttpError err);

private:
    struct Private;

    void requestAvatar(const dawn::UserInfo& info);
    void announceSignIn();
    void forgetSignIn();
    void configurationKnown();
    void signInEnded(std::optional<foundation::HttpError> failure);
    void avatarReceived(QNetworkReply* reply);
    void emitAvatarPicture(QByteArray bytes);
    void dropAvatarReplies();

    dawn::QuorinIdManager* m_idManager;
    std::unique_ptr<Private> d;
};

// Registers the account and error types for queued signals and signal spies, once.
void registerAccountMetaTypes();

} // namespace quorin::dusk

Q_DECLARE_METATYPE(quorin::foundation::HttpError)
Q_DECLARE_METATYPE(quorin::dawn::UserInfo)
