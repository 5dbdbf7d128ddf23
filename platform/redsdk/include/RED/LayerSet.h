#pragma once

#include "RED/Types.h"

#include <vector>

namespace RED {

// A set of layer numbers. Shapes and viewpoints carry layer sets; a shape is seen by a
// viewpoint when their sets intersect. ALL_LAYERS intersects every non-empty set.
class LayerSet {
public:
    static const LayerSet ALL_LAYERS;

    LayerSet() = default;

    RED_RC AddLayer(unsigned int layer);
    RED_RC RemoveLayer(unsigned int layer);
    void Clear();
    [[nodiscard]] bool IsLayerIn(unsigned int layer) const;
    [[nodiscard]] bool Intersects(const LayerSet& other) const;
    [[nodiscard]] bool IsAll() const { return m_all; }
    [[nodiscard]] bool IsEmpty() const { return !m_all && m_layers.empty(); }
    [[nodiscard]] const std::vector<unsigned int>& GetLayers() const { return m_layers; }

    bool operator==(const LayerSet&) const = default;

private:
    struct AllTag {};
    explicit LayerSet(AllTag) : m_all(true) {}

    bool m_all = false;
    std::vector<unsigned int> m_layers; // sorted, unique
};

} // namespace RED
