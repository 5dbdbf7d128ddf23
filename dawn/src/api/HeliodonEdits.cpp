/*
 * Makes the checked edits of a heliodon and manages its change marks. Each setter refuses an
 * entity without the needed component, and an impossible date or time, before handing applyEdit
 * the new value with the getter and direct setter of that field. None of them compares with the
 * stored value itself. Copying runs through the same setters, while the change marks are written
 * straight to the registry.
 */
#include "api/HeliodonEdits.h"

#include "document/Document.h"
#include "document/EditCommand.h"
#include "document/Heliodon.h"
#include "document/Registry.h"
#include "document/components/Components.h"

namespace quorin::dawn {
namespace {

// The getters read the component unguarded, so the edit is refused before they run.
template <typename Component> bool carries(const Document& document, entt::entity entity) {
    const Registry& registry = registryOf(document);
    // Validity is tested first because asking a registry about the components of an invalid entity
    // is not allowed.
    return registry.valid(entity) && registry.all_of<Component>(entity);
}

bool hasHeliodon(const Document& document, entt::entity entity) {
    const Registry& registry = registryOf(document);
    return registry.valid(entity) && registry.all_of<HeliodonMode, DateTimeComponent, SunPosition>(entity);
}

} // namespace

bool setHeliodonMode(Document& document, entt::entity entity, HeliodonMode mode) {
    if (!carries<HeliodonMode>(document, entity)) {
        return false;
    }
    return applyEdit<HeliodonMode>(document, entity, mode, &heliodonMode, &setHeliodonModeDirect);
}

bool setHeliodonDate(Document& document, entt::entity entity, const Date& date) {
    // The calendar test needs no registry, so 31 February is refused whatever the entity is.
    if (!date.isCalendarDay() || !carries<DateTimeComponent>(document, entity)) {
        return false;
    }
    return applyEdit<Date>(document, entity, date, &heliodonDate, &setHeliodonDateDirect);
}

bool setHeliodonTime(Document& document, entt::entity entity, const Time& time) {
    if (!time.isTimeOfDay() || !carries<DateTimeComponent>(document, entity)) {
        return false;
    }
    return applyEdit<Time>(document, entity, time, &heliodonTime, &setHeliodonTimeDirect);
}

bool setSunPosition(Document& document, entt::entity entity, const SunPosition& position) {
    if (!carries<SunPosition>(document, entity)) {
        return false;
    }
    return applyEdit<SunPosition>(document, entity, position, &sunPosition, &setSunPositionDirect);
}

// Does nothing unless both entities carry all three components, so a partial heliodon is neither
// read nor written.
void copyHeliodon(Document& document, entt::entity source, entt::entity target) {
    if (!hasHeliodon(document, source) || !hasHeliodon(document, target)) {
        return;
    }
    // Copies, not references: each edit may move the storage the next value is read from.
    const HeliodonMode mode = heliodonMode(document, source);
    const Date date = heliodonDate(document, source);
    const Time time = heliodonTime(document, source);
    const SunPosition sun = sunPosition(document, source);
    // Four separate edits, each accepted or refused by itself: if the source held an impossible
    // date, the target would keep its own date and still take the time and sun position.
    setHeliodonMode(document, target, mode);
    setHeliodonDate(document, target, date);
    setHeliodonTime(document, target, time);
    setSunPosition(document, target, sun);
}

// Marks the mode as changed without writing a value, for when observers of the mark should react
// although the mode is the same.
bool touchHeliodon(Document& document, entt::entity entity) {
    if (!carries<HeliodonMode>(document, entity)) {
        return false;
    }
    // Replacing is allowed for, since the mark may still be there from an earlier change and a
    // plain emplace must not meet an existing component.
    registryOf(document).emplace_or_replace<Changed<HeliodonMode>>(entity);
    return true;
}

void clearHeliodonChanges(Document& document, entt::entity entity) {
    Registry& registry = registryOf(document);
    if (!registry.valid(entity)) {
        return;
    }
    // Removing skips marks the entity does not have, so only the entity's validity needs checking.
    registry.remove<Changed<HeliodonMode>, Changed<DateTimeComponent>, Changed<SunPosition>>(entity);
}

} // namespace quorin::dawn
