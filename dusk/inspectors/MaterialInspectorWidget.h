#pragma once

#include "dusk/inspectors/InspectorSidebarWidget.h"

#include "document/observers/EntityObservers.h"

class QLineEdit;

namespace quorin::dusk {

class AssetManagerModel;
class EmissiveMaterialWidget;
class ModelWidget;
class OverlayMaterialWidget;
class PbrMetallicMaterialWidget;
class RealisticMaterialWidget;
class SourceWidget;
class TextureSettingsWidget;
class WaterMaterialWidget;
template <typename T> class ChannelSectionWidget;

// The frame of the material editor: the material's name and source, its model, the editor of that
// model (one editor per model, the others hidden) and its texture settings. The administrator's
// variant also shows private parts and edits the visibility of every part.
class MaterialInspectorWidget : public InspectorSidebarWidget::Inspector<dawn::Id>,
                                public dawn::ArchetypeObserver {
    Q_OBJECT

public:
    MaterialInspectorWidget(dawn::Document* document, AssetManagerModel* model, bool admin,
                            QWidget* parent = nullptr);
    ~MaterialInspectorWidget() override;

    void setSelection(const std::vector<dawn::Id>& ids) override;
    // Shows the editor of the model alone; none for a material without a model.
    void showModel(dawn::MaterialModel model);

    [[nodiscard]] bool isAdmin() const { return m_admin; }
    [[nodiscard]] QLineEdit* nameEdit() const { return m_name; }
    [[nodiscard]] ChannelSectionWidget<ModelWidget>* modelSection() const { return m_modelSection; }
    [[nodiscard]] RealisticMaterialWidget* realisticEditor() const { return m_realistic; }
    [[nodiscard]] PbrMetallicMaterialWidget* pbrMetallicEditor() const { return m_pbrMetallic; }
    [[nodiscard]] EmissiveMaterialWidget* emissiveEditor() const { return m_emissive; }
    [[nodiscard]] WaterMaterialWidget* waterEditor() const { return m_water; }
    [[nodiscard]] OverlayMaterialWidget* overlayEditor() const { return m_overlay; }
    [[nodiscard]] TextureSettingsWidget* textureSettings() const { return m_textureSettings; }
    // The model editor on show, or null.
    [[nodiscard]] QWidget* shownEditor() const;

    void nameChanged(entt::entity entity, const std::string& name) override;

private:
    QLineEdit* m_name;
    SourceWidget* m_source;
    ChannelSectionWidget<ModelWidget>* m_modelSection;
    RealisticMaterialWidget* m_realistic;
    PbrMetallicMaterialWidget* m_pbrMetallic;
    EmissiveMaterialWidget* m_emissive;
    WaterMaterialWidget* m_water;
    OverlayMaterialWidget* m_overlay;
    TextureSettingsWidget* m_textureSettings;
    dawn::Document* m_document;
    dawn::Id m_entity = entt::null;
    bool m_admin;
};

// The material page of every selection context but the edit context.
class MaterialStandardInspectorWidget : public MaterialInspectorWidget {
    Q_OBJECT

public:
    MaterialStandardInspectorWidget(dawn::Document* document, AssetManagerModel* model,
                                    QWidget* parent = nullptr)
        : MaterialInspectorWidget(document, model, false, parent) {}
};

// The material page of the edit context ("Edit" on a material), for administrators.
class MaterialAdminInspectorWidget : public MaterialInspectorWidget {
    Q_OBJECT

public:
    MaterialAdminInspectorWidget(dawn::Document* document, AssetManagerModel* model,
                                 QWidget* parent = nullptr)
        : MaterialInspectorWidget(document, model, true, parent) {}
};

} // namespace quorin::dusk
