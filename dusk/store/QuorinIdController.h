#pragma once

#include "online/QuorinIdManager.h"

#include "foundation/net/HttpRequest.h"

#include <QMetaType>
#include <QObject>
#include <QPixmap>

#include <memory>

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

private:
    struct Private;

    void requestAvatar(const dawn::UserInfo& info);
    void avatarReceived(QNetworkReply* reply);

    dawn::QuorinIdManager* m_idManager;
    std::unique_ptr<Private> d;
};

// Registers the account and error types for queued signals and signal spies, once.
void registerAccountMetaTypes();

} // namespace quorin::dusk

Q_DECLARE_METATYPE(quorin::foundation::HttpError)
Q_DECLARE_METATYPE(quorin::dawn::UserInfo)
