/*
 * Checks sun positions, sunrise and sunset, the mapping of angles to scene directions, and the
 * underlying solar routine. The first tests go through compute functions that return an optional:
 * it is empty when an input is out of range, and one failed axiom is then logged, which the tests
 * read from captured standard output. Positions are compared with a reference table, with known
 * values and with each other. The later tests fill a PosData record, choose the steps by bit flags
 * in its `function` field, and read back results and a mask of error bits. Azimuths count from
 * south through west and are not reduced to one turn.
 */
#include "heliodon/SunPosition.h"
#include "heliodon/Daylight.h"
#include "heliodon/SolarPosition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace quorin::dawn {
namespace {

std::size_t countOccurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    // The search resumes one character after the start of a match, so overlapping matches count
    // too: "aa" occurs twice in "aaa". The part must not be empty, as an empty one matches at each
    // position.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// What the program logger writes to the standard output while action runs.
template <typename Action> std::string capturedLog(Action&& action) {
    // GoogleTest allows one capture of the standard output at a time, so calls must not be nested.
    // An action that throws would leave the capture open.
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}

void expectOneFailedAxiom(const std::string& log) {
    // The exact count catches an error that is reported again on its way up. The source location
    // is matched without its line number, so edits to that source do not break the tests. The
    // daylight tests use this check as well, so their failures too must be logged from
    // SunPosition.cpp.
    EXPECT_EQ(countOccurrences(log, "Failed axiom:"), 1u) << log;
    EXPECT_NE(log.find("SunPosition.cpp:"), std::string::npos) << log;
    EXPECT_NE(log.find("Failed axiom: 0 == code"), std::string::npos) << log;
}

// The difference of two angles in degrees, reduced to [-180, 180).
double angleDifference(double a, double b) {
    // fmod keeps the sign of its first operand and stays within one turn, so a single correction
    // is enough. For 539 and 181 the difference 358 becomes -2. Exactly 180 becomes -180, which
    // keeps the range half open.
    double difference = std::fmod(a - b, 360.0);
    if (difference < -180.0) {
        difference += 360.0;
    } else if (difference >= 180.0) {
        difference -= 360.0;
    }
    return difference;
}

// One row of the reference table: a place, a local standard date and time with its time zone,
// and the sun computed there by an independent ephemeris (topocentric, without refraction),
// its azimuth counted clockwise from north.
struct ReferenceRow {
    GeoCoords coords;
    DateTime dateTime;
    double elevation = 0.0;
    double azimuthFromNorth = 0.0;
};

std::vector<ReferenceRow> readReferenceTable(const std::string& path) {
    // A file that cannot be opened is not reported here and simply gives no rows; the caller has
    // to check the count.
    std::ifstream file(path);
    std::vector<ReferenceRow> rows;
    std::string line;
    std::getline(file, line); // column names
    while (std::getline(file, line)) {
        if (line.empty()) {
            continue;
        }
        // The extraction below splits on white space, so commas must go. An empty column would
        // shift later values to the left, and the last read would then fail and be reported.
        std::replace(line.begin(), line.end(), ',', ' ');
        std::istringstream fields(line);
        ReferenceRow row;
        Date& date = row.dateTime.date;
        Time& time = row.dateTime.time;
        fields >> row.coords.latitude >> row.coords.longitude >> date.year >> date.month >> date.day >>
            time.hour >> time.minute >> time.second >> row.dateTime.timezone >> row.elevation >>
            row.azimuthFromNorth;
        // A row that cannot be read marks the test as failed but is still appended, so the row
        // count stays true to the file.
        EXPECT_FALSE(fields.fail()) << "unreadable row: " << line;
        rows.push_back(row);
    }
    return rows;
}

std::string describe(const ReferenceRow& row) {
    std::ostringstream text;
    const Date& d = row.dateTime.date;
    const Time& t = row.dateTime.time;
    // showpos comes after the date and time, so only the time zone carries a sign, as in "UTC+2".
    text << row.coords.latitude << ", " << row.coords.longitude << " on " << d.day << '/' << d.month << '/'
         << d.year << ' ' << t.hour << ':' << t.minute << ':' << t.second << " UTC" << std::showpos
         << row.dateTime.timezone;
    return text.str();
}

// Agreement with the reference: the elevation wherever the reference sun is higher than the
// routine's floor of -9 degrees (and the floor itself below it), the azimuth wherever it is
// well conditioned, that is below 85 degrees of elevation.
TEST(SunPositionReference, AgreesWithAnIndependentEphemerisWithinFiveHundredthsOfADegree) {
    constexpr double kTolerance = 0.05;
    // The path is joined by the compiler, so the macro has to be defined as a string literal.
    const std::vector<ReferenceRow> rows = readReferenceTable(SOLVANE_TESTDATA_DIR "/sun-positions.csv");
    // Stops the test if the table is missing or cut short; with no rows the loop would pass
    // without checking anything.
    ASSERT_EQ(rows.size(), 16u);

    double worstElevation = 0.0;
    double worstAzimuth = 0.0;
    for (const ReferenceRow& row : rows) {
        SCOPED_TRACE(describe(row));
        const std::optional<SunPosition> sun = SunPosition::compute(row.coords, row.dateTime);
        ASSERT_TRUE(sun.has_value());
        // North is the seam of this range: just west of it the azimuth is near 540, just east of
        // it near 180.
        EXPECT_GE(sun->azimuth, 180.0);
        EXPECT_LT(sun->azimuth, 540.0);

        if (row.elevation > -9.0) {
            const double error = sun->elevation - row.elevation;
            EXPECT_NEAR(sun->elevation, row.elevation, kTolerance);
            worstElevation = std::max(worstElevation, std::abs(error));
        } else {
            // Exact equality, since the floor is a fixed value rather than a computed one.
            EXPECT_EQ(sun->elevation, -9.0);
        }
        // Near the zenith a small shift of the sun turns the azimuth a lot: at 85 degrees of
        // elevation a sideways shift of 0.05 degrees is 0.05 / cos(85) = 0.57 degrees of azimuth,
        // more than ten times the tolerance.
        if (row.elevation < 85.0) {
            // Ours counts from south through west: the reference's azimuth plus 180.
            const double error = angleDifference(sun->azimuth, row.azimuthFromNorth + 180.0);
            // The reduced difference matters at north: 180.01 against a reference of 359.99 + 180
            // = 539.99 is an error of 0.02, not of almost 360.
            EXPECT_LT(std::abs(error), kTolerance) << "azimuth " << sun->azimuth;
            worstAzimuth = std::max(worstAzimuth, std::abs(error));
        }
    }
    // Printed on success too, to show how much of the tolerance is used up.
    std::cout << "worst elevation error " << worstElevation << ", worst azimuth error " << worstAzimuth
              << '\n';
}

TEST(SunPositionCompute, GivesTheKnownPositionsWithAnUnreducedAzimuth) {
    // NaN marks an elevation that is not given. It compares unequal even to itself, so the loop
    // has to ask std::isnan.
    constexpr double kNotGiven = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        GeoCoords coords;
        DateTime dateTime;
        double elevation;
        double azimuth;
    };
    // The azimuths are easier to read less one turn. Paris has 364.08 - 360 = 4.08, just west of
    // south. Sydney has 531.06 - 360 = 171.06, which is 8.94 short of north on the western side,
    // as expected for a southern place after the sun has crossed the meridian.
    const Case cases[] = {
        {"Paris, summer afternoon", {48.8566, 2.3522}, {{21, 6, 2023}, {14, 0, 0}, 2.0}, 64.53, 364.08},
        // Only the azimuth is given for Sydney; its elevation lies just under the noon
        // altitude 90 - |latitude - declination| = 79.57, the sun having passed the meridian.
        {"Sydney, summer noon", {-33.8688, 151.2093}, {{21, 12, 2023}, {12, 0, 0}, 10.0}, kNotGiven, 531.06},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<SunPosition> sun = SunPosition::compute(c.coords, c.dateTime);
        ASSERT_TRUE(sun.has_value());
        if (std::isnan(c.elevation)) {
            EXPECT_LT(sun->elevation, 79.57);
            EXPECT_GT(sun->elevation, 79.3);
        } else {
            EXPECT_NEAR(sun->elevation, c.elevation, 0.01);
        }
        EXPECT_NEAR(sun->azimuth, c.azimuth, 0.01);
    }
}

