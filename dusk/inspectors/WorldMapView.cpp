/*
 * Converts between widget points, map pixels and geographic coordinates, and derives new views
 * from a drag or a wheel turn. Each operation leaves its own view unchanged and returns a result,
 * so a caller can compare the old view with the new one. Conversions from widget points divide by
 * the widget's size, which must not be zero.
 */
#include "dusk/inspectors/WorldMapView.h"

#include <algorithm>

namespace quorin::dusk {

namespace {

// A drag step is scaled so that panning feels alike at every zoom.
int dragScale(int zoom) {
    // At zoom 1 the step has no effect, since the only offset within the map is 0.
    switch (zoom) {
    case 2:
        return 4;
    case 4:
        return 2;
    default:
        return 1;
    }
}

double boundedOffset(double offset, double extent, int zoom) {
    // The limit keeps the view's far edge on the map's: at zoom 4 a width of 2500 shows 625 map
    // pixels, so x stops at 1875.
    return static_cast<float>(std::clamp(offset, 0.0, extent - extent / zoom));
}

} // namespace

QPointF WorldMapView::mapPoint(const QPointF& local, const QSizeF& widget) const {
    const double x = local.x() / widget.width() * kMapWidth / zoom + offsetX;
    const double y = local.y() / widget.height() * kMapHeight / zoom + offsetY;
    return {x, y};
}

dawn::GeoCoords WorldMapView::coordsAt(const QPointF& local, const QSizeF& widget) const {
    const QPointF map = mapPoint(local, widget);
    dawn::GeoCoords coords;
    // Map y grows downwards and latitude upwards, hence the minus: y 312.5 gives 45 - 90 = -45,
    // negated to 45.
    coords.latitude = static_cast<float>(-(map.y() / kMapHeight * 180.0 - 90.0));
    coords.longitude = static_cast<float>(map.x() / kMapWidth * 360.0 - 180.0);
    return coords;
}

QPoint WorldMapView::markerAt(const dawn::GeoCoords& coords, const QSizeF& widget) const {
    const double x = ((coords.longitude + 180.0) / 360.0 - offsetX / kMapWidth) * widget.width() * zoom;
    const double y = ((90.0 - coords.latitude) / 180.0 - offsetY / kMapHeight) * widget.height() * zoom;
    return {static_cast<int>(x), static_cast<int>(y)};
}

QRect WorldMapView::sourceRect() const {
    if (zoom == 1) {
        return {0, 0, static_cast<int>(kMapWidth), static_cast<int>(kMapHeight)};
    }
    return {static_cast<int>(offsetX), static_cast<int>(offsetY), static_cast<int>(kMapWidth / zoom),
            static_cast<int>(kMapHeight / zoom)};
}

WorldMapView WorldMapView::bounded() const {
    WorldMapView view = *this;
    view.offsetX = boundedOffset(offsetX, kMapWidth, zoom);
    view.offsetY = boundedOffset(offsetY, kMapHeight, zoom);
    return view;
}

WorldMapView WorldMapView::panned(const QPoint& step) const {
    WorldMapView view = *this;
    view.offsetX = offsetX + step.x() * dragScale(zoom);
    view.offsetY = offsetY + step.y() * dragScale(zoom);
    return view.bounded();
}

WorldMapView WorldMapView::zoomed(int angleDelta, const QPointF& local, const QSizeF& widget) const {
    int newZoom = zoom;
    if (angleDelta > 0) {
        newZoom = zoom * 2;
    } else if (angleDelta < 0) {
        newZoom = zoom / 2;
    }
    newZoom = std::clamp(newZoom, 1, kMaxZoom);
    if (newZoom == zoom) {
        return *this;
    }
    WorldMapView view;
    view.zoom = newZoom;
    if (newZoom == 1) {
        return view;
    }
    const QPointF centre = mapPoint(local, widget);
    // Half a view back from the centre gives the corner: centre x 2000 at zoom 2 gives 2000 - 625
    // = 1375, which bounded() brings to 1250.
    view.offsetX = centre.x() - kMapWidth / newZoom * 0.5;
    view.offsetY = centre.y() - kMapHeight / newZoom * 0.5;
    return view.bounded();
}

} // namespace quorin::dusk
