#include "noon/widgets/LineEdit.h"

#include "noon/paint/PixmapHelpers.h"
#include "noon/style/NoonStyle.h"
#include "noon/style/StyleState.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

namespace quorin::noon {

LineEdit::LineEdit(QWidget* parent) : QLineEdit(parent) {}

LineEdit::~LineEdit() = default;

void LineEdit::setIcon(const QIcon& icon) {
    m_icon = icon;
    update();
    if (icon.isNull()) {
        setTextMargins(0, 0, 0, 0);
    } else {
        setTextMargins(style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing) +
                           style()->pixelMetric(QStyle::PM_SmallIconSize),
                       0, 0, 0);
    }
    emit iconChanged();
}

void LineEdit::setStatus(Status status) {
    if (status == m_status) return;
    m_status = status;
    update();
    emit statusChanged();
}

bool LineEdit::event(QEvent* e) {
    if (e->type() == QEvent::PaletteChange) update();
    return QLineEdit::event(e);
}

void LineEdit::paintEvent(QPaintEvent* e) {
    QLineEdit::paintEvent(e);
    if (m_icon.isNull()) return;
    const int z = style()->pixelMetric(QStyle::PM_SmallIconSize);
    const int x = style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing);
    const double ratio = getDevicePixelRatio(this);
    QPixmap pixmap;
    if (isAutoIconColorEnabled(this)) {
        pixmap = getColorizedPixmap(getIconPixmap(m_icon, QSize(z, z), ratio, MouseState::Normal, 0),
                                    palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    } else {
        pixmap = getIconPixmap(m_icon, QSize(z, z), ratio, isEnabled() ? MouseState::Normal : MouseState::Disabled, 0);
    }
    QPainter painter(this);
    painter.drawPixmap(QRect(x, (height() - z) / 2, z, z), pixmap);
}

} // namespace quorin::noon
