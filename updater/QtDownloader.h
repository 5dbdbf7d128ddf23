#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace vintra {

// Downloads one URL at a time over HTTPS, into memory (the update feed) or into a file of a
// folder (the changelog and the installer), reporting progress in whole percentages and ending
// every request with one call of its completion callback. It is a QObject only so that its
// enumerations are known to the meta-object system; results go through the callbacks alone.
class QtDownloader : QObject {
    Q_OBJECT

public:
    enum ErrorCode {
        NoError = 0,
        AlreadyDownloading = 1,
        UrlIsInvalid = 2,
        LocalDirIsInvalid = 3,
        CannotCreateLocalDir = 4,
        CannotRemoveFile = 5,
        NotAllowedToWriteFile = 6,
        NetworkError = 7,
        FileDoesNotExistOrIsCorrupted = 8,
        FileDoesNotEndWithSuffix = 9,
        CannotRenameFile = 10,
        Cancelled = 11,
    };
    Q_ENUM(ErrorCode)

    enum ChecksumType { NoChecksum = 0, MD5 = 1, SHA1 = 2 };
    Q_ENUM(ChecksumType)

    enum InvalidChecksumBehavior { RemoveFile = 0, KeepFile = 1 };
    Q_ENUM(InvalidChecksumBehavior)

    using MemoryCallback = std::function<void(ErrorCode, const QByteArray&)>;
    using FileCallback = std::function<void(ErrorCode, const QString& filePath)>;
    using ProgressCallback = std::function<void(int percentage)>;

    // Suffix of a file while it is being downloaded.
    static constexpr const char* kPartSuffix = ".part";
    // Redirects followed per request; each must keep the scheme of the address asked for.
    static constexpr int kMaxRedirects = 5;
    // Default largest bodies accepted: a feed is a few hundred bytes, an installer some
    // hundred megabytes. A larger body is aborted and reported as a network error.
    static constexpr qint64 kDefaultMemoryLimit = 1024 * 1024;
    static constexpr qint64 kDefaultFileLimit = qint64(4) * 1024 * 1024 * 1024;

    explicit QtDownloader(QObject* parent = nullptr);
    ~QtDownloader() override;
    QtDownloader(const QtDownloader&) = delete;
    QtDownloader& operator=(const QtDownloader&) = delete;

    void downloadToMemory(const QUrl& url, MemoryCallback onFinished, ProgressCallback onProgress,
                          int timeoutMs);
    void downloadToFile(const QUrl& url, const QString& directory, FileCallback onFinished,
                        ProgressCallback onProgress, int timeoutMs);
    // Ends the running download with Cancelled; its callback has run when this returns.
    void cancel();
    [[nodiscard]] bool isDownloading() const;

    // Largest body accepted by a memory and by a file download.
    void setSizeLimits(qint64 memoryBytes, qint64 fileBytes);
    // Whether only https addresses are accepted (true at first); a plain-http peer can only be
    // allowed explicitly.
    void setRequireTls(bool required);

    // Whether the file's digest of `type` equals `checksum` (hexadecimal, any letter case).
    // NoChecksum accepts without reading; a mismatch removes the file with RemoveFile.
    [[nodiscard]] static bool verifyChecksum(const QString& filePath, const QString& checksum,
                                             ChecksumType type, InvalidChecksumBehavior behavior);

    // The name under which a download of `url` is stored: the URL's last path segment, decoded.
    // Empty when that name could leave the folder or name no plain file (empty, "." or "..",
    // a separator or a drive colon once decoded, control characters).
    [[nodiscard]] static QString localFileName(const QUrl& url);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace vintra
