/*
 * Ties a combo box to one context of the selection controller, in both directions: a selection
 * made in that context moves the box to its row, and a change of row selects that row's entity
 * there. A signal blocker keeps the first direction from setting off the second. The derived
 * classes add no behaviour and only choose the context and the entity types listed.
 */
#include "dusk/widgets/ArchetypeSelectorWidget.h"

#include "dusk/core/ItemRoles.h"
#include "dusk/core/SelectionController.h"

namespace quorin::dusk {

namespace {

using Type = dawn::Archetype::Type;

} // namespace

ArchetypeSelectorWidget::ArchetypeSelectorWidget(SelectionController* selection, QAbstractItemModel* source,
                                                 std::int64_t context, std::uint64_t pinnedType,
                                                 std::uint64_t type, QWidget* parent)
    : QComboBox(parent), m_proxy(source), m_modelController(selection->document(), &m_proxy) {
    // The pinned types must be in the filter too, or their rows would not be listed at all.
    m_proxy.setTypeFilter(pinnedType | type);
    m_proxy.setPinnedTypes(ArchetypeProxyModel::PinFirst, pinnedType);
    setModel(&m_proxy);
    setFocusPolicy(Qt::NoFocus);
    setFixedWidth(196);
    connect(selection,
            qOverload<SelectionController::Context, SelectionController::Change, std::vector<dawn::Id>>(
                &SelectionController::selected),
            this,
            [this, context](SelectionController::Context emitted, SelectionController::Change change,
                            const std::vector<dawn::Id>& ids) {
                // An empty selection leaves the shown row as it is. Of several selected entities
                // the first one counts.
                if (emitted != context || change != SelectionController::Selection || ids.empty()) {
                    return;
                }
                // The row is -1 when the entity is not listed, and the box then keeps its row.
                const int row = findData(QVariant::fromValue(ids.front()), ArchetypeIdRole);
                if (row >= 0) {
                    // Without the blocker the change of row would select this one entity: a
                    // selection of A and B would shrink to A.
                    const QSignalBlocker blocker(this);
                    setCurrentIndex(row);
                }
            });
    // The box shows a long name cut short: the tool tip has it whole, renamed or not.
    connect(this, &QComboBox::currentTextChanged, this, &QWidget::setToolTip);
    // Runs for a change of row by the user or by code, unless signals are blocked. A row without
    // an id selects nothing.
    connect(this, qOverload<int>(&QComboBox::currentIndexChanged), this, [this, selection, context](int row) {
        if (const std::optional<dawn::Id> id = identifierOf<dawn::Id>(itemData(row, ArchetypeIdRole))) {
            selection->select(context, std::vector<dawn::Id>{*id});
        }
    });
}

ArchetypeSelectorWidget::~ArchetypeSelectorWidget() = default;

// Free cameras are listed and pinned here, and picking one selects it in the camera context as
// well.
CameraSelectorWidget::CameraSelectorWidget(SelectionController* selection, QAbstractItemModel* assets,
                                           QWidget* parent)
    : ArchetypeSelectorWidget(selection, assets, bit(Type::Camera), bit(Type::FreeCamera), bit(Type::Camera),
                              parent) {}

// A pinned mask of 0 adds nothing to the filter, so only the one type is listed.
EnvironmentSelectorWidget::EnvironmentSelectorWidget(SelectionController* selection,
                                                     QAbstractItemModel* assets, QWidget* parent)
    : ArchetypeSelectorWidget(selection, assets, bit(Type::Environment), 0, bit(Type::Environment), parent) {}

VisibilityConfigSelectorWidget::VisibilityConfigSelectorWidget(SelectionController* selection,
                                                               QAbstractItemModel* assets, QWidget* parent)
    : ArchetypeSelectorWidget(selection, assets, bit(Type::VisibilityConfig), 0, bit(Type::VisibilityConfig),
                              parent) {}

} // namespace quorin::dusk
