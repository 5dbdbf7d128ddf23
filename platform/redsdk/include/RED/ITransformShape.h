#pragma once

#include "RED/IShape.h"
#include "RED/Matrix.h"

namespace RED {

// A node of the shape graph: a matrix and children. One child may have several parents.
class ITransformShape : public virtual IShape {
public:
    // Adds a child (a shape); adding it twice to the same parent answers RED_NOTHING_CHANGED,
    // adding an ancestor answers RED_BAD_PARAM. A leaf shape handed to a parent belongs to the
    // graph from then on (see README).
    virtual RED_RC AddChild(ObjectRef child, int flags, const State& state) = 0;
    virtual RED_RC RemoveChild(ObjectRef child, int flags, const State& state) = 0;
    virtual RED_RC RemoveChild(int index, int flags, const State& state) = 0;

    // The local matrix (child space to parent space); null sets the identity.
    virtual RED_RC SetMatrix(const Matrix* matrix, const State& state) = 0;
    [[nodiscard]] virtual const Matrix& GetMatrix() const = 0;

    // Makes the meshes below this node a backdrop (the scene's ground): the real-time renderer
    // shows them only where no other opaque surface is drawn, and the ray tracer lets a ray meet
    // them only when it meets nothing else, so the scene's own surfaces win over them wherever
    // they meet, in their plane too. They still cast and receive shadows. Answers
    // RED_NOTHING_CHANGED when the node already is what is asked.
    virtual RED_RC SetBackdrop(bool backdrop) = 0;
    [[nodiscard]] virtual bool IsBackdrop() const = 0;
};

} // namespace RED
