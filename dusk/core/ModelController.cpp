#include "dusk/core/ModelController.h"

#include <QAbstractItemModel>

namespace quorin::dusk {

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

} // namespace quorin::dusk
