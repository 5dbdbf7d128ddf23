/*
 * Keeps a set of layer numbers as a sorted vector without duplicates, plus a flag that stands for
 * all layers. The sorting lets lookups use binary search and Intersects walk two sets in step, so
 * each insertion must keep it.
 */
#include "RED/LayerSet.h"

#include <algorithm>

namespace RED {

const LayerSet LayerSet::ALL_LAYERS{LayerSet::AllTag{}};

RED_RC LayerSet::AddLayer(unsigned int layer) {
    const auto at = std::lower_bound(m_layers.begin(), m_layers.end(), layer);
    if (at != m_layers.end() && *at == layer) {
        return RED_NOTHING_CHANGED;
    }
    m_layers.insert(at, layer);
    return RED_OK;
}

RED_RC LayerSet::RemoveLayer(unsigned int layer) {
    const auto at = std::lower_bound(m_layers.begin(), m_layers.end(), layer);
    if (at == m_layers.end() || *at != layer) {
        return RED_NOTHING_CHANGED;
    }
    m_layers.erase(at);
    return RED_OK;
}

void LayerSet::Clear() {
    // The flag must go too, or IsLayerIn would still accept every number.
    m_all = false;
    m_layers.clear();
}

bool LayerSet::IsLayerIn(unsigned int layer) const {
    return m_all || std::binary_search(m_layers.begin(), m_layers.end(), layer);
}

bool LayerSet::Intersects(const LayerSet& other) const {
    // Tested first, so an empty set does not intersect even ALL_LAYERS.
    if (IsEmpty() || other.IsEmpty()) {
        return false;
    }
    if (m_all || other.m_all) {
        return true;
    }
    auto a = m_layers.begin();
    auto b = other.m_layers.begin();
    // For {1, 5} and {2, 5}: 1 is skipped, then 2, then 5 matches.
    while (a != m_layers.end() && b != other.m_layers.end()) {
        if (*a == *b) {
            return true;
        }
        if (*a < *b) {
            ++a;
        } else {
            ++b;
        }
    }
    return false;
}

} // namespace RED
