#pragma once

#include <string>
#include <vector>

namespace quorin::foundation {

// Camera conversions over the full-frame diagonal, d = sqrt(36^2 + 24^2) = sqrt(1872) mm.

// The focal length in millimetres that the camera inspector shows for a field of view in degrees:
// (d / 2) / tan(fov / 2) + 0.5.
[[nodiscard]] double focalLengthFromFov(double fovDegrees);

// The field of view in degrees for a focal length in millimetres: 2 atan((d / 2) / focal). The
// focal length is used as given; the 0.5 that focalLengthFromFov adds is not taken off.
[[nodiscard]] double fovFromFocalLength(double focalLength);

// Converts zero-terminated UTF-16 text to UTF-8. Throws std::runtime_error
// ("UTF16 to UTF8 failed with error code: <errno>") for a null pointer (EINVAL) or an unpaired
// surrogate (EILSEQ).
[[nodiscard]] std::string toUtf8(const char16_t* text);

// The value of a hexadecimal digit of either case; -1 for any other character.
[[nodiscard]] int hexDigitValue(char character);

// The parts in order with the separator between each two.
[[nodiscard]] std::string join(const std::vector<std::string>& parts, const std::string& separator);

} // namespace quorin::foundation
