// The date, time and sun script types: Date, Time, DateTime, GeoCoords, SunPosition and Daylight,
// over the heliodon's value types, whose arithmetic and solar computations they use.

#include "script/LuaBinding.h"

#include "heliodon/Date.h"
#include "heliodon/DateTime.h"
#include "heliodon/Daylight.h"
#include "heliodon/GeoCoords.h"
#include "heliodon/SunPosition.h"
#include "heliodon/Time.h"

#include "sol/sol.hpp"

#include <cstdint>
#include <string>

namespace quorin::dawn {
namespace {

using Integer = lua_Integer;

// The counts go to the document model's operations as their 64-bit two's complement, which they
// read back as signed numbers.
std::uint64_t count(Integer n) {
    return static_cast<std::uint64_t>(n);
}

// A date or a time that no calendar or clock shows would be stored as it stands and later shown
// or counted as some other day: the constructors refuse it.
Date calendarDate(std::int32_t day, std::int32_t month, std::int32_t year) {
    const bool possible = year >= 0 && month >= 1 && month <= 12 && day >= 1 &&
                          day <= Date::daysInMonth(month, year);
    if (!possible) {
        throw sol::error("Date: " + std::to_string(day) + "/" + std::to_string(month) + "/" +
                         std::to_string(year) + " is not a day of the calendar");
    }
    return Date{day, month, year};
}

Time timeOfDay(std::int32_t hour, std::int32_t minute, std::int32_t second) {
    const bool possible =
        hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
    if (!possible) {
        throw sol::error("Time: " + std::to_string(hour) + ":" + std::to_string(minute) + ":" +
                         std::to_string(second) + " is not a time of day");
    }
    return Time{hour, minute, second};
}

void bindDate(sol::state_view& lua) {
    auto type = lua.new_usertype<Date>("Date");
    type.constructors(sol::overload([] { return Date{}; },
                                    [](std::int32_t day, std::int32_t month, std::int32_t year) {
                                        return calendarDate(day, month, year);
                                    }));
    type.property("day", &Date::day);
    type.property("month", &Date::month);
    type.property("year", &Date::year);
    // A month outside 1 to 12 is folded into the neighbouring years by the document model.
    type.method("add_days", [](const Date& date, Integer days) { return date.addDays(count(days)); });
    type.method("to_days", [](const Date& date) { return static_cast<Integer>(date.toDays()); });
    type.static_function("is_leap_year", [](std::int32_t year) { return Date::isLeapYear(year); });
    type.static_function("lerp", [](const Date& a, const Date& b, double t) { return Date::lerp(a, b, t); });
}

void bindTime(sol::state_view& lua) {
    auto type = lua.new_usertype<Time>("Time");
    type.constructors(sol::overload([] { return Time{}; },
                                    [](std::int32_t hour, std::int32_t minute, std::int32_t second) {
                                        return timeOfDay(hour, minute, second);
                                    }));
    type.property("hour", &Time::hour);
    type.property("minute", &Time::minute);
    type.property("second", &Time::second);
    type.method("add_seconds",
                [](const Time& time, Integer seconds) { return time.addSeconds(count(seconds)); });
    type.method("to_seconds", [](const Time& time) { return static_cast<Integer>(time.toSeconds()); });
    type.static_function("lerp", [](const Time& a, const Time& b, double t) { return Time::lerp(a, b, t); });
}

void bindDateTime(sol::state_view& lua) {
    auto type = lua.new_usertype<DateTime>("DateTime");
    type.constructors(sol::overload([] { return DateTime{}; },
                                    [](const Date& date, const Time& time, double timezone) {
                                        return DateTime{date, time, timezone};
                                    }));
    type.method("add_days", [](const DateTime& moment, Integer days) { return moment.addDays(count(days)); });
    type.method("add_seconds",
                [](const DateTime& moment, Integer seconds) { return moment.addSeconds(count(seconds)); });
}

void bindGeoCoords(sol::state_view& lua) {
    auto type = lua.new_usertype<GeoCoords>("GeoCoords");
    type.constructors(sol::overload([] { return GeoCoords{}; },
                                    [](double latitude, double longitude) {
                                        return GeoCoords{latitude, longitude};
                                    }));
    type.property("latitude", &GeoCoords::latitude);
    type.property("longitude", &GeoCoords::longitude);
    type.method("to_vec3", [](const GeoCoords& coords) { return coords.toVec3(); });
}

void bindSunPosition(sol::state_view& lua) {
    auto type = lua.new_usertype<SunPosition>("SunPosition");
    type.constructors(sol::overload([] { return SunPosition{}; },
                                    [](double elevation, double azimuth) {
                                        return SunPosition{elevation, azimuth};
                                    }));
    type.property("elevation", &SunPosition::elevation);
    type.property("azimuth", &SunPosition::azimuth);
    // A computation that fails (and is logged) gives the default position, never an error.
    type.static_function("compute", [](const GeoCoords& coords, const DateTime& moment) {
        return SunPosition::compute(coords, moment).value_or(SunPosition{});
    });
}

void bindDaylight(sol::state_view& lua) {
    auto type = lua.new_usertype<Daylight>("Daylight");
    type.constructors(sol::overload([] { return Daylight{}; },
                                    [](const Time& sunrise, const Time& sunset) {
                                        return Daylight{sunrise, sunset};
                                    }));
    // Daylight values compare as values of their own (identity), not field by field.
    type.remove_meta(sol::meta_function::equal_to);
    type.property("sunrise", &Daylight::sunrise);
    type.property("sunset", &Daylight::sunset);
    type.static_function("compute", [](const GeoCoords& coords, const Date& date, double timezone) {
        return Daylight::compute(coords, date, timezone).value_or(Daylight{});
    });
}

} // namespace

void LuaBinding::sunPosition(sol::state_view& lua) {
    bindDate(lua);
    bindTime(lua);
    bindDateTime(lua);
    bindGeoCoords(lua);
    bindSunPosition(lua);
    bindDaylight(lua);
}

} // namespace quorin::dawn
