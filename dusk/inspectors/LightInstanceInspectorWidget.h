#pragma once

#include "dusk/inspectors/InspectorSidebarWidget.h"

#include "document/observers/EntityObservers.h"

class QLineEdit;

namespace quorin::dusk {

class InstancePositionRotationWidget;
class LightDefinitionWidget;
class SectionWidget;
class ThreeDoubleSpinBoxWidget;

// A placed light: its name, placement, the point a spot light aims at and the settings of its
// definition. Aiming turns the light and stores the distance in one undo step.
class LightInstanceInspectorWidget : public InspectorSidebarWidget::Inspector<dawn::Id>,
                                     public dawn::InstanceObserver,
                                     public dawn::LightDefinitionObserver {
    Q_OBJECT

public:
    explicit LightInstanceInspectorWidget(dawn::Document* document, QWidget* parent = nullptr);
    ~LightInstanceInspectorWidget() override;

    void setSelection(const std::vector<dawn::Id>& ids) override;

    [[nodiscard]] QLineEdit* nameEdit() const { return m_name; }
    [[nodiscard]] InstancePositionRotationWidget* placement() const { return m_placement; }
    [[nodiscard]] ThreeDoubleSpinBoxWidget* targetEditor() const { return m_target; }
    [[nodiscard]] SectionWidget* targetSection() const { return m_targetSection; }
    [[nodiscard]] LightDefinitionWidget* settings() const { return m_settings; }

    void nameChanged(entt::entity entity, const std::string& name) override;
    void lockChanged(entt::entity entity, bool locked) override;
    void positionChanged(entt::entity entity, const glm::vec3& position) override;
    void rotationChanged(entt::entity entity, const glm::vec3& rotation) override;
    void lightTypeChanged(entt::entity entity, dawn::LightType type) override;

private:
    [[nodiscard]] bool isLightInstance() const;
    [[nodiscard]] dawn::Id shownDefinition() const;
    void showTarget();
    // Aims the light at its target with one component replaced by the value typed.
    void aim(int axis, float value);

    QLineEdit* m_name;
    InstancePositionRotationWidget* m_placement;
    ThreeDoubleSpinBoxWidget* m_target;
    SectionWidget* m_targetSection;
    LightDefinitionWidget* m_settings;
    dawn::Document* m_document;
    dawn::Id m_entity = entt::null;
    bool m_aiming = false;
};

} // namespace quorin::dusk
