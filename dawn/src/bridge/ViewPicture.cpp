#include "bridge/ViewPicture.h"

#include "foundation/system/KnownFolders.h"

namespace quorin::dawn {

std::filesystem::path viewPicturePath(const std::string& viewName) {
    std::string name = viewName;
    for (char& c : name) {
        if (c == '/' || c == '\\' || c == '\0') {
            c = '_';
        }
    }
    return std::filesystem::path(foundation::desktopPath()) / (name + ".png");
}

} // namespace quorin::dawn
