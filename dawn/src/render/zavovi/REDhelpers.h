#pragma once

// Small operations shared by the render managers and targets: walking a kit shape's children
// and parents, converting matrices and colours between the document's glm types and the kit's,
// the kit matrix of a material's texture settings, and saving a kit image.

#include "RED/Color.h"
#include "RED/Matrix.h"
#include "RED/Object.h"

#include <filesystem>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace RED {
class String;
}

namespace quorin::dawn::zavovi {

// The child or parent of a kit shape at an index, or null; their counts. A null node, or one
// that is not a shape, fails an axiom (logged) and answers null or 0 without asking the kit.
RED::Object* child(RED::Object* node, int index);
int childrenCount(RED::Object* node);
RED::Object* parent(RED::Object* node, int index);
int parentsCount(RED::Object* node);

// The kit matrix equal to a glm matrix, and back.
RED::Matrix toMatrix(const glm::mat4& matrix);
glm::mat4 toGlm(const RED::Matrix& matrix);

glm::vec3 toFloat3(const glm::dvec3& value);
RED::Color toColor(const glm::vec3& rgb);
RED::Color toColor(const glm::vec4& rgba);
// Gamma-decodes a stored colour (each channel to the power 2.2), opaque.
RED::Color toLinearColor(const RED::Color& color);

// The texture matrix of a material's texture settings: the offset scaled by the scale, the
// rotation in Euler degrees, the scale with a zero z scale.
RED::Matrix textureMatrix(const glm::vec2& offset, const glm::vec3& rotation, const glm::vec2& scale);

// Writes a kit image's local pixels to a file (format from the extension), the right way up.
[[nodiscard]] bool saveImage(RED::ObjectRef image, const RED::String& path);
// Whether saveImage writes a file of this name's extension (PNG, JPEG, TIFF, BMP, HDR or EXR,
// in any letter case).
[[nodiscard]] bool canSaveImage(const std::filesystem::path& path);

} // namespace quorin::dawn::zavovi
