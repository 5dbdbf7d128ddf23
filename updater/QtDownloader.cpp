/*
 * Fetches one body at a time and ends in a callback with an error code. A public call claims the
 * downloader through begin, checks the address, sends the request and connects the reply's
 * signals; data then goes to the buffer or the partial file, chosen by whether a directory is set.
 * The finished signal either moves on to a redirect target or closes the request. Cancelling, an
 * oversized body and a failed write each set a flag before aborting, and the closing steps read
 * those flags to choose the code.
 */
#include "updater/QtDownloader.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslSocket>

#include <algorithm>
#include <cmath>
#include <utility>

namespace vintra {
namespace {

// Length of kPartSuffix, which finishFile cuts off the path; the two must change together.
constexpr int kPartSuffixLength = 5;

bool isUsableUrl(const QUrl& url, bool requireTls) {
    if (url.isEmpty() || !url.isValid()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || (!requireTls && scheme == QLatin1String("http"));
}

bool isRedirect(const QNetworkReply& reply) {
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A 3xx answer without a target, such as 304, is not a redirect here and ends as an
    // unsuccessful status.
    return status >= 300 && status < 400 &&
           reply.attribute(QNetworkRequest::RedirectionTargetAttribute).isValid();
}

// Only a final answer of the 2xx class is a body; a redirect that was not followed ends the
// reply without an error of its own.
bool isUnsuccessfulStatus(const QNetworkReply& reply) {
    // A reply that never got a status line has no such attribute, which reads as 0 and so counts
    // as unsuccessful.
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status < 200 || status >= 300;
}

} // namespace

struct QtDownloader::Impl {
    // Replies are released by hand with deleteLater, since their error, status and headers are
    // still read after they finish.
    explicit Impl(QtDownloader* owner) : q(owner) { manager.setAutoDeleteReplies(false); }

    ~Impl() {
        // The handlers capture this object while their context is the owner, which outlives it for
        // a moment. Without the disconnect, a reply torn down with the manager could call into
        // destroyed members.
        disconnectReply();
        file.reset();
    }

    // Starts a request unless one runs; false after answering AlreadyDownloading.
    bool begin(const QUrl& requested, MemoryCallback memory, FileCallback toFile, ProgressCallback progress,
               int timeoutMs) {
        // The refusal goes to the new caller's own callback; the running request keeps its
        // callbacks, address and flags.
        if (downloading) {
            if (memory) {
                memory(AlreadyDownloading, QByteArray());
            }
            if (toFile) {
                toFile(AlreadyDownloading, QString());
            }
            return false;
        }
        url = requested;
        memoryCallback = std::move(memory);
        fileCallback = std::move(toFile);
        progressCallback = std::move(progress);
        timeout = timeoutMs;
        reply.clear();
        cancelRequested = false;
        tooLarge = false;
        writeFailed = false;
        downloading = true;
        return true;
    }

    QNetworkReply* send(const QUrl& address) {
        QNetworkRequest request(address);
        // Set again for each redirect target, so the time applies to each request and not to the
        // whole chain.
        request.setTransferTimeout(timeout);
        // Redirects are followed here, not by the network layer, so that each one is checked.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QSslConfiguration tls = request.sslConfiguration();
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        request.setSslConfiguration(tls);
        QNetworkReply* sent = manager.get(request);
        reply = sent;
        return sent;
    }

    void watch(QNetworkReply* sent, qint64 limit) {
        // The limit is copied at the start; setSizeLimits called during a transfer affects the
        // next one only.
        sizeLimit = limit;
        redirects = 0;
        lastPercentage = 0;
        if (progressCallback) {
            progressCallback(0);
        }
        connectReply(sent);
    }

    void connectReply(QNetworkReply* sent) {
        progressConnection =
            QObject::connect(sent, &QNetworkReply::downloadProgress, q,
                             [this](qint64 received, qint64 total) { onProgress(received, total); });
        readyReadConnection = QObject::connect(sent, &QNetworkReply::readyRead, q, [this] { onReadyRead(); });
        finishedConnection = QObject::connect(sent, &QNetworkReply::finished, q, [this] { onFinished(); });
    }

