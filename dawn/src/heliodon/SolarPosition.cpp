#include "heliodon/SolarPosition.h"

#include <cmath>

namespace quorin::dawn {
namespace {

// The routine's own conversion factors, kept as published so that results match its tables.
constexpr double kSolarDegreesPerRadian = 57.295779513;
constexpr double kSolarRadiansPerDegree = 0.0174532925;

// Day of the year on which each month starts, minus one, for non-leap and leap years; indexed
// by the month number (index 0 is unused).
constexpr std::int32_t kMonthStart[2][13] = {
    {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
};

// Sines and cosines that several steps share, computed on the first step that needs them.
struct TrigCache {
    bool filled = false;
    double cd = 0.0; // cosine of the declination
    double ch = 0.0; // cosine of the hour angle
    double cl = 0.0; // cosine of the latitude
    double sd = 0.0; // sine of the declination
    double sl = 0.0; // sine of the latitude
};

bool requested(const PosData& record, std::int32_t step) {
    return (record.function & step) != 0;
}

bool isLeap(std::int32_t year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

double sinDeg(double degrees) {
    return std::sin(kSolarRadiansPerDegree * degrees);
}

double cosDeg(double degrees) {
    return std::cos(kSolarRadiansPerDegree * degrees);
}

// x reduced to [0, period) the routine's way: drop whole periods toward zero, then lift a
// negative remainder by one period.
double reduce(double x, double period) {
    double result = x - period * static_cast<double>(static_cast<std::int64_t>(x / period));
    if (result < 0.0) {
        result += period;
    }
    return result;
}

std::int32_t validate(const PosData& r) {
    std::int32_t errors = 0;
    const bool dayOfYearInput = requested(r, L_DOY);
    if (requested(r, L_GEOM)) {
        if (r.year < 1950 || r.year > 2050) {
            errors |= kYearError;
        }
        if (!dayOfYearInput && (r.month < 1 || r.month > 12)) {
            errors |= kMonthError;
        }
        if (!dayOfYearInput && (r.day < 1 || r.day > 31)) {
            errors |= kDayError;
        }
        if (dayOfYearInput && (r.daynum < 1 || r.daynum > 366)) {
            errors |= kDayNumberError;
        }
        if (r.hour < 0 || r.hour > 24) {
            errors |= kHourError;
        }
        if (r.minute < 0 || r.minute > 59) {
            errors |= kMinuteError;
        }
        if (r.second < 0 || r.second > 59) {
            errors |= kSecondError;
        }
        if (r.hour == 24 && r.minute > 0) {
            errors |= kHourError | kMinuteError;
        }
        if (r.hour == 24 && r.second > 0) {
            errors |= kHourError | kSecondError;
        }
        if (std::fabs(r.timezone) > 12.0) {
            errors |= kTimezoneError;
        }
        if (r.interval < 0 || r.interval > 28800) {
            errors |= kIntervalError;
        }
        if (std::fabs(r.latitude) > 90.0) {
            errors |= kLatitudeError;
        }
        if (std::fabs(r.longitude) > 180.0) {
            errors |= kLongitudeError;
        }
    }
    if (requested(r, L_REFRAC)) {
        if (std::fabs(r.temp) > 100.0) {
            errors |= kTemperatureError;
        }
        if (r.press < 0.0 || r.press > 2000.0) {
            errors |= kPressureError;
        }
    }
    if (requested(r, L_TILT)) {
        if (std::fabs(r.tilt) > 180.0) {
            errors |= kTiltError;
        }
        if (std::fabs(r.aspect) > 360.0) {
            errors |= kAspectError;
        }
    }
    if (requested(r, L_SBCF)) {
        if (r.sbwid < 1.0 || r.sbwid > 100.0) {
            errors |= kShadowBandWidthError;
        }
        if (r.sbrad < 1.0 || r.sbrad > 100.0) {
            errors |= kShadowBandRadiusError;
        }
        if (r.sbsky < -1.0 || r.sbsky > 1.0) {
            errors |= kShadowBandSkyError;
        }
    }
    return errors;
}

// Month and day from the day of the year. Without L_GEOM the day number has not been
// validated; one outside 1 to 366 is left unconverted rather than read past the table.
void dayOfYearToDate(PosData& r) {
    if (r.daynum < 1 || r.daynum > 366) {
        return;
    }
    const auto& starts = kMonthStart[isLeap(r.year) ? 1 : 0];
    std::int32_t month = 12;
    while (month > 1 && r.daynum <= starts[month]) {
        --month;
    }
    r.month = month;
    r.day = r.daynum - starts[month];
}

// Day of the year from month and day. Without L_GEOM the month has not been validated; one
// outside 1 to 12 is left unconverted rather than read past the table.
void dateToDayOfYear(PosData& r) {
    if (r.month < 1 || r.month > 12) {
        return;
    }
    r.daynum = r.day + kMonthStart[0][r.month];
    if (isLeap(r.year) && r.month > 2) {
        r.daynum += 1;
    }
}

void fillTrig(const PosData& r, TrigCache& trig) {
    if (trig.filled) {
        return;
    }
    trig.filled = true;
    trig.cd = cosDeg(r.declin);
    trig.ch = cosDeg(r.hrang);
    trig.sd = sinDeg(r.declin);
    trig.sl = sinDeg(r.latitude);
    trig.cl = cosDeg(r.latitude);
}

// Declination, right ascension and hour angle after Michalsky (1988), from the almanac's
// low-precision formulas; the earth radius vector after Spencer (1971).
void geometry(PosData& r) {
    r.dayang = 360.0 * (r.daynum - 1) / 365.0;

    const double sinDay = sinDeg(r.dayang);
    const double cosDay = cosDeg(r.dayang);
    const double sin2Day = sinDeg(2.0 * r.dayang);
    const double cos2Day = cosDeg(2.0 * r.dayang);
    r.erv = 1.000110 + 0.034221 * cosDay + 0.001280 * sinDay;
    r.erv += 0.000719 * cos2Day + 0.000077 * sin2Day;

    const double localSeconds =
        r.hour * 3600.0 + r.minute * 60.0 + r.second - static_cast<double>(r.interval) / 2.0;
    r.utime = localSeconds / 3600.0 - r.timezone;

    // Julian day minus 2,400,000, counted from the start of 1949.
    const std::int32_t yearsSince1949 = r.year - 1949;
    const auto leapDays = static_cast<std::int32_t>(yearsSince1949 / 4.0);
    r.julday = 32916.5 + yearsSince1949 * 365.0 + leapDays + r.daynum + r.utime / 24.0;
    r.ectime = r.julday - 51545.0; // days since noon of 1 January 2000

    r.mnlong = reduce(280.460 + 0.9856474 * r.ectime, 360.0);
    r.mnanom = reduce(357.528 + 0.9856003 * r.ectime, 360.0);
    r.eclong = reduce(r.mnlong + 1.915 * sinDeg(r.mnanom) + 0.020 * sinDeg(2.0 * r.mnanom), 360.0);
    r.ecobli = 23.439 - 4.0e-07 * r.ectime;
    r.declin = kSolarDegreesPerRadian * std::asin(sinDeg(r.ecobli) * sinDeg(r.eclong));

    const double top = cosDeg(r.ecobli) * sinDeg(r.eclong);
    const double bottom = cosDeg(r.eclong);
    r.rascen = kSolarDegreesPerRadian * std::atan2(top, bottom);
    if (r.rascen < 0.0) {
        r.rascen += 360.0;
    }

    r.gmst = reduce(6.697375 + 0.0657098242 * r.ectime + r.utime, 24.0);
    r.lmst = reduce(r.gmst * 15.0 + r.longitude, 360.0);

    r.hrang = r.lmst - r.rascen;
    if (r.hrang < -180.0) {
        r.hrang += 360.0;
    } else if (r.hrang > 180.0) {
        r.hrang -= 360.0;
    }
}

// The zenith angle without refraction and without the limit below the horizon.
double unlimitedZenith(const PosData& r, TrigCache& trig) {
    fillTrig(r, trig);
    double cosZenith = trig.sd * trig.sl + trig.cd * trig.cl * trig.ch;
    if (std::fabs(cosZenith) > 1.0) { // rounding
        cosZenith = cosZenith >= 0.0 ? 1.0 : -1.0;
    }
    return std::acos(cosZenith) * kSolarDegreesPerRadian;
}

void zenithWithoutRefraction(PosData& r, TrigCache& trig) {
    r.zenetr = unlimitedZenith(r, trig);
    if (r.zenetr > 99.0) { // no deeper than 9 degrees below the horizon
        r.zenetr = 99.0;
    }
    r.elevetr = 90.0 - r.zenetr;
}

void sunsetHourAngle(PosData& r, TrigCache& trig) {
    fillTrig(r, trig);
    const double cdcl = trig.cd * trig.cl;
    if (std::fabs(cdcl) >= 0.001) {
        const double cosSsha = -trig.sl * trig.sd / cdcl;
        if (cosSsha < -1.0) {
            r.ssha = 180.0;
        } else if (cosSsha > 1.0) {
            r.ssha = 0.0;
        } else {
            r.ssha = kSolarDegreesPerRadian * std::acos(cosSsha);
        }
    } else if ((r.declin >= 0.0 && r.latitude > 0.0) || (r.declin < 0.0 && r.latitude < 0.0)) {
        r.ssha = 180.0;
    } else {
        r.ssha = 0.0;
    }
}

// Drummond's shadow-band correction for diffuse measurements.
void shadowBand(PosData& r, TrigCache& trig) {
    fillTrig(r, trig);
    const double p = 0.6366198 * r.sbwid / r.sbrad * std::pow(trig.cd, 3);
    const double t1 = trig.sl * trig.sd * r.ssha * kSolarRadiansPerDegree;
    const double t2 = trig.cl * trig.cd * sinDeg(r.ssha);
    r.sbcf = r.sbsky + 1.0 / (1.0 - p * (t1 + t2));
}

void trueSolarTime(PosData& r) {
    r.tst = (180.0 + r.hrang) * 4.0;
    r.tstfix = r.tst - static_cast<double>(r.hour) * 60.0 - r.minute - static_cast<double>(r.second) / 60.0 +
               static_cast<double>(r.interval) / 120.0; // back to the middle of the interval
    while (r.tstfix > 720.0) {
        r.tstfix -= 1440.0;
    }
    while (r.tstfix < -720.0) {
        r.tstfix += 1440.0;
    }
    r.eqntim = r.tstfix + 60.0 * r.timezone - 4.0 * r.longitude;
}

// Sunrise and sunset; 2999 and -2999 mark the days on which the sun neither rises nor sets.
void sunriseSunset(PosData& r) {
    if (r.ssha <= 1.0) { // polar night
        r.sretr = 2999.0;
        r.ssetr = -2999.0;
    } else if (r.ssha >= 179.0) { // midnight sun
        r.sretr = -2999.0;
        r.ssetr = 2999.0;
    } else {
        r.sretr = 720.0 - 4.0 * r.ssha - r.tstfix;
        r.ssetr = 720.0 + 4.0 * r.ssha - r.tstfix;
    }
}

// The azimuth follows from the true elevation, not from elevetr: for a sun more than 9 degrees
// below the horizon elevetr is held at -9, and an azimuth computed from it points tens of
// degrees away from the sun.
void azimuth(PosData& r, TrigCache& trig) {
    const double elevation = 90.0 - unlimitedZenith(r, trig);
    const double ce = cosDeg(elevation);
    const double se = sinDeg(elevation);
    r.azim = 180.0;
    const double cecl = ce * trig.cl;
    if (std::fabs(cecl) >= 0.001) { // undefined at the poles and at the zenith
        double ca = (se * trig.sl - trig.sd) / cecl;
        if (ca > 1.0) {
            ca = 1.0;
        } else if (ca < -1.0) {
            ca = -1.0;
        }
        r.azim = 180.0 - std::acos(ca) * kSolarDegreesPerRadian;
        if (r.hrang > 0.0) {
            r.azim = 360.0 - r.azim;
        }
    }
}

// Refraction after Zimmerman, corrected for pressure and temperature.
void refraction(PosData& r) {
    double correction = 0.0; // arc seconds, then degrees
    if (r.elevetr <= 85.0) { // near the zenith the formula fails and refraction is negligible
        const double tanElev = std::tan(kSolarRadiansPerDegree * r.elevetr);
        if (r.elevetr >= 5.0) {
            correction = 58.1 / tanElev - 0.07 / std::pow(tanElev, 3) + 0.000086 / std::pow(tanElev, 5);
        } else if (r.elevetr >= -0.575) {
            const double e = r.elevetr;
            correction = 1735.0 + e * (-518.2 + e * (103.4 + e * (-12.79 + e * 0.711)));
        } else {
            correction = -20.774 / tanElev;
        }
        const double pressTemp = (r.press * 283.0) / (1013.0 * (273.0 + r.temp));
        correction *= pressTemp / 3600.0;
    }
    r.elevref = r.elevetr + correction;
    if (r.elevref < -9.0) {
        r.elevref = -9.0;
    }
    r.zenref = 90.0 - r.elevref;
    r.coszen = cosDeg(r.zenref);
}

// Kasten's relative optical air mass; -1 below the horizon.
void airMass(PosData& r) {
    if (r.zenref > 93.0) {
        r.amass = -1.0;
        r.ampress = -1.0;
        return;
    }
    r.amass = 1.0 / (cosDeg(r.zenref) + 0.50572 * std::pow(96.07995 - r.zenref, -1.6364));
    r.ampress = r.amass * r.press / 1013.0;
}

// Perez's factors that normalise the clearness index for air mass.
void primeFactors(PosData& r) {
    r.unprime = 1.031 * std::exp(-1.4 / (0.9 + 9.4 / r.amass)) + 0.1;
    r.prime = 1.0 / r.unprime;
}

void extraterrestrial(PosData& r) {
    if (r.coszen > 0.0) {
        r.etrn = r.solcon * r.erv;
        r.etr = r.etrn * r.coszen;
    } else {
        r.etrn = 0.0;
        r.etr = 0.0;
    }
}

void tiltedSurface(PosData& r) {
    const double ca = cosDeg(r.azim);
    const double cp = cosDeg(r.aspect);
    const double ct = cosDeg(r.tilt);
    const double sa = sinDeg(r.azim);
    const double sp = sinDeg(r.aspect);
    const double st = sinDeg(r.tilt);
    const double sz = sinDeg(r.zenref);
    r.cosinc = r.coszen * ct + sz * st * (ca * cp + sa * sp);
    r.etrtilt = r.cosinc > 0.0 ? r.etrn * r.cosinc : 0.0;
}

} // namespace

void initSolarPosition(PosData& record) {
    record.day = -99;
    record.daynum = -999;
    record.hour = -99;
    record.minute = -99;
    record.month = -99;
    record.second = -99;
    record.year = -99;
    record.interval = 0;
    record.function = L_ALL;
    record.latitude = -99.0;
    record.longitude = -999.0;
    record.press = 1013.0;
    record.solcon = 1367.0;
    record.temp = 15.0;
    record.aspect = 180.0;
    record.tilt = 0.0;
    record.timezone = -99.0;
    record.sbwid = 7.6;
    record.sbrad = 31.7;
    record.sbsky = 0.04;
}

std::int32_t computeSolarPosition(PosData& record) {
    if (const std::int32_t errors = validate(record); errors != 0) {
        return errors;
    }
    if (requested(record, L_DOY)) {
        dayOfYearToDate(record);
    } else {
        dateToDayOfYear(record);
    }

    TrigCache trig;
    if (requested(record, L_GEOM)) {
        geometry(record);
    }
    if (requested(record, L_ZENETR)) {
        zenithWithoutRefraction(record, trig);
    }
    if (requested(record, L_SSHA)) {
        sunsetHourAngle(record, trig);
    }
    if (requested(record, L_SBCF)) {
        shadowBand(record, trig);
    }
    if (requested(record, L_TST)) {
        trueSolarTime(record);
    }
    if (requested(record, L_SRSS)) {
        sunriseSunset(record);
    }
    if (requested(record, L_SOLAZM)) {
        azimuth(record, trig);
    }
    if (requested(record, L_REFRAC)) {
        refraction(record);
    }
    if (requested(record, L_AMASS)) {
        airMass(record);
    }
    if (requested(record, L_PRIME)) {
        primeFactors(record);
    }
    if (requested(record, L_ETR)) {
        extraterrestrial(record);
    }
    if (requested(record, L_TILT)) {
        tiltedSurface(record);
    }
    return 0;
}

} // namespace quorin::dawn
