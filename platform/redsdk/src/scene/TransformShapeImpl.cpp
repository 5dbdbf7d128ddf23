/*
 * Edits a transform's child list and keeps it in step with the parent links stored in the
 * children. AddChild writes both sides; the removals and the destructor first take the child out
 * of the list, then call unlinkFrom, which may destroy a leaf when this transform is going away.
 * The checks in AddChild keep the graph free of duplicate links and cycles.
 */
#include "scene/TransformShapeImpl.h"

#include "core/Errors.h"
#include "core/FrameGate.h"

#include <algorithm>

namespace RED::detail {

TransformShapeImpl::~TransformShapeImpl() {
    // Emptied before the loop, so the list holds no pointer to a leaf that unlinkFrom destroys.
    // Child transforms survive and only lose this parent.
    for (ShapeImpl* child : std::exchange(m_children, {})) {
        ShapeImpl::unlinkFrom(child, this, true);
    }
}

RED_RC TransformShapeImpl::AddChild(ObjectRef child, int, const State&) {
    RED_KIT_ENTRY();
    ShapeImpl* shape = liveShape(child);
    if (!shape) {
        return fail(RED_INVALID_OBJECT, "ITransformShape::AddChild: not a live shape");
    }
    // Asked of the child's few parents, not of this shape's children, which a root holding every
    // instance of a scene has by the ten thousand.
    const std::vector<TransformShapeImpl*>& parents = shape->parents();
    if (std::find(parents.begin(), parents.end(), this) != parents.end()) {
        return RED_NOTHING_CHANGED;
    }
    // If A holds B, then B.AddChild(A) stops here, since A reaches B. A cycle would make reaches
    // recurse without end.
    if (shape->reaches(this)) {
        return fail(RED_BAD_PARAM,
                    "ITransformShape::AddChild: the child is this shape or one of its ancestors");
    }
    m_children.push_back(shape);
    shape->linkParent(this);
    return RED_OK;
}

RED_RC TransformShapeImpl::RemoveChild(ObjectRef child, int, const State&) {
    RED_KIT_ENTRY();
    // Matches by address against the stored children, so an object that is not a child is simply
    // not found.
    const auto found = std::find(m_children.begin(), m_children.end(), child.get());
    if (!child || found == m_children.end()) {
        return fail(RED_NOT_FOUND, "ITransformShape::RemoveChild: not a child of this shape");
    }
    ShapeImpl* shape = *found;
    m_children.erase(found);
    ShapeImpl::unlinkFrom(shape, this, false);
    return RED_OK;
}

RED_RC TransformShapeImpl::RemoveChild(int index, int /*flags*/, const State& /*state*/) {
    RED_KIT_ENTRY();
    if (index < 0 || index >= int(m_children.size())) {
        return fail(RED_BAD_PARAM,
                    "ITransformShape::RemoveChild: index " + std::to_string(index) + " out of range");
    }
    ShapeImpl* shape = m_children[std::size_t(index)];
    // Later children move down one place: removing index 1 of three leaves the former index 2 at
    // 1.
    m_children.erase(m_children.begin() + index);
    ShapeImpl::unlinkFrom(shape, this, false);
    return RED_OK;
}

RED_RC TransformShapeImpl::SetMatrix(const Matrix* matrix, const State&) {
    RED_KIT_ENTRY();
    // Null resets to the identity. The matrix is copied, so the caller's may go afterwards.
    m_matrix = matrix ? *matrix : Matrix::IDENTITY;
    return RED_OK;
}

RED_RC TransformShapeImpl::SetBackdrop(bool backdrop) {
    RED_KIT_ENTRY();
    if (m_backdrop == backdrop) {
        return RED_NOTHING_CHANGED;
    }
    m_backdrop = backdrop;
    return RED_OK;
}

void TransformShapeImpl::forgetChild(const ShapeImpl* child) {
    // Called from the child's base destructor, when its derived part is already gone: compare the
    // address only, and call nothing virtual on it.
    const auto found = std::find(m_children.begin(), m_children.end(), child);
    if (found != m_children.end()) {
        m_children.erase(found);
    }
}

} // namespace RED::detail
