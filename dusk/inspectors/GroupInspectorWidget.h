/*
 * Declares the panel for a selected group, which is both a widget and an observer of the document.
 * The selection sets the entity, and the observer methods compare each notification with it before
 * touching the name.
 */
#pragma once

#include "dusk/inspectors/InspectorSidebarWidget.h"

#include "document/observers/EntityObservers.h"

class QLineEdit;

namespace quorin::dusk {

class InstancePositionRotationWidget;
class ObjectSizeWidget;

// A group of the scene: its name, where it stands and how it is turned, and its size.
class GroupInspectorWidget : public InspectorSidebarWidget::Inspector<dawn::Id>,
                             public dawn::GroupInstanceObserver {
    Q_OBJECT

public:
    explicit GroupInspectorWidget(dawn::Document* document, QWidget* parent = nullptr);
    ~GroupInspectorWidget() override;

    void setSelection(const std::vector<dawn::Id>& ids) override;

    [[nodiscard]] QLineEdit* nameEdit() const { return m_name; }
    [[nodiscard]] InstancePositionRotationWidget* placement() const { return m_placement; }
    [[nodiscard]] ObjectSizeWidget* sizeWidget() const { return m_size; }

    void nameChanged(entt::entity entity, const std::string& name) override;
    void lockChanged(entt::entity entity, bool locked) override;

private:
    QLineEdit* m_name;
    InstancePositionRotationWidget* m_placement;
    ObjectSizeWidget* m_size;
    // Not owned; the name editor's slot and the observer methods use it, so it must outlive this
    // widget.
    dawn::Document* m_document;
    // Null until the first setSelection.
    dawn::Id m_entity = entt::null;
};

} // namespace quorin::dusk
