/*
 * Checks the arithmetic of Date, Time and DateTime with tables of cases, each row holding the
 * inputs and the exact result wanted. Counts travel as std::uint64_t, so going back in time means
 * passing a wrapped negative, which minus builds. A Time has no date to carry into, so its hours
 * may run past 24 or below 0; a DateTime moves that excess into its date instead. The PrintTo
 * overloads serve both the failure messages and the traces that name the failing row.
 */
#include "heliodon/DateTime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

namespace quorin::dawn {

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay outside the
// unnamed namespace below. A type with no printer is shown as a dump of its raw bytes.
void PrintTo(const Date& date, std::ostream* out) {
    *out << date.day << '/' << date.month << '/' << date.year;
}

void PrintTo(const Time& time, std::ostream* out) {
    *out << time.hour << ':' << time.minute << ':' << time.second;
}

namespace {

// A negative count as the callers pass it: its 64-bit two's complement.
std::uint64_t minus(std::int64_t count) {
    // The sign is flipped in the signed type and the cast then wraps modulo 2^64, so minus(1) has
    // all 64 bits set and its low 32 bits still read as -1. The lowest std::int64_t must not be
    // passed, as its negation overflows.
    return static_cast<std::uint64_t>(-count);
}

TEST(DateArithmetic, LeapYearsFollowTheGregorianRule) {
    struct Case {
        std::int32_t year;
        bool leap;
    };
    // 1900 and 2100 divide by 100 but not by 400, while 0, 2000 and 2400 divide by 400. The rows
    // -4 and -100 carry the same rule into negative years.
    const Case cases[] = {{1900, false}, {2000, true}, {2023, false}, {2024, true}, {0, true},
                          {2100, false}, {2400, true}, {-4, true},    {-100, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(Date::isLeapYear(c.year), c.leap) << c.year;
    }
}

// Months fold by counting on from the neighbouring year: month 0 of 2023 is December 2022 and
// month -11 is January 2022. So {31, 0, 2023} is 31 December 2022, and one day more gives 1
// January 2023.
TEST(DateArithmetic, AddDaysStepsOverMonthAndYearEnds) {
    struct Case {
        Date start;
        std::uint64_t count;
        Date expected;
    };
    // 146097 is the length of 400 Gregorian years, 400 * 365 + 97 leap days, so adding it gives
    // the same day and month 400 years on. From 29 February 2000 it reaches 29 February 2400; the
    // extra 365 days stop at 28 February 2401, because 1 March 2401 is 366 days away.
    const Case cases[] = {
        {{31, 1, 2023}, 1, {1, 2, 2023}},
        {{28, 2, 2024}, 1, {29, 2, 2024}},
        {{28, 2, 2023}, 1, {1, 3, 2023}},
        {{31, 12, 2023}, 1, {1, 1, 2024}},
        {{1, 3, 2023}, 366, {1, 3, 2024}},
        {{15, 6, 2023}, 0, {15, 6, 2023}},
        {{1, 1, 2000}, 146097, {1, 1, 2400}},
        {{29, 2, 2000}, 146097 + 365, {28, 2, 2401}},
        // Only the low 32 bits count.
        {{1, 1, 2020}, (std::uint64_t{1} << 32) + 1, {2, 1, 2020}},
        // A day the month does not have is counted on from the month's start.
        {{31, 2, 2023}, 0, {3, 3, 2023}},
        // Negative counts go back over month and year starts instead of leaving day 0 or below.
        {{1, 3, 2023}, minus(1), {28, 2, 2023}},
        {{1, 3, 2024}, minus(1), {29, 2, 2024}},
        {{1, 1, 2024}, minus(1), {31, 12, 2023}},
        {{1, 3, 2024}, minus(366), {1, 3, 2023}},
        {{1, 1, 2400}, minus(146097), {1, 1, 2000}},
        {{0, 5, 2023}, 0, {30, 4, 2023}},
        // A month outside 1 to 12 is folded into the neighbouring years.
        {{1, 13, 2023}, 0, {1, 1, 2024}},
        {{31, 0, 2023}, 1, {1, 1, 2023}},
        {{1, -11, 2023}, 0, {1, 1, 2022}},
    };
    for (const Case& c : cases) {
        // The count is cast back to signed so that a row with minus(1) is traced as -1 and not as
        // a twenty-digit number.
        SCOPED_TRACE(testing::PrintToString(c.start) + " + " +
                     std::to_string(static_cast<std::int64_t>(c.count)));
        EXPECT_EQ(c.start.addDays(c.count), c.expected);
    }
}

TEST(DateArithmetic, ToDaysCountsFromTheFirstOfJanuaryOfYearZero) {
    struct Case {
        Date date;
        std::uint64_t days;
    };
    // 1 January 2000 is 2000 * 365 days plus the 485 leap days of the years 0 to 1999 (500 - 20 +
    // 5), which makes 730485. 1 March adds 31 + 29 to reach 730545, and month 13 of 1999 has to
    // give the same number as January 2000.
    const Case cases[] = {
        {{1, 1, 0}, 0},           {{1, 1, 1}, 366},      {{1, 1, 2000}, 730485},  {{1, 3, 2000}, 730545},
        {{31, 12, 1999}, 730484}, {{1, 1, 400}, 146097}, {{1, 13, 1999}, 730485}, {{1, 1, 2401}, 876948},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.date.toDays(), c.days) << testing::PrintToString(c.date);
    }
}

// Walking day by day through two centuries (three century years, one of them leap) must stay on
// real dates and advance the day count by exactly one each step.
TEST(DateArithmetic, DayByDayWalkStaysOnRealDatesAndCountsEveryDay) {
    Date date{1, 1, 1899};
    std::uint64_t days = date.toDays();
    int leapDays = 0;
    // The loop ends only once addDays has carried the date to 1 January 2101. The checks inside
    // are therefore ASSERTs: a step that fails to advance ends the test at once instead of looping
    // forever.
    while (date.year < 2101) {
        const Date next = date.addDays(1);
        ASSERT_GE(next.day, 1) << testing::PrintToString(next);
        ASSERT_LE(next.day, Date::daysInMonth(next.month, next.year)) << testing::PrintToString(next);
        ASSERT_EQ(next.toDays(), days + 1) << testing::PrintToString(next);
        ASSERT_EQ(next.addDays(minus(1)), date) << testing::PrintToString(next);
        if (next.month == 2 && next.day == 29) {
            ++leapDays;
        }
        date = next;
        days += 1;
    }
    // 1904 to 2096 every fourth year, 1900 and 2100 not, 2000 yes.
    EXPECT_EQ(leapDays, 49);
}

TEST(DateArithmetic, LerpTruncatesTowardTheEarlierDateAndClampsTheFraction) {
    struct Case {
        Date a;
        Date b;
        double t;
        Date expected;
    };
    const Date newYear2020{1, 1, 2020};
    const Date newYear2021{1, 1, 2021};
    // 2020 has 366 days, so its middle is 183 days after 1 January, which is 2 July from either
    // end. The last two rows show the rounding: 0.75 of two days is 1.5, cut to 2 January going
    // forward, while going back from 3 January leaves 0.5, cut to 1 January.
    const Case cases[] = {
        {newYear2020, newYear2021, 0.5, {2, 7, 2020}},    {newYear2021, newYear2020, 0.5, {2, 7, 2020}},
        {newYear2020, newYear2021, 2.0, newYear2021},     {newYear2020, newYear2021, -1.0, newYear2020},
        {newYear2021, newYear2020, 2.0, newYear2020},     {newYear2021, newYear2020, -1.0, newYear2021},
        {{1, 1, 2020}, {3, 1, 2020}, 0.75, {2, 1, 2020}}, {{3, 1, 2020}, {1, 1, 2020}, 0.75, {1, 1, 2020}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.a) + " .. " + testing::PrintToString(c.b) + " at " +
                     std::to_string(c.t));
        EXPECT_EQ(Date::lerp(c.a, c.b, c.t), c.expected);
    }
}

TEST(TimeArithmetic, AddSecondsCarriesIntoMinutesAndHoursButNeverDays) {
    struct Case {
        Time start;
        std::uint64_t count;
        Time expected;
    };
    // Each field keeps its own sign and nothing is borrowed: one second before 1:00:00 is {1, 0,
    // -1}, and -630 seconds split into -10 minutes and -30 seconds. As with days, only the low 32
    // bits count, so 2^32 + 61 adds 61 seconds.
    const Case cases[] = {
        {{23, 59, 59}, 1, {24, 0, 0}},
        {{0, 0, 0}, 3661, {1, 1, 1}},
        {{0, 0, 0}, minus(630), {0, -10, -30}},
        {{47, 59, 30}, 45, {48, 0, 15}},
        {{1, 0, 0}, minus(1), {1, 0, -1}},
        {{0, 0, 0}, (std::uint64_t{1} << 32) + 61, {0, 1, 1}},
        {{0, 0, 0}, minus(179940), {-49, -59, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.start) + " + " +
                     std::to_string(static_cast<std::int64_t>(c.count)));
        EXPECT_EQ(c.start.addSeconds(c.count), c.expected);
    }
}

TEST(TimeArithmetic, ToSecondsSignExtendsNegativeFields) {
    // The extra parentheses keep the preprocessor from splitting the macro's arguments at the
    // commas inside the braces.
    EXPECT_EQ((Time{1, 1, 1}.toSeconds()), 3661u);
    EXPECT_EQ((Time{30, 0, 0}.toSeconds()), 108000u);
    EXPECT_EQ((Time{0, -10, -30}.toSeconds()), minus(630));
}

TEST(TimeArithmetic, LerpTruncatesTowardTheEarlierTimeAndClampsTheFraction) {
    struct Case {
        Time a;
        Time b;
        double t;
        Time expected;
    };
    // Swapping the ends mirrors the fraction but not the rounding: half a second is cut to 0:00:00
    // in both directions. From 1:00:00 to -1:00:00, a quarter of the two hours is 30 minutes,
    // which leaves 0:30:00.
    const Case cases[] = {
        {{10, 0, 0}, {8, 0, 0}, 0.25, {9, 30, 0}},
        {{8, 0, 0}, {10, 0, 0}, 0.25, {8, 30, 0}},
        {{0, 0, 0}, {0, 0, 1}, 0.5, {0, 0, 0}},
        {{0, 0, 1}, {0, 0, 0}, 0.5, {0, 0, 0}},
        {{8, 0, 0}, {10, 0, 0}, 7.0, {10, 0, 0}},
        {{8, 0, 0}, {10, 0, 0}, -7.0, {8, 0, 0}},
        // Negative times are earlier than positive ones, not huge unsigned counts.
        {{-1, 0, 0}, {1, 0, 0}, 0.5, {0, 0, 0}},
        {{1, 0, 0}, {-1, 0, 0}, 0.25, {0, 30, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.a) + " .. " + testing::PrintToString(c.b) + " at " +
                     std::to_string(c.t));
        EXPECT_EQ(Time::lerp(c.a, c.b, c.t), c.expected);
    }
}

TEST(DateTimeArithmetic, AddSecondsCarriesWholeDaysIntoTheDateAndKeepsTheTimeZone) {
    struct Case {
        DateTime start;
        std::uint64_t count;
        DateTime expected;
    };
    // Whole days leave the time even when the count is 0: 48:00:00 on 1 January becomes midnight
    // on 3 January. Going back 20 seconds from 0:00:10 gives -10, which borrows a day of 86400
    // seconds and ends at 23:59:50 on the day before.
    const Case cases[] = {
        {{{31, 12, 2023}, {23, 30, 0}, 1.0}, 3600, {{1, 1, 2024}, {0, 30, 0}, 1.0}},
        {{{28, 2, 2024}, {12, 0, 0}, -5.0}, 2 * 86400, {{1, 3, 2024}, {12, 0, 0}, -5.0}},
        {{{28, 2, 2023}, {23, 59, 59}, 5.5}, 1, {{1, 3, 2023}, {0, 0, 0}, 5.5}},
        {{{1, 1, 2024}, {48, 0, 0}, 0.0}, 0, {{3, 1, 2024}, {0, 0, 0}, 0.0}},
        // Going back crosses midnight into the previous day instead of leaving negative fields.
        {{{1, 1, 2024}, {0, 0, 10}, 2.0}, minus(20), {{31, 12, 2023}, {23, 59, 50}, 2.0}},
        {{{1, 3, 2024}, {0, 30, 0}, 2.0}, minus(3600), {{29, 2, 2024}, {23, 30, 0}, 2.0}},
        {{{2, 1, 2024}, {5, 0, 0}, 2.0}, minus(60), {{2, 1, 2024}, {4, 59, 0}, 2.0}},
        {{{3, 1, 2024}, {0, 0, 0}, 2.0}, minus(2 * 86400 + 1), {{31, 12, 2023}, {23, 59, 59}, 2.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.start.date) + " " + testing::PrintToString(c.start.time) +
                     " + " + std::to_string(static_cast<std::int64_t>(c.count)));
        const DateTime result = c.start.addSeconds(c.count);
        // Comparing field by field lets a failure print the date and the time through the PrintTo
        // overloads above.
        EXPECT_EQ(result.date, c.expected.date);
        EXPECT_EQ(result.time, c.expected.time);
        EXPECT_EQ(result.timezone, c.expected.timezone);
    }
}

TEST(DateTimeArithmetic, AddDaysMovesOnlyTheDate) {
    // The 25 hours are deliberate: unlike addSeconds, addDays must not carry them into the date.
    // Sixty days after 31 December 2023 is the 60th day of 2024, 29 February.
    const DateTime start{{31, 12, 2023}, {25, 10, 5}, -3.5};
    const DateTime result = start.addDays(60);
    EXPECT_EQ(result, (DateTime{{29, 2, 2024}, {25, 10, 5}, -3.5}));
}

TEST(DateTimeEquality, ComparesEveryFieldExactly) {
    const DateTime base{{21, 6, 2023}, {14, 0, 0}, 2.0};
    EXPECT_EQ(base, (DateTime{{21, 6, 2023}, {14, 0, 0}, 2.0}));
    // The time zone is compared without a tolerance. The difference of 1e-7 would also vanish if
    // the value were narrowed to float, whose next value above 2.0 is about 2.4e-7 away.
    EXPECT_NE(base, (DateTime{{21, 6, 2023}, {14, 0, 0}, 2.0000001}));
    EXPECT_NE(base, (DateTime{{21, 6, 2023}, {14, 0, 1}, 2.0}));
    EXPECT_NE(base, (DateTime{{22, 6, 2023}, {14, 0, 0}, 2.0}));
}

} // namespace
} // namespace quorin::dawn
