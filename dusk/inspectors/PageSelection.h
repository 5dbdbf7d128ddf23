#pragma once

#include "dusk/core/ItemRoles.h"

#include <vector>

class QWidget;

namespace quorin::dusk {

// How an entity page follows the selection: it is enabled only while something is selected, and
// shows the first selected entity; null when nothing is.
[[nodiscard]] dawn::Id followSelection(QWidget* page, const std::vector<dawn::Id>& ids);

} // namespace quorin::dusk
