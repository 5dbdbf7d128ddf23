#include "bridge/ViewPicture.h"

#include "foundation/system/FileNames.h"
#include "foundation/system/KnownFolders.h"

namespace quorin::dawn {

std::filesystem::path viewPicturePath(const std::string& viewName) {
    return std::filesystem::path(foundation::desktopPath()) / (foundation::safeFileName(viewName, "View") + ".png");
}

} // namespace quorin::dawn
