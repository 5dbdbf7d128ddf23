/*
 * Runs small Lua scripts through the engine and checks that the vector, matrix, date, time and sun
 * values they build behave as their C++ counterparts do. A test hands over script text; evaluate()
 * brings a result back as a C++ value, failure() brings back an error text, and the recorder
 * captures what print writes. Expected values come either from the same operation done in C++ or
 * from numbers written out by hand. The helpers of a test share one Lua state, so globals set by
 * one script are visible to the next one in that test.
 */
#include "script/support/ScriptOutput.h"

#include "heliodon/Date.h"
#include "heliodon/DateTime.h"
#include "heliodon/Daylight.h"
#include "heliodon/GeoCoords.h"
#include "heliodon/SunPosition.h"
#include "heliodon/Time.h"
#include "script/LuaEngineImpl.h"

#include "sol/sol.hpp"

#include <glm/glm.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace quorin::dawn {
namespace {

using Integer = lua_Integer;

// One engine per test, with its output recorded.
class ScriptValues : public testing::Test {
protected:
    // The value of a script expression, read back as T.
    template <typename T> T evaluate(const std::string& expression) {
        // The expression becomes the right side of an assignment to the global `result`, so it
        // must be a single expression; statements have to be wrapped in a function that is called
        // on the spot. A failed check does not stop the test, and a script that raises never
        // reaches the assignment, so the read below then finds whatever `result` held before.
        EXPECT_TRUE(lua.runString("result = " + expression)) << expression << ": " << lua.lastError();
        return sol::state_view(lua.luaState()).get<T>("result");
    }

    // The error text of a statement that must fail.
    std::string failure(const std::string& code) {
        // The check is not fatal: if the code unexpectedly runs, the caller still gets the
        // engine's last error text and compares that, so the first reported failure is the one to
        // read.
        EXPECT_FALSE(lua.runString(code)) << code;
        return lua.lastError();
    }

