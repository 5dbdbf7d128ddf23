#pragma once

#include "api/Archetype.h"
#include "api/Heliodon.h"

namespace quorin::dawn {

// The handle of an environment: the light of the scene's surroundings, with its heliodon.
class Environment : public Archetype {
public:
    using Archetype::Archetype;

    // The heliodon of the same entity of the same document.
    [[nodiscard]] Heliodon heliodon() const { return Heliodon(entity(), document()); }
};

} // namespace quorin::dawn
