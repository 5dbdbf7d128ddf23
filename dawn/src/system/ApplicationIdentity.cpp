/*
 * Names the data folder by the organization name, unchanged.
 */
#include "system/ApplicationIdentity.h"

namespace quorin::dawn {

std::string_view dataFolderName() { return ApplicationIdentity::organizationName; }

} // namespace quorin::dawn
