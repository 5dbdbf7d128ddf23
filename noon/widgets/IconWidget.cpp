/*
 * Paints one icon centred in a widget whose size hint is the icon size plus the contents margins.
 * A new icon size therefore asks the layout for new geometry, while a new icon only repaints.
 */
#include "noon/widgets/IconWidget.h"

#include "noon/paint/PixmapHelpers.h"
#include "noon/style/NoonStyle.h"

#include <QPainter>
#include <QStyle>

namespace quorin::noon {

IconWidget::IconWidget(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    const int side = style() != nullptr ? style()->pixelMetric(QStyle::PM_ButtonIconSize, nullptr, this) : 16;
    m_iconSize = QSize(side, side);
}

IconWidget::~IconWidget() = default;

void IconWidget::setIcon(const QIcon& icon) {
    m_icon = icon;
    update();
    emit iconChanged();
}

void IconWidget::setIconSize(const QSize& size) {
    if (size == m_iconSize) return;
    m_iconSize = size;
    emit iconSizeChanged();
    updateGeometry();
    update();
}

QSize IconWidget::sizeHint() const { return m_iconSize.grownBy(contentsMargins()); }

void IconWidget::paintEvent(QPaintEvent* /*e*/) {
    const bool recolour = isAutoIconColorEnabled(this);
    // When recolouring, the disabled look comes from the palette's disabled text colour below, so
    // the icon's own disabled rendering is not used on top of it.
    const QIcon::Mode mode = !isEnabled() && !recolour ? QIcon::Disabled : QIcon::Normal;
    QPixmap pixmap = m_icon.pixmap(m_iconSize.height(), mode, QIcon::Off);
    if (pixmap.isNull()) return;
    if (recolour) {
        pixmap = getColorizedPixmap(pixmap, palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                                            QPalette::Text));
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The pixmap counts device pixels: 32 of them at a ratio of 2 cover 16 logical pixels, the
    // unit of width() and height().
    const QSize size = pixmap.size() / pixmap.devicePixelRatio();
    painter.drawPixmap((width() - size.width()) / 2, (height() - size.height()) / 2, pixmap);
}

} // namespace quorin::noon
