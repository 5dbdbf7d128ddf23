#pragma once

#include "dusk/core/ItemRoles.h"

#include "document/LightType.h"
#include "document/observers/EntityObservers.h"

#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFormLayout;

namespace quorin::dusk {

class ColorSegmentedWidget;
class DoubleEditWidget;
class TypedValueBox;

// Edits the settings shared by every instance of one light definition: on or off, intensity,
// point or spot with the spot's cone angle and fall-off, and colour. Every user change is one
// undoable edit; what is shown comes from the definition and its notifications, filled without
// signals so that showing a light never writes it.
class LightDefinitionWidget : public QWidget, public dawn::LightDefinitionObserver {
public:
    LightDefinitionWidget(dawn::Document* document, QWidget* parent = nullptr);
    ~LightDefinitionWidget() override;

    void setEntity(dawn::Id entity);
    [[nodiscard]] dawn::Id entity() const { return m_entity; }

    [[nodiscard]] QCheckBox* enabledBox() const { return m_enabled; }
    [[nodiscard]] QComboBox* typeBox() const { return m_type; }
    [[nodiscard]] QDoubleSpinBox* intensityBox() const { return m_intensity; }
    [[nodiscard]] ColorSegmentedWidget* colorEditor() const { return m_color; }
    [[nodiscard]] DoubleEditWidget* angleEditor() const { return m_angle; }
    [[nodiscard]] DoubleEditWidget* falloffEditor() const { return m_falloff; }
    [[nodiscard]] bool isRowShown(QWidget* field) const;

    // dawn::LightDefinitionObserver
    void lockChanged(entt::entity entity, bool locked) override;
    void enabledChanged(entt::entity entity, bool enabled) override;
    void lightTypeChanged(entt::entity entity, dawn::LightType type) override;
    void colorChanged(entt::entity entity, const glm::vec3& color) override;
    void intensityChanged(entt::entity entity, float intensity) override;
    void angleChanged(entt::entity entity, float degrees) override;
    void falloffChanged(entt::entity entity, float falloff) override;

private:
    [[nodiscard]] bool isLightDefinition() const;
    void updateRows(dawn::LightType type);
    void updateEnabledState();
    void showType(dawn::LightType type);

    QFormLayout* m_form;
    QCheckBox* m_enabled;
    QComboBox* m_type;
    QDoubleSpinBox* m_intensity;
    std::unique_ptr<TypedValueBox> m_intensityEdits;
    ColorSegmentedWidget* m_color;
    DoubleEditWidget* m_angle;
    DoubleEditWidget* m_falloff;
    dawn::Document* m_document;
    dawn::Id m_entity = entt::null;
};

} // namespace quorin::dusk

Q_DECLARE_METATYPE(quorin::dawn::LightType)
