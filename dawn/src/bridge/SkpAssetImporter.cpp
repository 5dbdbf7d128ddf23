#include "bridge/SkpAssetImporter.h"

#include "bridge/SKP2SLNNOX.h"

#include "foundation/id/Uid.h"

#include <filesystem>
#include <system_error>

namespace quorin::dawn {
namespace {

constexpr std::uint32_t kConversionFailed = 4;

// A texture folder of one conversion's own in the temporary folder. The textures the converter
// writes there become texture assets while the model is walked, so the folder goes with the
// conversion: nothing is ever written beside the model, whose folder may be read-only or another
// user's.
std::filesystem::path conversionTextureFolder() {
    std::error_code error;
    std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    if (error) {
        temporary = "/tmp";
    }
    return temporary / ("slvnox-skp-" + foundation::Uid::generate().toString());
}

} // namespace

bool SkpAssetImporter::import() {
    logger().info("Import begin : {}", describeImporter(descriptor()));
    SKP2SLNNOX receiver(*this, m_maxTriangles);
    receiver.setTextureFolder(conversionTextureFolder());
    if (!receiver.convertFile(descriptor().path, true)) {
        if (const std::string reason = receiver.stopReason(); !reason.empty()) {
            logger().error(kConversionFailed, "The model is too large to import: {}", reason);
        }
        logger().critical(kConversionFailed, "An error occurred, import can't progress anymore: {}",
                          descriptor().path.string());
        return false;
    }
    return true;
}

} // namespace quorin::dawn