TEST(SunPositionCompute, YearsOutsideTheValidRangeAreComputedAsTheNearestBound) {
    struct Case {
        std::int32_t year;
        std::int32_t bound;
    };
    // Each bound is tried with a year just or well outside it, and a negative year is clamped like
    // the others. The solar routine tested further down does not clamp: it answers 2051 with
    // kYearError.
    const Case cases[] = {{2100, 2050}, {2051, 2050}, {1900, 1950}, {-5, 1950}};
    const GeoCoords paris{48.8566, 2.3522};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year);
        const std::optional<SunPosition> outside =
            SunPosition::compute(paris, {{21, 6, c.year}, {14, 0, 0}, 2.0});
        const std::optional<SunPosition> bound =
            SunPosition::compute(paris, {{21, 6, c.bound}, {14, 0, 0}, 2.0});
        ASSERT_TRUE(outside.has_value());
        ASSERT_TRUE(bound.has_value());
        // Exact equality holds only if the year is replaced before anything is computed from it;
        // day, month and time are kept as given.
        EXPECT_EQ(outside->elevation, bound->elevation);
        EXPECT_EQ(outside->azimuth, bound->azimuth);
    }
}

TEST(SunPositionCompute, ADayTheMonthDoesNotHaveIsCountedOnFromTheMonthStart) {
    const GeoCoords paris{48.8566, 2.3522};
    // Both dates are day 62 of 2023: 31 + 31 for the one, 31 + 28 + 3 for the other. Only a day
    // above 31 is refused, whatever the month, as the out-of-range test below shows.
    const std::optional<SunPosition> february31 =
        SunPosition::compute(paris, {{31, 2, 2023}, {10, 0, 0}, 1.0});
    const std::optional<SunPosition> march3 = SunPosition::compute(paris, {{3, 3, 2023}, {10, 0, 0}, 1.0});
    ASSERT_TRUE(february31.has_value());
    ASSERT_TRUE(march3.has_value());
    EXPECT_EQ(february31->elevation, march3->elevation);
    EXPECT_EQ(february31->azimuth, march3->azimuth);
}

