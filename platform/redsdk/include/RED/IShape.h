#pragma once

#include "RED/Object.h"

namespace RED {

class LayerSet;

// What every shape offers: its place in the shape graph, its layers and its material.
// Queries take the read-only state by default and always see the latest edits.
class IShape : public virtual Object {
public:
    virtual RED_RC GetChild(Object*& child, int index, const State& state = State()) const = 0;
    virtual RED_RC GetChildrenCount(int& count, const State& state = State()) const = 0;
    // Parents are the transform shapes holding this shape (viewpoints are not counted).
    virtual RED_RC GetParent(Object*& parent, int index, const State& state = State()) const = 0;
    virtual RED_RC GetParentsCount(int& count, const State& state = State()) const = 0;

    // The layers of the shape; null gives it every layer (the default).
    virtual RED_RC ApplyLayerSet(const LayerSet* layers, const State& state) = 0;
    [[nodiscard]] virtual const LayerSet& GetLayerSet() const = 0;

    // The material that draws the shape and the leaves below it that have none; null removes it.
    virtual RED_RC SetMaterial(ObjectRef material, const State& state) = 0;
    virtual RED_RC GetMaterial(Object*& material, const State& state = State()) const = 0;
};

} // namespace RED
