/*
 * Folds a path's matrices into one at construction and stores the details of a hit on it.
 */
#include "RED/ShapePath.h"

#include <utility>

namespace RED {

ShapePath::ShapePath(std::vector<Object*> shapes, std::vector<Matrix> matrices)
    : m_shapes(std::move(shapes)) {
    for (const Matrix& m : matrices) {
        // Multiplied on the right, so matrices A, B add up to A * B, in list order.
        m_pathMatrix = m_pathMatrix * m;
    }
}

RED_RC ShapePath::GetPathMatrix(Matrix& matrix) const {
    matrix = m_pathMatrix;
    return RED_OK;
}

void ShapePath::SetHit(const Vector4& point, const Vector4& normal, int kind, int primitive,
                       double distance) {
    m_hitPoint = point;
    m_hitNormal = normal;
    m_hitKind = kind;
    m_primitive = primitive;
    m_distance = distance;
}

} // namespace RED
