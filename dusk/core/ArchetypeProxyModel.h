#pragma once

#include "dusk/core/SearchProxyModel.h"

#include "entt/entity/entity.hpp"

#include <cstdint>
#include <optional>

namespace quorin::dusk {

// The proxy of every entity list: the search words of SearchProxyModel, plus a filter by entity
// kind and by interface level, and kinds pinned before or after all other rows in either sort
// order. Rows read their kind from TypeRole and their level from ArchetypeLevelRole.
class ArchetypeProxyModel : public SearchProxyModel {
public:
    enum PinPosition : int { PinFirst = 0, PinLast = 1 };

    explicit ArchetypeProxyModel(QAbstractItemModel* source, QObject* parent = nullptr);
    ~ArchetypeProxyModel() override;

    // Shows only rows whose kind has a bit in `mask`; the same mask again does not refilter.
    void setTypeFilter(std::uint64_t mask);
    void clearTypeFilter();
    [[nodiscard]] std::optional<std::uint64_t> typeFilter() const { return m_typeFilter; }

    // 0 standard (hides private and system rows), 1 administrator (hides system rows), 3 debug.
    void setInterfaceLevel(int level);
    [[nodiscard]] int interfaceLevel() const { return m_level; }

    // The entity in use where the list picks one (a material's texture): its row passes the
    // level filter, so a picker always lists what it shows. Null for none.
    void setEntityInUse(entt::entity entity);
    [[nodiscard]] entt::entity entityInUse() const { return m_inUse; }

    void setPinnedTypes(int position, std::uint64_t mask);
    void setSortOrder(Qt::SortOrder order);

    // The row's kind as a 64-bit mask; empty when TypeRole holds no entity kind.
    [[nodiscard]] static std::optional<std::uint64_t> rowType(const QModelIndex& index);

protected:
    [[nodiscard]] bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    [[nodiscard]] bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    std::optional<std::uint64_t> m_typeFilter;
    int m_level = 0;
    std::uint64_t m_pinnedFirst = 0;
    std::uint64_t m_pinnedLast = 0;
    entt::entity m_inUse = entt::null;
};

} // namespace quorin::dusk
