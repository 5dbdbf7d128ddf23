#pragma once

#include "noon/style/FocusRings.h"
#include "noon/style/NoonStyle.h"
#include "noon/style/WidgetAnimation.h"
#include "noon/theme/Theme.h"

#include <QFontMetrics>
#include <QHash>
#include <QIcon>

#include <memory>

namespace quorin::noon {

// The state of NoonStyle: its theme, the cached bold-font metrics, the animations, the focus rings
// shown, the generated standard icons and the combo-box popup choice.
class NoonStylePrivate {
public:
    explicit NoonStylePrivate(NoonStyle* style) : q(style) {}

    NoonStyle* q;
    Theme theme;
    std::unique_ptr<QFontMetrics> fontMetrics;
    WidgetAnimationManager animations;
    FocusRings focusRings{animations, nullptr};
    QHash<int, QIcon> iconCache;
    bool useMenuForComboBoxPopup{false};
};

} // namespace quorin::noon
