#pragma once

// Value types of the older scene library: identifiers, points, colours.
#include <compare>
#include <cstring>
#include <string>

// A 16-byte identifier of objects, instances, materials and the other records of a scene.
struct CSlnUUID {
    unsigned char bytes[16] = {};

    [[nodiscard]] bool isNull() const {
        for (const unsigned char b : bytes) {
            if (b != 0)
                return false;
        }
        return true;
    }
    friend bool operator==(const CSlnUUID& a, const CSlnUUID& b) {
        return std::memcmp(a.bytes, b.bytes, 16) == 0;
    }
    // Byte-wise order.
    friend bool operator<(const CSlnUUID& a, const CSlnUUID& b) {
        return std::memcmp(a.bytes, b.bytes, 16) < 0;
    }

    // 32 upper-case hexadecimal digits, the bytes in stored order, high nibble first.
    [[nodiscard]] std::string toText() const;
    // Reads the 32-digit form (either letter case); false when the text is not one.
    [[nodiscard]] static bool fromText(const char* text, CSlnUUID& out);
};

template <typename T> struct TSlnCoord3D {
    T x{};
    T y{};
    T z{};
    friend bool operator==(const TSlnCoord3D&, const TSlnCoord3D&) = default;
};

template <typename T> struct TSlnPoint : TSlnCoord3D<T> {
    TSlnPoint() = default;
    TSlnPoint(T x, T y, T z) : TSlnCoord3D<T>{x, y, z} {}
};

struct CSlnPoint : TSlnCoord3D<double> {
    CSlnPoint() = default;
    CSlnPoint(double x, double y, double z) : TSlnCoord3D<double>{x, y, z} {}
};

struct CSlnVector : TSlnCoord3D<double> {
    CSlnVector() = default;
    CSlnVector(double x, double y, double z) : TSlnCoord3D<double>{x, y, z} {}
};

struct CSlnUnitVector : TSlnCoord3D<double> {
    CSlnUnitVector() = default;
    CSlnUnitVector(double x, double y, double z) : TSlnCoord3D<double>{x, y, z} {}
};

// Four components; for colours of the scene c1, c2, c3 are red, green and blue and c0 is alpha.
template <typename T> struct TSlnColor {
    T c0{};
    T c1{};
    T c2{};
    T c3{};
    friend bool operator==(const TSlnColor&, const TSlnColor&) = default;
};

using CSlnColor = TSlnColor<unsigned char>;
