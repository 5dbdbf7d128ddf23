#pragma once

#include <QWidget>

#include <utility>
#include <vector>

class QComboBox;

namespace quorin::dusk {

class DoubleEditWidget;

// Named preset values of one number. A combo of presets stands above a numeric editor; a value
// equal to a preset selects it, any other value selects the "Custom" item, which the combo lists
// only then. Without presets only the editor shows.
class DoublePresetsWidget : public QWidget {
    Q_OBJECT

public:
    using Presets = std::vector<std::pair<QString, double>>;

    DoublePresetsWidget(double minimum, double maximum, int decimals, const Presets& presets,
                        QWidget* parent = nullptr);

    [[nodiscard]] double value() const;
    void setValue(double value);
    // Hides the slider and spin box, leaving only the presets.
    void setEditorHidden(bool hidden);

    [[nodiscard]] QComboBox* presetsComboBox() const { return m_presets; }
    [[nodiscard]] DoubleEditWidget* editor() const { return m_editor; }

signals:
    void valueChanged(double value);

private:
    void updatePresetSelection();
    void onEditorChanged(double value);
    void onPresetActivated(int row);

    QComboBox* m_presets;
    DoubleEditWidget* m_editor;
    // Half the editor's step: presets within it of the editor's value are the same number.
    double m_tolerance;
};

} // namespace quorin::dusk
