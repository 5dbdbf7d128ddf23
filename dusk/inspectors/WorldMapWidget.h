#pragma once

#include "dusk/inspectors/WorldMapView.h"

#include "heliodon/GeoCoords.h"

#include <QAbstractButton>
#include <QPixmap>

namespace quorin::dusk {

// A place picked on an equirectangular world map: a click picks the latitude and longitude under
// the cursor, the wheel zooms in and out around the cursor and a drag pans the zoomed map. The
// place is shown as a cross. The map is scaled to the widget once per zoom and size, so that a
// drag step only copies the visible part.
class WorldMapWidget : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr const char* kMapPath = ":/dusk/resources/wip/images/World_map.jpg";

    explicit WorldMapWidget(QWidget* parent = nullptr);
    ~WorldMapWidget() override;

    // Shows the place; emits nothing.
    void setGeoCoords(const dawn::GeoCoords& coords);
    [[nodiscard]] const dawn::GeoCoords& geoCoords() const { return m_coords; }
    [[nodiscard]] const WorldMapView& view() const { return m_view; }
    // The marker's colour: dark red where it reads at 3:1 or more against the mean colour of the
    // map under its arms, else the first colour of a fixed list that does.
    [[nodiscard]] QColor markerColor();

    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] QSize sizeHint() const override;
    // The map keeps its 2:1 shape in layouts as well.
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override { return static_cast<int>(width * 0.5); }

signals:
    void geoCoordsChanged(const quorin::dawn::GeoCoords& coords);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    [[nodiscard]] const QPixmap& visiblePart();

    dawn::GeoCoords m_coords;
    QPoint m_pressPosition;
    QPoint m_lastPosition;
    WorldMapView m_view;
    bool m_dragging = false;
    QPixmap m_map;
    // The whole map scaled for the current zoom and size, and the rounded visible part cut
    // from it for the current view.
    QPixmap m_scaledMap;
    QSize m_scaledFor;
    int m_scaledZoom = 0;
    QPixmap m_visiblePart;
    QRect m_visibleSource;
    QSize m_visibleSize;
};

} // namespace quorin::dusk

Q_DECLARE_METATYPE(quorin::dawn::GeoCoords)
