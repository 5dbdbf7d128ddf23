#pragma once

#include "dusk/inspectors/BaseColorEditWidget.h"

namespace quorin::dusk {

// A colour edited as hue, saturation and value, each between 0 and 1.
class HsvEditWidget : public BaseColorEditWidget {
    Q_OBJECT

public:
    explicit HsvEditWidget(QWidget* parent = nullptr);

protected:
    [[nodiscard]] std::vector<double> components(const QColor& color) const override;
    [[nodiscard]] QColor color(const std::vector<double>& components) const override;
};

} // namespace quorin::dusk
