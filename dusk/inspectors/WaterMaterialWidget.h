#pragma once

#include "dusk/inspectors/ChannelWidget.h"

#include <QWidget>

#include <memory>

namespace quorin::dusk {

class AssetManagerModel;

// Edits a material of the water model: colour, transmittance and index of refraction as plain values, and the
// bump texture. A column of channel sections; every edit leaves through the channel widgets.
class WaterMaterialWidget : public QWidget {
public:
    using ColorChannel = ChannelWidget<dawn::WaterMaterial::Channel::Color, dawn::WaterMaterial,
                                       dawn::WaterMaterialObserver, ColorSegmentedWidget>;
    using TransmittanceChannel =
        ChannelWidget<dawn::WaterMaterial::Channel::Transmittance, dawn::WaterMaterial,
                      dawn::WaterMaterialObserver, NormalizedDoubleWidget>;
    using IorChannel = ChannelWidget<dawn::WaterMaterial::Channel::Ior, dawn::WaterMaterial,
                                     dawn::WaterMaterialObserver, IorWidget>;
    using BumpChannel = ChannelWidget<dawn::WaterMaterial::Channel::Bump, dawn::WaterMaterial,
                                      dawn::WaterMaterialObserver, TextureWidget>;

    // The channel sections, in the order of the layout.
    struct Sections {
        ChannelSectionWidget<ColorChannel>* color = nullptr;
        ChannelSectionWidget<TransmittanceChannel>* transmittance = nullptr;
        ChannelSectionWidget<IorChannel>* ior = nullptr;
        ChannelSectionWidget<BumpChannel>* bump = nullptr;
    };

    WaterMaterialWidget(dawn::Document* document, QWidget* parent, bool admin, AssetManagerModel* model);
    ~WaterMaterialWidget() override;

    void setMaterial(entt::entity entity);

    [[nodiscard]] const Sections& sections() const { return *m_sections; }

private:
    std::unique_ptr<Sections> m_sections;
    dawn::Document* m_document;
    bool m_admin;
};

} // namespace quorin::dusk
