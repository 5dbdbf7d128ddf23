#pragma once

#include "updater/UpdateJson.h"

#include <QFileInfo>
#include <QString>

#include <optional>

namespace vintra {

// What the updater knows of one update: the feed's content and, once downloaded, the changelog
// and installer files in the updater's folder.
struct UpdateInfo : UpdateJson {
    QFileInfo installerFile;
    QFileInfo changelogFile;

    UpdateInfo() = default;
    explicit UpdateInfo(const UpdateJson& json) : UpdateJson(json) {}

    // The changelog file's text (UTF-8), read once per file and kept.
    [[nodiscard]] const QString& changelogText() const;
    // The record is valid, names a known digest type and its installer file is there (and, on
    // Windows, executable). An installer without a digest to check it by is never ready.
    [[nodiscard]] bool hasInstaller() const;

private:
    mutable QString changelogPath;
    mutable std::optional<QString> cachedChangelogText;
};

} // namespace vintra