    // Follows a redirect that keeps the requested scheme, at most kMaxRedirects times; false
    // when the reply is no redirect to follow.
    bool followRedirect() {
        // A request already marked as ending must not go on to a new address, so these flags are
        // tested before the redirect is counted.
        if (!reply || cancelRequested || tooLarge || writeFailed ||
            reply->error() != QNetworkReply::NoError || !isRedirect(*reply)) {
            return false;
        }
        const QUrl target =
            reply->url().resolved(reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl());
        // Five redirects are followed and the sixth is refused. The scheme must match in both
        // directions, so http to https is refused as well. A refused redirect still has its 3xx
        // status and is later reported as NetworkError.
        if (++redirects > kMaxRedirects || !target.isValid() ||
            target.scheme().toLower() != url.scheme().toLower()) {
            return false;
        }
        // This runs inside the old reply's finished signal, so that reply is only scheduled for
        // deletion. It has to be scheduled before send, which points reply at the new one.
        disconnectReply();
        reply->deleteLater();
        connectReply(send(target));
        return true;
    }

    void onProgress(qint64 bytesReceived, qint64 total) {
        // The size of a redirect's own body must count neither against the limit nor as progress.
        if (reply && isRedirect(*reply)) {
            return;
        }
        // An announced size over the limit stops the transfer early. An unknown size arrives as -1
        // and passes, which leaves the count of received bytes to catch the excess.
        if (total > sizeLimit || bytesReceived > sizeLimit) {
            abortTooLarge();
            return;
        }
        reportProgress(bytesReceived, total);
    }

    // The network layer announces progress at most every 100 ms; the data's own arrival reports
    // it too, so a quick transfer still shows its steps. A repeated percentage is not reported.
    void reportProgress(qint64 bytesReceived, qint64 total) {
        // Covers an unknown size (-1) and zero, which would break the division below, and bodies
        // too small for steps to matter.
        if (!progressCallback || total < 1000) {
            return;
        }
        // Rounded to the nearest whole number: 2,345 of 10,000 bytes gives 23, and 2,350 gives 24.
        const auto percentage =
            static_cast<int>(std::lround(static_cast<double>(bytesReceived) * 100.0 / total));
        const int bounded = std::clamp(percentage, 0, 100);
        if (bounded == lastPercentage) {
            return;
        }
        lastPercentage = bounded;
        progressCallback(bounded);
    }

    void onReadyRead() {
        if (!reply || reply->bytesAvailable() <= 0 || tooLarge || writeFailed) {
            return;
        }
        if (isRedirect(*reply)) {
            // The body of a redirect is no part of the download.
            reply->readAll();
            return;
        }
        const QByteArray data = reply->readAll();
        // Tested before the data is stored, so neither buffer nor file ever exceeds the limit. A
        // body of exactly the limit passes: with a limit of 1000 and 900 received, 100 more bytes
        // fit and 101 abort.
        if (received + data.size() > sizeLimit) {
            abortTooLarge();
            return;
        }
        received += data.size();
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        reportProgress(received, announced.isValid() ? announced.toLongLong() : -1);
        if (!directory.isEmpty()) {
            if (!file || file->write(data) != data.size()) {
                // The flag comes before abort, because abort emits finished at once and finishFile
                // must already see the cause; otherwise the aborted reply would read as
                // NetworkError.
                writeFailed = true;
                reply->abort();
            }
            return;
        }
        buffer.append(data);
    }

    void abortTooLarge() {
        if (tooLarge || !reply) {
            return;
        }
        // Set first because abort runs onFinished before it returns; the flag keeps that nested
        // call from storing more data or following a redirect.
        tooLarge = true;
        buffer.clear();
        reply->abort();
    }

    void disconnectReply() {
        QObject::disconnect(progressConnection);
        QObject::disconnect(readyReadConnection);
        QObject::disconnect(finishedConnection);
    }

    void onFinished() {
        // Takes in bytes that arrived with the end of the reply and had no readyRead handled yet.
        // After a cancel they are left unread.
        if (reply && !cancelRequested) {
            onReadyRead();
        }
        if (followRedirect()) {
            return;
        }
        // Sent on failure and cancellation too, so 100 means that the transfer has ended, not that
        // it succeeded.
        if (progressCallback) {
            progressCallback(100);
        }
        disconnectReply();
        if (directory.isEmpty()) {
            finishMemory();
        } else {
            reportFile(finishFile());
        }
    }

    void finishMemory() {
        ErrorCode code = NetworkError;
        if (reply) {
            if (cancelRequested) {
                code = Cancelled;
            } else if (reply->error() == QNetworkReply::NoError && !tooLarge &&
                       !isUnsuccessfulStatus(*reply)) {
                code = NoError;
            }
            reply->deleteLater();
        }
        reportMemory(code);
    }

