#pragma once

// The heliodon of an environment: where its sun comes from (HeliodonMode), the date and local
// time of day it is computed for (DateTimeComponent) and the sun position used in manual mode
// (SunPosition). The place and the time zone belong to the project settings.
//
// The getters expect an entity that carries the heliodon components; the entity handles make
// sure of that before calling.

#include "document/EntityEnums.h"
#include "heliodon/Date.h"
#include "heliodon/SunPosition.h"
#include "heliodon/Time.h"

#include "entt/entt.hpp"

namespace quorin::dawn {

class Document;

// Gives the entity the heliodon components with their defaults, each with its construction
// signal: manual mode, 6 May 1987 at 11:30:00, the sun at elevation 45 and azimuth 45.
void emplaceHeliodonComponents(Document& document, entt::entity entity);

[[nodiscard]] HeliodonMode heliodonMode(const Document& document, entt::entity entity);
[[nodiscard]] const Date& heliodonDate(const Document& document, entt::entity entity);
[[nodiscard]] const Time& heliodonTime(const Document& document, entt::entity entity);
// The stored sun position of manual mode.
[[nodiscard]] const SunPosition& sunPosition(const Document& document, entt::entity entity);

// The direct setters, which the undoable heliodon edits hold: each is a guarded write that
// tells the HeliodonObservers and, when it took effect, marks the component changed for the
// render engine. A sun position within SunPosition's tolerance of the stored one changes
// nothing.
bool setHeliodonModeDirect(Document& document, entt::entity entity, HeliodonMode mode);
bool setHeliodonDateDirect(Document& document, entt::entity entity, const Date& date);
bool setHeliodonTimeDirect(Document& document, entt::entity entity, const Time& time);
bool setSunPositionDirect(Document& document, entt::entity entity, const SunPosition& position);

} // namespace quorin::dawn
