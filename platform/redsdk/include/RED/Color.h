/*
 * Holds a colour as four floats, with constexpr arithmetic that works on all four components and
 * does not clamp.
 */
#pragma once

namespace RED {

// A linear RGBA colour in single precision.
class Color {
public:
    static const Color WHITE;
    static const Color BLACK;
    static const Color MAGENTA;
    static const Color GREY;

    constexpr Color() = default;
    // A grey of that value, opaque.
    constexpr explicit Color(double value) : R(float(value)), G(float(value)), B(float(value)), A(1.0f) {}
    constexpr Color(double r, double g, double b, double a = 1.0)
        : R(float(r)), G(float(g)), B(float(b)), A(float(a)) {}

    // Alpha is scaled as well: WHITE * 0.5 has alpha 0.5.
    constexpr Color operator*(double factor) const {
        return {R * factor, G * factor, B * factor, A * factor};
    }
    constexpr Color operator+(const Color& other) const {
        return {R + other.R, G + other.G, B + other.B, A + other.A};
    }
    // Compares the floats exactly, without a tolerance.
    constexpr bool operator==(const Color&) const = default;

    float R = 0.0f;
    float G = 0.0f;
    float B = 0.0f;
    float A = 1.0f;
};

// Defined after the class because Color is incomplete inside its own body; inline lets several
// sources include the header.
inline constexpr Color Color::WHITE{1.0, 1.0, 1.0, 1.0};
inline constexpr Color Color::BLACK{0.0, 0.0, 0.0, 1.0};
inline constexpr Color Color::MAGENTA{1.0, 0.0, 1.0, 1.0};
inline constexpr Color Color::GREY{0.5, 0.5, 0.5, 1.0};

} // namespace RED
