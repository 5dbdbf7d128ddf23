#pragma once

#include "noon/paint/PaintingPrimitives.h"

#include <QStyle>
#include <QStyleOption>

namespace quorin::noon {

// The style's own elements, after Qt's custom bases.
inline constexpr auto CE_CommandLinkButton = static_cast<QStyle::ControlElement>(QStyle::CE_CustomBase + 2);
inline constexpr auto PE_CommandLinkButtonPanel = static_cast<QStyle::PrimitiveElement>(QStyle::PE_CustomBase + 1);
inline constexpr auto PE_CommandLinkButtonLabel = static_cast<QStyle::PrimitiveElement>(QStyle::PE_CustomBase + 2);
inline constexpr auto PM_CommandLinkButtonIconSize = static_cast<QStyle::PixelMetric>(QStyle::PM_CustomBase + 1);
inline constexpr auto SP_CheckIcon = static_cast<QStyle::StandardPixmap>(QStyle::SP_CustomBase + 1);
inline constexpr auto CT_CommandLinkButton = static_cast<QStyle::ContentsType>(QStyle::CT_CustomBase + 1);

// A marker value of 2 says that an option's extra fields are set.
inline constexpr int kOptionExtrasSet = 2;

// A slider option carrying the animated handle position to paint instead of sliderPosition. Its
// version tells it apart from a plain slider option (style options carry no run-time type).
struct AnimatedSliderOption : QStyleOptionSlider {
    static constexpr int Version = QStyleOptionSlider::Version + 100;
    AnimatedSliderOption() { version = Version; }
    explicit AnimatedSliderOption(const QStyleOptionSlider& other) : QStyleOptionSlider(other) { version = Version; }
    double animatedPosition{0.0};
    int animatedPositionMarker{0};
};

// A button option carrying four corner radii.
struct RoundedButtonOption : QStyleOptionButton {
    RoundedButtonOption() = default;
    explicit RoundedButtonOption(const QStyleOptionButton& other) : QStyleOptionButton(other) {}
    RadiusesF radiuses;
    int radiusesMarker{0};
};

// A button option for the command link button, with its description line.
struct StyleOptionCommandLinkButton : QStyleOptionButton {
    QString description;
};

} // namespace quorin::noon
