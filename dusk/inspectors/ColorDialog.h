#pragma once

#include <QColor>
#include <QDialog>

#include <array>
#include <memory>

class QDialogButtonBox;

namespace quorin::noon {
class SpinBox;
}

namespace quorin::dusk {

class ColorPreviewWidget;
class TypedValueBox;

// The dialog in which a colour is picked freely: hue, saturation and value beside red, green and
// blue, each a whole-number box of the toolkit, over a swatch of the colour. Every box takes the
// number typed, whole, or refuses it and says why, as every number box of the program does; OK
// takes the colour only once the box being typed in has taken its entry.
class ColorDialog : public QDialog {
    Q_OBJECT

public:
    enum class Component { Hue, Saturation, Value, Red, Green, Blue };

    explicit ColorDialog(const QColor& initial, QWidget* parent = nullptr);
    ~ColorDialog() override;

    // The colour of the boxes.
    [[nodiscard]] QColor currentColor() const { return m_color; }
    // Shows the colour in every box and in the swatch.
    void setCurrentColor(const QColor& color);

    [[nodiscard]] noon::SpinBox* box(Component component) const;
    [[nodiscard]] ColorPreviewWidget* preview() const { return m_preview; }
    [[nodiscard]] QDialogButtonBox* buttonBox() const { return m_buttons; }

    // Commits the entry being typed first: an entry refused, or kept other than typed, keeps the
    // dialog open on its box, which says why.
    void accept() override;

private:
    // The colour of the hue, saturation and value boxes, shown in the red, green and blue boxes.
    void takeHsv();
    // The colour of the red, green and blue boxes, shown in the hue, saturation and value boxes.
    void takeRgb();
    void showHsv(const QColor& color);
    void showRgb(const QColor& color);
    [[nodiscard]] int boxValue(Component component) const;
    void showValue(Component component, int value);

    QColor m_color;
    ColorPreviewWidget* m_preview;
    std::array<noon::SpinBox*, 6> m_boxes{};
    std::array<std::unique_ptr<TypedValueBox>, 6> m_typed;
    QDialogButtonBox* m_buttons = nullptr;
};

} // namespace quorin::dusk
