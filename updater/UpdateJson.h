#pragma once

#include "updater/QtDownloader.h"

#include <QByteArray>
#include <QDateTime>
#include <QUrl>
#include <QVersionNumber>

namespace vintra {

// The content of one update feed: the JSON object of strings that the update server publishes
// to describe its newest release.
struct UpdateJson {
    QVersionNumber version;
    QUrl installerUrl;
    QUrl changelogUrl;
    // The installer's digest in hexadecimal.
    QByteArray checksum;
    QtDownloader::ChecksumType checksumType = QtDownloader::NoChecksum;
    // Release date, local midnight.
    QDateTime date;

    // Parses feed bytes; anything unreadable leaves fields at their defaults (thus invalid).
    [[nodiscard]] static UpdateJson fromJson(const QByteArray& bytes);
    // A compact JSON object that fromJson reads back to the same record; empty when invalid.
    [[nodiscard]] QByteArray toJson() const;
    // A version, well-formed addresses, a date, and a digest of the right length for its type.
    [[nodiscard]] bool isValid() const;

    friend bool operator==(const UpdateJson&, const UpdateJson&) = default;
};

} // namespace vintra
