#pragma once

// The undoable edits of an environment's heliodon, and the markers through which the render
// engine learns which heliodon values to apply again. The direct setters they hold live in
// "document/Heliodon.h".

#include "document/EntityEnums.h"
#include "heliodon/Date.h"
#include "heliodon/SunPosition.h"
#include "heliodon/Time.h"

#include "entt/entt.hpp"

namespace quorin::dawn {

class Document;

// Each writes the value through the heliodon's direct setter: at the system level at once,
// otherwise as an undoable edit holding the current value. They do not compare first (the
// Heliodon handle does); an unchanged value is refused by the setter and records nothing. False
// for an entity that is not valid or carries no heliodon, and for a date the calendar does not
// have or a time no clock shows (31 February, 25:61:00), which would be shown and computed as
// some other moment.
bool setHeliodonMode(Document& document, entt::entity entity, HeliodonMode mode);
bool setHeliodonDate(Document& document, entt::entity entity, const Date& date);
bool setHeliodonTime(Document& document, entt::entity entity, const Time& time);
bool setSunPosition(Document& document, entt::entity entity, const SunPosition& position);

// Gives `target` the mode, date, time and sun position of `source`, in that order, as four
// edits; each is kept only when it changes something. Nothing happens when either entity
// carries no heliodon.
void copyHeliodon(Document& document, entt::entity source, entt::entity target);

// Asks the render engine to compute the sun again by marking the mode changed; false when the
// entity carries no heliodon.
bool touchHeliodon(Document& document, entt::entity entity);

// Removes the change markers of the mode, the date and time, and the sun position, once the
// render engine has applied them.
void clearHeliodonChanges(Document& document, entt::entity entity);

} // namespace quorin::dawn
