/*
 * Both directions pass through UTF-8 bytes in a std::string; an empty text gives an empty path.
 */
#include "dusk/core/FilePaths.h"

namespace quorin::dusk {

std::filesystem::path toFilePath(const QString& text) {
    return std::filesystem::path(text.toStdString());
}

QString fromFilePath(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

} // namespace quorin::dusk
