/*
 * Draws the visible part of a world map with a cross at the current place, and turns mouse input
 * into a new view or a new place. Dragging and the wheel change m_view, a click or setGeoCoords
 * changes m_coords, and each change asks for a repaint. The picture goes through two cached
 * stages: the whole map scaled for the size and zoom, then the rounded piece cut from it for the
 * view. Painting and the choice of the marker's colour share that piece.
 */
#include "dusk/inspectors/WorldMapWidget.h"

#include "noon/paint/PaintingPrimitives.h"
#include "noon/paint/PixmapHelpers.h"
#include "noon/style/NoonStyle.h"
#include "noon/style/StyleState.h"

#include <QIcon>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QWheelEvent>

namespace quorin::dusk {

namespace {

constexpr int kMarkerArm = 10;
// Dark red first; lighter and darker reds next; white and black last, one of which reads at
// 3:1 against any ground.
const QColor kMarkerColors[] = {QColor(0x80, 0x00, 0x00), QColor(0xff, 0x5a, 0x4f), QColor(0xff, 0xb4, 0xad),
                                QColor(0x40, 0x00, 0x00), QColor(Qt::white), QColor(Qt::black)};
constexpr double kMarkerContrast = 3.0;

} // namespace

WorldMapWidget::WorldMapWidget(QWidget* parent)
    : QAbstractButton(parent),
      m_map(QIcon(kMapPath).pixmap(QSize(int(WorldMapView::kMapWidth), int(WorldMapView::kMapHeight)))) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    noon::showFocusRing(this, noon::RadiusesF(height() / 10));
}

WorldMapWidget::~WorldMapWidget() = default;

void WorldMapWidget::setGeoCoords(const dawn::GeoCoords& coords) {
    m_coords = coords;
    update();
}

QSize WorldMapWidget::minimumSizeHint() const {
    const int spacing = style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing);
    // The division comes before the doubling, so the height is even: a spacing of 6 gives 2 * 4 =
    // 8.
    return {spacing, 2 * (3 * spacing / 4)};
}

QSize WorldMapWidget::sizeHint() const {
    return minimumSizeHint();
}

// The base class's handler is not called, so the mouse does not drive the button's own pressed
// state or clicked signal; a pick is reported through geoCoordsChanged.
void WorldMapWidget::mousePressEvent(QMouseEvent* event) {
    m_dragging = true;
    m_pressPosition = event->globalPos();
    m_lastPosition = m_pressPosition;
}

void WorldMapWidget::mouseMoveEvent(QMouseEvent* event) {
    // With mouse tracking on, moves also arrive while no button is held.
    if (!m_dragging) {
        return;
    }
    m_view = m_view.panned(m_lastPosition - event->globalPos());
    m_lastPosition = event->globalPos();
    update();
}

void WorldMapWidget::mouseReleaseEvent(QMouseEvent* event) {
    m_dragging = false;
    // The last position follows each move, so it equals the press position when the mouse did not
    // move. A drag that returns to its starting pixel therefore also counts as a click.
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
    // Changing the height brings a second resize event, which computes the same height from the
    // same width and so ends there.
    setFixedHeight(static_cast<int>(width() * 0.5));
}

const QPixmap& WorldMapWidget::visiblePart() {
    const QSize target = size();
    if (m_scaledFor != target || m_scaledZoom != m_view.zoom) {
        const QSize whole(target.width() * m_view.zoom, target.height() * m_view.zoom);
        m_scaledMap = m_map.scaled(whole, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        m_scaledFor = target;
        m_scaledZoom = m_view.zoom;
        // An empty rectangle equals no view's source, so the piece cut from the previous scaled
        // map is not reused.
        m_visibleSource = QRect();
    }
    const QRect source = m_view.sourceRect();
    // A new place alone changes neither key, so the cached piece is returned; the cross is painted
    // over it and is not part of it.
    if (source == m_visibleSource && m_visibleSize == target) {
        return m_visiblePart;
    }
    // The visible part of the map at the scale of the whole scaled map, centred like a cover.
    const double scale = double(m_scaledMap.width()) / WorldMapView::kMapWidth;
    // The scaled map already holds the zoom, so the cut has the widget's own size and only its
    // corner is converted: with a widget 500 wide at zoom 2 the map is 1000 wide, the scale 0.4,
    // and source x 625 becomes 250.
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
    painter.setPen(QPen(markerColor(), 1));
    // Through the pixel centres: a one-pixel line on whole coordinates would be smeared over two
    // pixels at half strength.
    const QPointF centre(marker.x() + 0.5, marker.y() + 0.5);
    painter.drawLine(centre - QPointF(0, kMarkerArm), centre + QPointF(0, kMarkerArm));
    painter.drawLine(centre - QPointF(kMarkerArm, 0), centre + QPointF(kMarkerArm, 0));
}

// Not const, because visiblePart() may have to fill the caches; during a paint with a map they are
// already filled.
QColor WorldMapWidget::markerColor() {
    // The ground: the mean colour of the map under the marker's two arms, over the window's
    // colour where the map does not reach.
    const QColor window = palette().color(QPalette::Window);
    QColor ground = window;
    if (!m_map.isNull() && width() > 0 && height() > 0) {
        const QImage part = visiblePart().toImage();
        const QPoint marker = m_view.markerAt(m_coords, size());
        const double ratio = part.devicePixelRatio();
        double red = 0.0;
        double green = 0.0;
        double blue = 0.0;
        int count = 0;
        for (int step = -kMarkerArm; step <= kMarkerArm; ++step) {
            for (const QPoint point : {QPoint(marker.x() + step, marker.y()), QPoint(marker.x(), marker.y() + step)}) {
                // The image is addressed in device pixels and the marker in widget pixels: at a
                // ratio of 2, widget x 100 reads image x 200.
                const QPoint pixel(int(point.x() * ratio), int(point.y() * ratio));
                QColor colour = window;
                if (part.rect().contains(pixel)) {
                    const QColor map = part.pixelColor(pixel);
                    // Where the piece is partly transparent the window shows through, so the two
                    // are mixed by alpha: at 0.25 a quarter comes from the map and three quarters
                    // from the window.
                    const double a = map.alphaF();
                    colour = QColor::fromRgbF(map.redF() * a + window.redF() * (1 - a),
                                              map.greenF() * a + window.greenF() * (1 - a),
                                              map.blueF() * a + window.blueF() * (1 - a));
                }
                red += colour.redF();
                green += colour.greenF();
                blue += colour.blueF();
                // Points outside the piece count too, as window colour, so the total is 42 (21
                // steps, two points each) and the division below cannot meet a zero.
                ++count;
            }
        }
        ground = QColor::fromRgbF(red / count, green / count, blue / count);
    }
    // The list's order is the preference: the first colour with enough contrast wins, even if a
    // later one has more.
    for (const QColor& colour : kMarkerColors) {
        if (noon::contrastRatio(colour, ground) >= kMarkerContrast) {
            return colour;
        }
    }
    return kMarkerColors[0];
}

} // namespace quorin::dusk
