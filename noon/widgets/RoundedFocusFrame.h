#pragma once

#include "noon/paint/PaintingPrimitives.h"

#include <QFocusFrame>

namespace quorin::noon {

// A focus frame whose ring has rounded corners; the style's focus-frame drawing reads the radii.
class RoundedFocusFrame : public QFocusFrame {
    Q_OBJECT
    Q_PROPERTY(quorin::noon::RadiusesF radiuses READ radiuses WRITE setRadiuses NOTIFY radiusesChanged)

public:
    explicit RoundedFocusFrame(QWidget* parent);
    ~RoundedFocusFrame() override;

    [[nodiscard]] const RadiusesF& radiuses() const { return m_radiuses; }

public slots:
    void setRadiuses(const quorin::noon::RadiusesF& radiuses);

signals:
    void radiusesChanged();

private:
    RadiusesF m_radiuses;
};

} // namespace quorin::noon
