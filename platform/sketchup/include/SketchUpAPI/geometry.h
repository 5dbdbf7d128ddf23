// Value types and geometry helpers of our SketchUp API stand-in: points, vectors, colours,
// 4x4 transformations and texture coordinates. Lengths are in inches, as in SketchUp models.
#pragma once

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Result of every API call; SU_ERROR_NONE (0) is success.
typedef enum {
    SU_ERROR_NONE = 0,
    SU_ERROR_NULL_POINTER_INPUT,
    SU_ERROR_INVALID_INPUT,
    SU_ERROR_NULL_POINTER_OUTPUT,
    SU_ERROR_INVALID_OUTPUT,
    SU_ERROR_OVERWRITE_VALID,
    SU_ERROR_GENERIC,
    SU_ERROR_SERIALIZATION,
    SU_ERROR_OUT_OF_RANGE,
    SU_ERROR_NO_DATA,
    SU_ERROR_INSUFFICIENT_SIZE,
    SU_ERROR_UNKNOWN_EXCEPTION,
    SU_ERROR_MODEL_INVALID,
    SU_ERROR_MODEL_VERSION
} SUResult;

typedef unsigned char SUByte;

typedef struct {
    double x, y, z;
} SUPoint3D;

typedef struct {
    double x, y, z;
} SUVector3D;

typedef struct {
    SUByte red, green, blue, alpha;
} SUColor;

// Column-major 4x4 matrix: values[12], values[13], values[14] hold the translation.
typedef struct {
    double values[16];
} SUTransformation;

// Homogeneous texture coordinates: the texture position is (u / q, v / q).
typedef struct {
    double u, v, q;
} SUUVQ;

// The translation by vector.
SUResult SUTransformationTranslation(SUTransformation* transform, const SUVector3D* vector);
// out = t1 x t2: a point is transformed by t2 first, then by t1.
SUResult SUTransformationMultiply(const SUTransformation* t1, const SUTransformation* t2,
                                  SUTransformation* out);
// Transforms the point in place (w = 1).
SUResult SUPoint3DTransform(const SUTransformation* transform, SUPoint3D* point);
// Scales the vector to length 1; SU_ERROR_INVALID_INPUT for the zero vector.
SUResult SUVector3DNormalize(SUVector3D* vector);

#ifdef __cplusplus
}
#endif
