/*
 * Keeps a shape's side of the graph links and decides when a leaf is destroyed. Containers call
 * linkParent or linkViewpoint after storing the shape and unlinkFrom after dropping it. Both sides
 * must change together, because the destructor finds the containers that still point here through
 * these back links. A leaf is destroyed through the registry, from unlinkFrom or setOwner, once no
 * container holds it.
 */
#include "scene/ShapeImpl.h"

#include "core/Errors.h"
#include "core/FrameGate.h"
#include "material/MaterialImpl.h"
#include "scene/TransformShapeImpl.h"
#include "scene/ViewpointImpl.h"

#include <algorithm>

namespace RED::detail {

namespace {
// Compares plain addresses, so item must have been made from a T* itself: a pointer to one of its
// bases may hold another address. Removes at most one entry, and nothing without a match.
template <class T> void eraseOne(std::vector<T*>& links, const void* item) {
    const auto found = std::find(links.begin(), links.end(), item);
    if (found != links.end()) {
        links.erase(found);
    }
}
} // namespace

ShapeImpl* liveShape(ObjectRef object) {
    Object* raw = object.get();
    // The registry is asked before the cast, since dynamic_cast reads the object and must not
    // touch a destroyed one.
    if (!raw || !Registry::instance().contains(raw)) {
        return nullptr;
    }
    return dynamic_cast<ShapeImpl*>(raw);
}

ShapeImpl::~ShapeImpl() {
    // Let every container forget this shape before it goes.
    for (TransformShapeImpl* parent : std::vector(m_parents)) {
        // Edits only the parent's list. It does not come back through unlinkFrom, which could try
        // to destroy this shape again.
        parent->forgetChild(this);
    }
    for (ViewpointImpl* viewpoint : std::vector(m_viewpoints)) {
        viewpoint->forgetShape(this);
    }
}

const std::vector<ShapeImpl*>& ShapeImpl::children() const {
    // Static, so that the reference outlives the call and the two children() calls in reaches give
    // iterators of one vector.
    static const std::vector<ShapeImpl*> none;
    return none;
}

RED_RC ShapeImpl::GetChild(Object*& child, int index, const State&) const {
    RED_KIT_ENTRY();
    const auto& list = children();
    if (index < 0 || index >= int(list.size())) {
        child = nullptr;
        return fail(RED_BAD_PARAM, "IShape::GetChild: index " + std::to_string(index) + " out of range");
    }
    child = list[index];
    return RED_OK;
}

RED_RC ShapeImpl::GetChildrenCount(int& count, const State&) const {
    RED_KIT_ENTRY();
    count = int(children().size());
    return RED_OK;
}

RED_RC ShapeImpl::GetParent(Object*& parent, int index, const State&) const {
    RED_KIT_ENTRY();
    if (index < 0 || index >= int(m_parents.size())) {
        parent = nullptr;
        return fail(RED_BAD_PARAM, "IShape::GetParent: index " + std::to_string(index) + " out of range");
    }
    parent = static_cast<IShape*>(m_parents[index]);
    return RED_OK;
}

RED_RC ShapeImpl::GetParentsCount(int& count, const State&) const {
    RED_KIT_ENTRY();
    count = int(m_parents.size());
    return RED_OK;
}

RED_RC ShapeImpl::ApplyLayerSet(const LayerSet* layers, const State&) {
    RED_KIT_ENTRY();
    m_layers = layers ? *layers : LayerSet::ALL_LAYERS;
    return RED_OK;
}

RED_RC ShapeImpl::SetMaterial(ObjectRef material, const State&) {
    RED_KIT_ENTRY();
    if (!material) {
        m_material.reset();
        return RED_OK;
    }
    auto* impl = dynamic_cast<MaterialImpl*>(material.get());
    if (!impl || !Registry::instance().contains(material.get())) {
        return fail(RED_INVALID_OBJECT, "IShape::SetMaterial");
    }
    m_material = Handle<MaterialImpl>(impl);
    return RED_OK;
}

RED_RC ShapeImpl::GetMaterial(Object*& material, const State&) const {
    RED_KIT_ENTRY();
    MaterialImpl* impl = m_material.get();
    material = impl ? static_cast<IMaterial*>(impl) : nullptr;
    return RED_OK;
}

void ShapeImpl::linkParent(TransformShapeImpl* parent) {
    m_parents.push_back(parent);
    m_adopted = true;
}

void ShapeImpl::linkViewpoint(ViewpointImpl* viewpoint) {
    m_viewpoints.push_back(viewpoint);
    m_adopted = true;
}

void ShapeImpl::unlinkFrom(ShapeImpl* shape, const void* container, bool destroyed) {
    // The container is either a transform or a viewpoint, so one of these two calls finds nothing.
    eraseOne(shape->m_parents, container);
    eraseOne(shape->m_viewpoints, container);
    // A transform is not destroyed here, and a leaf stays while a link remains: held by two
    // transforms, it outlives the first and goes with the second.
    if (!shape->isLeaf() || !shape->isOrphan()) {
        return;
    }
    if (!destroyed) {
        shape->m_adopted = false; // handed back to the caller
        return;
    }
    if (shape->m_adopted && !shape->m_owner) {
        Registry::instance().destroy(shape);
    }
}

void ShapeImpl::setOwner(Object* owner) {
    m_owner = owner;
    if (!owner) {
        // From here the graph decides: the leaf goes at once if no container holds it, else with
        // the last container destroyed.
        m_adopted = true;
        if (isOrphan()) {
            Registry::instance().destroy(this);
        }
    }
}

bool ShapeImpl::reaches(const ShapeImpl* shape) const {
    if (shape == this) {
        return true;
    }
    // Searches depth first, and ends because AddChild refuses a link that would close a cycle.
    return std::any_of(children().begin(), children().end(),
                       [shape](const ShapeImpl* child) { return child->reaches(shape); });
}

} // namespace RED::detail
