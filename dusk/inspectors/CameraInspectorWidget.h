#pragma once

#include "dusk/core/SettingsEnums.h"
#include "dusk/inspectors/InspectorSidebarWidget.h"

#include "document/observers/EntityObservers.h"

class QLineEdit;

namespace quorin::dusk {

class DoubleEditWidget;
class DoublePresetsWidget;
class InterfaceSettings;
class SectionWidget;
class ThreeDoubleSpinBoxWidget;

// The focal length shown for a field of view: the exact inverse of the field of view computed
// from a typed focal length, so that a typed focal length comes back as typed.
[[nodiscard]] double focalLengthShownForFov(double fovDegrees);

// One camera, or the free camera: its name, position, target, field of view (in degrees or as a
// focal length in millimetres, as the interface settings say), exposure correction and ratio.
// The free camera has no name and no ratio to edit; a locked camera keeps only its name editable.
class CameraInspectorWidget : public InspectorSidebarWidget::Inspector<dawn::Id>,
                              public dawn::CameraObserver {
    Q_OBJECT

public:
    CameraInspectorWidget(dawn::Document* document, InterfaceSettings* settings, QWidget* parent = nullptr);
    ~CameraInspectorWidget() override;

    void setSelection(const std::vector<dawn::Id>& ids) override;

    [[nodiscard]] dawn::Id entity() const { return m_entity; }
    [[nodiscard]] QLineEdit* nameEdit() const { return m_name; }
    [[nodiscard]] ThreeDoubleSpinBoxWidget* positionEditor() const { return m_position; }
    [[nodiscard]] ThreeDoubleSpinBoxWidget* targetEditor() const { return m_target; }
    [[nodiscard]] DoubleEditWidget* fovEditor() const { return m_fov; }
    [[nodiscard]] DoubleEditWidget* focalEditor() const { return m_focal; }
    [[nodiscard]] DoubleEditWidget* exposureEditor() const { return m_exposure; }
    [[nodiscard]] DoublePresetsWidget* ratioEditor() const { return m_ratio; }
    [[nodiscard]] SectionWidget* nameSection() const { return m_nameSection; }
    [[nodiscard]] SectionWidget* ratioSection() const { return m_ratioSection; }
    [[nodiscard]] SectionWidget* fovSection() const { return m_fovSection; }
    [[nodiscard]] SectionWidget* focalSection() const { return m_focalSection; }

    // CameraObserver
    void nameChanged(entt::entity entity, const std::string& name) override;
    void lockChanged(entt::entity entity, bool locked) override;
    void ratioChanged(entt::entity entity, double ratio) override;
    void targetedPositionChanged(entt::entity entity, const glm::vec3& position) override;
    void targetChanged(entt::entity entity, const glm::vec3& target) override;
    void fovChanged(entt::entity entity, double degrees) override;
    void exposureCorrectionChanged(entt::entity entity, double correction) override;

private:
    [[nodiscard]] bool isCamera() const;
    void showFocalUnit(FocalUnit unit);
    void setValuesEnabled(bool enabled);
    void showFov(double degrees);

    QLineEdit* m_name;
    ThreeDoubleSpinBoxWidget* m_position;
    ThreeDoubleSpinBoxWidget* m_target;
    DoubleEditWidget* m_fov;
    DoubleEditWidget* m_focal;
    DoubleEditWidget* m_exposure;
    DoublePresetsWidget* m_ratio;
    dawn::Id m_entity = entt::null;
    dawn::Document* m_document;
    SectionWidget* m_nameSection = nullptr;
    SectionWidget* m_ratioSection = nullptr;
    SectionWidget* m_fovSection = nullptr;
    SectionWidget* m_focalSection = nullptr;
};

} // namespace quorin::dusk
