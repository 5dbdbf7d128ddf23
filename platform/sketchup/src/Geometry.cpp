// Geometry helpers of the stand-in: column-major 4x4 transformations of points and vectors.
#include "SketchUpAPI/geometry.h"

#include <cmath>

extern "C" {

// Builds translation matrices, multiplies matrices, applies them to points and scales vectors to
// unit length. Each function checks its pointers first and reports the outcome only through the
// result code, so a failed call writes nothing. Elements 12 to 14 hold the translation: moving (1,
// 0, 0) by (5, 0, 0) gives x = 1 + 5 = 6.
SUResult SUTransformationTranslation(SUTransformation* transform, const SUVector3D* vector) {
    if (vector == nullptr) {
        return SU_ERROR_NULL_POINTER_INPUT;
    }
    if (transform == nullptr) {
        return SU_ERROR_NULL_POINTER_OUTPUT;
    }
    *transform = SUTransformation{};
    transform->values[0] = transform->values[5] = transform->values[10] = transform->values[15] = 1.0;
    transform->values[12] = vector->x;
    transform->values[13] = vector->y;
    transform->values[14] = vector->z;
    return SU_ERROR_NONE;
}

SUResult SUTransformationMultiply(const SUTransformation* t1, const SUTransformation* t2,
                                  SUTransformation* out) {
    if (t1 == nullptr || t2 == nullptr) {
        return SU_ERROR_NULL_POINTER_INPUT;
    }
    if (out == nullptr) {
        return SU_ERROR_NULL_POINTER_OUTPUT;
    }
    // Collected apart from the output, so that out may be the same object as t1 or t2.
    SUTransformation product{};
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) {
                // Row of t1 times column of t2: a point put through the product is transformed by
                // t2 first, then by t1.
                sum += t1->values[k * 4 + row] * t2->values[column * 4 + k];
            }
            product.values[column * 4 + row] = sum;
        }
    }
    *out = product;
    return SU_ERROR_NONE;
}

SUResult SUPoint3DTransform(const SUTransformation* transform, SUPoint3D* point) {
    if (transform == nullptr) {
        return SU_ERROR_NULL_POINTER_INPUT;
    }
    if (point == nullptr) {
        return SU_ERROR_NULL_POINTER_OUTPUT;
    }
    const double* m = transform->values;
    // The copy keeps x and y as they came while point is overwritten below.
    const SUPoint3D p = *point;
    double w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    // With w at 0 the coordinates are left undivided instead of becoming infinite.
    if (w == 0.0) {
        w = 1.0;
    }
    point->x = (m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12]) / w;
    point->y = (m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13]) / w;
    point->z = (m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]) / w;
    return SU_ERROR_NONE;
}

SUResult SUVector3DNormalize(SUVector3D* vector) {
    if (vector == nullptr) {
        return SU_ERROR_NULL_POINTER_INPUT;
    }
    const double length = std::sqrt(vector->x * vector->x + vector->y * vector->y + vector->z * vector->z);
    // A zero vector has no direction; it is refused and left unchanged.
    if (length == 0.0) {
        return SU_ERROR_INVALID_INPUT;
    }
    vector->x /= length;
    vector->y /= length;
    vector->z /= length;
    return SU_ERROR_NONE;
}

} // extern "C"
