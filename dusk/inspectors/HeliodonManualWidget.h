#pragma once

#include <QWidget>

namespace quorin::dusk {

class DoubleEditWidget;

// The sun set by hand: its elevation (0 to 90 degrees) and azimuth (0 to 360 degrees). An edit
// of either emits that value alone, then both values as shown; the setter writes without emitting.
class HeliodonManualWidget : public QWidget {
    Q_OBJECT

public:
    explicit HeliodonManualWidget(QWidget* parent = nullptr);

    void setSunPosition(double elevation, double azimuth);
    [[nodiscard]] DoubleEditWidget* elevationEditor() const { return m_elevation; }
    [[nodiscard]] DoubleEditWidget* azimuthEditor() const { return m_azimuth; }

signals:
    void elevationChanged(double elevation);
    void azimuthChanged(double azimuth);
    void sunPositionChanged(double elevation, double azimuth);

private:
    DoubleEditWidget* m_elevation;
    DoubleEditWidget* m_azimuth;
};

} // namespace quorin::dusk
