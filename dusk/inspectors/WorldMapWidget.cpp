#include "dusk/inspectors/WorldMapWidget.h"

#include "noon/paint/PaintingPrimitives.h"
#include "noon/paint/PixmapHelpers.h"
#include "noon/widgets/RoundedFocusFrame.h"

#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QWheelEvent>

namespace quorin::dusk {

namespace {

constexpr int kMarkerArm = 10;
const QColor kMarkerColor(0x80, 0x00, 0x00);

} // namespace

WorldMapWidget::WorldMapWidget(QWidget* parent)
    : QAbstractButton(parent), m_focusFrame(new noon::RoundedFocusFrame(this)),
      m_map(QIcon(kMapPath).pixmap(QSize(int(WorldMapView::kMapWidth), int(WorldMapView::kMapHeight)))) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    m_focusFrame->setWidget(this);
    m_focusFrame->setRadiuses(noon::RadiusesF(height() / 10));
}

WorldMapWidget::~WorldMapWidget() = default;

void WorldMapWidget::setGeoCoords(const dawn::GeoCoords& coords) {
    m_coords = coords;
    update();
}

QSize WorldMapWidget::minimumSizeHint() const {
    const int spacing = style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing);
    return {spacing, 2 * (3 * spacing / 4)};
}

QSize WorldMapWidget::sizeHint() const {
    return minimumSizeHint();
}

void WorldMapWidget::mousePressEvent(QMouseEvent* event) {
    m_dragging = true;
    m_pressPosition = event->globalPos();
    m_lastPosition = m_pressPosition;
}

void WorldMapWidget::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging) {
        return;
    }
    m_view = m_view.panned(m_lastPosition - event->globalPos());
    m_lastPosition = event->globalPos();
    update();
}

void WorldMapWidget::mouseReleaseEvent(QMouseEvent* event) {
    m_dragging = false;
    if (m_pressPosition != m_lastPosition) {
        return;
    }
    m_coords = m_view.coordsAt(event->localPos(), size());
    emit geoCoordsChanged(m_coords);
    update();
}

void WorldMapWidget::wheelEvent(QWheelEvent* event) {
    const WorldMapView view = m_view.zoomed(event->angleDelta().y(), event->position(), size());
    if (view == m_view) {
        return;
    }
    m_view = view;
    update();
}

void WorldMapWidget::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    setFixedHeight(static_cast<int>(width() * 0.5));
}

const QPixmap& WorldMapWidget::visiblePart() {
    const QSize target = size();
    if (m_scaledFor != target || m_scaledZoom != m_view.zoom) {
        const QSize whole(target.width() * m_view.zoom, target.height() * m_view.zoom);
        m_scaledMap = m_map.scaled(whole, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        m_scaledFor = target;
        m_scaledZoom = m_view.zoom;
        m_visibleSource = QRect();
    }
    const QRect source = m_view.sourceRect();
    if (source == m_visibleSource && m_visibleSize == target) {
        return m_visiblePart;
    }
    // The visible part of the map at the scale of the whole scaled map, centred like a cover.
    const double scale = double(m_scaledMap.width()) / WorldMapView::kMapWidth;
    const QRect scaledSource(int(source.x() * scale), int(source.y() * scale), target.width(),
                             target.height());
    const QPixmap part = noon::getExtendedPixmap(m_scaledMap.copy(scaledSource), target);
    m_visiblePart = noon::getRoundedPixmap(part, noon::RadiusesF(height() / 10.0));
    m_visibleSource = source;
    m_visibleSize = target;
    return m_visiblePart;
}

void WorldMapWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    if (!m_map.isNull() && width() > 0 && height() > 0) {
        painter.drawPixmap(rect(), visiblePart());
    }
    const QPoint marker = m_view.markerAt(m_coords, size());
    painter.setPen(QPen(kMarkerColor, 1));
    painter.drawLine(marker.x(), marker.y() - kMarkerArm, marker.x(), marker.y() + kMarkerArm);
    painter.drawLine(marker.x() - kMarkerArm, marker.y(), marker.x() + kMarkerArm, marker.y());
}

} // namespace quorin::dusk
