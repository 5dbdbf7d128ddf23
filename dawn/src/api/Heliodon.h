#pragma once

#include "api/Archetype.h"
#include "document/EntityEnums.h"
#include "heliodon/Date.h"
#include "heliodon/SunPosition.h"
#include "heliodon/Time.h"

namespace quorin::dawn {

// The handle of an environment's heliodon: where the sun comes from (the date, time of day and
// the project's place, or a position set by hand). Every setter compares first, then makes one
// undoable edit (a direct write for a system-level environment) and returns true when the
// heliodon changed. A handle whose entity is gone or carries no heliodon reads a new
// environment's heliodon and changes nothing.
class Heliodon : public Archetype {
public:
    using Mode = HeliodonMode;

    using Archetype::Archetype;

    [[nodiscard]] Mode mode() const;
    bool setMode(Mode mode);

    // A date the calendar does not have (31 February, month 13) is refused: false, nothing stored.
    [[nodiscard]] const Date& date() const;
    bool setDate(const Date& date);

    // Local time of day; a time no clock shows (25:61:00) is refused like an impossible date.
    [[nodiscard]] const Time& time() const;
    bool setTime(const Time& time);

    // The position used in manual mode; a position within SunPosition's tolerance is no change.
    [[nodiscard]] const SunPosition& sunPosition() const;
    bool setSunPosition(const SunPosition& position);
};

} // namespace quorin::dawn
