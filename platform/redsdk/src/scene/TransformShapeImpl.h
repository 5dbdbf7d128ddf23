/*
 * Declares the one shape kind that has children: it overrides children(), through which the base
 * class counts, lists and searches them, and adds a matrix and a backdrop flag.
 */
#pragma once

#include "RED/ITransformShape.h"
#include "scene/ShapeImpl.h"

namespace RED::detail {

class TransformShapeImpl final : public ShapeImpl, public ITransformShape {
public:
    ~TransformShapeImpl() override;

    [[nodiscard]] unsigned int GetClassID() const override { return CID_TransformShape; }
    [[nodiscard]] ShapeKind kind() const override { return ShapeKind::Transform; }
    [[nodiscard]] const std::vector<ShapeImpl*>& children() const override { return m_children; }

    RED_RC AddChild(ObjectRef child, int flags, const State& state) override;
    RED_RC RemoveChild(ObjectRef child, int flags, const State& state) override;
    RED_RC RemoveChild(int index, int flags, const State& state) override;
    RED_RC SetMatrix(const Matrix* matrix, const State& state) override;
    [[nodiscard]] const Matrix& GetMatrix() const override { return m_matrix; }

    // A child being destroyed leaves this transform.
    void forgetChild(const ShapeImpl* child);
    RED_RC SetBackdrop(bool backdrop) override;
    [[nodiscard]] bool IsBackdrop() const override { return m_backdrop; }

private:
    // Holds each child once, in insertion order, with a matching entry in the child's parent list.
    // Transforms in it are not owned; leaves follow the ownership rule of ShapeImpl.
    std::vector<ShapeImpl*> m_children;
    Matrix m_matrix;
    bool m_backdrop = false;
};

} // namespace RED::detail
