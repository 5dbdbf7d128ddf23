#pragma once

#include <QColor>
#include <QWidget>

#include <vector>

class QFormLayout;
class QPushButton;

namespace quorin::dusk {

class ColorPreviewWidget;
class DoubleEditWidget;

// A colour edited as three numbers between 0 and 1 beside a swatch of the result, with a button
// that opens the colour dialog. Subclasses choose the components (red, green, blue or hue,
// saturation, value) and how they make a colour.
class BaseColorEditWidget : public QWidget {
    Q_OBJECT

public:
    explicit BaseColorEditWidget(QWidget* parent = nullptr);

    // The colour of the components shown.
    [[nodiscard]] QColor currentColor() const { return color(m_components); }
    // Shows the colour; emits nothing.
    void setColor(const QColor& color);

    [[nodiscard]] const std::vector<double>& componentValues() const { return m_components; }
    [[nodiscard]] DoubleEditWidget* editor(int row) const { return m_editors.at(std::size_t(row)); }
    [[nodiscard]] ColorPreviewWidget* preview() const { return m_preview; }
    [[nodiscard]] QPushButton* editButton() const { return m_editButton; }

signals:
    void colorChanged(const QColor& color);

protected:
    // The component values of a colour, one per row.
    [[nodiscard]] virtual std::vector<double> components(const QColor& color) const = 0;
    // The colour of component values.
    [[nodiscard]] virtual QColor color(const std::vector<double>& components) const = 0;

    // Appends a row (without a label when the caption is empty); used by the subclass constructors.
    void addComponent(const QString& caption, double initial);

private:
    void onComponentEdited(std::size_t row, double value);
    void openColorDialog();

    std::vector<double> m_components;
    std::vector<DoubleEditWidget*> m_editors;
    QFormLayout* m_form;
    ColorPreviewWidget* m_preview;
    QPushButton* m_editButton;
};

} // namespace quorin::dusk
