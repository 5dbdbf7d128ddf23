/*
 * Builds the path of a view's picture in two forms, the second resting on the first. An exception
 * raised on the way becomes a reason text, which the logging form turns into a journal warning and
 * an empty path.
 */
#include "bridge/ViewPicture.h"

#include "foundation/system/FileNames.h"
#include "foundation/system/KnownFolders.h"
#include "log/LoggerFront.h"

#include <stdexcept>

namespace quorin::dawn {

std::optional<std::filesystem::path> viewPicturePath(const std::string& viewName, std::string& reason) {
    try {
        return std::filesystem::path(foundation::desktopPath()) /
               (foundation::safeFileName(viewName, "View") + ".png");
    } catch (const std::exception& error) {
        reason = error.what();
    }
    return std::nullopt;
}

std::filesystem::path viewPicturePath(const std::string& viewName, LoggerFront& logger, std::uint32_t code) {
    std::string reason;
    // Two arguments select the overload above, so this is no recursion.
    if (std::optional<std::filesystem::path> path = viewPicturePath(viewName, reason)) {
        return std::move(*path);
    }
    logger.warning(code, "The picture of the view {} cannot be written: {}", viewName, reason);
    return {};
}

} // namespace quorin::dawn
