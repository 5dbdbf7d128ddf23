/*
 * Converts update records to and from the feed's JSON and decides which records are usable.
 * Parsing reports no error: it fills the fields it can, so a caller learns of bad input only
 * through isValid. Writing runs that same check first, and shares its keys and date format with
 * parsing so that a saved record can be read back.
 */
#include "updater/UpdateJson.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>

namespace vintra {
namespace {

constexpr const char* kDateFormat = "dd/MM/yyyy";

// A missing key and a value that is not a string both give an empty string, so a version written
// as the bare number 2 counts as no version.
QString text(const QJsonObject& object, const char* key) {
    return object.value(QLatin1String(key)).toString();
}

// Upper-casing lets "md5" match the key MD5. An unknown name becomes NoChecksum, which isValid
// accepts but UpdateInfo::hasInstaller refuses.
QtDownloader::ChecksumType checksumTypeFromText(const QString& name) {
    const QMetaEnum meta = QMetaEnum::fromType<QtDownloader::ChecksumType>();
    bool found = false;
    const int value = meta.keyToValue(name.toUpper().toLatin1().constData(), &found);
    return found ? static_cast<QtDownloader::ChecksumType>(value) : QtDownloader::NoChecksum;
}

} // namespace

UpdateJson UpdateJson::fromJson(const QByteArray& bytes) {
    UpdateJson update;
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    // Malformed bytes and a top-level array both end here, with a record that has no version
    // segments and so is invalid.
    if (!document.isObject()) {
        return update;
    }
    const QJsonObject object = document.object();
    if (object.contains(QLatin1String("version"))) {
        update.version = QVersionNumber::fromString(text(object, "version"));
    }
    if (object.contains(QLatin1String("changelogUrl"))) {
        update.changelogUrl = QUrl(text(object, "changelogUrl"), QUrl::TolerantMode);
    }
    if (object.contains(QLatin1String("installerUrl"))) {
        update.installerUrl = QUrl(text(object, "installerUrl"), QUrl::TolerantMode);
    }
    if (object.contains(QLatin1String("checksum"))) {
        update.checksum = text(object, "checksum").toUtf8();
    }
    if (object.contains(QLatin1String("checksumType"))) {
        update.checksumType = checksumTypeFromText(text(object, "checksumType"));
    }
    if (object.contains(QLatin1String("date"))) {
        update.date = QDateTime::fromString(text(object, "date"), QLatin1String(kDateFormat));
    }
    return update;
}

QByteArray UpdateJson::toJson() const {
    if (!isValid()) {
        return {};
    }
    const QMetaEnum meta = QMetaEnum::fromType<QtDownloader::ChecksumType>();
    QJsonObject object;
    object.insert(QLatin1String("version"), version.toString());
    object.insert(QLatin1String("installerUrl"), installerUrl.toString());
    object.insert(QLatin1String("changelogUrl"), changelogUrl.toString());
    object.insert(QLatin1String("checksum"), QString::fromUtf8(checksum));
    // Lower case reads back because checksumTypeFromText ignores case.
    object.insert(QLatin1String("checksumType"),
                  QString::fromLatin1(meta.valueToKey(checksumType)).toLower());
    object.insert(QLatin1String("date"), date.toString(QLatin1String(kDateFormat)));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

bool UpdateJson::isValid() const {
    if (version.segmentCount() == 0) {
        return false;
    }
    // An empty address is allowed; only a non-empty, malformed one rejects the record.
    if (!installerUrl.isEmpty() && !installerUrl.isValid()) {
        return false;
    }
    if (!changelogUrl.isEmpty() && !changelogUrl.isValid()) {
        return false;
    }
    if (!date.isValid()) {
        return false;
    }
    if (checksumType == QtDownloader::NoChecksum) {
        return true;
    }
    const auto algorithm =
        checksumType == QtDownloader::MD5 ? QCryptographicHash::Md5 : QCryptographicHash::Sha1;
    // Two hexadecimal digits stand for one byte: MD5's 16 bytes need 32 characters, SHA-1's 20
    // bytes need 40.
    return !checksum.isEmpty() && checksum.size() == 2 * QCryptographicHash::hashLength(algorithm);
}

} // namespace vintra
