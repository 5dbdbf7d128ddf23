/*
 * Reads and changes an environment's heliodon, whose mode, date with time, and sun position are
 * three components of one entity. Getters fall back to defaults, and setters go through the
 * checked edits of HeliodonEdits.
 */
#include "api/Heliodon.h"

#include "api/ArchetypeAccess.h"
#include "api/HeliodonEdits.h"
#include "document/components/Components.h"

namespace quorin::dawn {
namespace {

// What a handle without a heliodon reads.
const DateTimeComponent& defaultDateTime() {
    static const DateTimeComponent dateTime;
    return dateTime;
}

const SunPosition& defaultSun() {
    static const SunPosition sun;
    return sun;
}

} // namespace

Heliodon::Mode Heliodon::mode() const {
    const auto* stored = component<HeliodonMode>();
    return stored != nullptr ? *stored : Mode::Manual;
}

bool Heliodon::setMode(Mode mode) {
    // The order matters: the presence test guards the document dereference, and the edit runs only
    // for a different mode.
    return holds<HeliodonMode>() && this->mode() != mode && setHeliodonMode(*document(), entity(), mode);
}

// Both branches are lvalues, so the returned reference points into the stored or the static
// component and not into a temporary.
const Date& Heliodon::date() const {
    const auto* stored = component<DateTimeComponent>();
    return (stored != nullptr ? *stored : defaultDateTime()).date;
}

bool Heliodon::setDate(const Date& date) {
    return holds<DateTimeComponent>() && !(this->date() == date) &&
           setHeliodonDate(*document(), entity(), date);
}

const Time& Heliodon::time() const {
    const auto* stored = component<DateTimeComponent>();
    return (stored != nullptr ? *stored : defaultDateTime()).time;
}

bool Heliodon::setTime(const Time& time) {
    return holds<DateTimeComponent>() && !(this->time() == time) &&
           setHeliodonTime(*document(), entity(), time);
}

const SunPosition& Heliodon::sunPosition() const {
    const auto* stored = component<SunPosition>();
    return stored != nullptr ? *stored : defaultSun();
}

bool Heliodon::setSunPosition(const SunPosition& position) {
    // The namespace is spelled out because the member of the same name hides the free function.
    // Equality here is SunPosition's own, so a nearly equal position stops before the edit.
    return holds<SunPosition>() && !(sunPosition() == position) &&
           dawn::setSunPosition(*document(), entity(), position);
}

} // namespace quorin::dawn
