/*
 * Measures and paints a command link button through NoonStyle when that is the widget's style, and
 * leaves both to the Qt base class otherwise. Both paths fill their option in initOption, so they
 * work from the same icon size and description.
 */
#include "noon/widgets/CommandLinkButton.h"

#include "noon/style/NoonStyle.h"
#include "noon/style/StyleOptions.h"

#include <QPainter>

namespace quorin::noon {

CommandLinkButton::~CommandLinkButton() = default;

void CommandLinkButton::initOption(StyleOptionCommandLinkButton& option) const {
    initStyleOption(&option);
    const int side = style()->pixelMetric(PM_CommandLinkButtonIconSize, &option, this);
    option.iconSize = QSize(side, side);
    // Qt's button option has no field for the description, so the base call cannot fill it.
    option.description = description();
}

QSize CommandLinkButton::sizeHint() const {
    const auto* style = qobject_cast<const NoonStyle*>(this->style());
    if (style == nullptr) return QCommandLinkButton::sizeHint();
    // Polishing can still change the font that the measure depends on.
    ensurePolished();
    StyleOptionCommandLinkButton option;
    initOption(option);
    return style->sizeFromContents(CT_CommandLinkButton, &option, QSize(0, 0), this);
}

// Layouts then take the height from sizeHint alone.
bool CommandLinkButton::hasHeightForWidth() const { return false; }

int CommandLinkButton::heightForWidth(int width) const { return width; }

void CommandLinkButton::paintEvent(QPaintEvent* e) {
    const auto* style = qobject_cast<const NoonStyle*>(this->style());
    if (style == nullptr) {
        QCommandLinkButton::paintEvent(e);
        return;
    }
    QPainter painter(this);
    StyleOptionCommandLinkButton option;
    initOption(option);
    style->drawControl(CE_CommandLinkButton, &option, &painter, this);
}

} // namespace quorin::noon
