#pragma once

#include <cstdint>

namespace quorin::dawn {

// The solar position routine of the U.S. National Renewable Energy Laboratory (SOLPOS 2.0), in
// 64-bit floating point. PosData is its input and output record: the caller fills the inputs
// (initSolarPosition gives the published defaults), chooses the steps with `function`, and
// computeSolarPosition fills the outputs of those steps. Angles are in degrees, times of day in
// minutes from local midnight unless said otherwise.

// The steps of the routine, one bit each, combined in PosData::function. Validation and the
// conversion between day of year and month and day always run; L_DOY chooses its direction.
inline constexpr std::int32_t L_DOY = 0x0001;    // daynum is the input, month and day are computed
inline constexpr std::int32_t L_GEOM = 0x0002;   // solar geometry: declination, hour angle, ...
inline constexpr std::int32_t L_ZENETR = 0x0004; // zenith and elevation without refraction
inline constexpr std::int32_t L_SSHA = 0x0008;   // sunset hour angle
inline constexpr std::int32_t L_SBCF = 0x0010;   // shadow-band correction factor
inline constexpr std::int32_t L_TST = 0x0020;    // true solar time
inline constexpr std::int32_t L_SRSS = 0x0040;   // sunrise and sunset
inline constexpr std::int32_t L_SOLAZM = 0x0080; // azimuth
inline constexpr std::int32_t L_REFRAC = 0x0100; // refraction
inline constexpr std::int32_t L_AMASS = 0x0200;  // air mass
inline constexpr std::int32_t L_PRIME = 0x0400;  // the prime factors of the irradiance
inline constexpr std::int32_t L_TILT = 0x0800;   // incidence on a tilted surface
inline constexpr std::int32_t L_ETR = 0x1000;    // extraterrestrial radiation
inline constexpr std::int32_t L_ALL = 0xFFFF;

// The bits of computeSolarPosition's result, one per input found outside its range.
enum SolarPositionError : std::int32_t {
    kYearError = 1 << 0,
    kMonthError = 1 << 1,
    kDayError = 1 << 2,
    kDayNumberError = 1 << 3,
    kHourError = 1 << 4,
    kMinuteError = 1 << 5,
    kSecondError = 1 << 6,
    kTimezoneError = 1 << 7,
    kIntervalError = 1 << 8,
    kLatitudeError = 1 << 9,
    kLongitudeError = 1 << 10,
    kTemperatureError = 1 << 11,
    kPressureError = 1 << 12,
    kTiltError = 1 << 13,
    kAspectError = 1 << 14,
    kShadowBandWidthError = 1 << 15,
    kShadowBandRadiusError = 1 << 16,
    kShadowBandSkyError = 1 << 17,
};

// The record of one computation. Every field starts at zero; initSolarPosition sets the inputs
// to the published defaults.
struct PosData {
    // Inputs.
    std::int32_t day = 0;      // day of the month, 1 to 31
    std::int32_t daynum = 0;   // day of the year, 1 to 366
    std::int32_t function = 0; // the L_* bits of the steps to run
    std::int32_t hour = 0;     // local standard time, 0 to 24
    std::int32_t interval = 0; // seconds of a measuring interval that ends at the given time
    std::int32_t minute = 0;
    std::int32_t month = 0;
    std::int32_t second = 0;
    std::int32_t year = 0;  // 1950 to 2050
    double aspect = 0.0;    // azimuth of a tilted panel, north 0, east 90
    double latitude = 0.0;  // north positive
    double longitude = 0.0; // east positive
    double press = 0.0;     // surface pressure, millibars
    double solcon = 0.0;    // solar constant, W/m²
    double temp = 0.0;      // ambient dry-bulb temperature, °C
    double tilt = 0.0;      // panel tilt from horizontal
    double timezone = 0.0;  // hours east of Greenwich
    double sbwid = 0.0;     // shadow band width, cm
    double sbrad = 0.0;     // shadow band radius, cm
    double sbsky = 0.0;     // shadow band sky factor

    // Outputs and intermediates.
    double amass = 0.0;   // relative optical air mass
    double ampress = 0.0; // pressure-corrected air mass
    double azim = 0.0;    // azimuth, north 0, east 90, south 180, west 270
    double cosinc = 0.0;  // cosine of the incidence angle on the panel
    double coszen = 0.0;  // cosine of the refraction-corrected zenith angle
    double dayang = 0.0;  // day angle (daynum * 360 / year length)
    double declin = 0.0;  // declination
    double eclong = 0.0;  // ecliptic longitude
    double ecobli = 0.0;  // obliquity of the ecliptic
    double ectime = 0.0;  // days since noon of 1 January 2000
    double elevetr = 0.0; // elevation without refraction
    double elevref = 0.0; // elevation with refraction
    double eqntim = 0.0;  // equation of time, minutes
    double erv = 0.0;     // earth radius vector factor
    double etr = 0.0;     // extraterrestrial horizontal irradiance, W/m²
    double etrn = 0.0;    // extraterrestrial direct normal irradiance, W/m²
    double etrtilt = 0.0; // extraterrestrial irradiance on the panel, W/m²
    double gmst = 0.0;    // Greenwich mean sidereal time, hours
    double hrang = 0.0;   // hour angle, -180 to 180
    double julday = 0.0;  // Julian day minus 2,400,000
    double lmst = 0.0;    // local mean sidereal time
    double mnanom = 0.0;  // mean anomaly
    double mnlong = 0.0;  // mean longitude
    double rascen = 0.0;  // right ascension
    double prime = 0.0;   // factor that normalises the irradiance to a standard air mass
    double sbcf = 0.0;    // shadow-band correction factor
    double sretr = 0.0;   // sunrise without refraction, minutes from midnight
    double ssetr = 0.0;   // sunset without refraction, minutes from midnight
    double ssha = 0.0;    // sunset hour angle
    double tst = 0.0;     // true solar time, minutes from midnight
    double tstfix = 0.0;  // true solar time minus local standard time, minutes
    double unprime = 0.0; // the inverse of prime
    double utime = 0.0;   // universal time, hours
    double zenetr = 0.0;  // zenith without refraction, at most 99
    double zenref = 0.0;  // zenith with refraction
};

// Sets the inputs of the record to the published defaults: invalid date, time and place (so
// that a forgotten input fails validation), standard atmosphere, every step requested.
void initSolarPosition(PosData& record);

// Runs the requested steps on the record. Returns 0, or the SolarPositionError bits of the
// inputs out of range, in which case no step after validation has run.
[[nodiscard]] std::int32_t computeSolarPosition(PosData& record);

} // namespace quorin::dawn
