/*
 * Tests the C++ binding to Lua by registering functions and types in a fresh state and running
 * short scripts against them. Most checks sit in the scripts as Lua asserts: failureOf returns the
 * error text, and an empty text means the script ran through. Where a refusal is expected, the
 * test looks for a part of that text. Lifetimes are followed with a type that counts its living
 * objects, and with weak tables and forced garbage collection on the Lua side.
 */
#include "sol/sol.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Runs `code` and gives the error text, empty when it ran.
std::string failureOf(sol::state& lua, const std::string& code) {
    // The "=" makes Lua take the rest as the chunk's name unchanged, so messages start with
    // "test:1:" and not with a quoted piece of the code.
    const sol::protected_function_result result = lua.safe_script(code, "=test");
    return result.valid() ? std::string() : result.error_text();
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A value type with a destructor, to see that values are destroyed exactly once.
struct Counted {
    // One counter for the whole program, so tests note its value at the start and compare with
    // that instead of zero.
    static inline int alive = 0;
    int value = 0;
    explicit Counted(int v) : value(v) { ++alive; }
    // Declaring the copy constructor leaves the type without a move constructor, so moves arrive
    // here too and are counted.
    Counted(const Counted& other) : value(other.value) { ++alive; }
    ~Counted() { --alive; }
    // Scripts reach this through ==, as in make(1) == make(1), where two separate objects compare
    // equal.
    bool operator==(const Counted& other) const { return value == other.value; }
};

// No equality is registered for it in registerPoint, yet scripts compare points by value: the
// binding picks up this operator by itself.
struct Point {
    float x = 0;
    float y = 0;
    bool operator==(const Point& other) const = default;
};

// Shares the member x with Point, so that tests can show values being told apart by type: Point(1,
// 0) and Other(1) are not equal.
struct Other {
    float x = 0;
    bool operator==(const Other& other) const = default;
};

// Registers two types whose operators partly overlap, so that the tests can see which type's
// operator runs and which one ends up reporting an error.
void registerPoint(sol::state& lua) {
    auto point = lua.new_usertype<Point>("Point");
    // Takes no argument or two. Point(1) fits neither and is refused.
    point.constructors(sol::overload([] { return Point{}; }, [](float x, float y) { return Point{x, y}; }));
    point.meta(sol::meta_function::to_string, [](const Point& p) {
        // The casts drop the decimals that to_string would add to a float: "Point(3, 4)" instead
        // of "Point(3.000000, 4.000000)".
        return "Point(" + std::to_string(static_cast<int>(p.x)) + ", " +
               std::to_string(static_cast<int>(p.y)) + ")";
    });
    // Lua passes the operand of a unary operator twice, but the function names it just once.
    point.meta(sol::meta_function::unary_minus, [](const Point& p) { return Point{-p.x, -p.y}; });
    point.meta(sol::meta_function::addition, [](const Point& a, const Point& b) {
        return Point{a.x + b.x, a.y + b.y};
    });
    // Lua hands over the operands as the script wrote them, so both orders need an overload:
    // Point(1, 2) * 2 takes the first and 3 * Point(1, 2) the second.
    point.meta(sol::meta_function::multiplication, sol::overload(
                                                       [](const Point& p, float k) {
                                                           return Point{p.x * k, p.y * k};
                                                       },
                                                       [](float k, const Point& p) {
                                                           return Point{p.x * k, p.y * k};
                                                       }));
    // A member pointer makes the field readable and writable, so p.x = 5 changes the object held
    // by Lua.
    point.property("x", &Point::x);
    point.property("y", &Point::y);
    point.method("dot", [](const Point& a, const Point& b) { return a.x * b.x + a.y * b.y; });
    point.method("moved", [](const Point& p, float dx) { return Point{p.x + dx, p.y}; });
    // Called with a dot, as Point.origin(), and gets no object.
    point.static_function("origin", [] { return Point{}; });

    auto other = lua.new_usertype<Other>("Other");
    other.constructors([](float x) { return Other{x}; });
    other.meta(sol::meta_function::addition, [](const Other& a, const Other& b) { return Other{a.x + b.x}; });
    // Point's own product knows no Other: Lua runs Point's first, which hands over to this one.
    other.meta(sol::meta_function::multiplication, [](const Point& p, const Other& o) {
        return Point{p.x * o.x, p.y * o.x};
    });
}

TEST(SolState, OpensEveryLibraryAndKeepsTheAtPanicHandler) {
    static int panics = 0;
    lua_CFunction handler = [](lua_State*) -> int {
        ++panics;
        return 0;
    };
    sol::state lua(handler);
    lua.open_libraries();
    EXPECT_EQ(
        failureOf(lua, "assert(string and table and math and io and os and utf8 and coroutine and debug)"),
        "");
    // lua_atpanic returns the handler it replaces, so this reads the current one. Setting the same
    // handler again changes nothing.
    EXPECT_EQ(lua_atpanic(lua, handler), handler);
}

TEST(SolState, GlobalsOfEveryKindRoundTrip) {
    sol::state lua;
    lua.open_libraries();
    lua.set("flag", true);
    // A C++ integer has to arrive as a Lua integer and not as a float, which math.type in the
    // script tells apart.
    lua.set("count", 42);
    lua.set("ratio", 0.25);
    lua.set("word", std::string("hello"));
    lua.set("literal", "text");
    sol::table numbers = lua.create_named_table("Numbers");
    // set returns the table, which allows the chained call.
    numbers.set("one", 1).set_function("twice", [](lua_Integer n) { return 2 * n; });
    EXPECT_EQ(failureOf(lua, "assert(flag == true and math.type(count) == 'integer' and count == 42)"), "");
    EXPECT_EQ(failureOf(lua, "assert(ratio == 0.25 and word == 'hello' and literal == 'text')"), "");
    EXPECT_EQ(failureOf(lua, "assert(Numbers.one == 1 and Numbers.twice(21) == 42)"), "");

    EXPECT_TRUE(lua.get<bool>("flag"));
    EXPECT_EQ(lua.get<int>("count"), 42);
    EXPECT_EQ(lua.get<std::string>("word"), "hello");
    // Lua's own conversion would turn 42 into "42". The binding goes by the type of the value and
    // throws.
    EXPECT_THROW((void)lua.get<std::string>("count"), sol::error) << "a number is not a string";
    EXPECT_THROW((void)lua.get<int>("ratio"), sol::error) << "a float is not an integer";
}

// Lua is generous with conversions between numbers and strings; bound functions are not. An
// integer still passes for a double, as needsNumber(2) shows.
TEST(SolFunction, ArgumentsAreCheckedStrictly) {
    sol::state lua;
    lua.open_libraries();
    lua.set_function("needsInteger", [](int n) { return n + 1; });
    lua.set_function("needsNumber", [](double x) { return x * 2; });
    lua.set_function("needsBoolean", [](bool b) { return !b; });
    lua.set_function("needsString", [](const std::string& s) { return s + "!"; });

    EXPECT_EQ(
        failureOf(lua, "assert(needsInteger(1) == 2 and needsNumber(2) == 4 and needsNumber(1.5) == 3)"), "");
    EXPECT_EQ(failureOf(lua, "assert(needsBoolean(false) == true and needsString('a') == 'a!')"), "");
    struct Case {
        const char* code;
    };
    // The float 2.0 is refused although its value is whole, a number does not stand for a truth
    // value or a string, and both a missing and a surplus argument count as a mismatch.
    const Case refused[] = {{"needsInteger(2.0)"}, {"needsInteger('2')"}, {"needsNumber('2')"},
                            {"needsBoolean(1)"},   {"needsBoolean(nil)"}, {"needsString(2)"},
                            {"needsInteger()"},    {"needsInteger(1, 2)"}};
    for (const Case& c : refused) {
        SCOPED_TRACE(c.code);
        const std::string error = failureOf(lua, c.code);
        // The position shows that the error is placed in the calling script, on its first line.
        EXPECT_TRUE(contains(error, "test:1: no overload of '")) << error;
        EXPECT_TRUE(contains(error, "stack traceback:")) << error;
    }
}

TEST(SolFunction, OverloadsAreTriedInOrder) {
    sol::state lua;
    lua.open_libraries();
    // The first overload that fits wins, so the narrow ones come first. The integer 2 would also
    // fit double, and a sol::object takes any single value, which is why it stands last.
    lua.set_function("pick", sol::overload([](lua_Integer) { return std::string("integer"); },
                                           [](double) { return std::string("number"); },
                                           [](const std::string&, const std::string&) {
                                               return std::string("two strings");
                                           },
                                           [](sol::object) { return std::string("anything"); }));
    EXPECT_EQ(failureOf(lua, "assert(pick(2) == 'integer' and pick(2.5) == 'number')"), "");
    EXPECT_EQ(failureOf(lua, "assert(pick('a', 'b') == 'two strings' and pick({}) == 'anything')"), "");
    EXPECT_EQ(failureOf(lua, "assert(pick() == 'anything')"), "") << "a missing trailing value reads as nil";
}

TEST(SolFunction, CapturingLambdasAndVectorsAndThisState) {
    sol::state lua;
    lua.open_libraries();
    std::vector<std::string> seen;
    // Captures by reference, so seen has to be alive whenever a script calls record.
    lua.set_function("record", [&seen](const std::string& text) { seen.push_back(text); });
    // A vector becomes a Lua sequence counted from 1: squares(4) gives 1, 4, 9, 16, which add up
    // to 30 in the script below.
    lua.set_function("squares", [](lua_Integer n) {
        std::vector<lua_Integer> result;
        for (lua_Integer i = 1; i <= n; ++i) {
            result.push_back(i * i);
        }
        return result;
    });
    // The binding fills in the state. The Lua stack then holds just the script's one argument, so
    // top(10) is 1 + 10 = 11.
    lua.set_function("top", [](sol::this_state state, lua_Integer n) { return lua_gettop(state) + n; });
    EXPECT_EQ(failureOf(lua, "record('a') record('b')"), "");
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(failureOf(lua, "local s = squares(3) assert(#s == 3 and s[1] == 1 and s[3] == 9)"), "");
    EXPECT_EQ(failureOf(lua, "local n = 0 for _, v in ipairs(squares(4)) do n = n + v end assert(n == 30)"),
              "");
    EXPECT_EQ(failureOf(lua, "assert(top(10) == 11)"), "") << "this_state takes no Lua argument";
}

TEST(SolFunction, ExceptionsBecomeLuaErrorsAfterTheirFramesAreUnwound) {
    sol::state lua;
    lua.open_libraries();
    lua.set_function("fail", [](lua_Integer n) -> lua_Integer {
        // Its destructor shows whether the frame was left properly. A Lua error raised with
        // longjmp from inside the function would skip it and leave the count one too high.
        const Counted local(static_cast<int>(n));
        if (n > 0) {
            throw std::runtime_error("failed with " + std::to_string(n));
        }
        throw 7; // not a std::exception
    });
    const int before = Counted::alive;
    // The failing call stands on the second line, and the message has to say so: "test:2:".
    const std::string error = failureOf(lua, "local x = 1\nfail(3)");
    EXPECT_TRUE(contains(error, "test:2: failed with 3")) << error;
    EXPECT_TRUE(contains(error, "stack traceback:")) << error;
    EXPECT_EQ(Counted::alive, before) << "the C++ frame was unwound, not skipped";
    // With 0 the function throws an int, which carries no text, so a fixed message takes its
    // place.
    EXPECT_TRUE(contains(failureOf(lua, "fail(0)"), "unknown C++ exception"));
    // For the script it is an ordinary Lua error that pcall can catch, with the message of the C++
    // exception.
    EXPECT_EQ(
        failureOf(lua, "local ok, message = pcall(fail, 5) assert(not ok and message:find('failed with 5'))"),
        "");
}

TEST(SolChunk, LoadAndRunFailuresAreReportedAndTheStackIsKept) {
    sol::state lua;
    lua.open_libraries();
    // Compared again near the end while the results are still in scope, so neither a run nor a
    // living result may leave anything on the Lua stack.
    const int top = lua_gettop(lua);
    const sol::protected_function_result syntax = lua.safe_script("x =", "=chunk");
    EXPECT_FALSE(syntax.valid());
    // Compared in full: code that does not compile never runs, so there is no traceback to follow
    // the message.
    EXPECT_EQ(syntax.error_text(), "chunk:1: unexpected symbol near <eof>");
    const sol::protected_function_result runtime = lua.safe_script("local t = nil\nt()", "=chunk");
    EXPECT_FALSE(runtime.valid());
    EXPECT_TRUE(contains(runtime.error_text(), "chunk:2: attempt to call a nil value (local 't')"));
    EXPECT_TRUE(contains(runtime.error_text(), "stack traceback:"));
    const sol::protected_function_result table = lua.safe_script("error({})", "=chunk");
    EXPECT_FALSE(table.valid());
    EXPECT_EQ(table.error_text(), "") << "an error value that is not text has no text";
    // Results are counted from 0 on the C++ side, unlike Lua's own lists.
    const sol::protected_function_result two = lua.safe_script("return 1, 'two'", "=chunk");
    ASSERT_TRUE(two.valid());
    EXPECT_EQ(two.return_count(), 2U);
    EXPECT_EQ(two.get<int>(0), 1);
    EXPECT_EQ(two.get<std::string>(1), "two");
    const sol::protected_function_result binary =
        lua.safe_script("return 1", "=chunk", sol::load_mode::binary);
    EXPECT_FALSE(binary.valid()) << "text refused where only precompiled chunks are allowed";
    EXPECT_EQ(lua_gettop(lua), top);
    // A missing file is reported as an invalid result like other failures, not as an exception.
    EXPECT_FALSE(lua.safe_script_file("/nonexistent/file.lua").valid());
}

TEST(SolUsertype, ValuesConstructConvertAndOperate) {
    sol::state lua;
    lua.open_libraries();
    registerPoint(lua);
    // The scripts check themselves. Some of the values: (1, 2) dot (3, 4) is 1 * 3 + 2 * 4 = 11,
    // and after b = a both names hold the same object, so a change through b shows in a. Reading
    // an unknown field gives nil.
    const char* passing[] = {
        "local p = Point(1, 2) assert(p.x == 1 and p.y == 2)",
        "local p = Point() p.x = 5 assert(p.x == 5 and p.y == 0)",
        "assert(tostring(Point(3, 4)) == 'Point(3, 4)')",
        "local p = -Point(1, 2) assert(p.x == -1 and p.y == -2)",
        "local p = Point(1, 2) + Point(3, 4) assert(p == Point(4, 6))",
        "assert(Point(1, 2) * 2 == Point(2, 4) and 3 * Point(1, 2) == Point(3, 6))",
        "assert(Point(1, 2):dot(Point(3, 4)) == 11 and Point(1, 2):moved(1) == Point(2, 2))",
        "assert(Point.origin() == Point())",
        "assert(Point(1, 0) ~= Other(1)) assert(not (Point(1, 0) == Other(1)))",
        "assert(Point.new == nil and Point(1, 2).nothing == nil)",
        "assert(Point(1, 2) * Other(3) == Point(3, 6) and Other(1) + Other(2) == Other(3))",
        "local a = Point(1, 2) local b = a b.x = 9 assert(a.x == 9)",
    };
    for (const char* code : passing) {
        EXPECT_EQ(failureOf(lua, code), "") << code;
    }
    struct Refused {
        const char* code;
        const char* message;
    };
    // With mixed operands Lua runs the left one's operator, which hands over to the other type's
    // if nothing fits. The error then comes from the last one asked: Point + Other names
    // Other.__add and Other + Point names Point.__add. Writing an unknown field is an error,
    // although reading one is not.
    const Refused refused[] = {
        {"Point(1)", "no overload of 'Point'"},
        {"Point(1, 'a')", "no overload of 'Point'"},
        {"Point(1, 2).dot(Point(1, 2))", "no overload of 'Point:dot'"},
        {"local _ = Point(1, 2) * Point(1, 2)", "no overload of 'Point.__mul'"},
        {"local _ = Point(1, 2) + Other(1)",
         "no overload of 'Other.__add' takes the arguments (Point, Other)"},
        {"local _ = Other(1) + Point(1, 2)",
         "no overload of 'Point.__add' takes the arguments (Other, Point)"},
        {"local _ = Other(1) * Point(1, 2)",
         "no overload of 'Point.__mul' takes the arguments (Other, Point)"},
        {"Point(1, 2).x = 'a'", "no overload of 'Point.x'"},
        {"Point(1, 2).z = 1", "Point: no writable field 'z'"},
        {"Other.nothing()", "attempt to call a nil value"},
        {"local p = Point(1, 2) return p < p", "attempt to compare"},
    };
    for (const Refused& c : refused) {
        const std::string error = failureOf(lua, c.code);
        EXPECT_TRUE(contains(error, c.message)) << c.code << " gave " << error;
    }
}

TEST(SolUsertype, ATypeWithoutConstructorsCannotBeCalledAndValuesAreDestroyedOnce) {
    const int before = Counted::alive;
    {
        // The block ends the state before the last check, so that closing it has to destroy the
        // value still held by a global.
        sol::state lua;
        lua.open_libraries();
        auto counted = lua.new_usertype<Counted>("Counted");
        counted.readonly_property("value", [](const Counted& c) { return c.value; });
        lua.set_function("make", [](lua_Integer v) { return Counted(static_cast<int>(v)); });
        // Without registered constructors the name stands for a plain table that cannot be called.
        EXPECT_TRUE(contains(failureOf(lua, "Counted(1)"), "attempt to call a table value"));
        // keep is a global and outlives the script; the two values of make(1) are garbage as soon
        // as they are compared.
        EXPECT_EQ(failureOf(lua, "keep = make(4) assert(keep.value == 4 and make(1) == make(1))"), "");
        EXPECT_TRUE(contains(failureOf(lua, "keep.value = 3"), "no writable field 'value'"));
        // Forces collection, so the fifty values and the leftovers of the earlier scripts are gone
        // before the count is read.
        EXPECT_EQ(failureOf(lua, "for i = 1, 50 do make(i) end collectgarbage() collectgarbage()"), "");
        EXPECT_EQ(Counted::alive, before + 1) << "only the global keeps one";
    }
    EXPECT_EQ(Counted::alive, before);
}

TEST(SolUsertype, RemovedEqualityFallsBackToIdentity) {
    sol::state lua;
    lua.open_libraries();
    auto point = lua.new_usertype<Point>("Point");
    point.constructors([] { return Point{}; });
    // Without the metamethod Lua compares objects by identity: p equals itself, but two new points
    // with equal fields differ.
    point.remove_meta(sol::meta_function::equal_to);
    EXPECT_EQ(failureOf(lua, "local p = Point() assert(p == p and Point() ~= Point())"), "");
}

TEST(SolLuaFunction, HeldFunctionsAreCalledProtectedAndReleased) {
    sol::state lua;
    lua.open_libraries();
    // Declared after the state and so destroyed before it: the held functions are released while
    // Lua is still open. The same goes for step.
    std::function<lua_Integer(lua_Integer)> kept;
    sol::protected_function step;
    lua.set_function("keep", [&kept](std::function<lua_Integer(lua_Integer)> f) { kept = std::move(f); });
    lua.set_function("step", [&step](sol::protected_function f) { step = std::move(f); });
    // The weak table does not keep its values alive, so an entry turns to nil once nothing else
    // holds the function. That makes a release visible to the scripts.
    ASSERT_EQ(failureOf(lua, "weak = setmetatable({}, {__mode = 'v'})\n"
                             "local f = function(n) return n * 3 end weak[1] = f keep(f)\n"
                             "step(function(x) if x then error('bad step') end return 'ok' end)"),
              "");
    EXPECT_EQ(kept(5), 15);
    // Called without an argument, x is nil and the function returns "ok". With true it raises an
    // error, which arrives as an invalid result and not as an exception.
    const sol::protected_function_result ok = step();
    ASSERT_TRUE(ok.valid());
    EXPECT_EQ(ok.get<std::string>(), "ok");
    const sol::protected_function_result bad = step(true);
    EXPECT_FALSE(bad.valid());
    EXPECT_TRUE(contains(bad.error_text(), "bad step"));
    EXPECT_TRUE(contains(bad.error_text(), "stack traceback:"));

    ASSERT_EQ(failureOf(lua, "keep(function() error('inside') end)"), "");
    // A std::function returning a number has no place for an error, so here the failure has to be
    // thrown.
    EXPECT_THROW(kept(1), sol::error) << "a failing Lua function throws in C++";

    ASSERT_EQ(failureOf(lua, "local f = function(n) return n end weak[2] = f keep(f)"), "");
    // Dropping the std::function has to give up its hold on the Lua function, or weak[2] would
    // still be filled after the collection.
    kept = nullptr;
    EXPECT_EQ(failureOf(lua, "collectgarbage() collectgarbage() assert(weak[2] == nil)"), "")
        << "the released function is collected";
}

// A value taken inside a coroutine is held through the state's main thread: the coroutine may be
// collected long before the value is used. The function recurses, so that a call made on the
// collected coroutine's freed stack would have to grow it.
TEST(SolLuaFunction, ValuesTakenInACoroutineOutliveIt) {
    sol::state lua;
    lua.open_libraries();
    // Three ways of holding a Lua value, as each of them has to stay usable once the coroutine is
    // gone.
    sol::protected_function step;
    sol::object table;
    std::function<lua_Integer()> callable;
    lua.set_function("keep", [&](sol::protected_function f, sol::object t, std::function<lua_Integer()> c) {
        step = std::move(f);
        table = std::move(t);
        callable = std::move(c);
    });
    // The coroutine has finished and nothing refers to it, so the collection at the end frees it.
    // The held function adds deep(200), which is 200, and takes it off again: for 41 it returns 41
    // + 1 = 42.
    ASSERT_EQ(failureOf(lua, "local function deep(n) if n == 0 then return 0 end return 1 + deep(n - 1) end\n"
                             "coroutine.wrap(function()\n"
                             "  keep(function(n) return n + 1 + deep(200) - 200 end, {size = 3},\n"
                             "       function() return 7 end)\n"
                             "end)()\n"
                             "collectgarbage() collectgarbage()"),
              "");
    // The value was taken on the coroutine's thread but must refer to the main one, which lives as
    // long as the state.
    EXPECT_EQ(step.lua_state(), lua.lua_state());
    for (int i = 0; i < 3; ++i) { // later calls find nothing of the freed thread either
        const sol::protected_function_result result = step(41);
        ASSERT_TRUE(result.valid()) << result.error_text();
        EXPECT_EQ(result.get<lua_Integer>(), 42);
        ASSERT_EQ(failureOf(lua, "collectgarbage()"), "");
    }
    EXPECT_EQ(table.get_type(), sol::type::table);
    EXPECT_EQ(table.as<sol::table>().get<lua_Integer>("size"), 3);
    EXPECT_EQ(callable(), 7);
}

// Scripts see a usertype's name through getmetatable, never its finalizer or accessors; the
// finalizer itself destroys only a value of its own type, once.
TEST(SolUsertype, TheMetatableIsHiddenAndTheFinalizerChecksItsValue) {
    const int before = Counted::alive;
    {
        sol::state lua;
        lua.open_libraries();
        auto counted = lua.new_usertype<Counted>("Counted");
        counted.readonly_property("value", [](const Counted& c) { return c.value; });
        lua.set_function("make", [](lua_Integer v) { return Counted(static_cast<int>(v)); });
        // Values of one type share the same visible table. setmetatable accepts only tables as its
        // first argument, so a script cannot swap the metatable of such a value.
        EXPECT_EQ(failureOf(lua,
                            "local face = getmetatable(make(1))\n"
                            "assert(face.__name == 'Counted' and face.__gc == nil and face.__index == nil)\n"
                            "assert(getmetatable(make(2)) == face)\n"
                            "assert(not pcall(setmetatable, make(3), {}))"),
                  "");
        EXPECT_TRUE(
            contains(failureOf(lua, "getmetatable(make(1)).__gc({})"), "attempt to call a nil value"));
        // The debug library reaches the real metatable: the finalizer refuses what is not a Counted,
        // and a value it destroyed is no longer taken for one.
        EXPECT_EQ(
            failureOf(lua,
                      "local gc = debug.getmetatable(make(1)).__gc\n"
                      "gc({}) gc(5) gc(nil) gc(io.stdout)\n"
                      "kept = make(4) gc(kept) gc(kept)\n"
                      "assert(getmetatable(kept) == nil and not pcall(function() return kept.value end))"),
            "");
        EXPECT_EQ(failureOf(lua, "collectgarbage() collectgarbage()"), "");
        // Read with the state still open: kept was destroyed by hand and the others by the
        // collector. The check after the block shows that closing the state does not destroy any
        // of them again.
        EXPECT_EQ(Counted::alive, before) << "every value destroyed exactly once";
    }
    EXPECT_EQ(Counted::alive, before);
}

TEST(SolObject, AnyValueCanBeInspected) {
    sol::state lua;
    lua.open_libraries();
    std::vector<sol::type> kinds;
    lua.set_function("kind", [&kinds](sol::object value) { kinds.push_back(value.get_type()); });
    // Six calls give six kinds: a missing argument reads as nil, so nil appears twice in a row.
    ASSERT_EQ(failureOf(lua, "kind(1) kind('a') kind(nil) kind() kind({}) kind(true)"), "");
    EXPECT_EQ(kinds, (std::vector<sol::type>{sol::type::number, sol::type::string, sol::type::nil,
                                             sol::type::nil, sol::type::table, sol::type::boolean}));
}

} // namespace
