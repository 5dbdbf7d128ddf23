/*
 * Passes the account client's events on to the interface and fetches the signed-in user's picture.
 * Each observer callback drops its client argument and emits the Qt signal of the same name, an
 * overload with other parameters. The controller listens to its own user-info signal, so that one
 * event also starts a download; the reply comes back through the network manager's finished signal
 * and leaves as a pixmap. A picture that is absent, refused, too long or undecodable ends without
 * a signal.
 */
#include "dusk/store/QuorinIdController.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QUrl>

namespace quorin::dusk {

// Holds plain pointers and frees neither: the network manager is a child of the controller and
// goes with it.
struct QuorinIdController::Private {
    dawn::QuorinIdManager* idManager;
    QNetworkAccessManager* network;
};

// The static's initialiser runs on the first call only, so every controller may call this. The
// names are fully qualified, as in the signals' declarations, because a queued connection looks a
// type up by that spelling.
void registerAccountMetaTypes() {
    static const bool registered = [] {
        qRegisterMetaType<foundation::HttpError>("quorin::foundation::HttpError");
        qRegisterMetaType<dawn::UserInfo>("quorin::dawn::UserInfo");
        return true;
    }();
    static_cast<void>(registered);
}

QuorinIdController::QuorinIdController(dawn::QuorinIdManager* idManager, QObject* parent)
    : QObject(parent),
      dawn::QuorinIdManagerObserver(*idManager),
      m_idManager(idManager),
      d(std::make_unique<Private>(Private{idManager, new QNetworkAccessManager(this)})) {
    registerAccountMetaTypes();
    // The overload has to be named, since the observer callback shares the signal's name.
    connect(this, qOverload<dawn::UserInfo>(&QuorinIdController::userInfoAvailable), this,
            [this](const dawn::UserInfo& info) { requestAvatar(info); });
    connect(d->network, &QNetworkAccessManager::finished, this,
            [this](QNetworkReply* reply) { avatarReceived(reply); });
}

QuorinIdController::~QuorinIdController() = default;

void QuorinIdController::requestAvatar(const dawn::UserInfo& info) {
    if (info.avatar.picture.empty()) {
        return;
    }
    // The address comes from a server: only a well-formed https address is fetched.
    const QUrl url(QString::fromStdString(info.avatar.picture), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        return;
    }
    QNetworkRequest request(url);
    request.setSslConfiguration(QSslConfiguration::defaultConfiguration());
    QNetworkReply* reply = d->network->get(request);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        // The total is -1 while the server gives no length, so the count received is tested as
        // well. Aborting still finishes the reply, with an error, so avatarReceived runs and
        // disposes of it.
        if (received > kMaxAvatarBytes || total > kMaxAvatarBytes) {
            reply->abort();
        }
    });
}

void QuorinIdController::avatarReceived(QNetworkReply* reply) {
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        return;
    }
    // Reading one byte past the limit tells a full-size picture from a longer one: 4194304 bytes
    // pass, 4194305 do not.
    const QByteArray bytes = reply->read(kMaxAvatarBytes + 1);
    if (bytes.size() > kMaxAvatarBytes) {
        return;
    }
    QPixmap pixmap;
    if (pixmap.loadFromData(bytes)) {
        emit avatarPictureLoaded(pixmap);
    }
}

void QuorinIdController::configDone(dawn::QuorinIdManager& /*client*/) {
    emit configDone();
}
void QuorinIdController::connectionDone(dawn::QuorinIdManager& /*client*/) {
    emit connectionDone();
}
void QuorinIdController::refreshDone(dawn::QuorinIdManager& /*client*/) {
    emit refreshDone();
}
void QuorinIdController::logOutDone(dawn::QuorinIdManager& /*client*/) {
    emit logOutDone();
}
void QuorinIdController::userInfoAvailable(dawn::QuorinIdManager& /*client*/, const dawn::UserInfo& info) {
    emit userInfoAvailable(info);
}
void QuorinIdController::loggingOut(dawn::QuorinIdManager& /*client*/) {
    emit loggingOut();
}
void QuorinIdController::configError(dawn::QuorinIdManager& /*client*/, HttpError error) {
    emit configError(error);
}
void QuorinIdController::connectionFailed(dawn::QuorinIdManager& /*client*/, HttpError error) {
    emit connectionFailed(error);
}
void QuorinIdController::refreshFailed(dawn::QuorinIdManager& /*client*/, HttpError error) {
    emit refreshFailed(error);
}
void QuorinIdController::logOutFailed(dawn::QuorinIdManager& /*client*/, HttpError error) {
    emit logOutFailed(error);
}
void QuorinIdController::userInfoFailed(dawn::QuorinIdManager& /*client*/, HttpError error) {
    emit userInfoFailed(error);
}

} // namespace quorin::dusk
