#pragma once

#include "dusk/core/Controller.h"
#include "dusk/core/ItemRoles.h"

#include <QModelIndex>

class QAbstractItemModel;

namespace quorin::dusk {

// Finds the row of an identifier in one item model (usually the proxy a view shows), so that the
// selection controller can select that row in the view.
class ModelController : public Controller {
    Q_OBJECT

public:
    ModelController(dawn::Document* document, QAbstractItemModel* model, QObject* parent = nullptr);
    ~ModelController() override;

    [[nodiscard]] QAbstractItemModel* model() const { return m_model; }

    // The first row, depth first, whose ArchetypeIdRole holds the identifier; invalid when none.
    [[nodiscard]] QModelIndex indexOf(dawn::Id id) const;
    [[nodiscard]] QModelIndex indexOf(const foundation::Uid& uid) const;
    [[nodiscard]] QModelIndex indexOf(const dawn::Uri& uri) const;
    [[nodiscard]] QModelIndex indexOf(const dawn::MediaId& id) const;
    // The rows of the entities, in the list's order, each found as indexOf finds it (invalid when
    // none holds it), in one walk over the model however long the list.
    [[nodiscard]] QModelIndexList indexesOf(const std::vector<dawn::Id>& ids) const;

private:
    QAbstractItemModel* m_model;
};

// The first index below `parent`, depth first with parents before their children, whose data
// in `role` holds an identifier of the value's kind equal to it; invalid when none does.
template <typename T>
[[nodiscard]] QModelIndex findIndex(const QAbstractItemModel* model, const T& value, int role,
                                    const QModelIndex& parent = {});

} // namespace quorin::dusk
