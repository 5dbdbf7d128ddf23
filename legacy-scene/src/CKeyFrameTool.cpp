// Key-frame values and calendar arithmetic.
#include "QrSln/CKeyFrameTool.h"

#include <cstdint>
#include <cstring>
#include <ctime>

namespace QrSln {

namespace {

using uValue = ISlnKeyFrame::uValue;

// The ComputeValue overloads start from cleared memory, so a kind of value that fills only part of
// the union leaves the rest at zero. AreKeyFrameDifferents compares all three words, and leftover
// bytes would make equal values differ.
uValue zero() {
    uValue v;
    std::memset(&v, 0, sizeof v);
    return v;
}

uValue ofDouble(double d) {
    uValue v = zero();
    std::memcpy(&v.words[0], &d, sizeof d);
    return v;
}

// memcpy reads the double out of the union's storage without breaking the aliasing rules. The
// callers pass words 0 to 2, the ones that hold x, y and z.
double wordAsDouble(const uValue& v, int word) {
    double d = 0.0;
    std::memcpy(&d, &v.words[word], sizeof d);
    return d;
}

// A time is a signed 64-bit count of seconds in word 0, so a moment before 1970 is simply a
// negative number.
int64_t timeOf(const uValue& v) {
    int64_t t = 0;
    std::memcpy(&t, &v.words[0], sizeof t);
    return t;
}

void setTime(uValue& v, int64_t t) {
    std::memcpy(&v.words[0], &t, sizeof t);
}

constexpr int kMonthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Years divisible by 100 are leap only when 400 divides them too: 2024 and 2000 are leap years,
// 1900 is not.
bool leapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

} // namespace

// x, y and z fill words 0, 1 and 2. GetPoint, GetVector and GetUnitVector read that same layout
// back, and nothing in the value tells which of them fits, so the caller must know what it stored.
uValue CKeyFrameTool::ComputeValue(const TSlnCoord3D<double>& value) {
    uValue v = zero();
    const double xyz[3] = {value.x, value.y, value.z};
    std::memcpy(v.words, xyz, sizeof xyz);
    return v;
}

CSlnPoint CKeyFrameTool::GetPoint(const uValue& value) {
    return {wordAsDouble(value, 0), wordAsDouble(value, 1), wordAsDouble(value, 2)};
}

CSlnVector CKeyFrameTool::GetVector(const uValue& value) {
    return {wordAsDouble(value, 0), wordAsDouble(value, 1), wordAsDouble(value, 2)};
}

CSlnUnitVector CKeyFrameTool::GetUnitVector(const uValue& value) {
    return {wordAsDouble(value, 0), wordAsDouble(value, 1), wordAsDouble(value, 2)};
}

// c0 goes last: c0 = 255, c1 = 10, c2 = 20, c3 = 30 are stored as the bytes 10, 20, 30, 255.
// GetColor undoes exactly this order, so the two must change together.
uValue CKeyFrameTool::ComputeValue(const TSlnColor<unsigned char>& value) {
    uValue v = zero();
    v.bytes[0] = value.c1;
    v.bytes[1] = value.c2;
    v.bytes[2] = value.c3;
    v.bytes[3] = value.c0;
    return v;
}

TSlnColor<unsigned char> CKeyFrameTool::GetColor(const uValue& value) {
    return {value.bytes[3], value.bytes[0], value.bytes[1], value.bytes[2]};
}

uValue CKeyFrameTool::ComputeValue(const CSlnUUID& value) {
    uValue v = zero();
    std::memcpy(v.bytes, value.bytes, 16);
    return v;
}

CSlnUUID CKeyFrameTool::GetUUID(const uValue& value) {
    CSlnUUID id;
    std::memcpy(id.bytes, value.bytes, 16);
    return id;
}

// Widening to double gives float and double keys one layout: 0.5f and 0.5 are stored alike.
uValue CKeyFrameTool::ComputeValue(float value) {
    return ofDouble(static_cast<double>(value));
}

uValue CKeyFrameTool::ComputeValue(double value) {
    return ofDouble(value);
}

uValue CKeyFrameTool::ComputeValue(int value) {
    uValue v = zero();
    const int32_t i = value;
    std::memcpy(v.bytes, &i, sizeof i); // the low half of word 0 on this little-endian platform
    return v;
}

uValue CKeyFrameTool::ComputeValue(bool value) {
    uValue v = zero();
    v.bytes[0] = value ? 1 : 0;
    return v;
}

// The fields are taken as UTC. struct tm counts months from 0 and years from 1900, so March 2024
// becomes month 2 of year 124. timegm also normalises fields out of range: 32 January is stored as
// 1 February.
uValue CKeyFrameTool::ComputeValue(const ISlnTime& value) {
    std::tm broken{};
    broken.tm_sec = 0;
    broken.tm_min = value.getMinute();
    broken.tm_hour = value.getHour();
    broken.tm_mday = value.getDay();
    broken.tm_mon = value.getMonth() - 1;
    broken.tm_year = value.getYear() - 1900;
    broken.tm_isdst = 0;
    uValue v = zero();
    setTime(v, static_cast<int64_t>(::timegm(&broken)));
    return v;
}

void CKeyFrameTool::GetTime(const uValue& value, ISlnTime* time) {
    const std::time_t t = static_cast<std::time_t>(timeOf(value));
    std::tm broken{};
    // A null target, or a count of seconds that gmtime_r cannot express, leaves the caller's time
    // as it was.
    if (!time || !::gmtime_r(&t, &broken))
        return;
    time->setDay(broken.tm_mday);
    time->setHour(broken.tm_hour);
    time->setMinute(broken.tm_min);
    time->setMonth(broken.tm_mon + 1);
    time->setYear(broken.tm_year + 1900);
}

// The moment is broken down in the process's time zone, daylight saving is taken off, and the
// resulting fields are encoded as if they were UTC. In a zone one hour ahead, with summer time in
// force, 12:00 UTC reads as 14:00 local, drops to 13:00 and is stored as 13:00 UTC.
uValue CKeyFrameTool::ConvertLocalTimeToGmt(const uValue& value) {
    uValue result = value;
    const std::time_t t = static_cast<std::time_t>(timeOf(value));
    std::tm broken{};
    if (!::localtime_r(&t, &broken))
        return result;
    if (broken.tm_isdst > 0)
        broken.tm_hour -= 1; // -1 becomes hour 23 of the day before when converted
    broken.tm_isdst = 0;
    setTime(result, static_cast<int64_t>(::timegm(&broken)));
    return result;
}

bool CKeyFrameTool::AreKeyFrameDifferents(const ISlnKeyFrame& a, const ISlnKeyFrame& b) {
    const uValue va = a.getValue();
    const uValue vb = b.getValue();
    return va.words[0] != vb.words[0] || va.words[1] != vb.words[1] || va.words[2] != vb.words[2];
}

bool CKeyFrameTool::AreValueDifferents(const uValue& a, const uValue& b) {
    return a.words[0] == b.words[0] && a.words[1] == b.words[1] && a.words[2] == b.words[2];
}

bool CTimeTool::isBissextile(const ISlnTime& date) {
    return leapYear(date.getYear());
}

// The day of the month is added to the lengths of the months before it. Without a shift, 15 March
// 2024 gives 15 + 31 + 28 = 74, and the leap day makes it 75.
std::int64_t CTimeTool::dayOfMonthToDayOfYear(const ISlnTime& date, bool ignoreLeapYears,
                                              bool shiftSixMonths) {
    std::int64_t month = date.getMonth();
    if (shiftSixMonths) {
        // Month 9 becomes 15 % 12 = 3, while month 6 becomes 0 and has to be put back to 12.
        month = (month + 6) % 12;
        if (month == 0)
            month = 12;
    }
    std::int64_t day = date.getDay();
    // Months outside 1..12 count no whole months (the table is never read out of range).
    for (int m = 1; m < month && m <= 12; ++m)
        day += kMonthLengths[m - 1];
    if (!ignoreLeapYears && date.getMonth() >= 3 && isBissextile(date))
        day += 1;
    return day;
}

std::int64_t CTimeTool::dateToInteger(const ISlnTime& date, bool ignoreLeapYears, bool shiftSixMonths) {
    return dayOfMonthToDayOfYear(date, ignoreLeapYears, shiftSixMonths) * 10000 +
           std::int64_t{date.getHour()} * 10 + date.getMinute();
}

// The year must already be set in the date, since it decides the length of February. Day 60 leaves
// 29 after January: that is 29 February in a leap year, and 1 March in any other.
void CTimeTool::dayOfYearToDayAndMonth(int dayOfYear, ISlnTime& date) {
    const bool leap = isBissextile(date);
    int month = 1;
    // The loop stops at December, which takes whatever is left over: day 400 of a common year ends
    // as day 66 of month 12.
    while (month < 12) {
        const int length = kMonthLengths[month - 1] + (month == 2 && leap ? 1 : 0);
        if (dayOfYear <= length)
            break;
        dayOfYear -= length;
        ++month;
    }
    date.setMonth(month);
    date.setDay(dayOfYear);
}

bool CTimeTool::isInRange(const ISlnTime& date, const ISlnTime& start, const ISlnTime& end,
                          bool shiftSixMonths) {
    // In 64 bits: the fields of a date are whatever its maker set (day 300000 among them).
    const auto key = [shiftSixMonths](const ISlnTime& t) {
        // Leap days are ignored and the year is not part of the key, so a range recurs each year.
        return dateToInteger(t, true, shiftSixMonths);
    };
    const std::int64_t k = key(date);
    const std::int64_t ks = key(start);
    const std::int64_t ke = key(end);
    if (ke >= ks)
        return ks <= k && k <= ke;
    // The range runs over the end of the year. From 1 November (day 305) to 1 February (day 32),
    // 15 January is inside because it is not after the end, while 1 June (day 152) lies between
    // end and start and is outside.
    return !(ke < k && k < ks);
}

bool CTimeTool::datesEquals(const ISlnTime& a, const ISlnTime& b) {
    return a.getDay() == b.getDay() && a.getHour() == b.getHour() && a.getMinute() == b.getMinute() &&
           a.getMonth() == b.getMonth() && a.getYear() == b.getYear();
}

} // namespace QrSln
