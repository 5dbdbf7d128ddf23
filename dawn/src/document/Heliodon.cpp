/*
 * Keeps an environment's heliodon state in three components and changes it in two layers. A direct
 * setter calls the matching Registry setter, which compares, writes and notifies through
 * guardedWrite, and then marks the component changed if the write reported success. Date and time
 * are fields of one component, so they share a mark although they have separate observers' calls.
 * The getters read without checking, so emplaceHeliodonComponents has to come first.
 */
#include "document/Heliodon.h"

#include "document/Document.h"
#include "document/Registry.h"
#include "document/observers/EntityObservers.h"

namespace quorin::dawn {

void emplaceHeliodonComponents(Document& document, entt::entity entity) {
    Registry& registry = registryOf(document);
    // Plain emplace requires that the entity does not have the component yet, so this must not run
    // twice on one entity.
    registry.emplace<HeliodonMode>(entity, HeliodonMode::Manual);
    registry.emplace<DateTimeComponent>(entity);
    registry.emplace<SunPosition>(entity);
}

HeliodonMode heliodonMode(const Document& document, entt::entity entity) {
    return registryOf(document).get<HeliodonMode>(entity);
}

// Returns a reference into the component, not a copy; take a copy if the value has to outlive the
// component.
const Date& heliodonDate(const Document& document, entt::entity entity) {
    return registryOf(document).get<DateTimeComponent>(entity).date;
}

const Time& heliodonTime(const Document& document, entt::entity entity) {
    return registryOf(document).get<DateTimeComponent>(entity).time;
}

const SunPosition& sunPosition(const Document& document, entt::entity entity) {
    return registryOf(document).get<SunPosition>(entity);
}

// The three values have separate jobs: compare is what the stored mode is tested against, store is
// what gets written, and announce is what the observers receive. A caller may therefore announce
// something other than what it stores; the direct setters pass one value for the three.
bool Registry::setHeliodonMode(entt::entity entity, HeliodonMode compare, HeliodonMode store,
                               HeliodonMode announce, bool force, bool silent) {
    return guardedWrite<HeliodonMode>(
        entity, force, silent, [&](HeliodonMode current) { return current == compare; },
        [&](HeliodonMode& current) { current = store; },
        [&] { document().notify<HeliodonObserver>(&BaseHeliodonObserver::modeChanged, entity, announce); });
}

// The test and the write touch the date field alone. Changing the date of a component that holds 6
// May at 11:30 leaves 11:30 in place.
bool Registry::setHeliodonDate(entt::entity entity, const Date& compare, const Date& store,
                               const Date& announce, bool force, bool silent) {
    return guardedWrite<DateTimeComponent>(
        entity, force, silent, [&](const DateTimeComponent& current) { return current.date == compare; },
        [&](DateTimeComponent& current) { current.date = store; },
        [&] { document().notify<HeliodonObserver>(&BaseHeliodonObserver::dateChanged, entity, announce); });
}

bool Registry::setHeliodonTime(entt::entity entity, const Time& compare, const Time& store,
                               const Time& announce, bool force, bool silent) {
    // Guards the same component as the date setter but compares just the time, so an equal date
    // does not hold back a new time.
    return guardedWrite<DateTimeComponent>(
        entity, force, silent, [&](const DateTimeComponent& current) { return current.time == compare; },
        [&](DateTimeComponent& current) { current.time = store; },
        [&] { document().notify<HeliodonObserver>(&BaseHeliodonObserver::timeChanged, entity, announce); });
}

bool Registry::setSunPosition(entt::entity entity, const SunPosition& compare, const SunPosition& store,
                              const SunPosition& announce, bool force, bool silent) {
    // Equality here is SunPosition's own, which has a tolerance. A refused write leaves the stored
    // value as it was, so a series of tiny steps is measured from that same value and takes effect
    // once their sum exceeds the tolerance.
    return guardedWrite<SunPosition>(
        entity, force, silent, [&](const SunPosition& current) { return current == compare; },
        [&](SunPosition& current) { current = store; },
        [&] {
            document().notify<HeliodonObserver>(&BaseHeliodonObserver::sunPositionChanged, entity, announce);
        });
}

bool setHeliodonModeDirect(Document& document, entt::entity entity, HeliodonMode mode) {
    Registry& registry = registryOf(document);
    // The two false arguments are force and silent: an equal mode is left alone, and observers are
    // told of a real change.
    if (!registry.setHeliodonMode(entity, mode, mode, mode, false, false)) {
        return false;
    }
    // Set after the write succeeded, so a refused edit causes no render update. The mark may still
    // be there from an earlier change, which plain emplace would not accept.
    registry.emplace_or_replace<Changed<HeliodonMode>>(entity);
    return true;
}

bool setHeliodonDateDirect(Document& document, entt::entity entity, const Date& date) {
    Registry& registry = registryOf(document);
    if (!registry.setHeliodonDate(entity, date, date, date, false, false)) {
        return false;
    }
    registry.emplace_or_replace<Changed<DateTimeComponent>>(entity);
    return true;
}

bool setHeliodonTimeDirect(Document& document, entt::entity entity, const Time& time) {
    Registry& registry = registryOf(document);
    if (!registry.setHeliodonTime(entity, time, time, time, false, false)) {
        return false;
    }
    // This is the mark the date setter uses too, so editing both before it is taken away leaves a
    // single mark, which does not say which field changed.
    registry.emplace_or_replace<Changed<DateTimeComponent>>(entity);
    return true;
}

bool setSunPositionDirect(Document& document, entt::entity entity, const SunPosition& position) {
    Registry& registry = registryOf(document);
    if (!registry.setSunPosition(entity, position, position, position, false, false)) {
        return false;
    }
    registry.emplace_or_replace<Changed<SunPosition>>(entity);
    return true;
}

} // namespace quorin::dawn
