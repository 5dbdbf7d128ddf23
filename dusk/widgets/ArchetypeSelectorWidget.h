#pragma once

#include "dusk/core/ArchetypeProxyModel.h"
#include "dusk/core/ModelController.h"

#include <QComboBox>

#include <cstdint>

namespace quorin::dusk {

class SelectionController;

// The tool bar's combo box that picks the current entity of one kind: it follows the selection
// of its context and selects what the user chooses.
class ArchetypeSelectorWidget : public QComboBox {
    Q_OBJECT

public:
    ArchetypeSelectorWidget(SelectionController* selection, QAbstractItemModel* source, std::int64_t context,
                            std::uint64_t pinnedType, std::uint64_t type, QWidget* parent = nullptr);
    ~ArchetypeSelectorWidget() override;

    [[nodiscard]] ArchetypeProxyModel* proxy() { return &m_proxy; }

private:
    ArchetypeProxyModel m_proxy;
    ModelController m_modelController;
};

// The current camera: the free camera first, then the cameras by name.
class CameraSelectorWidget : public ArchetypeSelectorWidget {
    Q_OBJECT
public:
    CameraSelectorWidget(SelectionController* selection, QAbstractItemModel* assets,
                         QWidget* parent = nullptr);
};

class EnvironmentSelectorWidget : public ArchetypeSelectorWidget {
    Q_OBJECT
public:
    EnvironmentSelectorWidget(SelectionController* selection, QAbstractItemModel* assets,
                              QWidget* parent = nullptr);
};

class VisibilityConfigSelectorWidget : public ArchetypeSelectorWidget {
    Q_OBJECT
public:
    VisibilityConfigSelectorWidget(SelectionController* selection, QAbstractItemModel* assets,
                                   QWidget* parent = nullptr);
};

} // namespace quorin::dusk
