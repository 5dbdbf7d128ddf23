#pragma once

#include "api/Archetype.h"

#include <QIcon>

namespace quorin::dusk {

// The item icon of an entity kind (AssetHelper::archetypeTypeIconPath), made once per kind: a
// model of ten thousand rows shares one icon per kind.
[[nodiscard]] QIcon archetypeTypeIcon(dawn::Archetype::Type type);

} // namespace quorin::dusk
