#pragma once

#include "dusk/inspectors/BaseColorEditWidget.h"

namespace quorin::dusk {

// A colour edited as red, green and blue, each between 0 and 1.
class RgbEditWidget : public BaseColorEditWidget {
    Q_OBJECT

public:
    explicit RgbEditWidget(QWidget* parent = nullptr);

protected:
    [[nodiscard]] std::vector<double> components(const QColor& color) const override;
    [[nodiscard]] QColor color(const std::vector<double>& components) const override;
};

} // namespace quorin::dusk
