#include "bridge/SkpAssetImporter.h"

#include "bridge/SKP2SLNNOX.h"

namespace quorin::dawn {
namespace {

constexpr std::uint32_t kConversionFailed = 4;

} // namespace

bool SkpAssetImporter::import() {
    logger().info("Import begin : {}", describeImporter(descriptor()));
    SKP2SLNNOX receiver(*this, m_maxTriangles);
    if (!receiver.convertFile(descriptor().path, false)) {
        if (const std::string reason = receiver.stopReason(); !reason.empty()) {
            logger().error(kConversionFailed, "The model is too large to import: {}", reason);
        }
        logger().critical(kConversionFailed, "An error occured, import can't progress anymore: {}",
                          descriptor().path.string());
        return false;
    }
    return true;
}

} // namespace quorin::dawn
