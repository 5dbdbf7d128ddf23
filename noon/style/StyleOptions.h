#pragma once

#include "noon/paint/PaintingPrimitives.h"

#include <QColor>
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

// The option as the given type when it is non-null, of that type and at least that version (what
// qstyleoption_cast checks); null otherwise.
template <typename Option>
const Option* optionOf(const QStyleOption* option, int type, int minimumVersion = 1) {
    if (option == nullptr || option->version < minimumVersion || option->type != type) return nullptr;
    return static_cast<const Option*>(option);
}

// The style's extended options follow a Qt option with fields of their own. Style options carry
// no run-time type, so each extended option states a version of its own (far above Qt's) that
// only its constructors set: a plain Qt option never has it, and a copy into the plain Qt type
// gets the plain version back (Qt's option assignment copies neither type nor version). Only an
// option with exactly that version and the base's type is cast, so the extra fields are never
// read past the end of a plain option.
template <typename Extended>
const Extended* extendedOptionOf(const QStyleOption* option) {
    if (option == nullptr || option->type != Extended::Type || option->version != Extended::Version) return nullptr;
    return static_cast<const Extended*>(option);
}

// A slider option carrying the animated handle position to paint instead of sliderPosition.
struct AnimatedSliderOption : QStyleOptionSlider {
    static constexpr int Version = QStyleOptionSlider::Version + 100;
    AnimatedSliderOption() { version = Version; }
    explicit AnimatedSliderOption(const QStyleOptionSlider& other) : QStyleOptionSlider(other) { version = Version; }
    AnimatedSliderOption(const AnimatedSliderOption& other)
        : QStyleOptionSlider(other), animatedPosition(other.animatedPosition),
          animatedPositionMarker(other.animatedPositionMarker) {
        version = Version;
    }
    AnimatedSliderOption& operator=(const AnimatedSliderOption&) = default;
    double animatedPosition{0.0};
    int animatedPositionMarker{0};
};

// A button option carrying four corner radii.
struct RoundedButtonOption : QStyleOptionButton {
    static constexpr int Version = QStyleOptionButton::Version + 100;
    RoundedButtonOption() { version = Version; }
    explicit RoundedButtonOption(const QStyleOptionButton& other) : QStyleOptionButton(other) { version = Version; }
    RoundedButtonOption(const RoundedButtonOption& other)
        : QStyleOptionButton(other), radiuses(other.radiuses), radiusesMarker(other.radiusesMarker) {
        version = Version;
    }
    RoundedButtonOption& operator=(const RoundedButtonOption&) = default;
    RadiusesF radiuses;
    int radiusesMarker{0};
};

// A button option for the command link button, with its description line.
struct StyleOptionCommandLinkButton : QStyleOptionButton {
    static constexpr int Version = QStyleOptionButton::Version + 200;
    StyleOptionCommandLinkButton() { version = Version; }
    explicit StyleOptionCommandLinkButton(const QStyleOptionButton& other) : QStyleOptionButton(other) {
        version = Version;
    }
    StyleOptionCommandLinkButton(const StyleOptionCommandLinkButton& other)
        : QStyleOptionButton(other), description(other.description) {
        version = Version;
    }
    StyleOptionCommandLinkButton& operator=(const StyleOptionCommandLinkButton&) = default;
    QString description;
};

// The focus-rectangle option that the focus frame hands to the focus ring, with the ring's corner
// radii. The two trailing fields keep their initial values; no painter reads them.
struct FocusFrameOption : QStyleOptionFocusRect {
    static constexpr int Version = QStyleOptionFocusRect::Version + 100;
    FocusFrameOption() { version = Version; }
    explicit FocusFrameOption(const QStyleOption& other) {
        QStyleOption::operator=(other);
        version = Version;
    }
    FocusFrameOption(const FocusFrameOption& other)
        : QStyleOptionFocusRect(other), radiuses(other.radiuses), reserved(other.reserved), color(other.color) {
        version = Version;
    }
    FocusFrameOption& operator=(const FocusFrameOption&) = default;
    RadiusesF radiuses;
    qint64 reserved{0};
    QColor color;
};

} // namespace quorin::noon
