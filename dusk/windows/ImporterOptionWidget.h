#pragma once

#include "document/ImporterOption.h"

#include <QString>
#include <QWidget>

#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGridLayout;

namespace quorin::dusk {

// One import setting in the options dialog: a copy of the option that its editor updates, and
// whether the option is part of the dialog's result.
class ImporterOptionWidget : public QWidget {
    Q_OBJECT

public:
    // With a label column the label sits left of the editor; the widget takes `editor` over.
    ImporterOptionWidget(const dawn::ImporterOption& option, const QString& label, bool included,
                         QWidget* editor, QWidget* parent, bool withLabel = true);

    [[nodiscard]] const dawn::ImporterOption& option() const { return m_option; }
    [[nodiscard]] const QString& label() const { return m_label; }
    [[nodiscard]] bool isIncluded() const { return m_included; }
    [[nodiscard]] QWidget* editor() const { return m_editor; }

    // Shows the option's stored value in the editor and decides whether it is included.
    virtual void loadValue();

protected:
    void setIncluded(bool included) { m_included = included; }
    void setValue(dawn::ImporterOption::Value value) { m_option.value = std::move(value); }

private:
    dawn::ImporterOption m_option;
    QString m_label;
    bool m_included;
    QGridLayout* m_layout;
    QWidget* m_editor;
};

// A ticked box keeps the option in the result, a cleared one leaves it out; the value is untouched.
class CheckBoxOptionWidget : public ImporterOptionWidget {
    Q_OBJECT

public:
    CheckBoxOptionWidget(const dawn::ImporterOption& option, const QString& label, bool included,
                         QWidget* parent);
    void loadValue() override {}
    [[nodiscard]] QCheckBox* checkBox() const;
};

// A choice among numbered items; picking one stores its number and includes the option.
class ComboBoxOptionWidget : public ImporterOptionWidget {
    Q_OBJECT

public:
    ComboBoxOptionWidget(const dawn::ImporterOption& option, const QString& label, bool included,
                         const std::vector<std::pair<int, QString>>& items, QWidget* parent);
    void loadValue() override;
    [[nodiscard]] QComboBox* comboBox() const;
};

// A number between bounds, stored as a float; the option always holds a value once built.
class SpinBoxOptionWidget : public ImporterOptionWidget {
    Q_OBJECT

public:
    SpinBoxOptionWidget(const dawn::ImporterOption& option, const QString& label, bool included,
                        double defaultValue, double minimum, double maximum, QWidget* parent);
    void loadValue() override;
    [[nodiscard]] QDoubleSpinBox* spinBox() const;
};

// An option the user does not edit: always included with its value as given.
class HiddenOptionWidget : public ImporterOptionWidget {
    Q_OBJECT

public:
    HiddenOptionWidget(const dawn::ImporterOption& option, QWidget* parent);
};

} // namespace quorin::dusk