    // Declared before the recorder, which is built from it. Members are destroyed in reverse
    // order, so the engine also outlives the recorder.
    LuaEngineImpl lua;
    test::RecordingScriptOutput output{lua};
};

TEST_F(ScriptValues, VectorArithmeticMatchesGlm) {
    struct Vec3Case {
        const char* expression;
        glm::vec3 expected;
    };
    const glm::vec3 a(1, 2, 3);
    const glm::vec3 b(-4, 0.5F, 8);
    // The expected side is computed by glm from the same inputs and compared exactly, without a
    // tolerance, so a binding that rounds differently, say by multiplying by a reciprocal where
    // glm divides, can fail in the last bit. The cross product, for one, is (2*8 - 3*0.5, 3*-4 -
    // 1*8, 1*0.5 - 2*-4) = (14.5, -20, 8.5).
    const Vec3Case vec3Cases[] = {
        {"Vec3()", glm::vec3(0)},
        {"Vec3(2)", glm::vec3(2)},
        {"Vec3(1, 2, 3) + Vec3(-4, 0.5, 8)", a + b},
        {"Vec3(1, 2, 3) - Vec3(-4, 0.5, 8)", a - b},
        {"Vec3(1, 2, 3) * 0.1", a * 0.1F},
        {"0.1 * Vec3(1, 2, 3)", 0.1F * a},
        {"Vec3(1, 2, 3) / 3", a / 3.0F},
        {"-Vec3(1, 2, 3)", -a},
        {"Vec3(1, 2, 3):cross(Vec3(-4, 0.5, 8))", glm::cross(a, b)},
    };
    for (const Vec3Case& c : vec3Cases) {
        EXPECT_EQ(evaluate<glm::vec3>(c.expression), c.expected) << c.expression;
    }
    EXPECT_EQ(evaluate<double>("Vec3(1, 2, 3):dot(Vec3(-4, 0.5, 8))"), static_cast<double>(glm::dot(a, b)));
    // 0.1 is rounded to a float when stored and widened again when read, so the script sees about
    // 0.1000000015, which is not equal to the Lua number 0.1.
    EXPECT_EQ(evaluate<double>("Vec3(0.1).x"), static_cast<double>(0.1F)) << "fields are single precision";

    EXPECT_EQ(evaluate<glm::vec2>("Vec2(1, 2) * 3 - Vec2(0.5)"), glm::vec2(1, 2) * 3.0F - glm::vec2(0.5F));
    EXPECT_EQ(evaluate<glm::vec2>("-Vec2(1, -2) / 4"), -glm::vec2(1, -2) / 4.0F);
    const glm::vec4 v(1, -2, 3, 0.25F);
    EXPECT_EQ(evaluate<glm::vec4>("2 * Vec4(1, -2, 3, 0.25) + Vec4(1)"), 2.0F * v + glm::vec4(1));
    // Vec4 is negated as zero minus the vector. Equality cannot tell that from a flipped sign
    // where a component is 0; the printed forms in TextFormsAreGlms do.
    EXPECT_EQ(evaluate<glm::vec4>("-Vec4(1, -2, 3, 0.25)"), glm::vec4(0) - v);
    EXPECT_EQ(evaluate<double>("Vec4(1, -2, 3, 0.25):dot(Vec4(2))"),
              static_cast<double>(glm::dot(v, glm::vec4(2))));
}

TEST_F(ScriptValues, UnsignedVectorsStayIntegers) {
    struct Case {
        const char* expression;
        glm::uvec2 expected;
    };
    // Scaling multiplies first and converts afterwards: (3, 4) * 0.5 is (1.5, 2) and is cut to (1,
    // 2), where converting 0.5 first would give (0, 0). Negative products are cut towards zero and
    // then wrap modulo 2^32: (3, 4) * -1.5 is (-4.5, -6), so -4 and -6, stored as 4294967292 and
    // 4294967290. Sums and integer products wrap the same way, as 65536 * 65536 = 2^32 gives 0.
    const Case cases[] = {
        {"Vec2ui()", glm::uvec2(0)},
        {"Vec2ui(7)", glm::uvec2(7)},
        {"Vec2ui(3, 4) * 2", glm::uvec2(6, 8)},
        {"2 * Vec2ui(3, 4)", glm::uvec2(6, 8)},
        {"Vec2ui(3, 4) * 0.5", glm::uvec2(1, 2)},
        {"0.5 * Vec2ui(3, 4)", glm::uvec2(1, 2)},
        {"Vec2ui(3, 4) * -1.5", glm::uvec2(4294967292U, 4294967290U)},
        {"Vec2ui(7, 9) / 2", glm::uvec2(3, 4)},
        {"Vec2ui(0, 0) - Vec2ui(1, 0)", glm::uvec2(4294967295U, 0)},
        {"Vec2ui(4294967295, 1) + Vec2ui(1, 1)", glm::uvec2(0, 2)},
        {"Vec2ui(65536, 1) * 65536", glm::uvec2(0, 65536)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(evaluate<glm::uvec2>(c.expression), c.expected) << c.expression;
    }
    // In Lua 5 == 5.0 holds, so comparing the value alone would not notice a field that came back
    // as a float; math.type does.
    EXPECT_TRUE(
        lua.runString("local v = Vec2ui(1, 2) v.x = 5 assert(v.x == 5 and math.type(v.x) == 'integer')"));
    EXPECT_EQ(evaluate<glm::bvec2>("Bvec2(true)"), glm::bvec2(true, true));
    EXPECT_EQ(evaluate<glm::bvec2>("Bvec2()"), glm::bvec2(false, false));
}

TEST_F(ScriptValues, MatrixArithmeticMatchesGlm) {
    // The vectors are the columns of the matrix, in glm's order, so c3 is the last column and not
    // the bottom row.
    const glm::vec4 c0(1, 2, 0, 0);
    const glm::vec4 c1(0, 1, 3, 0);
    const glm::vec4 c2(4, 0, 1, 0);
    const glm::vec4 c3(5, 6, 7, 1);
    const glm::mat4 m(c0, c1, c2, c3);
    const glm::mat4 n = glm::transpose(m) * 0.5F;
    // M and N are globals because each later expression is a script of its own, and a local would
    // end with this one. The check is fatal since the cases below are meaningless without them.
    ASSERT_TRUE(
        lua.runString("M = Mat4(Vec4(1, 2, 0, 0), Vec4(0, 1, 3, 0), Vec4(4, 0, 1, 0), Vec4(5, 6, 7, 1))\n"
                      "N = M:transpose() * 0.5"));
    struct Case {
        const char* expression;
        glm::mat4 expected;
    };
    const Case cases[] = {
        {"Mat4()", glm::mat4(0.0F)},
        {"M * N", m * n},
        {"N * M", n * m},
        {"M + N", m + n},
        {"M - N", m - n},
        {"-M", glm::mat4(0.0F) - m},
        {"3 * M", 3.0F * m},
        {"M / 4", m / 4.0F},
        {"M:inverse()", glm::inverse(m)},
        {"M:transpose()", glm::transpose(m)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(evaluate<glm::mat4>(c.expression), c.expected) << c.expression;
    }
    const glm::vec4 v(1, -1, 2, 0.5F);
    EXPECT_EQ(evaluate<glm::vec4>("M * Vec4(1, 0, 0, 0)"), c0);
    // A vector on the right weighs the columns: c0 - c1 + 2*c2 + 0.5*c3 = (11.5, 4, 2.5, 0.5).
    EXPECT_EQ(evaluate<glm::vec4>("M * Vec4(1, -1, 2, 0.5)"), m * v);
    // A vector on the left is taken as a row, so each component is its dot product with one
    // column: (-1, 5, 6, 13.5). This differs from M * v, so swapped operands would show.
    EXPECT_EQ(evaluate<glm::vec4>("Vec4(1, -1, 2, 0.5) * M"),
              glm::vec4(glm::dot(v, c0), glm::dot(v, c1), glm::dot(v, c2), glm::dot(v, c3)));
    EXPECT_EQ(evaluate<glm::vec4>("M:column(3)"), c3);
    // Indices start at 0, unlike Lua's own sequences. Row 1 collects the second entry of each
    // column: 2, 1, 0, 6.
    EXPECT_EQ(evaluate<glm::vec4>("M:row(1)"), glm::vec4(2, 1, 0, 6));
    EXPECT_EQ(evaluate<glm::vec4>("M:row(0)"), glm::vec4(1, 0, 4, 5));
    // The right side is a new object rebuilt from the columns, so this holds only if matrices
    // compare by value.
    EXPECT_TRUE(
        lua.runString("assert(M == Mat4(M:column(0), M:column(1), M:column(2), M:column(3)) and M ~= N)"));
}

TEST_F(ScriptValues, TextFormsAreGlms) {
    struct Case {
        const char* expression;
        const char* text;
    };
    // The two negated zeros differ on purpose: Vec3 flips the sign and prints -0.000000, while
    // Vec4 subtracts from zero, and 0 - 0 is plain 0. The matrix with four distinct vectors shows
    // that the printed groups are columns.
    const Case cases[] = {
        {"Vec3(1, 2, 3)", "vec3(1.000000, 2.000000, 3.000000)"},
        {"-Vec3()", "vec3(-0.000000, -0.000000, -0.000000)"},
        {"-Vec4()", "vec4(0.000000, 0.000000, 0.000000, 0.000000)"},
        {"Vec2(0.5, -1)", "vec2(0.500000, -1.000000)"},
        {"Vec2ui(1, 2)", "uvec2(1, 2)"},
        {"Bvec2(true, false)", "bvec2(true, false)"},
        {"Mat4()",
         "mat4x4((0.000000, 0.000000, 0.000000, 0.000000), (0.000000, 0.000000, 0.000000, 0.000000), "
         "(0.000000, 0.000000, 0.000000, 0.000000), (0.000000, 0.000000, 0.000000, 0.000000))"},
        {"Mat4(Vec4(1), Vec4(2), Vec4(3), Vec4(4))",
         "mat4x4((1.000000, 1.000000, 1.000000, 1.000000), (2.000000, 2.000000, 2.000000, 2.000000), "
         "(3.000000, 3.000000, 3.000000, 3.000000), (4.000000, 4.000000, 4.000000, 4.000000))"},
        {"GeoCoords(0, 0):to_vec3()", "vec3(0.000000, 0.000000, 1.000000)"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(lua.runString(std::string("print(") + c.expression + ")")) << lua.lastError();
        // Exactly one entry is expected for each case, so this also relies on take() having
        // removed the entries of the case before.
        EXPECT_EQ(output.take(), std::vector<std::string>{std::string("print:") + c.text + "\n"})
            << c.expression;
    }
    // Only the prefix is checked here; the rest of these two texts is left open.
    EXPECT_TRUE(lua.runString(
        "assert(tostring(Date()):match('^Date: ') and tostring(DateTime()):match('^DateTime: '))"));
}

TEST_F(ScriptValues, EqualityHoldsOnlyWithinOneType) {
    // How close counts as equal depends on the type. Coordinates 0.0005 apart are equal and 0.002
    // apart are not; sun angles 0.04 apart are equal and 0.1 apart are not; a DateTime differs
    // already at 0.0000001 in its third argument. A Daylight equals itself, but two built alike
    // are different. Mixed types compare unequal without raising an error.
    const char* holds[] = {
        "Vec3(1, 2, 3) == Vec3(1, 2, 3)",
        "Vec3(1, 2, 3) ~= Vec4(1, 2, 3, 0)",
        "Vec3(1, 2, 3) ~= Vec3(1, 2, 3.5)",
        "Vec2ui(1, 2) == Vec2ui(1, 2) and Bvec2(true, false) ~= Bvec2(false, true)",
        "Vec3(1, 2, 3) ~= 1 and Vec3() ~= nil",
        "Date(1, 2, 2003) == Date(1, 2, 2003) and Date(1, 2, 3) ~= Time(1, 2, 3)",
        "GeoCoords(10, 20) == GeoCoords(10.0005, 20) and GeoCoords(10, 20) ~= GeoCoords(10.002, 20)",
        "SunPosition(30, 40) == SunPosition(30.04, 40) and SunPosition(30, 40) ~= SunPosition(30.1, 40)",
        "DateTime(Date(), Time(), 1) ~= DateTime(Date(), Time(), 1.0000001)",
        "(function() local d = Daylight() return d == d and Daylight() ~= Daylight() end)()",
    };
    for (const char* condition : holds) {
        EXPECT_TRUE(lua.runString(std::string("assert(") + condition + ")"))
            << condition << ": " << lua.lastError();
    }
}

TEST_F(ScriptValues, WrongUsesRaiseErrors) {
    struct Case {
        const char* code;
        const char* message;
    };
    // Arguments are matched strictly by Lua type: '1' is not taken as a number, and 2.0 or 6.0 is
    // refused where an integer is wanted although the value is whole. Calling dot with '.' instead
    // of ':' passes one vector only, which no overload accepts.
    const Case cases[] = {
        {"local v = Vec3(1, 2)", "no overload of 'Vec3'"},
        {"local v = Vec3('1')", "no overload of 'Vec3'"},
        {"local v = Vec2ui(1.5, 2)", "no overload of 'Vec2ui'"},
        {"local v = Vec2ui(2.0)", "no overload of 'Vec2ui'"},
        {"local v = Bvec2(1)", "no overload of 'Bvec2'"},
        {"local v = Vec3.new", ""},
        {"local d = Vec3(1, 2, 3).dot(Vec3())", "no overload of 'Vec3:dot'"},
        {"local v = Vec3() * Vec3()", "no overload of 'Vec3.__mul'"},
        {"local v = Vec3() + Vec4()", "(Vec3, Vec4)"},
        {"local b = Vec3() < Vec3()", "attempt to compare two Vec3 values"},
        {"local n = #Vec3()", "attempt to get length"},
        {"local s = Vec3() .. 'x'", "attempt to concatenate"},
        {"Vec3()()", "attempt to call"},
        {"local v = Vec3() v.w = 1", "Vec3: no writable field 'w'"},
        {"local v = Vec2ui(1, 1) v.x = 1.5", "no overload of 'Vec2ui.x'"},
        {"local v = Vec2ui(1, 1) / 1.5", "no overload of 'Vec2ui.__div'"},
        {"local d = Date(6.0, 5, 1987)", "no overload of 'Date'"},
        {"local t = Time(11, 30)", "no overload of 'Time'"},
        {"local d = Date() d.day = 1.5", "no overload of 'Date.day'"},
        {"local d = DateTime(Date(), Time())", "no overload of 'DateTime'"},
        {"local s = SunPosition.compute(DateTime(), GeoCoords())", "no overload of 'SunPosition.compute'"},
        {"local d = Date():add_days(1.5)", "no overload of 'Date:add_days'"},
    };
    for (const Case& c : cases) {
        // A case without a message is a script that must run and leave v nil. The assertion is
        // joined to the same chunk because the local v is gone once the chunk ends.
        if (c.message[0] == '\0') {
            EXPECT_TRUE(lua.runString(std::string(c.code) + " assert(v == nil)")) << c.code;
            continue;
        }
        const std::string error = failure(c.code);
        // Searches for the message anywhere in the text, so a script position in front of it or
        // details after it do not matter.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.code << " gave " << error;
    }
}

// Faults that a script could reach through these types: each is now an error or a defined
// result instead of undefined behaviour.
TEST_F(ScriptValues, OutOfRangeUsesAreRefused) {
    struct Case {
        const char* code;
        const char* message;
    };
    // The divisor 4294967296 is 2^32, which becomes 0 in 32 bits, so it has to be refused like a
    // plain 0. The dates cover both ends of day and month and the century rule: 1900 is divisible
    // by 100 but not by 400, so it has no 29 February.
    const Case cases[] = {
        {"local v = Vec2ui(1, 2) / 0", "Vec2ui: division by zero"},
        {"local v = Vec2ui(1, 2) / 4294967296", "Vec2ui: division by zero"},
        {"local c = Mat4():column(4)", "Mat4: column index 4 is outside 0 to 3"},
        {"local c = Mat4():column(-1)", "Mat4: column index -1 is outside 0 to 3"},
        {"local r = Mat4():row(5)", "Mat4: row index 5 is outside 0 to 3"},
        {"local d = Date(31, 2, 2023)", "Date: 31/2/2023 is not a day of the calendar"},
        {"local d = Date(29, 2, 1900)", "Date: 29/2/1900 is not a day of the calendar"},
        {"local d = Date(31, 4, 2024)", "Date: 31/4/2024 is not a day of the calendar"},
        {"local d = Date(0, 1, 2024)", "Date: 0/1/2024 is not a day of the calendar"},
        {"local d = Date(1, 13, 2024)", "Date: 1/13/2024 is not a day of the calendar"},
        {"local d = Date(1, 0, 2024)", "Date: 1/0/2024 is not a day of the calendar"},
        {"local d = Date(1, 1, -1)", "Date: 1/1/-1 is not a day of the calendar"},
        {"local t = Time(25, 61, 0)", "Time: 25:61:0 is not a time of day"},
        {"local t = Time(24, 0, 0)", "Time: 24:0:0 is not a time of day"},
        {"local t = Time(12, 60, 0)", "Time: 12:60:0 is not a time of day"},
        {"local t = Time(12, 0, 60)", "Time: 12:0:60 is not a time of day"},
        {"local t = Time(-1, 0, 0)", "Time: -1:0:0 is not a time of day"},
    };
    for (const Case& c : cases) {
        const std::string error = failure(c.code);
        EXPECT_NE(error.find(c.message), std::string::npos) << c.code << " gave " << error;
    }
    // Float vectors and matrices divide as single-precision numbers do.
    const glm::vec3 infinite = evaluate<glm::vec3>("Vec3(1, -1, 0) / 0");
    // By floating-point rules 1/0 and -1/0 are infinite and 0/0 is not a number, so the three
    // components show both outcomes.
    EXPECT_TRUE(std::isinf(infinite.x) && infinite.x > 0 && std::isinf(infinite.y) && std::isnan(infinite.z));
    EXPECT_TRUE(std::isinf(evaluate<glm::vec3>("Vec3(1e300)").x)) << "beyond single precision";
    // The default matrix is all zeros, so its determinant is 0 and it has no inverse; the result
    // is only required not to be finite, whichever non-finite value it is.
    const glm::mat4 singular = evaluate<glm::mat4>("Mat4():inverse()");
    EXPECT_FALSE(std::isfinite(singular[0][0]));
    // A product past what 32 bits hold, or no number at all, wraps or gives 0 instead of an
    // undefined conversion.
    EXPECT_EQ(evaluate<glm::uvec2>("Vec2ui(1, 2) * 1e30"), glm::uvec2(0, 0));
    // Lua's / always divides as floats, so 0/0 raises nothing and yields a NaN that reaches the
    // conversion to integers.
    EXPECT_EQ(evaluate<glm::uvec2>("Vec2ui(1, 2) * (0/0)"), glm::uvec2(0, 0));
    // Possible dates and times at the edges of their ranges are built as given: 29 February of a
    // leap year, the last day of year 0, midnight and the last second of a day.
    EXPECT_EQ(evaluate<Date>("Date(29, 2, 2024)"), (Date{29, 2, 2024}));
    EXPECT_EQ(evaluate<Date>("Date(31, 12, 0)"), (Date{31, 12, 0}));
    EXPECT_EQ(evaluate<Date>("Date(30, 4, 2023)"), (Date{30, 4, 2023}));
    EXPECT_EQ(evaluate<Time>("Time(0, 0, 0)"), (Time{0, 0, 0}));
    EXPECT_EQ(evaluate<Time>("Time(23, 59, 59)"), (Time{23, 59, 59}));
    // Month 13 and month 0, written into the field of a date, are read as the neighbouring
    // years' months.
    EXPECT_EQ(evaluate<Date>("(function() local d = Date(31, 1, 2023) d.month = 13 return d end)():add_days(1)"),
              (Date{1, 2, 2024}));
    // Writing a field skips the range check that the constructor makes, which is how month 0 gets
    // into a date at all. Month 0 of 2024 counts as December 2023, and month 13 of 2023 as January
    // 2024. The function called on the spot lets statements stand where evaluate() needs an
    // expression.
    EXPECT_EQ(evaluate<Integer>("(function() local d = Date(1, 1, 2024) d.month = 0 return d end)():to_days()"),
              static_cast<Integer>((Date{1, 12, 2023}).toDays()));
    EXPECT_EQ(evaluate<Integer>("(function() local d = Date(1, 1, 2023) d.month = 13 return d end)():to_days()"),
              static_cast<Integer>((Date{1, 1, 2024}).toDays()));
}

TEST_F(ScriptValues, DatesAndTimesCountAsTheDocumentModelDoes) {
    EXPECT_EQ(evaluate<Date>("Date()"), (Date{6, 5, 1987}));
    EXPECT_EQ(evaluate<Time>("Time()"), (Time{11, 30, 0}));
    EXPECT_EQ(evaluate<DateTime>("DateTime()"), (DateTime{Date{6, 5, 1987}, Time{11, 30, 0}, 1.0}));
    EXPECT_EQ(evaluate<GeoCoords>("GeoCoords()").latitude, 48.85837);
    EXPECT_EQ(evaluate<SunPosition>("SunPosition()").elevation, 45.0);
    EXPECT_EQ(evaluate<Daylight>("Daylight()").sunset, (Time{11, 30, 0}));

    struct DateCase {
        const char* expression;
        Date expected;
    };
    // 31 January 2024 plus 29 days lands on the leap day, and a lerp factor of 2 stops at the end
    // date. The last case checks a DateTime inside a table of dates: if the equality holds, `and`
    // yields Date(), otherwise it yields false, which is no Date.
    const DateCase dates[] = {
        {"Date(31, 1, 2024):add_days(29)", {29, 2, 2024}},
        {"Date(31, 12, 2023):add_days(1)", {1, 1, 2024}},
        {"Date.lerp(Date(1, 1, 2020), Date(1, 1, 2021), 0)", {1, 1, 2020}},
        {"Date.lerp(Date(1, 1, 2020), Date(1, 1, 2021), 1)", {1, 1, 2021}},
        {"Date.lerp(Date(1, 1, 2020), Date(1, 1, 2021), 2)", {1, 1, 2021}},
        {"Date.lerp(Date(1, 1, 2021), Date(1, 1, 2020), 0.5)", Date::lerp({1, 1, 2021}, {1, 1, 2020}, 0.5)},
        {"DateTime(Date(31, 12, 2023), Time(), 1):add_days(1) == DateTime(Date(1, 1, 2024), Time(), 1) and "
         "Date()",
         {6, 5, 1987}},
    };
    for (const DateCase& c : dates) {
        EXPECT_EQ(evaluate<Date>(c.expression), c.expected) << c.expression;
    }
    // 366 fits a count that is 0 on 1 January of year 0, a year of 366 days by the Gregorian rule
    // since 0 is divisible by 400.
    EXPECT_EQ(evaluate<Integer>("Date(1, 1, 1):to_days()"), 366);
    EXPECT_TRUE(lua.runString("assert(Date.is_leap_year(2000) and Date.is_leap_year(2024))"));
    EXPECT_TRUE(lua.runString("assert(not Date.is_leap_year(1900) and not Date.is_leap_year(2023))"));
    // A Time has no date to carry into, so the hour runs on to 24, a value the Time constructor
    // itself refuses. The DateTime case below adds the same 45 seconds and moves to the next day
    // instead, keeping its offset of -5.5.
    EXPECT_EQ(evaluate<Time>("Time(23, 59, 30):add_seconds(45)"), (Time{24, 0, 15}));
    EXPECT_EQ(evaluate<Integer>("Time(1, 2, 3):to_seconds()"), 3723);
    // A quarter of the two hours between 10:00 and 12:00 is 30 minutes.
    EXPECT_EQ(evaluate<Time>("Time.lerp(Time(10, 0, 0), Time(12, 0, 0), 0.25)"), (Time{10, 30, 0}));
    EXPECT_EQ(evaluate<DateTime>("DateTime(Date(31, 12, 2023), Time(23, 59, 30), -5.5):add_seconds(45)"),
              (DateTime{Date{1, 1, 2024}, Time{0, 0, 15}, -5.5}));
    EXPECT_TRUE(
        lua.runString("local d = Date() d.day = 7 d.month = 8 d.year = 2001 assert(d == Date(7, 8, 2001))"));
    EXPECT_TRUE(
        lua.runString("local d = Daylight() local t = d.sunrise t.hour = 3 assert(d.sunrise.hour == 11)"))
        << "a field read is a copy";
}

// A script builds its values, computes the sun and prints it; the C++ computation must agree.
TEST_F(ScriptValues, SunAndDaylightAreTheDocumentModels) {
    // Each input takes one step through script arithmetic before it is used: 21 June plus a day,
    // and 9:15:00 plus 30 seconds. The C++ side below starts from the finished values, 22 June and
    // 9:15:30, so an error in those steps shows up in the printed sun.
    ASSERT_TRUE(lua.runString(
        "local place = GeoCoords(43.6, 1.44)\n"
        "local day = Date(21, 6, 2024):add_days(1)\n"
        "local moment = DateTime(day, Time(9, 15, 0):add_seconds(30), 2)\n"
        "local sun = SunPosition.compute(place, moment)\n"
        "print(string.format('%.6f %.6f', sun.elevation, sun.azimuth))\n"
        "local light = Daylight.compute(place, day, 2)\n"
        "print(light.sunrise.hour, light.sunrise.minute, light.sunset.hour, light.sunset.minute)\n"
        "local direction = place:to_vec3()\n"
        "print(direction)"));
    const GeoCoords place{43.6, 1.44};
    const Date day{22, 6, 2024};
    // In C++ the result has to be opened with value(), while the script gets a plain SunPosition,
    // with fixed values standing in when the computation is refused.
    const SunPosition sun = SunPosition::compute(place, DateTime{day, Time{9, 15, 30}, 2.0}).value();
    const Daylight light = Daylight::compute(place, day, 2.0).value();
    char sunText[64];
    std::snprintf(sunText, sizeof sunText, "%.6f %.6f\n", sun.elevation, sun.azimuth);
    const glm::vec3 direction = place.toVec3();
    char directionText[96];
    // Rebuilds glm's text form by hand: %f prints six decimals, as the vec3 texts above have.
    std::snprintf(directionText, sizeof directionText, "vec3(%f, %f, %f)\n", static_cast<double>(direction.x),
                  static_cast<double>(direction.y), static_cast<double>(direction.z));
    // One entry for each print call. Lua's print puts tabs between its arguments and a newline at
    // the end; the hours and minutes must be Lua integers, since a float would print as 5.0 where
    // to_string gives 5.
    const std::vector<std::string> expected{
        std::string("print:") + sunText,
        "print:" + std::to_string(light.sunrise.hour) + "\t" + std::to_string(light.sunrise.minute) + "\t" +
            std::to_string(light.sunset.hour) + "\t" + std::to_string(light.sunset.minute) + "\n",
        std::string("print:") + directionText};
    EXPECT_EQ(output.take(), expected);
    EXPECT_GT(sun.elevation, 0.0) << "a summer morning";

    // A computation that the solar routine refuses gives the fixed values.
    EXPECT_TRUE(
        lua.runString("assert(SunPosition.compute(GeoCoords(95, 0), DateTime()) == SunPosition(45, 45))"));
    // A refused computation raises nothing, so evaluate() still succeeds and the script sees
    // 11:30, the hour a default Daylight has too.
    EXPECT_EQ(evaluate<Daylight>("Daylight.compute(GeoCoords(0, 0), Date(1, 1, 2024), 30)").sunrise,
              (Time{11, 30, 0}));
}

} // namespace
} // namespace quorin::dawn
