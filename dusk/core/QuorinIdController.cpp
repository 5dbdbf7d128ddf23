#include "dusk/core/QuorinIdController.h"

#include "foundation/diagnostics/Log.h"
#include "foundation/util/ImageBudget.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QUrl>

namespace quorin::dusk {

namespace {

// Overwrites a password's bytes before their memory is given back.
void wipe(std::string& secret) {
    volatile char* const bytes = secret.data();
    for (std::size_t i = 0; i < secret.size(); ++i) {
        bytes[i] = '\0';
    }
    secret.clear();
}

// The reply property that holds the sign-in an account picture was asked for.
constexpr const char* kAvatarSignIn = "quorinAvatarSignIn";

} // namespace

struct QuorinIdController::Private {
    // A sign-in started from the form: the password is held only while the client's
    // configuration is being fetched, and wiped as soon as the grant is sent.
    struct Attempt {
        std::string userName;
        std::string password;
        bool awaitingConfiguration = false;
    };

    dawn::QuorinIdManager* idManager;
    QNetworkAccessManager* network;
    std::optional<Attempt> attempt;
    // Whether `signedIn` was sent for the sign-in held.
    bool announced = false;

    void dropAttempt() {
        if (attempt) {
            wipe(attempt->password);
            attempt.reset();
        }
    }
};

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
      d(std::make_unique<Private>(Private{idManager, new QNetworkAccessManager(this), std::nullopt, false})) {
    registerAccountMetaTypes();
    connect(this, qOverload<dawn::UserInfo>(&QuorinIdController::userInfoAvailable), this,
            [this](const dawn::UserInfo& info) { requestAvatar(info); });
    connect(d->network, &QNetworkAccessManager::finished, this,
            [this](QNetworkReply* reply) { avatarReceived(reply); });
    // Whoever signed the user in, the user's details are asked for at once.
    connect(this, &QuorinIdController::signedIn, this, [this] { m_idManager->requestUserInfo(); });
}

QuorinIdController::~QuorinIdController() {
    d->dropAttempt();
}

bool QuorinIdController::hasIdentityServer() const {
    return !m_idManager->identityServer().empty();
}

QString QuorinIdController::identityServerName() const {
    const QString address = QString::fromStdString(m_idManager->identityServer());
    const QString host = QUrl(address).host();
    return host.isEmpty() ? address : host;
}

void QuorinIdController::signIn(const QString& userName, std::string password) {
    if (!hasIdentityServer() || d->attempt) {
        wipe(password);
        return;
    }
    d->attempt = Private::Attempt{userName.toStdString(), std::move(password), false};
    if (m_idManager->isConfigured()) {
        m_idManager->connect(d->attempt->userName, d->attempt->password);
        wipe(d->attempt->password);
        return;
    }
    d->attempt->awaitingConfiguration = true;
    m_idManager->requestConfig();
}

void QuorinIdController::cancelSignIn() {
    if (!d->attempt) {
        return;
    }
    // A discovery in flight may still end: it only configures the client.
    if (!d->attempt->awaitingConfiguration) {
        m_idManager->cancelConnect();
    }
    d->dropAttempt();
}

bool QuorinIdController::isSigningIn() const {
    return d->attempt.has_value();
}

void QuorinIdController::configurationKnown() {
    if (!d->attempt || !d->attempt->awaitingConfiguration) {
        return;
    }
    d->attempt->awaitingConfiguration = false;
    m_idManager->connect(d->attempt->userName, d->attempt->password);
    wipe(d->attempt->password);
}

void QuorinIdController::signInEnded(std::optional<foundation::HttpError> failure) {
    d->dropAttempt();
    if (failure) {
        emit signInFailed(*failure);
    }
}

void QuorinIdController::announceSignIn() {
    d->announced = true;
    emit signedIn();
}

void QuorinIdController::forgetSignIn() {
    d->announced = false;
}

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
    reply->setProperty(kAvatarSignIn, QVariant::fromValue<quint64>(m_idManager->signInGeneration()));
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > kMaxAvatarBytes || total > kMaxAvatarBytes) {
            reply->abort();
        }
    });
}

// The picture belongs to the sign-in it was asked for: one that arrives after that user signed
// out is dropped, never shown for whoever is signed in now.
void QuorinIdController::dropAvatarReplies() {
    for (QNetworkReply* reply : d->network->findChildren<QNetworkReply*>()) {
        if (reply->isRunning()) {
            reply->abort();
        }
    }
}

void QuorinIdController::avatarReceived(QNetworkReply* reply) {
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        return;
    }
    if (reply->property(kAvatarSignIn).value<quint64>() != m_idManager->signInGeneration()) {
        QUORIN_LOG("The account picture of an ended sign-in arrived late; it is dropped");
        return;
    }
    const QByteArray bytes = reply->read(kMaxAvatarBytes + 1);
    if (bytes.size() > kMaxAvatarBytes) {
        return;
    }
    emitAvatarPicture(bytes);
}

// The picture comes from outside: a few bytes may declare any size. Its header is read first,
// and a picture whose pixels, at the four bytes a pixel of the pixmap that shows it, would pass
// the image budget is refused before any of them is decoded.
void QuorinIdController::emitAvatarPicture(QByteArray bytes) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    constexpr std::uint64_t kPixmapBytesPerPixel = 4;
    if (!size.isValid() || !foundation::fitsImageBudget(static_cast<std::uint64_t>(size.width()),
                                                        static_cast<std::uint64_t>(size.height()),
                                                        kPixmapBytesPerPixel)) {
        QUORIN_LOG("The account picture is not shown: its size is unknown or beyond the image budget");
        return;
    }
    const QImage image = reader.read();
    if (!image.isNull()) {
        emit avatarPictureLoaded(QPixmap::fromImage(image));
    }
}

void QuorinIdController::configDone(dawn::QuorinIdManager& /*client*/) {
    emit configDone();
    configurationKnown();
}
void QuorinIdController::connectionDone(dawn::QuorinIdManager& /*client*/) {
    // Any sign-in ends the form's attempt, a saved one found meanwhile included.
    signInEnded(std::nullopt);
    emit connectionDone();
    announceSignIn();
}
void QuorinIdController::refreshDone(dawn::QuorinIdManager& /*client*/) {
    emit refreshDone();
    // A saved sign-in whose token had expired at start-up comes back with its first refresh.
    if (!d->announced) {
        announceSignIn();
    }
}
void QuorinIdController::logOutDone(dawn::QuorinIdManager& /*client*/) {
    // However the sign-in ended, its user's picture is not shown for whoever comes next.
    dropAvatarReplies();
    forgetSignIn();
    emit logOutDone();
}
void QuorinIdController::userInfoAvailable(dawn::QuorinIdManager& /*client*/, const dawn::UserInfo& info) {
    emit userInfoAvailable(info);
}
void QuorinIdController::loggingOut(dawn::QuorinIdManager& /*client*/) {
    dropAvatarReplies();
    emit loggingOut();
}
void QuorinIdController::configError(dawn::QuorinIdManager& /*client*/, HttpError error) {
    emit configError(error);
    if (d->attempt && d->attempt->awaitingConfiguration) {
        signInEnded(error);
    }
}
void QuorinIdController::connectionFailed(dawn::QuorinIdManager& /*client*/, HttpError error) {
    emit connectionFailed(error);
    if (d->attempt && !d->attempt->awaitingConfiguration) {
        signInEnded(error);
    }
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
