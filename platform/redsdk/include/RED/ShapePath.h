#pragma once

#include "RED/Matrix.h"
#include "RED/Object.h"

#include <vector>

namespace RED {

// A path through the shape graph from a root shape down to a leaf, with what a pick hit on it.
class ShapePath {
public:
    ShapePath() = default;
    ShapePath(std::vector<Object*> shapes, std::vector<Matrix> matrices);

    // Root first, leaf last.
    [[nodiscard]] const std::vector<Object*>& GetShapes() const { return m_shapes; }
    [[nodiscard]] Object* GetLeaf() const { return m_shapes.empty() ? nullptr : m_shapes.back(); }
    // The product of the matrices of the transforms on the path: leaf space to world space.
    RED_RC GetPathMatrix(Matrix& matrix) const;

    // Hit point (w = 1) and geometric normal (w = 0) in world space, facing the viewer.
    [[nodiscard]] const Vector4& GetHitPoint() const { return m_hitPoint; }
    [[nodiscard]] const Vector4& GetHitNormal() const { return m_hitNormal; }
    [[nodiscard]] int GetHitKind() const { return m_hitKind; }
    // Index of the triangle or segment hit in the leaf.
    [[nodiscard]] int GetPrimitiveIndex() const { return m_primitive; }
    [[nodiscard]] double GetDistance() const { return m_distance; }

    void SetHit(const Vector4& point, const Vector4& normal, int kind, int primitive, double distance);

private:
    std::vector<Object*> m_shapes;
    Matrix m_pathMatrix;
    Vector4 m_hitPoint{0, 0, 0, 1};
    Vector4 m_hitNormal{0, 0, 1, 0};
    int m_hitKind = PK_TRIANGLE;
    int m_primitive = -1;
    double m_distance = 0.0;
};

} // namespace RED