    void reportMemory(ErrorCode code) {
        // Cleared before the callback runs, so that the callback may start the next download.
        downloading = false;
        cancelRequested = false;
        // The buffer is emptied before the callback for the same reason. After a network error or
        // a cancel the data can hold part of a body, so a receiver must look at the code first.
        const QByteArray data = std::exchange(buffer, QByteArray());
        // Called through a copy: a download started from inside the callback replaces
        // memoryCallback, which would destroy the function while it runs.
        if (const MemoryCallback callback = memoryCallback) {
            callback(code, data);
        }
    }

    void removePartial() {
        if (file) {
            file->close();
            file->remove();
        }
        file.reset();
    }

    ErrorCode finishFile() {
        if (!reply) {
            return NetworkError;
        }
        reply->deleteLater();
        // The order of these checks decides the code. An aborted reply also carries a network
        // error, so the causes set here must be tested before the reply's own error.
        if (cancelRequested) {
            removePartial();
            return Cancelled;
        }
        if (writeFailed) {
            removePartial();
            return NotAllowedToWriteFile;
        }
        if (reply->error() != QNetworkReply::NoError || tooLarge || isUnsuccessfulStatus(*reply)) {
            removePartial();
            return NetworkError;
        }
        if (!file || !file->exists()) {
            file.reset();
            return FileDoesNotExistOrIsCorrupted;
        }
        const QString partialPath = fileInfo.absoluteFilePath();
        if (!partialPath.endsWith(QLatin1String(kPartSuffix))) {
            removePartial();
            return FileDoesNotEndWithSuffix;
        }
        const QString finalPath = partialPath.left(partialPath.size() - kPartSuffixLength);
        // reportFile takes the path from fileInfo, so it has to name the final file by then:
        // "/d/setup.exe.part" becomes "/d/setup.exe".
        fileInfo = QFileInfo(finalPath);
        // QFile closes the file before renaming it and does not overwrite an existing target,
        // which is why prepareFile removed the old one.
        if (!file->rename(finalPath)) {
            removePartial();
            return CannotRenameFile;
        }
        file.reset();
        return NoError;
    }

    void reportFile(ErrorCode code) {
        downloading = false;
        cancelRequested = false;
        // The path is given only on success; every failure hands over an empty string.
        resultPath = code == NoError ? fileInfo.absoluteFilePath() : QString();
        if (const FileCallback callback = fileCallback) {
            callback(code, resultPath);
        }
    }

    // The file steps before the transfer; NoError when the partial file is open.
    ErrorCode prepareFile() {
        // Address and name are checked before anything on disk is touched, so a refused address
        // leaves an earlier download in place.
        if (!isUsableUrl(url, requireTls)) {
            return UrlIsInvalid;
        }
        const QString name = localFileName(url);
        if (name.isEmpty()) {
            return UrlIsInvalid;
        }
        if (directory.isEmpty()) {
            return LocalDirIsInvalid;
        }
        const QDir dir(directory);
        if (!dir.exists() && !QDir().mkpath(dir.absolutePath())) {
            return CannotCreateLocalDir;
        }
        const QString finalPath = dir.absolutePath() + QLatin1Char('/') + name;
        // The earlier file goes before the transfer starts; if the transfer then fails, neither
        // the old nor a new file is left.
        if (QFileInfo::exists(finalPath) && !QFile::remove(finalPath)) {
            return CannotRemoveFile;
        }
        fileInfo = QFileInfo(finalPath + QLatin1String(kPartSuffix));
        file = std::make_unique<QFile>(fileInfo.absoluteFilePath());
        if (file->exists() && !file->remove()) {
            return CannotRemoveFile;
        }
        // NewOnly makes the open fail if a file has appeared at that path since the removal above.
        if (!file->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            return NotAllowedToWriteFile;
        }
        return NoError;
    }

    QtDownloader* q;
    QNetworkAccessManager manager;
    QUrl url;
    QFileInfo fileInfo;
    std::unique_ptr<QFile> file;
    bool downloading = false;
    bool cancelRequested = false;
    // Becomes null by itself when the reply is deleted, hence the null checks in the handlers.
    QPointer<QNetworkReply> reply;
    QMetaObject::Connection progressConnection;
    QMetaObject::Connection readyReadConnection;
    QMetaObject::Connection finishedConnection;
    FileCallback fileCallback;
    MemoryCallback memoryCallback;
    ProgressCallback progressCallback;
    // Empty means a download to memory. prepareFile refuses an empty folder, so a file download
    // never reaches the handlers in that state.
    QString directory;
    QString resultPath;
    QByteArray buffer;
    int timeout = 30000;

