#include "heliodon/SunPosition.h"

#include "heliodon/Daylight.h"
#include "heliodon/SolarPosition.h"

#include "foundation/diagnostics/Log.h"

#include <algorithm>

namespace quorin::dawn {
namespace {

// The years in which the solar routine is valid; other years are computed as the nearer bound.
constexpr std::int32_t kFirstYear = 1950;
constexpr std::int32_t kLastYear = 2050;

constexpr std::int32_t kPositionSteps = L_GEOM | L_ZENETR | L_SOLAZM | L_REFRAC;
constexpr std::int32_t kDaylightSteps = L_GEOM | L_SSHA | L_TST | L_SRSS;

constexpr double kRadiansPerDegree = 0.017453292519943295;

// A record holding the place, the local date and time and the time zone; month and day are the
// input, the routine counts the day of the year itself.
PosData makeRecord(const GeoCoords& coords, const Date& date, const Time& time, double timezone,
                   std::int32_t steps) {
    PosData record;
    initSolarPosition(record);
    record.latitude = coords.latitude;
    record.longitude = coords.longitude;
    record.timezone = timezone;
    record.year = std::clamp(date.year, kFirstYear, kLastYear);
    record.month = date.month;
    record.day = date.day;
    record.hour = time.hour;
    record.minute = time.minute;
    record.second = time.second;
    record.function = steps;
    return record;
}

// Minutes from local midnight as a time of day, truncated to whole seconds.
Time timeFromMinutes(double minutes) {
    const auto seconds = static_cast<std::int64_t>(minutes * 60.0);
    return Time{0, 0, 0}.addSeconds(static_cast<std::uint64_t>(seconds));
}

} // namespace

std::optional<SunPosition> SunPosition::compute(const GeoCoords& coords, const DateTime& dateTime) {
    PosData record = makeRecord(coords, dateTime.date, dateTime.time, dateTime.timezone, kPositionSteps);
    const std::int32_t code = computeSolarPosition(record);
    if (!QUORIN_AXIOM(0 == code)) {
        return std::nullopt;
    }
    // The routine counts the azimuth from north through east; ours from south through west.
    return SunPosition{record.elevetr, record.azim + 180.0};
}

glm::vec3 SunPosition::direction() const noexcept {
    return sunDirection(elevation, azimuth);
}

std::optional<Daylight> Daylight::compute(const GeoCoords& coords, const Date& date, double timezone) {
    const Time noon{12, 0, 0};
    PosData record = makeRecord(coords, date, noon, timezone, kDaylightSteps);
    const std::int32_t code = computeSolarPosition(record);
    if (!QUORIN_AXIOM(0 == code)) {
        return std::nullopt;
    }
    return Daylight{timeFromMinutes(record.sretr), timeFromMinutes(record.ssetr)};
}

glm::vec3 sunDirection(double elevation, double azimuth) noexcept {
    const double e = elevation * kRadiansPerDegree;
    const double a = (-azimuth - 90.0) * kRadiansPerDegree;
    const double horizontal = std::cos(e);
    return glm::vec3{static_cast<float>(std::cos(a) * horizontal), static_cast<float>(std::sin(e)),
                     static_cast<float>(-std::sin(a) * horizontal)};
}

SunPosition mixClamped(const SunPosition& a, const SunPosition& b, double t) noexcept {
    t = std::clamp(t, 0.0, 1.0);
    return SunPosition{(1.0 - t) * a.elevation + t * b.elevation, (1.0 - t) * a.azimuth + t * b.azimuth};
}

} // namespace quorin::dawn
