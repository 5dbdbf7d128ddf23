/*
 * Finds the model indexes that belong to identifiers, for any item model, flat or nested.
 * findIndex() walks the rows depth first and compares the identifier held under a role; the
 * indexOf() overloads call it with the controller's model and ArchetypeIdRole. indexesOf() answers
 * for many ids in a single walk of its own, using a map of the ids still wanted. Both walks look
 * at column 0 only and hold plain indexes while they run, so the model must not change meanwhile.
 * An identifier that is not found gives an invalid index.
 */
#include "dusk/core/ModelController.h"

#include <QAbstractItemModel>

#include <unordered_map>

namespace quorin::dusk {

// The row itself is tested before its children, so when a value occurs twice, a parent wins over
// its descendants and an earlier branch over a later one. The search covers what lies below
// parent, not parent itself.
template <typename T>
QModelIndex findIndex(const QAbstractItemModel* model, const T& value, int role, const QModelIndex& parent) {
    if (model == nullptr) {
        return {};
    }
    const int rows = model->rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex child = model->index(row, 0, parent);
        if (!child.isValid()) {
            continue;
        }
        // A row whose data holds no identifier of type T gives no value and is passed over, but
        // its children are still searched.
        if (const std::optional<T> held = identifierOf<T>(child.data(role)); held && *held == value) {
            return child;
        }
        if (model->hasChildren(child)) {
            if (const QModelIndex found = findIndex(model, value, role, child); found.isValid()) {
                return found;
            }
        }
    }
    return {};
}

// The template's body is visible only in this source file, so each identifier type used elsewhere
// needs an instantiation here; a new type without one would fail to link.
template QModelIndex findIndex<dawn::Id>(const QAbstractItemModel*, const dawn::Id&, int, const QModelIndex&);
template QModelIndex findIndex<foundation::Uid>(const QAbstractItemModel*, const foundation::Uid&, int,
                                                const QModelIndex&);
template QModelIndex findIndex<dawn::Uri>(const QAbstractItemModel*, const dawn::Uri&, int, const QModelIndex&);
template QModelIndex findIndex<dawn::MediaId>(const QAbstractItemModel*, const dawn::MediaId&, int,
                                              const QModelIndex&);

ModelController::ModelController(dawn::Document* document, QAbstractItemModel* model, QObject* parent)
    : Controller(document, parent), m_model(model) {
    registerItemMetaTypes();
}

ModelController::~ModelController() = default;

QModelIndex ModelController::indexOf(dawn::Id id) const {
    return findIndex(m_model, id, ArchetypeIdRole);
}

QModelIndex ModelController::indexOf(const foundation::Uid& uid) const {
    return findIndex(m_model, uid, ArchetypeIdRole);
}

QModelIndex ModelController::indexOf(const dawn::Uri& uri) const {
    return findIndex(m_model, uri, ArchetypeIdRole);
}

QModelIndex ModelController::indexOf(const dawn::MediaId& id) const {
    return findIndex(m_model, id, ArchetypeIdRole);
}

namespace {

// The positions in the list of each entity not found yet.
using IdRowsWanted = std::unordered_map<std::uint32_t, std::vector<int>>;

// Depth first with parents before their children, as findIndex walks; stops once nothing is left
// to find.
void collectRowsOfIds(const QAbstractItemModel& model, const QModelIndex& parent, IdRowsWanted& wanted,
                    QModelIndexList& found) {
    const int rows = model.rowCount(parent);
    // The test on wanted also ends the outer levels: once a nested call finds the last id, each
    // caller's loop stops at its next check.
    for (int row = 0; row < rows && !wanted.empty(); ++row) {
        const QModelIndex child = model.index(row, 0, parent);
        if (!child.isValid()) {
            continue;
        }
        if (const std::optional<dawn::Id> held = identifierOf<dawn::Id>(child.data(ArchetypeIdRole))) {
            if (const auto entry = wanted.find(static_cast<std::uint32_t>(*held)); entry != wanted.end()) {
                // An id asked for several times gets the same index at each of its positions.
                for (const int position : entry->second) {
                    found[position] = child;
                }
                // Dropping the entry makes the first match final, as in findIndex(), and lets the
                // walk end early.
                wanted.erase(entry);
            }
        }
        if (model.hasChildren(child)) {
            collectRowsOfIds(model, child, wanted, found);
        }
    }
}

} // namespace

QModelIndexList ModelController::indexesOf(const std::vector<dawn::Id>& ids) const {
    QModelIndexList found;
    found.reserve(static_cast<int>(ids.size()));
    IdRowsWanted wanted;
    for (const dawn::Id id : ids) {
        // The size before the append is this id's position in the result. For the ids 7, 9, 7 the
        // map holds 7 at positions 0 and 2 and 9 at position 1, and the list starts with three
        // invalid indexes for the walk to overwrite.
        wanted[static_cast<std::uint32_t>(id)].push_back(found.size());
        found.append(QModelIndex());
    }
    // Without a model the list still has one entry per id, all invalid, so callers can match
    // results to ids by position.
    if (m_model != nullptr) {
        collectRowsOfIds(*m_model, QModelIndex(), wanted, found);
    }
    return found;
}

} // namespace quorin::dusk