    qint64 memoryLimit = kDefaultMemoryLimit;
    qint64 fileLimit = kDefaultFileLimit;
    qint64 sizeLimit = kDefaultMemoryLimit;
    // Body bytes accepted so far, redirect bodies excluded; both public download calls reset it.
    qint64 received = 0;
    bool tooLarge = false;
    bool writeFailed = false;
    bool requireTls = true;
    int redirects = 0;
    int lastPercentage = 0;
};

QtDownloader::QtDownloader(QObject* parent) : QObject(parent), m_impl(std::make_unique<Impl>(this)) {}

QtDownloader::~QtDownloader() = default;

void QtDownloader::downloadToMemory(const QUrl& url, MemoryCallback onFinished, ProgressCallback onProgress,
                                    int timeoutMs) {
    Impl& d = *m_impl;
    if (!d.begin(url, std::move(onFinished), {}, std::move(onProgress), timeoutMs)) {
        return;
    }
    d.directory.clear();
    d.buffer.clear();
    d.received = 0;
    if (!isUsableUrl(url, d.requireTls)) {
        d.reportMemory(UrlIsInvalid);
        return;
    }
    QNetworkReply* sent = d.send(url);
    if (sent->error() != QNetworkReply::NoError) {
        // Reported once: the reply is released without waiting for its finished signal.
        d.reply.clear();
        sent->deleteLater();
        d.reportMemory(NetworkError);
        return;
    }
    d.watch(sent, d.memoryLimit);
}

void QtDownloader::downloadToFile(const QUrl& url, const QString& directory, FileCallback onFinished,
                                  ProgressCallback onProgress, int timeoutMs) {
    Impl& d = *m_impl;
    if (!d.begin(url, {}, std::move(onFinished), std::move(onProgress), timeoutMs)) {
        return;
    }
    d.directory = directory;
    d.received = 0;
    const ErrorCode prepared = d.prepareFile();
    if (prepared != NoError) {
        // Drops a file object left by a step that failed, so that no later step takes it for an
        // open partial file.
        d.file.reset();
        d.reportFile(prepared);
        return;
    }
    d.watch(d.send(url), d.fileLimit);
}

void QtDownloader::cancel() {
    Impl& d = *m_impl;
    if (!d.downloading) {
        return;
    }
    // Set before abort, whose finished signal runs the completion inside this call and must find
    // the reason there.
    d.cancelRequested = true;
    if (d.reply) {
        d.reply->abort();
    }
}

bool QtDownloader::isDownloading() const {
    return m_impl->downloading;
}

void QtDownloader::setSizeLimits(qint64 memoryBytes, qint64 fileBytes) {
    m_impl->memoryLimit = memoryBytes;
    m_impl->fileLimit = fileBytes;
}

void QtDownloader::setRequireTls(bool required) {
    m_impl->requireTls = required;
}

bool QtDownloader::verifyChecksum(const QString& filePath, const QString& checksum, ChecksumType type,
                                  InvalidChecksumBehavior behavior) {
    if (type == NoChecksum) {
        return true;
    }
    // These early refusals return before the file is opened and leave it in place, even with
    // RemoveFile.
    if (checksum.isEmpty() || filePath.isEmpty()) {
        return false;
    }
    if (type != MD5 && type != SHA1) {
        return false;
    }
    QFile file(filePath);
    bool matches = false;
    if (file.open(QIODevice::ReadOnly)) {
        QCryptographicHash hash(type == MD5 ? QCryptographicHash::Md5 : QCryptographicHash::Sha1);
        if (hash.addData(&file)) {
            // toHex gives lower-case digits, so the expected text is lowered to match.
            matches = hash.result().toHex() == checksum.toLower().toUtf8();
        }
        file.close();
    }
    // A file that could not be opened or read counts as a mismatch, so its removal is attempted
    // too.
    if (!matches && behavior == RemoveFile) {
        file.remove();
    }
    return matches;
}

QString QtDownloader::localFileName(const QUrl& url) {
    // The last segment is cut from the encoded path and decoded afterwards, so an encoded
    // separator stays inside the name and is refused below.
    const QString encoded = url.fileName(QUrl::FullyEncoded);
    const QString name = QUrl::fromPercentEncoding(encoded.toUtf8());
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) {
        return {};
    }
    // "setup%20x.exe" is stored as "setup x.exe", while "a%2Fb.exe" decodes to "a/b.exe" and is
    // refused. The backslash is refused on every platform, not just where it separates folders.
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20 ||
            c.unicode() == 0x7f) {
            return {};
        }
    }
    return name;
}

} // namespace vintra
