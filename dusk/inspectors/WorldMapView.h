#pragma once

#include "heliodon/GeoCoords.h"

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>

namespace quorin::dusk {

// The visible part of the world map: an equirectangular picture of 2500 by 1250 map pixels
// (longitude -180 at the left edge, latitude 90 at the top) seen at a zoom of 1, 2, 4 or 8 with
// the top-left corner of the view at an offset in map pixels. Pure geometry, so that picking,
// panning, zooming and the marker are tested without a widget.
struct WorldMapView {
    static constexpr double kMapWidth = 2500.0;
    static constexpr double kMapHeight = 1250.0;
    static constexpr int kMaxZoom = 8;

    double offsetX = 0.0;
    double offsetY = 0.0;
    int zoom = 1;

    [[nodiscard]] bool operator==(const WorldMapView& other) const {
        return offsetX == other.offsetX && offsetY == other.offsetY && zoom == other.zoom;
    }

    // The map point under a point of a widget of the given size.
    [[nodiscard]] QPointF mapPoint(const QPointF& local, const QSizeF& widget) const;
    // The place under a point of the widget, at single precision.
    [[nodiscard]] dawn::GeoCoords coordsAt(const QPointF& local, const QSizeF& widget) const;
    // Where the place's marker stands in the widget, truncated to whole pixels.
    [[nodiscard]] QPoint markerAt(const dawn::GeoCoords& coords, const QSizeF& widget) const;
    // The map pixels the view shows.
    [[nodiscard]] QRect sourceRect() const;
    // The view moved by a drag step in screen pixels (the last position minus the current one),
    // kept inside the map.
    [[nodiscard]] WorldMapView panned(const QPoint& step) const;
    // The view after a wheel turn over a point of the widget: a forward turn doubles the zoom, a
    // backward one halves it, within 1 to 8; the map point under the cursor becomes the centre
    // of the new view, kept inside the map; back at zoom 1 the offsets are 0.
    [[nodiscard]] WorldMapView zoomed(int angleDelta, const QPointF& local, const QSizeF& widget) const;
    // The offsets brought within the map at the view's zoom.
    [[nodiscard]] WorldMapView bounded() const;
};

} // namespace quorin::dusk
