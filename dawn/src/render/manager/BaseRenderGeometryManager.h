#pragma once

#include "render/zavovi/ARTGeometry.h"

#include "entt/entt.hpp"

#include <utility>

namespace quorin::dawn {

class Document;

// A render manager whose objects also appear in the real-time world: manager M plus the world
// geometries made from its objects, keyed by entity. Dropping an entity or clearing drops its
// geometry too, so the world never shows what the manager let go.
template <class M> class BaseRenderGeometryManager : public M {
public:
    template <class... Arguments>
    explicit BaseRenderGeometryManager(Arguments&&... arguments) : M(std::forward<Arguments>(arguments)...) {}

    ~BaseRenderGeometryManager() override { m_geometries.clear(); }

    void remove(entt::entity entity) override {
        M::remove(entity);
        m_geometries.erase(static_cast<std::uint32_t>(entt::to_integral(entity)));
    }

    void clear() override {
        M::clear();
        m_geometries.clear();
    }

    [[nodiscard]] zavovi::ARTGeometry& geometries() { return m_geometries; }
    [[nodiscard]] const zavovi::ARTGeometry& geometries() const { return m_geometries; }

private:
    zavovi::ARTGeometry m_geometries;
};

} // namespace quorin::dawn
