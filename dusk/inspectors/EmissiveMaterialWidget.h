#pragma once

#include "dusk/inspectors/ChannelWidget.h"

#include <QWidget>

#include <memory>

namespace quorin::dusk {

class AssetManagerModel;

// Edits a material of the emissive model: its colour (a value or a texture) and its intensity.
// A column of channel sections; every edit leaves through the channel widgets.
class EmissiveMaterialWidget : public QWidget {
public:
    using ColorChannel =
        ChannelWidget<dawn::EmissiveMaterial::Channel::Color, dawn::EmissiveMaterial,
                      dawn::EmissiveMaterialObserver, ValueTextureWidget<ColorSegmentedWidget>>;
    using IntensityChannel = ChannelWidget<dawn::EmissiveMaterial::Channel::Intensity, dawn::EmissiveMaterial,
                                           dawn::EmissiveMaterialObserver, IntensityWidget>;

    // The channel sections, in the order of the layout.
    struct Sections {
        ChannelSectionWidget<ColorChannel>* color = nullptr;
        ChannelSectionWidget<IntensityChannel>* intensity = nullptr;
    };

    EmissiveMaterialWidget(dawn::Document* document, QWidget* parent, bool admin, AssetManagerModel* model);
    ~EmissiveMaterialWidget() override;

    void setMaterial(entt::entity entity);

    [[nodiscard]] const Sections& sections() const { return *m_sections; }

private:
    std::unique_ptr<Sections> m_sections;
    dawn::Document* m_document;
    bool m_admin;
};

} // namespace quorin::dusk
