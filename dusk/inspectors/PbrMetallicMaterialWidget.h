#pragma once

#include "dusk/inspectors/ChannelWidget.h"

#include <QWidget>

#include <memory>

namespace quorin::dusk {

class AssetManagerModel;

// Edits a material of the PBR metallic model: albedo, roughness and metalness, each a value or a texture, and
// the bump texture. The ambient occlusion is not edited here. A column of channel sections; every edit leaves
// through the channel widgets.
class PbrMetallicMaterialWidget : public QWidget {
public:
    using DiffuseChannel =
        ChannelWidget<dawn::PbrMetallicMaterial::Channel::Diffuse, dawn::PbrMetallicMaterial,
                      dawn::PbrMetallicMaterialObserver, ValueTextureWidget<ColorSegmentedWidget>>;
    using RoughnessChannel =
        ChannelWidget<dawn::PbrMetallicMaterial::Channel::Roughness, dawn::PbrMetallicMaterial,
                      dawn::PbrMetallicMaterialObserver, ValueTextureWidget<NormalizedDoubleWidget>>;
    using MetalnessChannel =
        ChannelWidget<dawn::PbrMetallicMaterial::Channel::Metalness, dawn::PbrMetallicMaterial,
                      dawn::PbrMetallicMaterialObserver, ValueTextureWidget<NormalizedDoubleWidget>>;
    using BumpChannel = ChannelWidget<dawn::PbrMetallicMaterial::Channel::Bump, dawn::PbrMetallicMaterial,
                                      dawn::PbrMetallicMaterialObserver, TextureWidget>;

    // The channel sections, in the order of the layout.
    struct Sections {
        ChannelSectionWidget<DiffuseChannel>* diffuse = nullptr;
        ChannelSectionWidget<RoughnessChannel>* roughness = nullptr;
        ChannelSectionWidget<MetalnessChannel>* metalness = nullptr;
        ChannelSectionWidget<BumpChannel>* bump = nullptr;
    };

    PbrMetallicMaterialWidget(dawn::Document* document, QWidget* parent, bool admin,
                              AssetManagerModel* model);
    ~PbrMetallicMaterialWidget() override;

    void setMaterial(entt::entity entity);

    [[nodiscard]] const Sections& sections() const { return *m_sections; }

private:
    std::unique_ptr<Sections> m_sections;
    dawn::Document* m_document;
    bool m_admin;
};

} // namespace quorin::dusk
