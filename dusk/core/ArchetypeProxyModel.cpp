/*
 * Decides which entity rows a list shows and in what order. The setters store a criterion and then
 * call refilter(), and Qt calls back into the filter and the comparison, which read the stored
 * values. Rows that carry no entity kind are exempt from the filters and from pinning.
 */
#include "dusk/core/ArchetypeProxyModel.h"

#include "dusk/core/ItemRoles.h"

#include "api/Archetype.h"
#include "document/ArchetypeLevel.h"

namespace quorin::dusk {

ArchetypeProxyModel::ArchetypeProxyModel(QAbstractItemModel* source, QObject* parent)
    : SearchProxyModel(source, parent) {
    setSortCaseSensitivity(Qt::CaseInsensitive);
    // A QSortFilterProxyModel keeps the source order until a sort column is chosen, so the column
    // is set once here.
    sort(0, Qt::AscendingOrder);
    setDynamicSortFilter(true);
}

ArchetypeProxyModel::~ArchetypeProxyModel() = default;

// A mask of 0 is still a filter and matches no kind; only clearTypeFilter() lifts the restriction.
void ArchetypeProxyModel::setTypeFilter(std::uint64_t mask) {
    if (m_typeFilter == mask) {
        return;
    }
    m_typeFilter = mask;
    refilter();
}

void ArchetypeProxyModel::clearTypeFilter() {
    m_typeFilter.reset();
    refilter();
}

void ArchetypeProxyModel::setInterfaceLevel(int level) {
    if (level == m_level) {
        return;
    }
    m_level = level;
    refilter();
}

void ArchetypeProxyModel::setEntityInUse(entt::entity entity) {
    if (entity == m_inUse) {
        return;
    }
    m_inUse = entity;
    refilter();
}

void ArchetypeProxyModel::setPinnedTypes(int position, std::uint64_t mask) {
    (position == PinFirst ? m_pinnedFirst : m_pinnedLast) = mask;
    // Both the filter (pinned-first rows pass it) and the order depend on the pins.
    refilter();
}

void ArchetypeProxyModel::setSortOrder(Qt::SortOrder order) {
    sort(0, order);
}

std::optional<std::uint64_t> ArchetypeProxyModel::rowType(const QModelIndex& index) {
    const QVariant value = index.data(TypeRole);
    if (const auto type = identifierOf<dawn::Archetype::Type>(value)) {
        return static_cast<std::uint64_t>(*type);
    }
    return std::nullopt;
}

bool ArchetypeProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    const std::optional<std::uint64_t> type = rowType(index);
    // Rows without a kind, and rows whose kind equals the whole first-pin mask, pass before level,
    // type and search words are looked at.
    if (!type || *type == m_pinnedFirst) {
        return true;
    }
    // Being in use lifts only the level test; the type filter and the search words still apply to
    // the row.
    const bool inUse = m_inUse != entt::null && entityOf(index) == m_inUse;
    if (const auto level = identifierOf<dawn::ArchetypeLevel>(index.data(ArchetypeLevelRole)); level && !inUse) {
        const int value = static_cast<int>(*level);
        if (m_level == 0 && (value == 1 || value == 3)) {
            return false;
        }
        if (m_level == 1 && value == 3) {
            return false;
        }
    }
    // One shared bit is enough: with a filter of 0x44 a row of kind 0x40 stays and one of kind
    // 0x100 goes.
    if (m_typeFilter && (*type & *m_typeFilter) == 0) {
        return false;
    }
    return SearchProxyModel::filterAcceptsRow(sourceRow, sourceParent);
}

bool ArchetypeProxyModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const std::optional<std::uint64_t> leftType = rowType(left);
    const std::optional<std::uint64_t> rightType = rowType(right);
    if (leftType && rightType) {
        // Qt reverses the comparison for the descending order; reversing it here as well keeps
        // the pinned rows in place.
        const bool descending = sortOrder() == Qt::DescendingOrder;
        // First pins are compared before last pins, so a kind in both masks goes to the front.
        const bool leftFirst = (*leftType & m_pinnedFirst) != 0;
        const bool rightFirst = (*rightType & m_pinnedFirst) != 0;
        if (leftFirst != rightFirst) {
            return leftFirst != descending;
        }
        const bool leftLast = (*leftType & m_pinnedLast) != 0;
        const bool rightLast = (*rightType & m_pinnedLast) != 0;
        if (leftLast != rightLast) {
            return rightLast != descending;
        }
    }
    // Rows with the same pin standing, or with a kind missing on either side, fall to Qt's own
    // comparison.
    return QSortFilterProxyModel::lessThan(left, right);
}

} // namespace quorin::dusk
