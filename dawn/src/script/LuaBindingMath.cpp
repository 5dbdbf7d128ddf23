// The vector and matrix script types: Vec2ui, Bvec2, Vec2, Vec3, Vec4 and Mat4 over glm. Their
// arithmetic is glm's; their text form is glm's string conversion.

#include "script/LuaBinding.h"

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/matrix_access.hpp>
#include <glm/gtx/string_cast.hpp>

#include "sol/sol.hpp"

#include <cmath>
#include <cstdint>
#include <string>

namespace quorin::dawn {
namespace {

using Integer = lua_Integer;

// A real number as an unsigned 32-bit field: truncated toward zero and kept modulo 2^32, the way
// an integer product wraps. Infinities and NaN have no such value and give 0.
std::uint32_t wrapToUint32(double value) {
    // This test must come before fmod: fmod of an infinity is NaN, and converting NaN to an
    // integer type is undefined.
    if (!std::isfinite(value)) {
        return 0;
    }
    constexpr double kModulus = 4294967296.0;
    // fmod keeps the sign of its first operand, so the remainder lies strictly between -2^32 and
    // 2^32 and a negative one needs the step below. 4294967298.7 is truncated to 4294967298 and
    // gives 2; -3.7 is truncated to -3 and ends as 4294967293.
    double wrapped = std::fmod(std::trunc(value), kModulus);
    if (wrapped < 0) {
        wrapped += kModulus;
    }
    // The value is now a whole number from 0 to 4294967295, the range in which this conversion is
    // defined.
    return static_cast<std::uint32_t>(wrapped);
}

// A column or row index of a Mat4; anything outside 0 to 3 would read past the matrix.
glm::length_t matrixIndex(Integer index, const char* what) {
    // The test is made on the 64-bit index, before the cast narrows it: 4294967296 is refused
    // here, where a 32-bit copy of it would look like 0. Indices count from 0, unlike Lua's own
    // sequences.
    if (index < 0 || index > 3) {
        throw sol::error(std::string("Mat4: ") + what + " index " + std::to_string(index) +
                         " is outside 0 to 3");
    }
    return static_cast<glm::length_t>(index);
}

void bindVec2ui(sol::state_view& lua) {
    auto type = lua.new_usertype<glm::uvec2>("Vec2ui");
    type.constructors(sol::overload([] { return glm::uvec2(0U); },
                                    [](std::uint32_t n) { return glm::uvec2(n); },
                                    [](std::uint32_t x, std::uint32_t y) { return glm::uvec2(x, y); }));
    type.meta(sol::meta_function::to_string, [](const glm::uvec2& v) { return glm::to_string(v); });
    type.meta(sol::meta_function::addition, [](const glm::uvec2& a, const glm::uvec2& b) { return a + b; });
    // Fields are unsigned, so a difference below zero wraps: 1 - 2 gives 4294967295.
    type.meta(sol::meta_function::subtraction,
              [](const glm::uvec2& a, const glm::uvec2& b) { return a - b; });
    // The product is taken in float and each field is then wrapped on its own: (3, 5) times 0.5 is
    // (1.5, 2.5) and gives (1, 2). A float holds 24 significant bits, so fields above 16777216 may
    // be rounded before they are multiplied.
    const auto scaled = [](const glm::uvec2& v, double k) {
        const glm::vec2 product = glm::vec2(v) * static_cast<float>(k);
        return glm::uvec2(wrapToUint32(product.x), wrapToUint32(product.y));
    };
    // The Integer forms stay in 32-bit unsigned arithmetic and are exact modulo 2^32; a negative
    // factor works through its two's complement, so (1, 2) * -1 gives (4294967295, 4294967294).
    // The double forms go through `scaled` and its float rounding.
    type.meta(sol::meta_function::multiplication,
              sol::overload([](const glm::uvec2& v, Integer k) { return v * static_cast<std::uint32_t>(k); },
                            [](Integer k, const glm::uvec2& v) { return static_cast<std::uint32_t>(k) * v; },
                            [scaled](const glm::uvec2& v, double k) { return scaled(v, k); },
                            [scaled](double k, const glm::uvec2& v) { return scaled(v, k); }));
    type.meta(sol::meta_function::division, [](const glm::uvec2& v, Integer k) {
        const auto divisor = static_cast<std::uint32_t>(k);
        // The narrowed divisor is tested, not `k`: 4294967296 also becomes 0, and an integer
        // division by zero is undefined. A negative divisor turns into a large one, so 10 / -1 is
        // 10 / 4294967295, which is 0.
        if (divisor == 0) {
            throw sol::error("Vec2ui: division by zero");
        }
        return v / divisor;
    });
    type.property("x", &glm::uvec2::x);
    type.property("y", &glm::uvec2::y);
}

void bindBvec2(sol::state_view& lua) {
    auto type = lua.new_usertype<glm::bvec2>("Bvec2");
    type.constructors(sol::overload([] { return glm::bvec2(false); }, [](bool b) { return glm::bvec2(b); },
                                    [](bool x, bool y) { return glm::bvec2(x, y); }));
    type.meta(sol::meta_function::to_string, [](const glm::bvec2& v) { return glm::to_string(v); });
    type.property("x", &glm::bvec2::x);
    type.property("y", &glm::bvec2::y);
}

// The operators shared by the float vectors: +, - between two vectors, * by a number on either
// side, / by a number.
template <typename V> void bindFloatVectorArithmetic(sol::usertype<V>& type) {
    // The text form is bound here too. Unary minus is left to the callers, because Vec4 computes
    // it differently from Vec2 and Vec3.
    type.meta(sol::meta_function::to_string, [](const V& v) { return glm::to_string(v); });
    type.meta(sol::meta_function::addition, [](const V& a, const V& b) { return a + b; });
    type.meta(sol::meta_function::subtraction, [](const V& a, const V& b) { return a - b; });
    type.meta(sol::meta_function::multiplication, sol::overload([](const V& v, float k) { return v * k; },
                                                                [](float k, const V& v) { return k * v; }));
    // No test for zero as in Vec2ui: float division by zero gives an infinity, or NaN for 0 / 0,
    // and the script goes on.
    type.meta(sol::meta_function::division, [](const V& v, float k) { return v / k; });
}

void bindVec2(sol::state_view& lua) {
    auto type = lua.new_usertype<glm::vec2>("Vec2");
    type.constructors(sol::overload([] { return glm::vec2(0.0F); }, [](float v) { return glm::vec2(v); },
                                    [](float x, float y) { return glm::vec2(x, y); }));
    // Negates each field, so a zero field becomes -0, unlike in Vec4.
    type.meta(sol::meta_function::unary_minus, [](const glm::vec2& v) { return -v; });
    bindFloatVectorArithmetic(type);
    type.property("x", &glm::vec2::x);
    type.property("y", &glm::vec2::y);
}

void bindVec3(sol::state_view& lua) {
    auto type = lua.new_usertype<glm::vec3>("Vec3");
    type.constructors(sol::overload([] { return glm::vec3(0.0F); }, [](float v) { return glm::vec3(v); },
                                    [](float x, float y, float z) { return glm::vec3(x, y, z); }));
    type.meta(sol::meta_function::unary_minus, [](const glm::vec3& v) { return -v; });
    bindFloatVectorArithmetic(type);
    type.property("x", &glm::vec3::x);
    type.property("y", &glm::vec3::y);
    type.property("z", &glm::vec3::z);
    type.method("dot", [](const glm::vec3& a, const glm::vec3& b) { return glm::dot(a, b); });
    // The order of the operands matters: (1, 0, 0) cross (0, 1, 0) is (0, 0, 1), and swapping them
    // flips the sign.
    type.method("cross", [](const glm::vec3& a, const glm::vec3& b) { return glm::cross(a, b); });
}

void bindVec4(sol::state_view& lua) {
    auto type = lua.new_usertype<glm::vec4>("Vec4");
    // A single number fills all four fields, `w` included.
    type.constructors(
        sol::overload([] { return glm::vec4(0.0F); }, [](float v) { return glm::vec4(v); },
                      [](float x, float y, float z, float w) { return glm::vec4(x, y, z, w); }));
    // Subtraction from zero: a zero field stays +0.
    type.meta(sol::meta_function::unary_minus, [](const glm::vec4& v) { return glm::vec4(0.0F) - v; });
    bindFloatVectorArithmetic(type);
    type.property("x", &glm::vec4::x);
    type.property("y", &glm::vec4::y);
    type.property("z", &glm::vec4::z);
    type.property("w", &glm::vec4::w);
    // `w` takes part in the sum: (1, 2, 3, 1) dot (1, 0, 0, 1) is 2.
    type.method("dot", [](const glm::vec4& a, const glm::vec4& b) { return glm::dot(a, b); });
}

void bindMat4(sol::state_view& lua) {
    auto type = lua.new_usertype<glm::mat4>("Mat4");
    // Without arguments the matrix is all zeros, not the identity. The four vectors are columns,
    // not rows.
    type.constructors(sol::overload([] { return glm::mat4(0.0F); },
                                    [](const glm::vec4& c0, const glm::vec4& c1, const glm::vec4& c2,
                                       const glm::vec4& c3) { return glm::mat4(c0, c1, c2, c3); }));
    type.meta(sol::meta_function::to_string, [](const glm::mat4& m) { return glm::to_string(m); });
    type.meta(sol::meta_function::unary_minus, [](const glm::mat4& m) { return glm::mat4(0.0F) - m; });
    type.meta(sol::meta_function::addition, [](const glm::mat4& a, const glm::mat4& b) { return a + b; });
    type.meta(sol::meta_function::subtraction, [](const glm::mat4& a, const glm::mat4& b) { return a - b; });
    // The side of the vector decides its role: `m * v` takes it as a column, `v * m` as a row.
    // With identity columns except c3 = (5, 0, 0, 1), `m * v` moves (0, 0, 0, 1) to (5, 0, 0, 1),
    // while `v * m` leaves it unchanged. In `a * b` applied to a column, `b` acts first.
    type.meta(sol::meta_function::multiplication,
              sol::overload([](const glm::mat4& a, const glm::mat4& b) { return a * b; },
                            [](const glm::mat4& m, float k) { return m * k; },
                            [](const glm::mat4& m, const glm::vec4& v) { return m * v; },
                            [](const glm::vec4& v, const glm::mat4& m) { return v * m; },
                            [](float k, const glm::mat4& m) { return k * m; }));
    type.meta(sol::meta_function::division, [](const glm::mat4& m, float k) { return m / k; });
    // glm does not test the determinant: a singular matrix, such as the zero matrix of the empty
    // constructor, raises no error but gives entries that are not finite.
    type.method("inverse", [](const glm::mat4& m) { return glm::inverse(m); });
    type.method("transpose", [](const glm::mat4& m) { return glm::transpose(m); });
    // The lambda returns by value, so the script gets a copy of the column and changing it leaves
    // the matrix alone.
    type.method("column", [](const glm::mat4& m, Integer i) { return m[matrixIndex(i, "column")]; });
    type.method("row", [](const glm::mat4& m, Integer i) { return glm::row(m, matrixIndex(i, "row")); });
}

} // namespace

// Both LuaEngineImpl constructors call this before any chunk runs, while the memory cap is not yet
// enforced. bindDocument does not repeat it.
void LuaBinding::glm(sol::state_view& lua) {
    bindVec2ui(lua);
    bindBvec2(lua);
    bindVec2(lua);
    bindVec3(lua);
    bindVec4(lua);
    bindMat4(lua);
}

} // namespace quorin::dawn
