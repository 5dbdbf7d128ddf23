#pragma once

#include <QColor>
#include <QWidget>

namespace quorin::noon {
class NoonStyle;
}

namespace quorin::dusk {

// The side of a colour swatch: the theme's large (standard) control height plus a quarter of the
// style's top and bottom layout margins; 36, what the default theme gives, without the toolkit's
// style. Swatches are twice as wide.
[[nodiscard]] int swatchExtent(const noon::NoonStyle* style);

// A rounded colour swatch with the theme's outline; disabled, it shows only the outline.
class ColorPreviewWidget : public QWidget {
public:
    explicit ColorPreviewWidget(QWidget* parent = nullptr);

    [[nodiscard]] QColor color() const { return m_color; }
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color{Qt::black};
};

} // namespace quorin::dusk
