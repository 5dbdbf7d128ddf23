/*
 * Wraps kit shape queries, converts matrices and colours between glm and the kit, and saves
 * images. The shape queries share one pattern: check the node, ask the kit with a read-only state,
 * and fall back to null or 0 when the kit reports an error. The conversions keep no state, and the
 * texture matrix is built as a document transform first and converted last.
 */
#include "render/zavovi/REDhelpers.h"

#include "render/zavovi/REDsdk.h"

#include "api/Transform.h"

#include "RED/IShape.h"
#include "RED/ImageTools.h"
#include "RED/String.h"

#include "foundation/diagnostics/Log.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>
#include <string>
#include <string_view>

namespace quorin::dawn::zavovi {

namespace {

// Shape queries see the latest edits with the read-only state.
const RED::State kReadOnly{RED::State::READ_ONLY};

// The caller passes its own source location, so a failed check is logged against the query that
// was called and not against this helper. The null test comes first because the node is
// dereferenced right after it.
RED::IShape* shapeOf(RED::Object* node, const foundation::SourceLocation& location) {
    if (!foundation::axiom(node != nullptr, location, "node")) {
        return nullptr;
    }
    RED::IShape* shape = node->As<RED::IShape>();
    foundation::axiom(shape != nullptr, location, "node->As<RED::IShape>()");
    return shape;
}

} // namespace

// The index is not checked here; the kit's return code decides. On an error the output pointer is
// dropped and null is returned, so a half-written result never reaches the caller.
RED::Object* child(RED::Object* node, int index) {
    const RED::IShape* shape = shapeOf(node, QUORIN_HERE);
    if (shape == nullptr) {
        return nullptr;
    }
    RED::Object* object = nullptr;
    const RED::State state = kReadOnly;
    if (!ZAVOVI_VERIFY(shape->GetChild(object, index, state))) {
        return nullptr;
    }
    return object;
}

int childrenCount(RED::Object* node) {
    const RED::IShape* shape = shapeOf(node, QUORIN_HERE);
    if (shape == nullptr) {
        return 0;
    }
    int count = 0;
    const RED::State state = kReadOnly;
    if (!ZAVOVI_VERIFY(shape->GetChildrenCount(count, state))) {
        return 0;
    }
    return count;
}

RED::Object* parent(RED::Object* node, int index) {
    const RED::IShape* shape = shapeOf(node, QUORIN_HERE);
    if (shape == nullptr) {
        return nullptr;
    }
    RED::Object* object = nullptr;
    const RED::State state = kReadOnly;
    if (!ZAVOVI_VERIFY(shape->GetParent(object, index, state))) {
        return nullptr;
    }
    return object;
}

int parentsCount(RED::Object* node) {
    const RED::IShape* shape = shapeOf(node, QUORIN_HERE);
    if (shape == nullptr) {
        return 0;
    }
    int count = 0;
    const RED::State state = kReadOnly;
    if (!ZAVOVI_VERIFY(shape->GetParentsCount(count, state))) {
        return 0;
    }
    return count;
}

// Entries are passed row by row, so a glm translation, stored in m[3][0] to m[3][2], ends up as
// the last entry of the first three rows.
RED::Matrix toMatrix(const glm::mat4& m) {
    // glm indexes column first: m[c][r]. The kit's constructor takes rows.
    return RED::Matrix(m[0][0], m[1][0], m[2][0], m[3][0], //
                       m[0][1], m[1][1], m[2][1], m[3][1], //
                       m[0][2], m[1][2], m[2][2], m[3][2], //
                       m[0][3], m[1][3], m[2][3], m[3][3]);
}

// The kit writes 16 floats through the pointer. This fits because glm stores its four columns one
// after another.
glm::mat4 toGlm(const RED::Matrix& matrix) {
    glm::mat4 result(0.0f);
    matrix.GetColumnMajorMatrix(&result[0][0]);
    return result;
}

// Narrowing loses precision for large coordinates: 16777217 becomes 16777216, as a float holds 24
// significant bits.
glm::vec3 toFloat3(const glm::dvec3& value) {
    return {static_cast<float>(value.x), static_cast<float>(value.y), static_cast<float>(value.z)};
}

RED::Color toColor(const glm::vec3& rgb) {
    return {double(rgb.r), double(rgb.g), double(rgb.b), 1.0};
}

RED::Color toColor(const glm::vec4& rgba) {
    return {double(rgba.r), double(rgba.g), double(rgba.b), double(rgba.a)};
}

// A channel of 0.5 becomes about 0.218, while 0 and 1 stay as they are. The input's alpha is not
// carried over.
RED::Color toLinearColor(const RED::Color& color) {
    constexpr float kGamma = 2.2f;
    return {std::pow(color.R, kGamma), std::pow(color.G, kGamma), std::pow(color.B, kGamma), 1.0};
}

RED::Matrix textureMatrix(const glm::vec2& offset, const glm::vec3& rotation, const glm::vec2& scale) {
    Transform transform;
    // The offset is multiplied by the scale before it becomes the position: offset (0.5, 0.25)
    // with scale (2, 4) gives position (1, 1, 0).
    transform.setPosition({offset.x * scale.x, offset.y * scale.y, 0.0f});
    transform.setRotation(rotation);
    transform.setScale({scale.x, scale.y, 0.0f});
    // The matrix has to be updated after the setters and before it is read below.
    transform.updateMatrix(nullptr);
    return toMatrix(transform.matrix());
}

bool saveImage(RED::ObjectRef image, const RED::String& path) {
    const RED_RC code = RED::ImageTools::Save(image, true, path, true, true, 1.0);
    detail::verifyHelper(code, "RED::ImageTools::Save(image, true, path, true, true, 1.0)");
    // Stricter than verifyHelper, which also accepts RED_NOTHING_CHANGED: that code is not logged
    // but still returns false here.
    return code == RED_OK;
}

bool canSaveImage(const std::filesystem::path& path) {
    // The extensions the kit's image writer maps to the formats it writes.
    static constexpr std::string_view extensions[] = {".png", ".jpg",  ".jpeg", ".jpe", ".jif",
                                                      ".tif", ".tiff", ".bmp",  ".hdr", ".exr"};
    std::string extension = path.extension().string();
    // Lower-casing makes "shot.PNG" match ".png". The lambda takes an unsigned char because
    // std::tolower is undefined for negative char values. A name without an extension matches
    // nothing and gives false.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::find(std::begin(extensions), std::end(extensions), extension) != std::end(extensions);
}

} // namespace quorin::dawn::zavovi
