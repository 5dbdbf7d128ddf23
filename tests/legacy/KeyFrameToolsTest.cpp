// Key-frame values packed and read back, and the calendar arithmetic on the older scene
// library's dates.
#include "CSln9/ISlnTime.h"
#include "QrSln/CKeyFrameTool.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>

using QrSln::CKeyFrameTool;
using QrSln::CTimeTool;
using uValue = ISlnKeyFrame::uValue;

namespace {

// Fills the whole 24-byte value, so no word is left indeterminate when a test compares or converts
// it.
uValue words(uint64_t a, uint64_t b, uint64_t c) {
    uValue v;
    v.words[0] = a;
    v.words[1] = b;
    v.words[2] = c;
    return v;
}

// Sets the time zone for one test and puts the previous one back.
class TimeZone {
public:
    // The pointer from getenv may stop being valid once setenv changes the variable, so the old
    // zone is copied into a string first. tzset then makes the C library reread TZ; without it
    // later conversions could still use the former zone.
    explicit TimeZone(const char* zone) {
        if (const char* previous = std::getenv("TZ")) {
            m_had = true;
            m_previous = previous;
        }
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    // A variable that was absent is removed again instead of being set to an empty string, because
    // an unset TZ selects the system's default zone. The second tzset brings the C library back in
    // step.
    ~TimeZone() {
        if (m_had)
            ::setenv("TZ", m_previous.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    // Tells a TZ that was absent from one that was set but empty; m_previous alone is empty in
    // both cases.
    bool m_had = false;
    std::string m_previous;
};

} // namespace

TEST(KeyFrameTool, PacksValuesIntoWholeZeroedWords) {
    // The float is widened before packing: the first word must hold the bit pattern of the double
    // 0.5, not that of the four-byte float. 0.5 is exact in both formats, so the bits can be
    // compared directly.
    const uValue half = CKeyFrameTool::ComputeValue(0.5f);
    uint64_t bits;
    const double d = 0.5;
    std::memcpy(&bits, &d, sizeof bits);
    EXPECT_EQ(half.words[0], bits);
    EXPECT_EQ(half.words[1], 0u);
    EXPECT_EQ(half.words[2], 0u);

    const uValue colour = CKeyFrameTool::ComputeValue(CSlnColor{10, 20, 30, 40});
    // The first component of the colour is stored last: {10, 20, 30, 40} becomes the bytes 20, 30,
    // 40, 10. The array's other 20 bytes are zero by initialisation, so the memcmp also proves the
    // padding is cleared.
    const unsigned char expected[24] = {20, 30, 40, 10};
    EXPECT_EQ(std::memcmp(colour.bytes, expected, 24), 0);
    EXPECT_EQ(CKeyFrameTool::GetColor(colour), (CSlnColor{10, 20, 30, 40}));

    // Three doubles fill all three words. 1e300 lies outside the range of float, so any detour
    // through float would show.
    const uValue point = CKeyFrameTool::ComputeValue(TSlnCoord3D<double>{1.5, -2.0, 1e300});
    EXPECT_EQ(CKeyFrameTool::GetPoint(point), (CSlnPoint{1.5, -2.0, 1e300}));
    EXPECT_EQ(CKeyFrameTool::GetUnitVector(point).x, 1.5); // not normalised

    CSlnUUID id;
    // The bytes run from 0xF0 to 0xFF, so they are distinct and have the high bit set; a swapped
    // or sign-extended byte breaks the round trip.
    for (int i = 0; i < 16; ++i)
        id.bytes[i] = static_cast<unsigned char>(0xF0 + i);
    const uValue packed = CKeyFrameTool::ComputeValue(id);
    EXPECT_EQ(CKeyFrameTool::GetUUID(packed), id);
    EXPECT_EQ(packed.words[2], 0u);

    // A negative int is stored as its 32-bit pattern with the upper half of the word zero: -2
    // gives 0x00000000FFFFFFFE, not a sign-extended 64-bit value.
    EXPECT_EQ(CKeyFrameTool::ComputeValue(-2).words[0], 0xFFFFFFFEu);
    EXPECT_EQ(CKeyFrameTool::ComputeValue(true).words[0], 1u);
    EXPECT_EQ(CKeyFrameTool::ComputeValue(true).words[1], 0u);
}

// AreValueDifferents answers true for equal values, whereas AreKeyFrameDifferents answers true for
// different ones, so a caller cannot swap one for the other. The samples differ in their third
// word alone, which makes the comparison go to the end.
TEST(KeyFrameTool, ComparesValuesInTheirTwoSenses) {
    const uValue a = words(1, 2, 3);
    const uValue b = words(1, 2, 4);
    EXPECT_TRUE(CKeyFrameTool::AreValueDifferents(a, a));
    EXPECT_FALSE(CKeyFrameTool::AreValueDifferents(a, b));
    EXPECT_FALSE(CKeyFrameTool::AreKeyFrameDifferents(CSlnKeyFrame(a), CSlnKeyFrame(a)));
    EXPECT_TRUE(CKeyFrameTool::AreKeyFrameDifferents(CSlnKeyFrame(a), CSlnKeyFrame(b)));
}

TEST(KeyFrameTool, TimesAreUtcSecondsWithoutSeconds) {
    // Starts from an unrelated date so that a field GetTime failed to write would show.
    CSlnTime epoch(1999, 5, 5, 5, 5);
    CKeyFrameTool::GetTime(words(0, 0, 0), &epoch);
    EXPECT_TRUE(CTimeTool::datesEquals(epoch, CSlnTime(1970, 1, 1, 0, 0)));

    const uValue packed = CKeyFrameTool::ComputeValue(CSlnTime(2024, 2, 29, 23, 59));
    EXPECT_EQ(static_cast<int64_t>(packed.words[0]), 1709251140);
    CSlnTime back;
    CKeyFrameTool::GetTime(packed, &back);
    EXPECT_TRUE(CTimeTool::datesEquals(back, CSlnTime(2024, 2, 29, 23, 59)));

    // 59 seconds past a minute are dropped on the way back.
    CKeyFrameTool::GetTime(words(1709251140 + 59, 0, 0), &back);
    // 1709251199 is one second before 1 March; rounding to the nearest minute would give 0 here.
    EXPECT_EQ(back.getMinute(), 59);
}

TEST(KeyFrameTool, LocalTimeToGmtRemovesDaylightSavingOnly) {
    {
        const TimeZone utc("UTC");
        // The 7 and 8 show that the conversion carries the second and third words along instead of
        // clearing them.
        const uValue v = words(1720000000, 7, 8);
        const uValue converted = CKeyFrameTool::ConvertLocalTimeToGmt(v);
        EXPECT_EQ(converted.words[0], v.words[0]);
        EXPECT_EQ(converted.words[1], 7u);
        EXPECT_EQ(converted.words[2], 8u);
    }
    {
        // Central European time: summer is UTC+2 with saving, local standard time is UTC+1.
        const TimeZone paris("CET-1CEST,M3.5.0,M10.5.0/3");
        const int64_t summer = 1720000000; // 3 July 2024, 09:46:40 UTC
        // The shift is the zone's standard offset of 3600 seconds, not the 7200 that the summer
        // wall clock is ahead of UTC. The winter value below moves by the same 3600.
        EXPECT_EQ(static_cast<int64_t>(CKeyFrameTool::ConvertLocalTimeToGmt(words(summer, 0, 0)).words[0]),
                  summer + 3600);
        const int64_t winter = 1704067200; // 1 January 2024, 00:00 UTC
        EXPECT_EQ(static_cast<int64_t>(CKeyFrameTool::ConvertLocalTimeToGmt(words(winter, 0, 0)).words[0]),
                  winter + 3600);
    }
}

TEST(TimeTool, CountsDaysOfTheYear) {
    struct Case {
        CSlnTime date;
        bool ignoreLeap;
        bool shift;
        int expected;
    };
    // With the leap day ignored, 29 February and 1 March 2024 both give 60 (31 + 29 and 31 + 28 +
    // 1). The shift moves the date six months on: 15 January becomes 15 July, 181 + 15 = 196.
    const Case cases[] = {
        {CSlnTime(2024, 3, 1), false, false, 61}, {CSlnTime(2023, 3, 1), false, false, 60},
        {CSlnTime(2024, 3, 1), true, false, 60},  {CSlnTime(2024, 2, 29), false, false, 60},
        {CSlnTime(2024, 2, 29), true, false, 60}, {CSlnTime(2023, 1, 15), false, true, 196},
        {CSlnTime(2023, 6, 30), false, true, 364}, // June + 6 is December
        {CSlnTime(2000, 12, 31), false, false, 366}, {CSlnTime(1900, 12, 31), false, false, 365},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CTimeTool::dayOfMonthToDayOfYear(c.date, c.ignoreLeap, c.shift), c.expected)
            << c.date.getYear() << "-" << c.date.getMonth() << "-" << c.date.getDay();
    }
    // An hour weighs ten in the key and a minute one, so 00:10 and 01:00 on the same day both add
    // 10 and share a key. With ordinary times a day adds at most 230 + 59 = 289, well under the
    // 10000 that separates days.
    EXPECT_EQ(CTimeTool::dateToInteger(CSlnTime(2023, 1, 2, 0, 10), true, false),
              CTimeTool::dateToInteger(CSlnTime(2023, 1, 2, 1, 0), true, false));
    EXPECT_EQ(CTimeTool::dateToInteger(CSlnTime(2023, 1, 2, 13, 45), true, false), 2 * 10000 + 175);
}

TEST(TimeTool, TurnsDaysOfTheYearIntoDates) {
    CSlnTime leap(2024, 7, 7);
    CTimeTool::dayOfYearToDayAndMonth(60, leap);
    EXPECT_EQ(leap.getMonth(), 2);
    EXPECT_EQ(leap.getDay(), 29);
    CSlnTime common(2023, 7, 7);
    CTimeTool::dayOfYearToDayAndMonth(60, common);
    EXPECT_EQ(common.getMonth(), 3);
    EXPECT_EQ(common.getDay(), 1);
    // A day past the year's end is not rolled over: the eleven months before December hold 334
    // days in a common year, so 366 leaves 32. Day 0 likewise stays in January.
    CTimeTool::dayOfYearToDayAndMonth(366, common);
    EXPECT_EQ(common.getMonth(), 12);
    EXPECT_EQ(common.getDay(), 32);
    CTimeTool::dayOfYearToDayAndMonth(0, common);
    EXPECT_EQ(common.getMonth(), 1);
    EXPECT_EQ(common.getDay(), 0);
    EXPECT_TRUE(CTimeTool::isBissextile(CSlnTime(2000, 1, 1)));
    EXPECT_FALSE(CTimeTool::isBissextile(CSlnTime(2100, 1, 1)));
}

TEST(TimeTool, RangesWrapOverTheYearsEnd) {
    const CSlnTime start(2020, 12, 1, 0, 0);
    const CSlnTime end(2021, 1, 31, 23, 59);
    EXPECT_TRUE(CTimeTool::isInRange(CSlnTime(2021, 1, 5), start, end, false));
    // This date is later than the end by its full year, yet it is in range: only its place within
    // the year counts. As the start falls later in the year than the end, the range runs from
    // December through January, and June is outside.
    EXPECT_TRUE(CTimeTool::isInRange(CSlnTime(2021, 12, 20), start, end, false));
    EXPECT_FALSE(CTimeTool::isInRange(CSlnTime(2021, 6, 10), start, end, false));
    EXPECT_TRUE(CTimeTool::isInRange(start, start, end, false));
    EXPECT_TRUE(CTimeTool::isInRange(end, start, end, false));

    const CSlnTime instant(2021, 5, 5, 12, 30);
    // Equal bounds mean that single minute, not a range that wraps round the whole year.
    EXPECT_TRUE(CTimeTool::isInRange(instant, instant, instant, false));
    EXPECT_FALSE(CTimeTool::isInRange(CSlnTime(2021, 5, 5, 12, 31), instant, instant, false));

    EXPECT_FALSE(CTimeTool::datesEquals(CSlnTime(2021, 5, 5, 12, 30), CSlnTime(2022, 5, 5, 12, 30)));
}

TEST(TimeTool, KeysOfDatesFarOutsideTheCalendarDoNotOverflow) {
    // Dates are whatever their maker set: day 300000 makes a key past 32 bits, and the largest
    // fields make every part of the key overflow 32 bits.
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    const CSlnTime far(2021, 1, 300000, 23, 59);
    EXPECT_EQ(CTimeTool::dayOfMonthToDayOfYear(far, true, false), 300000);
    EXPECT_EQ(CTimeTool::dateToInteger(far, true, false), int64_t{300000} * 10000 + 230 + 59);
    // A month beyond December counts as a full common year of 365 days, which is added to the day
    // before the multiplication by 10000; hence the 64-bit arithmetic.
    EXPECT_EQ(CTimeTool::dateToInteger(CSlnTime(2021, kMax, kMax, kMax, kMax), true, false),
              (int64_t{kMax} + 365) * 10000 + int64_t{kMax} * 10 + kMax);
    const CSlnTime start(2021, 1, 1);
    const CSlnTime end(2021, 12, 31, 23, 59);
    EXPECT_FALSE(CTimeTool::isInRange(far, start, end, false));
    EXPECT_TRUE(CTimeTool::isInRange(CSlnTime(2021, 6, 1), start, far, false));
    // The end's huge hour and minute give it a key of 10000 + 11 * kMax, above the 3000000289 of
    // the start, so this range does not wrap. The key of 1 June, 1520000, lies below both.
    EXPECT_FALSE(CTimeTool::isInRange(CSlnTime(2021, 6, 1), far, CSlnTime(2021, 1, 1, kMax, kMax), false));
}
