#pragma once

#include "RED/IShape.h"
#include "RED/LayerSet.h"
#include "core/Registry.h"

#include <vector>

namespace RED::detail {

class MaterialImpl;
class TransformShapeImpl;
class ViewpointImpl;

enum class ShapeKind { Transform, Mesh, Line, Light };

// What every shape shares: its links in the shape graph, its layers and its material.
//
// Ownership: a transform shape belongs to whoever created it and lives until it is deleted.
// A leaf shape (mesh, line, light) handed to a transform or a viewpoint belongs to the graph from
// then on: it is destroyed when the last container holding it is destroyed. A container that
// merely lets go of it (RemoveChild, RemoveShape) hands it back to the caller instead.
class ShapeImpl : public virtual IShape {
public:
    ~ShapeImpl() override;

    RED_RC GetChild(Object*& child, int index, const State& state) const override;
    RED_RC GetChildrenCount(int& count, const State& state) const override;
    RED_RC GetParent(Object*& parent, int index, const State& state) const override;
    RED_RC GetParentsCount(int& count, const State& state) const override;
    RED_RC ApplyLayerSet(const LayerSet* layers, const State& state) override;
    [[nodiscard]] const LayerSet& GetLayerSet() const override { return m_layers; }
    RED_RC SetMaterial(ObjectRef material, const State& state) override;
    RED_RC GetMaterial(Object*& material, const State& state) const override;

    [[nodiscard]] virtual ShapeKind kind() const = 0;
    [[nodiscard]] virtual const std::vector<ShapeImpl*>& children() const;
    [[nodiscard]] bool isLeaf() const { return kind() != ShapeKind::Transform; }
    [[nodiscard]] MaterialImpl* material() const { return m_material.get(); }
    [[nodiscard]] const std::vector<TransformShapeImpl*>& parents() const { return m_parents; }

    void linkParent(TransformShapeImpl* parent);
    void linkViewpoint(ViewpointImpl* viewpoint);
    // Called by a container that lets go of the shape; destroyed tells whether the container is
    // being destroyed. May destroy the shape (see the class comment).
    static void unlinkFrom(ShapeImpl* shape, const void* container, bool destroyed);
    // Another kit object keeps this leaf alive (the sun of a sky); null ends that.
    void setOwner(Object* owner);

    // True when shape is this one or one of its descendants.
    [[nodiscard]] bool reaches(const ShapeImpl* shape) const;

protected:
    ShapeImpl() = default;

private:
    [[nodiscard]] bool isOrphan() const { return m_parents.empty() && m_viewpoints.empty(); }

    std::vector<TransformShapeImpl*> m_parents; // one entry per link
    std::vector<ViewpointImpl*> m_viewpoints;
    LayerSet m_layers = LayerSet::ALL_LAYERS;
    Handle<MaterialImpl> m_material;
    bool m_adopted = false;
    Object* m_owner = nullptr;
};

// The shape behind an object argument, or null when it is not a live kit shape.
[[nodiscard]] ShapeImpl* liveShape(ObjectRef object);

} // namespace RED::detail