TEST(SunPositionCompute, InputsOnTheEdgeOfTheirRangesAreAccepted) {
    struct Case {
        const char* name;
        GeoCoords coords;
        DateTime dateTime;
    };
    // Hour 24 is accepted only as 24:00:00. The poles and both sides of the date line are included
    // because the limits themselves belong to the ranges.
    const Case cases[] = {
        {"time zone +12", {0.0, 0.0}, {{1, 1, 2020}, {12, 0, 0}, 12.0}},
        {"time zone -12", {0.0, 0.0}, {{1, 1, 2020}, {12, 0, 0}, -12.0}},
        {"24:00:00", {0.0, 0.0}, {{1, 1, 2020}, {24, 0, 0}, 0.0}},
        {"00:00:00", {0.0, 0.0}, {{1, 1, 2020}, {0, 0, 0}, 0.0}},
        {"23:59:59", {0.0, 0.0}, {{31, 12, 2020}, {23, 59, 59}, 0.0}},
        {"north pole", {90.0, 0.0}, {{21, 6, 2020}, {12, 0, 0}, 0.0}},
        {"south pole, date line", {-90.0, 180.0}, {{21, 6, 2020}, {12, 0, 0}, 0.0}},
        {"west date line", {10.0, -180.0}, {{21, 6, 2020}, {12, 0, 0}, -12.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<SunPosition> sun;
        const std::string log = capturedLog([&] { sun = SunPosition::compute(c.coords, c.dateTime); });
        ASSERT_TRUE(sun.has_value());
        // An accepted input must leave the log empty, so a check that merely warns would fail
        // here.
        EXPECT_EQ(log, "");
        EXPECT_GE(sun->elevation, -9.0);
        EXPECT_LE(sun->elevation, 90.0);
        EXPECT_GE(sun->azimuth, 180.0);
        // Unlike in the reference test, 540 itself is admitted.
        EXPECT_LE(sun->azimuth, 540.0);
    }
}

TEST(SunPositionCompute, FailsAndLogsOneAxiomWhenAnInputIsOutOfRange) {
    struct Case {
        const char* name;
        GeoCoords coords;
        DateTime dateTime;
    };
    const GeoCoords paris{48.8566, 2.3522};
    // Cases such as 24:01:00 break two fields at once, as the solar routine sets both the hour and
    // the minute bit for it. Still a single axiom may be logged: the whole error mask is checked
    // against 0 in one go.
    const Case cases[] = {
        {"time zone +13", paris, {{21, 6, 2023}, {14, 0, 0}, 13.0}},
        {"time zone -12.5", paris, {{21, 6, 2023}, {14, 0, 0}, -12.5}},
        {"month 0", paris, {{21, 0, 2023}, {14, 0, 0}, 2.0}},
        {"month 13", paris, {{21, 13, 2023}, {14, 0, 0}, 2.0}},
        {"day 0", paris, {{0, 6, 2023}, {14, 0, 0}, 2.0}},
        {"day 32", paris, {{32, 6, 2023}, {14, 0, 0}, 2.0}},
        {"hour 25", paris, {{21, 6, 2023}, {25, 0, 0}, 2.0}},
        {"hour -1", paris, {{21, 6, 2023}, {-1, 0, 0}, 2.0}},
        {"24:01:00", paris, {{21, 6, 2023}, {24, 1, 0}, 2.0}},
        {"24:00:01", paris, {{21, 6, 2023}, {24, 0, 1}, 2.0}},
        {"minute 60", paris, {{21, 6, 2023}, {14, 60, 0}, 2.0}},
        {"second -1", paris, {{21, 6, 2023}, {14, 0, -1}, 2.0}},
        {"latitude 90.5", {90.5, 0.0}, {{21, 6, 2023}, {14, 0, 0}, 2.0}},
        {"longitude -180.5", {0.0, -180.5}, {{21, 6, 2023}, {14, 0, 0}, 2.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts out holding a value, so that the empty result can come only from compute.
        std::optional<SunPosition> sun{SunPosition{}};
        const std::string log = capturedLog([&] { sun = SunPosition::compute(c.coords, c.dateTime); });
        EXPECT_FALSE(sun.has_value());
        expectOneFailedAxiom(log);
    }
}

// Compares field by field, so a failure names the field, and times with negative fields need no
// special handling.
void expectTime(const Time& actual, const Time& expected) {
    EXPECT_EQ(actual.hour, expected.hour);
    EXPECT_EQ(actual.minute, expected.minute);
    EXPECT_EQ(actual.second, expected.second);
}

TEST(DaylightCompute, GivesSunriseAndSunsetInLocalStandardTimeIncludingPolarDaysAndNights) {
    struct Case {
        const char* name;
        GeoCoords coords;
        Date date;
        double timezone;
        Time sunrise;
        Time sunset;
    };
    // Days without a sunrise or sunset are told by times outside any day. In polar night the
    // sunrise is 49:59 and the sunset -49:-59, so no time of day lies between them; under the
    // midnight sun the two are swapped and each time of day does. The Paris pair is centred on
    // 13:52:19.5: the place lies 27.65 degrees west of its zone's meridian, which delays noon by
    // 110.6 minutes, and the equation of time adds the rest.
    const Case cases[] = {
        {"Paris, summer solstice", {48.8566, 2.3522}, {21, 6, 2023}, 2.0, {5, 53, 21}, {21, 51, 18}},
        {"80 north, polar night", {80.0, 0.0}, {21, 12, 2023}, 0.0, {49, 59, 0}, {-49, -59, 0}},
        {"80 north, midnight sun", {80.0, 0.0}, {21, 6, 2023}, 0.0, {-49, -59, 0}, {49, 59, 0}},
        {"80 south, midnight sun", {-80.0, 0.0}, {21, 12, 2023}, 0.0, {-49, -59, 0}, {49, 59, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Daylight> daylight = Daylight::compute(c.coords, c.date, c.timezone);
        ASSERT_TRUE(daylight.has_value());
        expectTime(daylight->sunrise, c.sunrise);
        expectTime(daylight->sunset, c.sunset);
    }
}

// A place far east of its time zone's meridian (60 west in zone -12 lies 120 degrees east of
// it) sees the sun rise before local midnight: the sunrise comes out with negative fields. On the
// equator the day lasts twelve hours without refraction, whatever the date.
TEST(DaylightCompute, KeepsASunriseBeforeLocalMidnightAsNegativeFields) {
    const std::optional<Daylight> daylight = Daylight::compute({0.0, -60.0}, {20, 3, 2023}, -12.0);
    ASSERT_TRUE(daylight.has_value());
    // Made signed before they are compared and subtracted, since the sunrise is negative here.
    const auto sunriseSeconds = static_cast<std::int64_t>(daylight->sunrise.toSeconds());
    const auto sunsetSeconds = static_cast<std::int64_t>(daylight->sunset.toSeconds());
    // Solar noon near 04:00 local time, shifted by the equation of time (about -7 minutes).
    EXPECT_GT(sunriseSeconds, -2 * 3600);
    EXPECT_LT(sunriseSeconds, -3600 - 30 * 60);
    // The time is split towards zero and each field carries the sign: -01:53 is hour -1 and minute
    // -53, not hour -2 and minute 7.
    EXPECT_EQ(daylight->sunrise.hour, -1);
    EXPECT_LE(daylight->sunrise.minute, 0);
    EXPECT_LE(daylight->sunrise.second, 0);
    // Two seconds of slack allow for both ends being given in whole seconds.
    EXPECT_NEAR(static_cast<double>(sunsetSeconds - sunriseSeconds), 12.0 * 3600.0, 2.0);
}

TEST(DaylightCompute, FailsAndLogsOneAxiomWhenAnInputIsOutOfRange) {
    struct Case {
        const char* name;
        GeoCoords coords;
        Date date;
        double timezone;
    };
    // One case each for time zone, date and place: the three arguments must all be checked,
    // although no time of day is passed.
    const Case cases[] = {
        {"time zone +13", {48.8566, 2.3522}, {21, 6, 2023}, 13.0},
        {"month 13", {48.8566, 2.3522}, {21, 13, 2023}, 2.0},
        {"latitude -91", {-91.0, 2.3522}, {21, 6, 2023}, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<Daylight> daylight{Daylight{}};
        const std::string log =
            capturedLog([&] { daylight = Daylight::compute(c.coords, c.date, c.timezone); });
        EXPECT_FALSE(daylight.has_value());
        expectOneFailedAxiom(log);
    }
}

TEST(SunDirection, MapsElevationAndAzimuthToSceneAxes) {
    struct Case {
        const char* name;
        double elevation;
        double azimuth;
        glm::vec3 expected;
    };
    // The expected vectors follow x = -cos(elevation) sin(azimuth), y = sin(elevation), z =
    // cos(elevation) cos(azimuth). For 45 and 45 that gives -0.5, 0.7071 and 0.5. At the zenith
    // the cosine of the elevation is 0, so the azimuth of 123 has no effect. An azimuth of 450
    // must give the same as 90, because computed positions are not reduced.
    const Case cases[] = {
        {"south", 0.0, 0.0, {0.0f, 0.0f, 1.0f}},
        {"west", 0.0, 90.0, {-1.0f, 0.0f, 0.0f}},
        {"north", 0.0, 180.0, {0.0f, 0.0f, -1.0f}},
        {"east", 0.0, 270.0, {1.0f, 0.0f, 0.0f}},
        {"west, unreduced", 0.0, 450.0, {-1.0f, 0.0f, 0.0f}},
        {"zenith", 90.0, 123.0, {0.0f, 1.0f, 0.0f}},
        {"nadir", -90.0, 0.0, {0.0f, -1.0f, 0.0f}},
        {"south-west, 45 up", 45.0, 45.0, {-0.5f, 0.70710678f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const glm::vec3 v = sunDirection(c.elevation, c.azimuth);
        EXPECT_NEAR(v.x, c.expected.x, 1e-6);
        EXPECT_NEAR(v.y, c.expected.y, 1e-6);
        EXPECT_NEAR(v.z, c.expected.z, 1e-6);
        const glm::vec3 fromPosition = SunPosition{c.elevation, c.azimuth}.direction();
        // Exact, as the method has to go through the same computation as the free function.
        EXPECT_EQ(fromPosition, v);
    }
}

TEST(SunDirection, PlacesMapToTheUnitSphereWithLatitudeAsElevation) {
    // At the pole the longitude drops out, so 45 is as good as any. Latitude and longitude 0 point
    // along +z, the axis that stands for south in sun directions.
    const glm::vec3 pole = GeoCoords{90.0, 45.0}.toVec3();
    EXPECT_NEAR(pole.y, 1.0f, 1e-6);
    const glm::vec3 origin = GeoCoords{0.0, 0.0}.toVec3();
    EXPECT_NEAR(origin.z, 1.0f, 1e-6);
    const glm::vec3 place = GeoCoords{48.8566, 2.3522}.toVec3();
    EXPECT_EQ(place, sunDirection(48.8566, 2.3522));
}

TEST(SunPositionMix, MixesEachAngleWithTheFractionClamped) {
    const SunPosition a{10.0, 200.0};
    const SunPosition b{50.0, 400.0};
    struct Case {
        double t;
        double elevation;
        double azimuth;
    };
    // A quarter of the way gives 10 + 0.25 * 40 = 20 and 200 + 0.25 * 200 = 250. The azimuth is
    // mixed as a plain number and not along the shorter arc: halfway is 300, whereas reducing 400
    // to 40 first would give 120. Fractions below 0 or above 1 give the nearer end.
    const Case cases[] = {{0.25, 20.0, 250.0}, {-1.0, 10.0, 200.0}, {2.0, 50.0, 400.0}, {0.5, 30.0, 300.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        const SunPosition mixed = mixClamped(a, b, c.t);
        EXPECT_DOUBLE_EQ(mixed.elevation, c.elevation);
        EXPECT_DOUBLE_EQ(mixed.azimuth, c.azimuth);
    }
}

TEST(HeliodonValueEquality, PlacesAndSunPositionsAreEqualWithinTheirTolerances) {
    // The latitudes differ by 0.0004 and count as equal, while 0.001 does not; for sun positions
    // 0.04 passes and 0.05 does not. Equality within a tolerance is not transitive in general, so
    // such values make poor keys for lookups.
    EXPECT_EQ((GeoCoords{48.8566, 2.3522}), (GeoCoords{48.8570, 2.3522}));
    EXPECT_NE((GeoCoords{0.0, 0.0}), (GeoCoords{0.001, 0.0}));
    EXPECT_NE((GeoCoords{0.0, 0.0}), (GeoCoords{0.0, -0.002}));
    EXPECT_EQ((SunPosition{30.0, 180.0}), (SunPosition{30.04, 180.0}));
    EXPECT_NE((SunPosition{30.0, 180.0}), (SunPosition{30.05, 180.0}));
    EXPECT_NE((SunPosition{30.0, 180.0}), (SunPosition{30.0, 180.06}));
}

// The solar routine itself, on its own record.

PosData validRecord(std::int32_t steps) {
    PosData record;
    // Has to come first, as it writes defaults into the record, `function` among them, which would
    // undo the values set below. The day of the year is not filled in here, so a caller that asks
    // for both L_GEOM and L_DOY must set `daynum` itself.
    initSolarPosition(record);
    record.latitude = 40.0;
    record.longitude = -105.0;
    record.timezone = -7.0;
    record.year = 2020;
    record.month = 7;
    record.day = 1;
    record.hour = 12;
    record.minute = 0;
    record.second = 0;
    record.function = steps;
    return record;
}

TEST(SolarPositionRoutine, AnUnfilledRecordFailsOnEveryDateTimeAndPlaceInput) {
    PosData record;
    initSolarPosition(record);
    // The defaults request all steps, including refraction, tilt and shadow band. As the mask
    // below has no bits for those, their default inputs must be in range, while date, time and
    // place start out of range so that a forgotten one is noticed.
    EXPECT_EQ(record.function, L_ALL);
    EXPECT_EQ(record.press, 1013.0);
    EXPECT_EQ(record.temp, 15.0);
    // L_DOY is among the defaults, so the day of the year is checked rather than month and day.
    EXPECT_EQ(computeSolarPosition(record), kYearError | kDayNumberError | kHourError | kMinuteError |
                                                kSecondError | kTimezoneError | kLatitudeError |
                                                kLongitudeError);
}

TEST(SolarPositionRoutine, ValidationSetsOneBitPerInputOutOfRange) {
    // `spoil` breaks an otherwise valid record. It is a plain function pointer, so the lambdas in
    // the table cannot capture anything.
    struct Case {
        const char* name;
        void (*spoil)(PosData&);
        std::int32_t steps;
        std::int32_t errors;
    };
    constexpr std::int32_t kGeometry = L_GEOM | L_ZENETR;
    const Case cases[] = {
        {"year", [](PosData& r) { r.year = 2051; }, kGeometry, kYearError},
        {"month", [](PosData& r) { r.month = 13; }, kGeometry, kMonthError},
        {"day", [](PosData& r) { r.day = 32; }, kGeometry, kDayError},
        {"day of year", [](PosData& r) { r.daynum = 367; }, kGeometry | L_DOY, kDayNumberError},
        {"hour", [](PosData& r) { r.hour = 25; }, kGeometry, kHourError},
        {"minute", [](PosData& r) { r.minute = -1; }, kGeometry, kMinuteError},
        {"second", [](PosData& r) { r.second = 60; }, kGeometry, kSecondError},
        {"24 with minutes",
         [](PosData& r) {
             // Hour 24 is legal only as the very end of the day. With minutes left over, both
             // fields are reported, as either could be the wrong one.
             r.hour = 24;
             r.minute = 1;
         },
         kGeometry, kHourError | kMinuteError},
        {"24 with seconds",
         [](PosData& r) {
             r.hour = 24;
             r.second = 1;
         },
         kGeometry, kHourError | kSecondError},
        {"time zone", [](PosData& r) { r.timezone = 12.5; }, kGeometry, kTimezoneError},
        {"interval", [](PosData& r) { r.interval = 28801; }, kGeometry, kIntervalError},
        {"latitude", [](PosData& r) { r.latitude = -90.1; }, kGeometry, kLatitudeError},
        {"longitude", [](PosData& r) { r.longitude = 180.1; }, kGeometry, kLongitudeError},
        {"temperature", [](PosData& r) { r.temp = -101.0; }, kGeometry | L_REFRAC, kTemperatureError},
        {"pressure", [](PosData& r) { r.press = 2001.0; }, kGeometry | L_REFRAC, kPressureError},
        {"negative pressure", [](PosData& r) { r.press = -1.0; }, kGeometry | L_REFRAC, kPressureError},
        {"tilt", [](PosData& r) { r.tilt = 181.0; }, kGeometry | L_TILT, kTiltError},
        {"aspect", [](PosData& r) { r.aspect = -361.0; }, kGeometry | L_TILT, kAspectError},
        {"band width", [](PosData& r) { r.sbwid = 0.5; }, kGeometry | L_SBCF, kShadowBandWidthError},
        {"band radius", [](PosData& r) { r.sbrad = 101.0; }, kGeometry | L_SBCF, kShadowBandRadiusError},
        {"band sky", [](PosData& r) { r.sbsky = 1.5; }, kGeometry | L_SBCF, kShadowBandSkyError},
        // Inputs of steps that were not requested are not checked.
        {"pressure without refraction", [](PosData& r) { r.press = 3000.0; }, kGeometry, 0},
        {"temperature without refraction", [](PosData& r) { r.temp = 200.0; }, kGeometry, 0},
        {"tilt without the tilt step", [](PosData& r) { r.tilt = 400.0; }, kGeometry, 0},
        {"month with the day of year as input",
         [](PosData& r) {
             // With L_DOY the month is an output, so a bad one on entry does not matter: day 100
             // of 2020, a leap year, is 9 April, since 31 + 29 + 31 = 91.
             r.month = 0;
             r.daynum = 100;
         },
         kGeometry | L_DOY, 0},
        {"place without geometry", [](PosData& r) { r.latitude = 100.0; }, L_REFRAC, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new record for each case, so that one case's bad value cannot add bits to the next.
        // The mask is compared whole, and an extra bit fails just like a missing one.
        PosData record = validRecord(c.steps);
        c.spoil(record);
        EXPECT_EQ(computeSolarPosition(record), c.errors);
    }
}

TEST(SolarPositionRoutine, ConvertsBetweenDayOfYearAndMonthAndDayInTheChosenDirection) {
    struct Case {
        std::int32_t year;
        std::int32_t daynum;
        std::int32_t month;
        std::int32_t day;
    };
    // Day 60 is 29 February in 2024 (31 + 29) but 1 March in 2023 (31 + 28 + 1). The year 2000 is
    // a leap year despite ending a century, so its day 61 is 1 March. 2050 is the last valid year.
    const Case cases[] = {
        {2024, 60, 2, 29}, {2023, 60, 3, 1}, {2024, 366, 12, 31},
        {2023, 1, 1, 1},   {2000, 61, 3, 1}, {2050, 32, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + " day " + std::to_string(c.daynum));
        // With L_DOY the day of the year is the input and month and day are overwritten; the
        // values left by validRecord must not survive.
        PosData fromDayNumber = validRecord(L_GEOM | L_DOY);
        fromDayNumber.year = c.year;
        fromDayNumber.daynum = c.daynum;
        ASSERT_EQ(computeSolarPosition(fromDayNumber), 0);
        EXPECT_EQ(fromDayNumber.month, c.month);
        EXPECT_EQ(fromDayNumber.day, c.day);

        // Without L_DOY the direction is reversed: month and day are the input and `daynum` is
        // filled in.
        PosData fromDate = validRecord(L_GEOM);
        fromDate.year = c.year;
        fromDate.month = c.month;
        fromDate.day = c.day;
        ASSERT_EQ(computeSolarPosition(fromDate), 0);
        EXPECT_EQ(fromDate.daynum, c.daynum);
    }
}

// Without L_GEOM nothing is validated; a day of year or month outside the table must neither be
// read past it nor change the record's date.
TEST(SolarPositionRoutine, LeavesAnUnvalidatedDateOutsideTheTableUnconverted) {
    PosData fromDayNumber = validRecord(L_DOY);
    fromDayNumber.daynum = 0;
    ASSERT_EQ(computeSolarPosition(fromDayNumber), 0);
    // 7 and 1 are the month and day set by validRecord, so they show that nothing was written.
    EXPECT_EQ(fromDayNumber.month, 7);
    EXPECT_EQ(fromDayNumber.day, 1);

    PosData fromDate = validRecord(0);
    fromDate.month = 40;
    // Set to a recognisable value beforehand, so that a conversion of month 40 would show up as a
    // change. The return value is still 0, because no step that validates was requested.
    fromDate.daynum = 123;
    ASSERT_EQ(computeSolarPosition(fromDate), 0);
    EXPECT_EQ(fromDate.daynum, 123);
}

TEST(SolarPositionRoutine, RefractionLiftsALowSunByAboutHalfADegree) {
    // Reykjavik just before midnight at midsummer: the sun grazes the horizon.
    PosData record = validRecord(L_GEOM | L_ZENETR | L_REFRAC);
    // The place lies 21.9426 degrees west of its zone's meridian, so solar time is about 88
    // minutes behind the clock and the sun is still sinking at 23:30.
    record.latitude = 64.1466;
    record.longitude = -21.9426;
    record.timezone = 0.0;
    record.month = 6;
    record.day = 21;
    record.hour = 23;
    record.minute = 30;
    ASSERT_EQ(computeSolarPosition(record), 0);
    // Checked first and fatally, since refraction depends strongly on the elevation near the
    // horizon and the bounds below hold only for a sun this low.
    ASSERT_NEAR(record.elevetr, 0.64, 0.01);
    EXPECT_GT(record.elevref - record.elevetr, 0.3);
    EXPECT_LT(record.elevref - record.elevetr, 0.5);
    EXPECT_NEAR(record.zenref, 90.0 - record.elevref, 1e-12);
}

// The irradiance steps, which the heliodon never requests, checked against the geometry they
// describe: air mass near 1/cos(zenith) for a high sun, and a panel turned to face the sun
// receiving the full normal irradiance.
TEST(SolarPositionRoutine, IrradianceStepsAgreeWithTheGeometry) {
    // L_DOY is taken out because validRecord gives month and day but no day of the year; with the
    // flag set the record would be refused.
    PosData record = validRecord(L_ALL & ~L_DOY);
    ASSERT_EQ(computeSolarPosition(record), 0);
    // 1/cos(zenith) approximates the air mass only for a high sun, so the comparison below depends
    // on this. Near the horizon it would grow without limit.
    ASSERT_LT(record.zenref, 30.0);
    EXPECT_NEAR(record.amass, 1.0 / std::cos(record.zenref * 0.017453292519943295), 0.002);
    EXPECT_NEAR(record.etrn, 1367.0 * record.erv, 1e-9);
    EXPECT_NEAR(record.etr, record.etrn * record.coszen, 1e-9);
    EXPECT_GT(record.erv, 0.96); // July: the earth near aphelion
    EXPECT_LT(record.erv, 0.975);
    EXPECT_NEAR(record.prime * record.unprime, 1.0, 1e-12);

    PosData facing = validRecord(L_ALL & ~L_DOY);
    // Tilting the panel by the zenith angle and turning it to the sun's azimuth points its normal
    // at the sun. Both angles come from the first run, so the two records must share place, date
    // and time. The angle of incidence is then 0 and its cosine 1.
    facing.tilt = record.zenref;
    facing.aspect = record.azim;
    ASSERT_EQ(computeSolarPosition(facing), 0);
    EXPECT_NEAR(facing.cosinc, 1.0, 1e-9);
    EXPECT_NEAR(facing.etrtilt, facing.etrn, 1e-6);

    // Noon at 105 west in zone -7 is close to solar noon: true solar time near 720 minutes, the
    // equation of time of early July about -4 minutes, and a sunset hour angle above 90 degrees.
    EXPECT_NEAR(record.tst, 720.0 - 4.0, 1.5);
    EXPECT_NEAR(record.eqntim, -4.0, 1.5);
    // The sunset hour angle covers half the day at 15 degrees an hour. A northern July day is
    // longer than twelve hours, so its half exceeds 90 degrees.
    EXPECT_GT(record.ssha, 90.0);
    EXPECT_GT(record.sbcf, 1.0);
}

} // namespace
} // namespace quorin::dawn
