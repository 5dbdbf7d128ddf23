/*
 * Checks number and text conversions against fixed expectations: lens focal length to view angle
 * and back, UTF-16 to UTF-8, and joining strings. The text tests walk tables of cases, and a
 * scoped trace names the row, so one failing row is identified while the remaining rows still run.
 */
#include "foundation/util/Conversions.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <stdexcept>
#include <string>

namespace quorin::foundation {
namespace {

TEST(Conversions, FocalLengthAndFieldOfViewFollowTheFullFrameDiagonal) {
    // Half the diagonal of a 36 x 24 mm frame is 21.633 mm: the focal length of a 90 degree view.
    EXPECT_NEAR(focalLengthFromFov(90.0), 22.133, 0.001);
    // The angle is 2 * atan(21.633 / f). For f = 22.133 that is 2 * atan(0.9774), about 88.70, so
    // feeding the result for 90 degrees straight back does not return 90: the forward conversion
    // adds 0.5 mm that the reverse one leaves in.
    EXPECT_NEAR(fovFromFocalLength(21.633), 90.0, 0.001);
    EXPECT_NEAR(fovFromFocalLength(22.133), 88.70, 0.01);
    EXPECT_NEAR(fovFromFocalLength(50.0), 46.79, 0.01);
}

TEST(Conversions, FieldOfViewRoundTripsOnceTheHalfMillimetreIsTakenOff) {
    for (const double fov : {10.0, 39.6, 60.0, 90.0, 120.0, 170.0}) {
        SCOPED_TRACE(fov);
        EXPECT_NEAR(fovFromFocalLength(focalLengthFromFov(fov) - 0.5), fov, 1e-9);
    }
}

TEST(Conversions, ConvertsUtf16ToUtf8) {
    struct Case {
        const char* name;
        const char16_t* text;
        std::string expected;
    };
    // The code points sit on the edges of each UTF-8 length: U+0080 and U+07FF are the first and
    // last of two bytes, U+0800 and U+FFFF of three, U+10000 and U+10FFFF of four.
    const Case cases[] = {
        {"empty", u"", ""},
        {"ascii", u"C:/Users/Ana", "C:/Users/Ana"},
        {"two bytes", u"\u0080\u00e9\u07ff", "\xc2\x80\xc3\xa9\xdf\xbf"},
        {"three bytes", u"\u0800\u20ac\uffff", "\xe0\xa0\x80\xe2\x82\xac\xef\xbf\xbf"},
        {"surrogate pairs", u"\U00010000\U0001F600\U0010FFFF",
         "\xf0\x90\x80\x80\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf"},
        {"stops at the first zero", u"ab\0cd", "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(toUtf8(c.text), c.expected);
    }
}

TEST(Conversions, RejectsInvalidUtf16) {
    struct Case {
        const char* name;
        const char16_t* text;
        int code;
    };
    // These are spelled as arrays of code units because a universal character name in a literal
    // may not denote a surrogate. Each needs its own closing zero, which ends the text.
    const char16_t loneHighAtEnd[] = {u'a', 0xd83d, 0};
    const char16_t highThenLetter[] = {0xd83d, u'a', 0};
    const char16_t loneLow[] = {u'a', 0xde00, u'b', 0};
    const char16_t reversedPair[] = {0xde00, 0xd83d, 0};
    const char16_t twoHighs[] = {0xd83d, 0xd83d, 0xde00, 0};
    const Case cases[] = {
        {"high surrogate at the end", loneHighAtEnd, EILSEQ},
        {"high surrogate before a letter", highThenLetter, EILSEQ},
        {"low surrogate alone", loneLow, EILSEQ},
        {"pair in the wrong order", reversedPair, EILSEQ},
        {"two high surrogates", twoHighs, EILSEQ},
        {"no text", nullptr, EINVAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            (void)toUtf8(c.text);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()),
                      "UTF16 to UTF8 failed with error code: " + std::to_string(c.code));
        }
    }
}

TEST(Conversions, JoinsPartsWithTheSeparatorBetweenEachTwo) {
    struct Case {
        std::vector<std::string> parts;
        std::string separator;
        std::string expected;
    };
    // Empty parts still count: three parts give two separators, so "", "b", "" joined by "/" is
    // "/b/".
    const Case cases[] = {
        {{}, ", ", ""},
        {{"only"}, ", ", "only"},
        {{"a", "b", "c"}, ", ", "a, b, c"},
        {{"", "b", ""}, "/", "/b/"},
        {{"x", "y"}, "", "xy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(join(c.parts, c.separator), c.expected);
    }
}

} // namespace
} // namespace quorin::foundation
