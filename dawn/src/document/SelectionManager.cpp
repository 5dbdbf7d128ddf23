/*
 * Anchors the interface by defining its virtual destructor in one place.
 */
#include "document/SelectionManager.h"

namespace quorin::dawn {

SelectionManager::~SelectionManager() = default;

} // namespace quorin::dawn
