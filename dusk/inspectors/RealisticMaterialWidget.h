#pragma once

#include "dusk/inspectors/ChannelWidget.h"

#include <QWidget>

#include <memory>

namespace quorin::dusk {

class AssetManagerModel;

// Edits a material of the realistic model: diffuse colour, transmission, reflectance, glossiness and index of
// refraction, each a value or a texture, and the bump texture. A column of channel sections; every edit
// leaves through the channel widgets.
class RealisticMaterialWidget : public QWidget {
public:
    using DiffuseChannel =
        ChannelWidget<dawn::RealisticMaterial::Channel::Diffuse, dawn::RealisticMaterial,
                      dawn::RealisticMaterialObserver, ValueTextureWidget<ColorSegmentedWidget>>;
    using TransmissionChannel =
        ChannelWidget<dawn::RealisticMaterial::Channel::Transmission, dawn::RealisticMaterial,
                      dawn::RealisticMaterialObserver, ValueTextureWidget<NormalizedDoubleWidget>>;
    using ReflectanceChannel =
        ChannelWidget<dawn::RealisticMaterial::Channel::Reflectance, dawn::RealisticMaterial,
                      dawn::RealisticMaterialObserver, ValueTextureWidget<NormalizedDoubleWidget>>;
    using GlossinessChannel =
        ChannelWidget<dawn::RealisticMaterial::Channel::Glossiness, dawn::RealisticMaterial,
                      dawn::RealisticMaterialObserver, ValueTextureWidget<NormalizedDoubleWidget>>;
    using IorChannel = ChannelWidget<dawn::RealisticMaterial::Channel::Ior, dawn::RealisticMaterial,
                                     dawn::RealisticMaterialObserver, ValueTextureWidget<IorWidget>>;
    using BumpChannel = ChannelWidget<dawn::RealisticMaterial::Channel::Bump, dawn::RealisticMaterial,
                                      dawn::RealisticMaterialObserver, TextureWidget>;

    // The channel sections, in the order of the layout.
    struct Sections {
        ChannelSectionWidget<DiffuseChannel>* diffuse = nullptr;
        ChannelSectionWidget<TransmissionChannel>* transmission = nullptr;
        ChannelSectionWidget<ReflectanceChannel>* reflectance = nullptr;
        ChannelSectionWidget<GlossinessChannel>* glossiness = nullptr;
        ChannelSectionWidget<IorChannel>* ior = nullptr;
        ChannelSectionWidget<BumpChannel>* bump = nullptr;
    };

    RealisticMaterialWidget(dawn::Document* document, QWidget* parent, bool admin, AssetManagerModel* model);
    ~RealisticMaterialWidget() override;

    void setMaterial(entt::entity entity);

    [[nodiscard]] const Sections& sections() const { return *m_sections; }

private:
    std::unique_ptr<Sections> m_sections;
    dawn::Document* m_document;
    bool m_admin;
};

} // namespace quorin::dusk
