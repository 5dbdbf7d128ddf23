#pragma once

#include "CSln9/ISlnTime.h"
#include "CSln9/SlnTypes.h"
#include "QrSln/SlnExport.h"

#include <cstdint>

namespace QrSln {

// Packs typed values into the 24-byte value of a key frame of the older scene library and reads
// them back. Every packing writes the whole value (what is not named is zero). Times are 64-bit
// counts of seconds since 1 January 1970 UTC, in word 0.
class SLN_EXPORT CKeyFrameTool {
public:
    using uValue = ISlnKeyFrame::uValue;

    static uValue ComputeValue(const TSlnCoord3D<double>& value);
    static CSlnPoint GetPoint(const uValue& value);
    static CSlnVector GetVector(const uValue& value);
    // Not normalised.
    static CSlnUnitVector GetUnitVector(const uValue& value);
    // Bytes 0, 1, 2 take c1, c2, c3 and byte 3 takes c0.
    static uValue ComputeValue(const TSlnColor<unsigned char>& value);
    static TSlnColor<unsigned char> GetColor(const uValue& value);
    static uValue ComputeValue(const CSlnUUID& value);
    static CSlnUUID GetUUID(const uValue& value);
    static uValue ComputeValue(float value); // widened to a double
    static uValue ComputeValue(double value);
    static uValue ComputeValue(int value);
    static uValue ComputeValue(bool value);
    // The date and time read as UTC, seconds 0.
    static uValue ComputeValue(const ISlnTime& value);
    // Word 0 read as a UTC time; nothing is written when it cannot be broken down.
    static void GetTime(const uValue& value, ISlnTime* time);
    // The local standard time of the instant in word 0 (daylight saving removed), expressed as
    // a UTC time value; the other words are copied.
    static uValue ConvertLocalTimeToGmt(const uValue& value);
    // True when the values of the two key frames differ in any word.
    static bool AreKeyFrameDifferents(const ISlnKeyFrame& a, const ISlnKeyFrame& b);
    // True when the two values are EQUAL in all three words (the opposite sense of
    // AreKeyFrameDifferents; kept as callers of the library know it).
    static bool AreValueDifferents(const uValue& a, const uValue& b);
};

// Calendar arithmetic on the older scene library's date and time.
class SLN_EXPORT CTimeTool {
public:
    // Gregorian leap year of the date's year.
    static bool isBissextile(const ISlnTime& date);
    // Day of the year; shiftSixMonths counts the month six months on (the same season on the
    // other hemisphere); the leap day is added from March of a leap year unless ignored.
    // Counted in 64 bits, so that no value of the date's fields can overflow.
    static std::int64_t dayOfMonthToDayOfYear(const ISlnTime& date, bool ignoreLeapYears,
                                              bool shiftSixMonths);
    // Day of the year × 10000 + hour × 10 + minute (the hour counts ten, as stored files know it),
    // in 64 bits.
    static std::int64_t dateToInteger(const ISlnTime& date, bool ignoreLeapYears, bool shiftSixMonths);
    // Sets month and day from a day of the year (December takes whatever remains).
    static void dayOfYearToDayAndMonth(int dayOfYear, ISlnTime& date);
    // Whether the date lies from start to end, both included; a range whose end is before its
    // start wraps over the year's end. Leap days are ignored.
    static bool isInRange(const ISlnTime& date, const ISlnTime& start, const ISlnTime& end,
                          bool shiftSixMonths);
    static bool datesEquals(const ISlnTime& a, const ISlnTime& b);
};

} // namespace QrSln
