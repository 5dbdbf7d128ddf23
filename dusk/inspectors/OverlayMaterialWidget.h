#pragma once

#include "dusk/inspectors/ChannelWidget.h"

#include <QWidget>

#include <memory>

namespace quorin::dusk {

class AssetManagerModel;

// Edits a material of the overlay model: its colour and its transparency, both colours. The overlay's colour
// setter writes without an undo entry. A column of channel sections; every edit leaves through the channel
// widgets.
class OverlayMaterialWidget : public QWidget {
public:
    using ColorChannel = ChannelWidget<dawn::OverlayMaterial::Channel::Color, dawn::OverlayMaterial,
                                       dawn::OverlayMaterialObserver, ColorSegmentedWidget>;
    using TransparencyChannel =
        ChannelWidget<dawn::OverlayMaterial::Channel::Transparency, dawn::OverlayMaterial,
                      dawn::OverlayMaterialObserver, ColorSegmentedWidget>;

    // The channel sections, in the order of the layout.
    struct Sections {
        ChannelSectionWidget<ColorChannel>* color = nullptr;
        ChannelSectionWidget<TransparencyChannel>* transparency = nullptr;
    };

    OverlayMaterialWidget(dawn::Document* document, QWidget* parent, bool admin);
    ~OverlayMaterialWidget() override;

    void setMaterial(entt::entity entity);

    [[nodiscard]] const Sections& sections() const { return *m_sections; }

private:
    std::unique_ptr<Sections> m_sections;
    dawn::Document* m_document;
    bool m_admin;
};

} // namespace quorin::dusk
