#pragma once

// Environments: the light of the scene's surroundings, each with a heliodon (Heliodon.h) and a
// script. Where the heliodon's sun stands depends on the project's place, time zone and north
// angle as well, which the project settings hold.

#include "document/ArchetypeLevel.h"
#include "heliodon/SunPosition.h"

#include "entt/entt.hpp"

namespace quorin::dawn {

class Document;

// A new environment named "Environment-" and three random characters, its heliodon in manual
// mode with its defaults, its script empty.
entt::entity createEnvironment(Document& document, ArchetypeLevel level);

// Where the environment's sun stands in the scene. In date-and-time mode it is computed for the
// heliodon's date and local time at the project's place and time zone; in manual mode it is the
// stored position; either way the project's north angle is added to the azimuth. Any other mode,
// or a date, time or place the computation refuses, gives elevation 45 and azimuth 45 as they
// are. Makes the project settings when the document has none yet.
[[nodiscard]] SunPosition environmentSunPosition(Document& document, entt::entity environment);

} // namespace quorin::dawn
